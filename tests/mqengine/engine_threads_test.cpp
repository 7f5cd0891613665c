/* A location's put and get threads against the stand-in: setting up,
 * replies through the get thread, retries and idle ends, single-mode
 * polls, failures of the reply queue and of command puts. */
#include "enginetest.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "cs.h"
#include "engint.h"
#include "mq/mqown.h"
#include "prfdata.h"

namespace {

MQELOC *Engine(QMS *r)
{
    return MQELocOf(r);
}

/* A command to the location's own reply queue (a PCF message of the
 * given code, padded to length). */
void ToOwnReplyQueue(QMS *r, int32_t command, size_t length, uint8_t keyByte, const uint8_t *msgId = nullptr)
{
    std::vector<uint8_t> msg = PcfCommand(command);
    msg.resize(length < msg.size() ? msg.size() : length, 'x');
    uint8_t key[24];
    memset(key, keyByte, sizeof key);
    if (msgId)
        memcpy(key, msgId, sizeof key);
    ASSERT_EQ(PostThreadRequest(r, nullptr, TRF_REPLYQ, nullptr, key, Block(msg.data(), msg.size()),
                                (uint32_t)msg.size()), 0);
}

/* The get side has begun to read its reply queue (its buffer is made
 * once it is past the check that it is still wanted): a put side lost
 * before would leave it ending instead. */
bool Reading(QMS *r)
{
    return (MQEState(&r->getThread) & TS_SETUP) && std::atomic_ref<uint8_t *>(MQELocOf(r)->replyBuffer).load();
}

bool HasText(const std::vector<std::string> &texts, const std::string &part)
{
    for (const std::string &t : texts)
        if (t.find(part) != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST(EngineNames, DynamicQueueNames)
{
    char out[49];
    MakeDynamicName("RAVOLT.%u.*", "John Smith", out);
    EXPECT_STREQ(out, "RAVOLT.John_Smith.*");
    MakeDynamicName(nullptr, "mq user", out);
    EXPECT_STREQ(out, "RAVOLT.mq_user.*");
    MakeDynamicName("A%%B#%x*", "u", out);
    EXPECT_STREQ(out, "A%B_x*");
    MakeDynamicName("VERY.LONG.PREFIX.%u.*", "abcdefghijklmnopqrstuvwxyz0123456789", out);
    EXPECT_EQ(strlen(out), 48u);
    /* the user's name as the system gives it, or in upper case */
    const uint32_t po = Prf.po[0];
    std::string upper = CSGetUserName();
    for (char &c : upper)
        c = (char)toupper((unsigned char)c);
    ASSERT_NE(upper, CSGetUserName());
    for (uint32_t option : { 0u, (uint32_t)PO1_UPPER_USER_NAMES }) {
        Prf.po[0] = (po & ~(uint32_t)PO1_UPPER_USER_NAMES) | option;
        DynQueueUserNameReset();
        EXPECT_EQ(DynQueueUserName(), option ? upper : std::string(CSGetUserName()));
    }
    Prf.po[0] = po;
    DynQueueUserNameReset();
}

TEST_F(EngineTest, ConnectingSetsUpBothSidesAndTellsTheMainWindow)
{
    RecordAgent();
    Clock.SetScale(1);                 /* an idle put side waits its quarter hour */
    QMS *r = Location("QM1");
    Mqsc("QM1", "DEFINE QLOCAL(APP.Q)");
    Connect(r);
    MQELOC *e = Engine(r);
    char user[49];
    MakeDynamicName(nullptr, DynQueueUserName(), user);
    std::string prefix(user, strlen(user) - 1);
    EXPECT_EQ(std::string(e->replyQ).substr(0, prefix.size()), prefix) << e->replyQ;
    EXPECT_GT(strlen(e->replyQ), prefix.size());
    EXPECT_STREQ(e->objectQMgr, "QM1");
    EXPECT_EQ(e->maxUncommitted, 10000);
    /* the get side tells the main window just after it is set up */
    WaitFor([r] { return Main.Count(FM_GET_CONNECTED, r) >= 1 && Main.Count(FM_STATE, r) >= 2; });
    EXPECT_EQ(Main.Count(FM_PUT_CONNECTED, r), 1u);
    EXPECT_EQ(Main.Count(FM_GET_CONNECTED, r), 1u);
    EXPECT_GE(Main.Count(FM_STATE, r), 2u);
    EXPECT_EQ(Rec.Count("MQCONNX"), 2u);
    EXPECT_FALSE(r->status & (LS_UNAVAILABLE | LS_UNKNOWN));
    EXPECT_EQ(MQEState(&r->putThread) & (TS_RUNNING | TS_CONNECTED | TS_SETUP | TS_STARTING),
              TS_RUNNING | TS_CONNECTED | TS_SETUP);

    /* a reply of 10000 bytes is read again into a buffer of 10010 */
    ToOwnReplyQueue(r, 1234, 10000, 0x11);
    ASSERT_TRUE(WaitFor([] { return Agent.Replies() == 1; }));
    EXPECT_EQ(Agent.replies[0].data.size(), 10000u);
    EXPECT_EQ(Agent.replies[0].md.MsgId[0], 0x11);
    EXPECT_EQ(Agent.replies[0].hconn, r->getThread.hConn);
    std::vector<MQCall> gets;
    for (const MQCall &c : Rec.Of("MQGET", e->replyQ))
        if (c.rc != MQRC_NO_MSG_AVAILABLE)       /* a wait that ran out before the reply came */
            gets.push_back(c);
    ASSERT_GE(gets.size(), 2u);
    EXPECT_EQ(gets[0].length, 4086);
    EXPECT_EQ(gets[0].rc, MQRC_TRUNCATED_MSG_FAILED);
    EXPECT_EQ(gets[1].length, 10000);
    EXPECT_EQ(gets[1].rc, 0);

    std::vector<MQCall> puts = Rec.Of("MQPUT", e->replyQ);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].md.MsgType, MQMT_REQUEST);
    EXPECT_EQ(puts[0].md.Expiry, MQEI_UNLIMITED);
    EXPECT_EQ(Trim(puts[0].md.ReplyToQ, 48), e->replyQ);
    EXPECT_EQ(Trim(puts[0].md.Format, 8), "MQADMIN");

    /* EndGetThread: MYCMD_STOP_SVR through the reply queue ends the loop */
    ASSERT_EQ(EndGetThread(r), 0);
    /* its end told to the main window after its state is cleared */
    ASSERT_TRUE(WaitFor([r] { return MQEState(&r->getThread) == 0 && Main.Count(FM_GET_ENDED, r) > 0; }));
    EXPECT_EQ(Main.Count(FM_GET_ENDED, r), 1u);
    puts = Rec.Of("MQPUT", e->replyQ);
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[1].md.Expiry, 150);
    EXPECT_TRUE(MQEState(&r->putThread) & TS_CONNECTED);
    /* the commands run under the user the queue manager filled in, which
       the put thread keeps once a command's put has returned: read once
       it has gone on to its next request, the stop's put */
    EXPECT_EQ(std::string(e->userIdentifier, 12), std::string(puts[0].md.UserIdentifier, 12));
    /* a connection MQ ended under it, nothing asked since, is made again
       when the put side is started (the timer's automatic connection),
       also when it was marked lost as the thread came back from a request
       (its last call held until then) */
    Main.startGetThread = false;
    auto marked = std::make_shared<std::atomic<bool>>(false), reached = std::make_shared<std::atomic<bool>>(false);
    Rec.Hold("MQCLOSE", "APP.Q", [marked, reached] { *reached = true; return marked->load(); });
    ThreadRequest put = {};
    strcpy(put.qmName, "QM1");
    strcpy(put.queueName, "APP.Q");
    put.count = 1;
    ASSERT_EQ(PostThreadRequest(r, nullptr, TRF_MSGINFO, &put, nullptr, Block("one", 3), 3), 0);
    ASSERT_TRUE(WaitFor([reached] { return reached->load(); }));
    MQEConnectionLost(r, MQRC_CONNECTION_BROKEN);
    EXPECT_TRUE(HasText(Main.ErrorTexts(r), "Connection to 'QM1' lost RC(2009)"));    /* the panels say it */
    /* then back to its wait for the next request; had it ended instead,
       its disconnection is held until the put side was started */
    auto started = std::make_shared<std::atomic<bool>>(false), ending = std::make_shared<std::atomic<bool>>(false);
    Rec.Hold("MQDISC", "", [started, ending] { *ending = true; return started->load(); });
    uint32_t putThread = std::atomic_ref<uint32_t>(e->putThreadId).load();
    size_t waits = Clock.WaitsOf(putThread).size();
    *marked = true;
    ASSERT_TRUE(WaitFor([ending, putThread, waits] { return *ending || Clock.WaitsOf(putThread).size() > waits; }));
    ASSERT_EQ(StartPutThread(r), 0);
    *started = true;
    ASSERT_TRUE(WaitFor([r] { return (MQEState(&r->putThread) & TS_CONNECTED) != 0; }));
    EXPECT_EQ(Rec.Count("MQCONNX"), 3u);
}

TEST_F(EngineTest, NoUncommittedLimitMeansOneHundred)
{
    Rec.onInq = [](MQLONG count, const MQLONG *selectors, MQLONG intCount, MQLONG *ints) {
        for (MQLONG i = 0, n = 0; i < count; i++)
            if (selectors[i] >= 1 && selectors[i] < 2000 && n < intCount) {
                if (selectors[i] == MQIA_MAX_UNCOMMITTED_MSGS)
                    ints[n] = 0;
                n++;
            }
    };
    QMS *r = Location("QM1");
    Mqsc("QM1", "DEFINE QLOCAL(APP.Q)");
    Main.startGetThread = false;
    EXPECT_EQ(InitialiseMQ(r, &r->putThread.hConn, nullptr, nullptr, MQE_PUTSIDE), 0);
    EXPECT_EQ(Engine(r)->maxUncommitted, 100);
    CloseQueueAndReset(r, &r->putThread.hConn, 0, MQE_PUTSIDE);
    EXPECT_FALSE(MQEState(&r->putThread) & TS_CONNECTED);
    EXPECT_STREQ(Engine(r)->replyQ, "");
}

TEST_F(EngineTest, FailedConnectionsAreRetriedButNotWithinFourSeconds)
{
    /* the tick moves only as the test moves it: no real millisecond
       between the calls counts as a hundred engine ones */
    Clock.Freeze();
    QMS *once = Location("QM9");
    EXPECT_EQ(InitialiseMQ(once, &once->putThread.hConn, nullptr, nullptr, MQE_PUTSIDE),
              MQRC_Q_MGR_NOT_AVAILABLE);
    EXPECT_TRUE(once->status & LS_UNAVAILABLE);
    EXPECT_TRUE(HasText(Main.ErrorTexts(once), "Error connecting to 'QM9' RC(2059)"));
    Clock.Advance(3900);
    EXPECT_EQ(InitialiseMQ(once, &once->putThread.hConn, nullptr, nullptr, MQE_PUTSIDE),
              MQRC_Q_MGR_NOT_AVAILABLE);
    EXPECT_EQ(Rec.Count("MQCONNX"), 1u);                 /* answered from the last failure */
    Clock.Advance(1200);
    InitialiseMQ(once, &once->putThread.hConn, nullptr, nullptr, MQE_PUTSIDE);
    EXPECT_EQ(Rec.Count("MQCONNX"), 2u);
    Rec.Clear();
    Clock.Thaw();

    /* a put thread with retry interval 30 tries again after 30 s and
     * connects once the queue manager is there */
    QMS *r = Location("QM8", 0, 30);
    ASSERT_EQ(StartPutThread(r), 0);
    ASSERT_TRUE(WaitFor([] { return Rec.Count("MQCONNX") >= 2; }));
    std::vector<MQCall> tries = Rec.Of("MQCONNX");
    EXPECT_GE(tries[1].tick - tries[0].tick, 30000u);
    EXPECT_TRUE(MQEState(&r->putThread) & TS_RETRYING);
    Mqsc("QM8", "DEFINE QLOCAL(APP.Q)");
    ASSERT_TRUE(WaitFor([r] { return (MQEState(&r->putThread) & TS_SETUP) != 0; }));
    EXPECT_FALSE(r->status & LS_UNAVAILABLE);
    EXPECT_STREQ(r->lastError, nullptr);

    /* without a retry interval the thread ends after the failure */
    QMS *gone = Location("QM7");
    ASSERT_EQ(StartPutThread(gone), 0);
    ASSERT_TRUE(WaitFor([gone] { return MQEState(&gone->putThread) == 0 && Main.Count(FM_PUT_ENDED, gone) > 0; }));
    EXPECT_EQ(Main.Count(FM_PUT_ENDED, gone), 1u);
}

TEST_F(EngineTest, DisconnectOnlyLeavesTheThreadToReconnectWhenNeeded)
{
    Mqsc("QM1", "DEFINE QLOCAL(APP.Q)");
    QMS *r = Location("QM1", 0, 30);
    Main.startGetThread = false;
    ASSERT_EQ(StartPutThread(r), 0);
    ASSERT_TRUE(WaitFor([r] { return (MQEState(&r->putThread) & TS_SETUP) != 0; }));
    ASSERT_EQ(EndPutThread(r, 1), 0);
    ASSERT_TRUE(WaitFor([r] { return !(MQEState(&r->putThread) & (TS_CONNECTED | TS_ENDREQ)); }));
    EXPECT_TRUE(MQEState(&r->putThread) & TS_RUNNING);
    EXPECT_EQ(Rec.Count("MQDISC"), 1u);
    /* its reply queue gone with it, a get side asked for now waits for the
       next connection, which starts one: it would read no queue of its own */
    EXPECT_NE(StartGetThread(r), 0);
    EXPECT_EQ(MQEState(&r->getThread), 0);
    /* a command connects it again */
    strcpy(r->commandQueue, "APP.Q");
    std::vector<uint8_t> msg = PcfCommand(1);
    ASSERT_EQ(PostThreadRequest(r, nullptr, 0, nullptr, nullptr, Block(msg.data(), msg.size()),
                                (uint32_t)msg.size()), 0);
    ASSERT_TRUE(WaitFor([] { return Rec.Count("MQPUT", "APP.Q") == 1; }));
    EXPECT_EQ(Rec.Count("MQCONNX"), 2u);
    /* a disconnected side ends with no retries to make, and so does one
       of a location the user disconnected (it makes none), or one asked
       to end, also the end of a lost side's restart: a put that came
       behind the disconnection or the end (held until then) goes to a new
       put side, as one a moment later does, rather than being told "Not
       connected" (the restart made with it); but for a location being
       deleted, whose record goes once its threads have ended, and for a
       request that follows one whose put side has ended, as a new one,
       each told that its connection ended */
    static const struct { int retry, suspended, disconnectOnly, deleted, follows, restarting; } ends[] = {
        { 0, 0, 1, 0, 0, 0 }, { 30, 1, 1, 0, 0, 0 }, { 30, 0, 0, 0, 0, 0 },
        { 30, 0, 0, 1, 0, 0 }, { 30, 0, 0, 0, 1, 0 }, { 30, 0, 0, 0, 0, 1 },
    };
    for (const auto &c : ends) {
        SCOPED_TRACE(testing::Message() << "retry " << c.retry << " suspended " << c.suspended << " only "
                                        << c.disconnectOnly << " deleted " << c.deleted << " follows " << c.follows
                                        << " restarting " << c.restarting);
        ASSERT_TRUE(WaitFor([r] { return (MQEState(&r->putThread) & (TS_CONNECTED | TS_STARTING)) == TS_CONNECTED; }));
        r->retryInterval = c.retry;
        if (c.suspended)
            LocSuspend(r);
        if (c.deleted)
            r->state |= LST_DELETING;
        if (c.restarting)
            LocSetStatus(r, LS_RESTARTING, 0, 0);
        auto held = std::make_shared<std::atomic<bool>>(false), go = std::make_shared<std::atomic<bool>>(false);
        Rec.Hold("MQDISC", "", [held, go] {
            *held = true;
            return go->load();
        });
        ASSERT_EQ(EndPutThread(r, c.disconnectOnly), 0);
        ASSERT_TRUE(WaitFor([held] { return held->load(); }));
        ThreadRequest t = {};
        strcpy(t.qmName, "QM1");
        strcpy(t.queueName, "APP.Q");
        t.count = 1;
        size_t told = Main.Count(FM_TEXT), put = Rec.Count("MQPUT", "APP.Q");
        ASSERT_EQ(PostThreadRequest(r, nullptr, TRF_MSGINFO | (c.follows ? TRF_FOLLOWS : 0), &t, nullptr,
                                    Block("late", 4), 4), 0);
        *go = true;
        ASSERT_TRUE(WaitFor([told] { return Main.Count(FM_TEXT) == told + 1; }));
        int unsent = c.deleted || c.follows;
        const std::string said = Main.Texts(FM_TEXT)[told];
        if (unsent)
            EXPECT_EQ(said, "Not sent to queue manager 'QM1': its connection has ended");
        else
            EXPECT_EQ(said.rfind("1 message put in ", 0), 0u) << said;
        EXPECT_EQ(Rec.Count("MQPUT", "APP.Q"), put + (unsent ? 0 : 1));
        EXPECT_EQ(MQEState(&r->putThread) == 0, unsent != 0);
        EXPECT_FALSE(r->status & LS_RESTARTING);
        r->state &= ~LST_DELETING;
        LocSetStatus(r, 0, LS_RESTARTING, 0);
        if (unsent) {
            ASSERT_EQ(StartPutThread(r), 0);
        }
    }
    ASSERT_TRUE(WaitFor([r] { return (MQEState(&r->putThread) & (TS_CONNECTED | TS_STARTING)) == TS_CONNECTED; }));
    /* and a later end is not taken for the one already done */
    ASSERT_EQ(EndPutThread(r, 0), 0);
    ASSERT_TRUE(WaitFor([r] { return MQEState(&r->putThread) == 0; }));
}

/* A get side that connects while its put side's end is asked (the user's
 * disconnect came after the main window started the get thread, before
 * that thread ran) is not told to the main window, which would start the
 * put thread again for it once that had ended; and it waits on no reply
 * queue: nothing would ask it to stop, and on a permanent reply queue
 * with no disconnect interval it kept its connection for good (the
 * program's exit waiting for it).  Nor does its connection take back the
 * put side's word of a failure. */
TEST_F(EngineTest, AGetSideConnectingWhileThePutSideEndsIsNotToldAndEnds)
{
    Mqsc("QM1", "DEFINE QLOCAL(APP.Q)\nDEFINE QLOCAL(APP.REPLY)");
    QMS *r = Location("QM1");
    strcpy(r->replyModel, "APP.REPLY");
    strcpy(r->commandQueue, "APP.Q");
    Main.startGetThread = false;
    ASSERT_EQ(StartPutThread(r), 0);
    ASSERT_TRUE(WaitFor([r] { return (MQEState(&r->putThread) & TS_SETUP) != 0; }));
    /* the put thread busy with a command when the disconnect is asked:
       the end waits behind it, the put side still connected */
    auto reached = std::make_shared<std::atomic<bool>>(false), go = std::make_shared<std::atomic<bool>>(false);
    Rec.Hold("MQPUT", "APP.Q", [reached, go] { *reached = true; return go->load(); });
    std::vector<uint8_t> msg = PcfCommand(1);
    ASSERT_EQ(PostThreadRequest(r, nullptr, 0, nullptr, nullptr, Block(msg.data(), msg.size()),
                                (uint32_t)msg.size()), 0);
    ASSERT_TRUE(WaitFor([reached] { return reached->load(); }));
    ASSERT_EQ(EndPutThread(r, 1), 0);
    /* the put side's word of a failure stands: its connection is not the
       one the get side made */
    const char *said = "Error putting to queue 'QM1/APP.Q' RC(2009) Connection to queue manager broken";
    LocSetLastError(r, said);
    ASSERT_EQ(StartGetThread(r), 0);
    /* each side's end is told to the main window after its state is cleared */
    ASSERT_TRUE(WaitFor([r] { return MQEState(&r->getThread) == 0 && Main.Count(FM_GET_ENDED, r) > 0; }))
        << "get state " << MQEState(&r->getThread);
    LocLockStore();
    EXPECT_STREQ(r->lastError, said);
    LocUnlockStore();
    EXPECT_EQ(Rec.Of("MQOPEN", "APP.REPLY").size(), 2u);      /* both sides had it */
    EXPECT_EQ(Rec.Count("MQGET", "APP.REPLY"), 0u);
    EXPECT_EQ(Main.Count(FM_GET_CONNECTED, r), 0u);
    EXPECT_EQ(Main.Count(FM_GET_ENDED, r), 1u);
    *go = true;
    ASSERT_TRUE(WaitFor([r] { return MQEState(&r->putThread) == 0 && Main.Count(FM_PUT_ENDED, r) > 0; }));
    EXPECT_EQ(Main.Count(FM_PUT_ENDED, r), 1u);
}

/* A reply queue of a fixed name is read by each get side in turn.  A get
 * side of an earlier put side (this one made again after its connection
 * was lost) is told to stop once, however often it is asked (the main
 * window at the connection, the refresh it asks then), and a stop meant
 * for it that another put side left on the queue does not end the next
 * get side, which reads on. */
TEST_F(EngineTest, AStaleGetSideOfAFixedReplyQueueTakesTheOneStopMeantForIt)
{
    RecordAgent();
    Mqsc("QM1", "DEFINE QLOCAL(APP.Q)\nDEFINE QLOCAL(APP.REPLY)");
    QMS *r = Location("QM1");
    strcpy(r->replyModel, "APP.REPLY");
    strcpy(r->commandQueue, "APP.Q");
    Connect(r);
    MQELOC *e = Engine(r);
    uint16_t stale = e->getGeneration;
    Main.startGetThread = false;
    ASSERT_TRUE(WaitFor([r] { return Reading(r); }));
    MQEConnectionLost(r, MQRC_CONNECTION_BROKEN);
    ASSERT_EQ(StartPutThread(r), 0);
    ASSERT_TRUE(WaitFor([r] { return (MQEState(&r->putThread) & TS_SETUP) && EngGetSideStale(r); }));
    /* the stale side holds the stop it reads until the put thread has
       served all that was asked of it */
    Agent.onCommand = [](const AgentCall &) { WaitFor([] { return Rec.Count("MQPUT", "APP.Q") == 1; }); };
    ASSERT_EQ(EngStopStaleGetSide(r, 0), 0);
    ASSERT_EQ(EngStopStaleGetSide(r, 0), 0);
    std::vector<uint8_t> msg = PcfCommand(1);
    ASSERT_EQ(PostThreadRequest(r, nullptr, 0, nullptr, nullptr, Block(msg.data(), msg.size()),
                                (uint32_t)msg.size()), 0);
    ASSERT_TRUE(WaitFor([r] { return MQEState(&r->getThread) == 0 && Main.Count(FM_GET_ENDED, r) > 0; }));
    EXPECT_EQ(Rec.Count("MQPUT", "APP.REPLY"), 1u);
    Agent.onCommand = nullptr;
    /* the put side's own get side on the same queue; a stop for the one
       before, left there, is read and dropped */
    ASSERT_EQ(StartGetThread(r), 0);
    ASSERT_TRUE(WaitFor([r] { return (MQEState(&r->getThread) & TS_SETUP) != 0; }));
    uint8_t leftOver[24] = { 'G', 'E', 'T', 'S', 'T', 'O', 'P', 0, (uint8_t)stale, (uint8_t)(stale >> 8) };
    size_t before = Agent.Replies();
    ToOwnReplyQueue(r, MYCMD_STOP_SVR, 36, 0, leftOver);
    ToOwnReplyQueue(r, 1234, 36, 0x22);
    ASSERT_TRUE(WaitFor([before] { return Agent.Replies() == before + 2; })) << "the get side ended at a stop not its own";
    EXPECT_TRUE(MQEState(&r->getThread) & TS_SETUP);

    /* one busy with a command past the expiry of the one stop sent to it
       (taken from the queue as the expiry would) ends as it comes back */
    size_t replyPuts = Rec.Count("MQPUT", "APP.REPLY"), gets = Main.Count(FM_GET_ENDED, r);
    auto busy = std::make_shared<std::atomic<bool>>(false), expired = std::make_shared<std::atomic<bool>>(false);
    Agent.onCommand = [e, replyPuts, busy, expired](const AgentCall &c) {
        if (c.md.MsgId[0] != 0x33)
            return;
        *busy = true;
        WaitFor([replyPuts] { return Rec.Count("MQPUT", "APP.REPLY") == replyPuts + 2; });
        MQMD md = {MQMD_DEFAULT};
        MQGMO gmo = {MQGMO_DEFAULT};
        gmo.Options = MQGMO_NO_WAIT | MQGMO_NO_SYNCPOINT;
        char data[64];
        MQLONG length = 0, cc, rc;
        StandIn.MQGET(c.hconn, e->replyHobj, &md, &gmo, sizeof data, data, &length, &cc, &rc);
        *expired = rc == 0 && !memcmp(md.MsgId, "GETSTOP", 8);
    };
    ToOwnReplyQueue(r, 1234, 36, 0x33);
    ASSERT_TRUE(WaitFor([busy] { return busy->load(); }));
    MQEConnectionLost(r, MQRC_CONNECTION_BROKEN);
    ASSERT_EQ(StartPutThread(r), 0);
    ASSERT_TRUE(WaitFor([r] { return (MQEState(&r->putThread) & TS_SETUP) && EngGetSideStale(r); }));
    ASSERT_EQ(EngStopStaleGetSide(r, 0), 0);
    ASSERT_TRUE(WaitFor([r, gets] { return MQEState(&r->getThread) == 0 && Main.Count(FM_GET_ENDED, r) > gets; }))
        << "a stale get side read on after its stop expired";
    EXPECT_TRUE(*expired);
    Agent.onCommand = nullptr;

    /* the user's Disconnect while the put side's connection is lost and
       its get side runs, or lost once the Disconnect has sent the get side
       its stop, before the put thread (busy with a command) takes it: the
       side is made again with its end asked, to stop the get side, and
       both end; the Disconnect stands */
    for (bool lostAfterStop : { false, true }) {
        SCOPED_TRACE(lostAfterStop ? "lost after the stop" : "lost before the Disconnect");
        if (lostAfterStop) {
            r->state &= ~LST_SUSPENDED;
            ASSERT_EQ(StartPutThread(r), 0);
            ASSERT_TRUE(WaitFor([r] { return (MQEState(&r->putThread) & (TS_SETUP | TS_STARTING)) == TS_SETUP; }));
        }
        ASSERT_EQ(StartGetThread(r), 0);
        ASSERT_TRUE(WaitFor([r] { return Reading(r); }));
        size_t puts = Main.Count(FM_PUT_ENDED, r), connects = Rec.Count("MQCONNX");
        gets = Main.Count(FM_GET_ENDED, r);
        auto reached = std::make_shared<std::atomic<bool>>(false), go = std::make_shared<std::atomic<bool>>(false);
        if (lostAfterStop) {
            Rec.Hold("MQPUT", "APP.Q", [reached, go] { *reached = true; return go->load(); });
            std::vector<uint8_t> command = PcfCommand(1);
            ASSERT_EQ(PostThreadRequest(r, nullptr, 0, nullptr, nullptr, Block(command.data(), command.size()),
                                        (uint32_t)command.size()), 0);
            ASSERT_TRUE(WaitFor([reached] { return reached->load(); }));
        } else {
            MQEConnectionLost(r, MQRC_CONNECTION_BROKEN);
        }
        LocSuspend(r);
        ASSERT_EQ(EndPutThread(r, 0), 0);
        if (lostAfterStop) {
            MQEConnectionLost(r, MQRC_CONNECTION_BROKEN);
            *go = true;
        }
        ASSERT_TRUE(WaitFor([r, puts, gets] {
            return MQEState(&r->putThread) == 0 && MQEState(&r->getThread) == 0 &&
                   Main.Count(FM_PUT_ENDED, r) > puts && Main.Count(FM_GET_ENDED, r) > gets;
        })) << "put state " << MQEState(&r->putThread) << " get state " << MQEState(&r->getThread);
        EXPECT_TRUE(r->state & LST_SUSPENDED);
        EXPECT_EQ(Rec.Count("MQCONNX"), connects + 1);
    }
}

TEST_F(EngineTest, AnEndServedAtOnceLeavesNoMarkBehind)
{
    /* the thread may serve a disconnect before EndPutThread returns: the
       end-requested mark must not outlive it, or every later end is lost */
    Mqsc("QM1", "DEFINE QLOCAL(APP.Q)");
    QMS *r = Location("QM1", 0, 30);
    Main.startGetThread = false;
    ASSERT_EQ(StartPutThread(r), 0);
    ASSERT_TRUE(WaitFor([r] { return (MQEState(&r->putThread) & TS_SETUP) != 0; }));
    for (int i = 0; i < 500; i++) {
        ASSERT_EQ(EndPutThread(r, 1), 0);
        ASSERT_TRUE(WaitFor([r] { return !(MQEState(&r->putThread) & TS_ENDREQ); })) << "round " << i;
    }
    ASSERT_EQ(EndPutThread(r, 0), 0);
    ASSERT_TRUE(WaitFor([r] { return MQEState(&r->putThread) == 0; }));

    /* nor is an end asked of a side whose thread does not run yet (its
       starter still holds the threads lock): queued for it as for a
       running one, the side connects with its end asked, which leaves the
       user's Disconnect standing, and ends */
    size_t ended = Main.Count(FM_PUT_ENDED, r);
    LocSuspend(r);
    EngLockThreads();
    int started = StartPutThread(r);
    uint16_t state = MQEState(&r->putThread);
    int asked = EndPutThread(r, 0);
    EngUnlockThreads();
    ASSERT_EQ(started, 0);
    EXPECT_EQ(state, TS_STARTING);
    ASSERT_EQ(asked, 0);
    ASSERT_TRUE(WaitFor([r, ended] { return MQEState(&r->putThread) == 0 && Main.Count(FM_PUT_ENDED, r) > ended; }))
        << "the end asked of the starting side was not taken: put state " << MQEState(&r->putThread);
    EXPECT_TRUE(r->state & LST_SUSPENDED);
}

/* Put threads end and start one after another beside CPU-bound threads,
 * each taking its first locks and making MQ calls while the one before
 * may still be torn down; one refused its connection ends at once, maybe
 * before its starter has let it go.  The waits' bounds catch a hang.  The
 * hang it was written for is the Windows build's: there a thread-local
 * or a call_once on the put side's path goes through the threads
 * library's emulated key, which could spin for good on the record of a
 * thread that had just ended.  Natively thread-locals are the system's
 * own, and the test shows only that starts and ends under load neither
 * hang nor lose an end. */
TEST_F(EngineTest, ThreadsStartedAndEndedUnderLoadNeverHang)
{
    Mqsc("QM1", "DEFINE QLOCAL(APP.Q)");
    Mqsc("QM2", "DEFINE QLOCAL(APP.Q)");
    QMS *r = Location("QM1"), *refused = Location("QM2");
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy(2 * std::max(1u, std::thread::hardware_concurrency()));
    for (std::thread &t : busy)
        t = std::thread([&stop] { while (!stop) {} });
    [&] {
        for (size_t i = 0; i < 40; i++) {
            Clock.Advance(5000);               /* its last refusal long past: it connects anew */
            StandInFaultAt("MQCONNX", "QM2", 1, 1, MQRC_Q_MGR_NOT_AVAILABLE);
            ASSERT_EQ(StartPutThread(refused), 0);
            ASSERT_TRUE(WaitFor([refused, i] { return Main.Count(FM_PUT_ENDED, refused) == i + 1; })) << i;
            ASSERT_NO_FATAL_FAILURE(Connect(r)) << i;
            Stop(r);
            ASSERT_EQ(MQEState(&r->putThread), 0) << i;
        }
    }();
    stop = true;
    for (std::thread &t : busy)
        t.join();
    EXPECT_EQ(Rec.Count("MQCONNX", "QM2"), 40u);
}

TEST_F(EngineTest, IdleThreadsEndAfterTheDisconnectInterval)
{
    Clock.SetScale(1000);
    Mqsc("QM1", "DEFINE QLOCAL(APP.Q)");
    QMS *r = Location("QM1", 0, 0, 300);
    MQELOC *e = Engine(r);
    uint64_t start = MQETick();
    /* the waits held until the get thread has asked for its first (else a
       starved one comes to it after the put thread's interval ended both),
       then their ends waited for, not the moment both are set up */
    Clock.Hold();
    ASSERT_EQ(StartPutThread(r), 0);
    ASSERT_TRUE(WaitFor([e] { return !Clock.WaitsOf(std::atomic_ref<uint32_t>(e->getThreadId).load()).empty(); }));
    Clock.Thaw();
    ASSERT_TRUE(WaitFor([r] {
        return MQEState(&r->putThread) == 0 && MQEState(&r->getThread) == 0 &&
               Main.Count(FM_PUT_ENDED, r) > 0 && Main.Count(FM_GET_ENDED, r) > 0;
    }));
    EXPECT_GE(MQETick() - start, 300000u);
    EXPECT_EQ(Main.Count(FM_PUT_ENDED, r), 1u);
    EXPECT_EQ(Main.Count(FM_GET_ENDED, r), 1u);
    std::vector<MQCall> gets = Rec.Of("MQGET");
    ASSERT_FALSE(gets.empty());
    EXPECT_EQ(gets[0].waitInterval, 300000 / 1000);    /* the rest of the interval, scaled */

    /* what comes as the put thread ends for being idle (its disconnection
       held until then), the user having disconnected the location, goes
       on in its order.  A put goes to a new put side, as one a moment
       later does, rather than being told "Not connected", and takes the
       Disconnect back; an end (a second Disconnect, the main window's
       disconnection) is that end, and nothing connects for it; a put
       asked before an end goes to a put side made with that end asked,
       which leaves the Disconnect standing */
    Main.startGetThread = false;
    static const struct { const char *meets; bool connects, stays; } rows[] = {
        { "P", true, false }, { "E", false, true }, { "D", false, true }, { "PE", true, true }, { "EP", true, false },
    };
    int puts = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.meets);
        auto held = std::make_shared<std::atomic<uint32_t>>(0);
        auto go = std::make_shared<std::atomic<bool>>(false);
        Rec.Hold("MQDISC", "", [held, go] {
            if (!*held)
                *held = CSGetThreadId();
            return go->load();
        });
        /* the user's Disconnect once the side has connected, before it idles */
        Clock.Hold();
        ASSERT_EQ(StartPutThread(r), 0);
        ASSERT_TRUE(WaitFor([r] { return (MQEState(&r->putThread) & (TS_SETUP | TS_STARTING)) == TS_SETUP; }));
        LocSuspend(r);
        Clock.Thaw();
        ASSERT_TRUE(WaitFor([held] { return *held != 0; }));
        ASSERT_EQ(*held, std::atomic_ref<uint32_t>(e->putThreadId).load());
        size_t told = Main.Count(FM_TEXT), ended = Main.Count(FM_PUT_ENDED, r), connects = Rec.Count("MQCONNX");
        for (const char *m = row.meets; *m; m++) {
            if (*m != 'P') {
                ASSERT_EQ(EndPutThread(r, *m == 'D'), 0);
                continue;
            }
            ThreadRequest t = {};
            strcpy(t.qmName, "QM1");
            strcpy(t.queueName, "APP.Q");
            t.count = 1;
            ASSERT_EQ(PostThreadRequest(r, nullptr, TRF_MSGINFO, &t, nullptr, Block("late", 4), 4), 0);
            puts++;
        }
        *go = true;
        /* the side that took the put ends too: with its end, or idle */
        size_t sides = row.connects ? 2 : 1;
        ASSERT_TRUE(WaitFor([r, ended, sides] {
            return Main.Count(FM_PUT_ENDED, r) >= ended + sides && MQEState(&r->putThread) == 0;
        }));
        EXPECT_EQ(Main.Count(FM_PUT_ENDED, r), ended + sides);
        EXPECT_EQ(Rec.Count("MQCONNX"), connects + (row.connects ? 1 : 0));
        EXPECT_EQ((r->state & LST_SUSPENDED) != 0, row.stays);
        ASSERT_EQ(Main.Count(FM_TEXT), told + (row.connects ? 1 : 0));
        if (row.connects) {
            EXPECT_EQ(Main.Texts(FM_TEXT)[told].rfind("1 message put in ", 0), 0u) << Main.Texts(FM_TEXT)[told];
        }
        EXPECT_EQ(Depth("QM1", "APP.Q"), puts);
    }
}

TEST_F(EngineTest, SingleModePollsTheReplyQueueAfterACommand)
{
    Clock.SetScale(20);
    Mqsc("QM1", "DEFINE QLOCAL(APP.Q)");
    QMS *r = Location("QM1", LF_SINGLE);
    strcpy(r->commandQueue, "APP.Q");          /* nothing answers there */
    Connect(r);
    EXPECT_EQ(MQEState(&r->getThread), 0);     /* no get thread in single mode */
    MQELOC *e = Engine(r);
    std::vector<uint8_t> msg = PcfCommand(1234);
    ASSERT_EQ(PostThreadRequest(r, nullptr, 0, nullptr, nullptr, Block(msg.data(), msg.size()),
                                (uint32_t)msg.size()), 0);
    ASSERT_TRUE(WaitFor([e] { return e->pollCount == 5 && e->pollsPending == 0; }));
    std::vector<MQCall> polls = Rec.Of("MQGET", e->replyQ);
    ASSERT_EQ(polls.size(), 5u);
    static const uint32_t gaps[] = {500, 1000, 1000, 2000};
    for (int i = 0; i < 4; i++) {
        uint64_t gap = polls[i + 1].tick - polls[i].tick;
        EXPECT_GE(gap, gaps[i] - 20) << i;
        EXPECT_EQ(polls[i].waitInterval, 0);
    }
    /* between the polls the put thread waited for just those steps (the
       engine's own asks: a loaded machine may stretch the gaps) */
    std::vector<uint32_t> waits = Clock.WaitsOf(e->putThreadId);
    auto first = std::find(waits.begin(), waits.end(), gaps[0]);
    ASSERT_GE(waits.end() - first, 4) << "the put thread's waits: " << testing::PrintToString(waits);
    EXPECT_EQ(std::vector<uint32_t>(first, first + 4), std::vector<uint32_t>(gaps, gaps + 4));
    EXPECT_EQ(Depth("QM1", "APP.Q"), 1);
}

TEST_F(EngineTest, ReplyQueueFailures)
{
    RecordAgent();
    Mqsc("QM1", "DEFINE QLOCAL(APP.Q)");
    QMS *r = Location("QM1");
    Connect(r);
    MQELOC *e = Engine(r);

    /* gets inhibited: the queue is opened again with MQOO_SET and the loop
     * goes on */
    std::string reply = e->replyQ;
    Rec.Fail("MQGET", reply, MQRC_GET_INHIBITED);
    ToOwnReplyQueue(r, 1, 36, 1);
    ASSERT_TRUE(WaitFor([] { return Agent.Replies() == 1; }));
    ASSERT_TRUE(WaitFor([&reply] { return Rec.Count("MQSET", reply) == 1; }));
    size_t reopened = 0;
    for (const MQCall &open : Rec.Of("MQOPEN", reply))
        reopened += (open.options & MQOO_SET) && (open.options & MQOO_INPUT_EXCLUSIVE);
    EXPECT_EQ(reopened, 1u);
    ASSERT_FALSE(Rec.Of("MQSET", reply).empty());
    EXPECT_EQ(Rec.Of("MQSET", reply).back().options, MQQA_GET_ALLOWED);
    EXPECT_TRUE(MQEState(&r->getThread) & TS_RUNNING);

    MQHCONN putSide = r->putThread.hConn;

    /* the queue deleted: the get thread ends without a word */
    Rec.Fail("MQGET", reply, MQRC_Q_DELETED);
    ToOwnReplyQueue(r, 1, 36, 2);
    ASSERT_TRUE(WaitFor([r] { return MQEState(&r->getThread) == 0; }));
    EXPECT_FALSE(HasText(Main.ErrorTexts(r), "Error on MQGET"));
    EXPECT_FALSE(r->status & LS_UNAVAILABLE);

    /* a broken handle or a stopping queue manager: connection failed.
       The get after the reply's is struck, so the put thread has served
       the reply's request by then: struck first, the failed connection
       would have the put thread connect again for the request, and the
       new connection bring a get thread of its own */
    for (MQLONG reason : {MQRC_HOBJ_ERROR, MQRC_Q_MGR_QUIESCING, MQRC_Q_MGR_STOPPING}) {
        LocSetStatus(r, 0, LS_UNAVAILABLE, 0);
        ASSERT_EQ(StartGetThread(r), 0);
        ASSERT_TRUE(WaitFor([r] { return (MQEState(&r->getThread) & TS_SETUP) != 0; }));
        {
            std::lock_guard<std::mutex> g(Rec.lock);
            Rec.onCall = [reply, reason](const MQCall &c) {
                if (c.verb == "MQGET" && c.object == reply && c.rc == 0 && c.md.MsgId[0] == 3)
                    Rec.Fail("MQGET", reply, reason);
            };
        }
        ToOwnReplyQueue(r, 1, 36, 3);
        ASSERT_TRUE(WaitFor([r] { return MQEState(&r->getThread) == 0; })) << reason;
        EXPECT_EQ(r->putThread.hConn, putSide) << reason << ": the put thread connected again";
        EXPECT_TRUE(r->status & LS_UNAVAILABLE) << reason;
        EXPECT_TRUE(HasText(Main.ErrorTexts(r), "Error on MQGET from queue '" + reply + "' RC(" +
                            std::to_string(reason) + ")"));
    }
}

TEST_F(EngineTest, CommandPutFailures)
{
    Mqsc("QM1", "DEFINE QLOCAL(APP.Q)");
    QMS *r = Location("QM1");
    Connect(r);
    std::vector<uint8_t> msg = PcfCommand(MQCMD_INQUIRE_Q_MGR);

    auto post = [r, &msg](const char *queue) {
        strcpy(r->commandQueue, queue);
        ASSERT_EQ(PostThreadRequest(r, nullptr, 0, nullptr, nullptr, Block(msg.data(), msg.size()),
                                    (uint32_t)msg.size()), 0);
    };
    auto told = [](const char *queue) {
        std::string text = std::string("Error opening queue 'QM1/") + queue + "' RC(2085)";
        std::vector<std::string> texts = Main.ErrorTexts();
        return std::count_if(texts.begin(), texts.end(),
                             [&text](const std::string &t) { return t.find(text) != std::string::npos; });
    };

    /* a command queue that does not exist: "can't send", the thread lives */
    post("NO.SUCH.QUEUE");
    ASSERT_TRUE(WaitFor([r] { return (r->status & LS_CANTSEND) != 0; }));
    EXPECT_EQ(told("NO.SUCH.QUEUE"), 1);
    EXPECT_TRUE(MQEState(&r->putThread) & TS_RUNNING);

    /* the same refusal again (the timer's try each minute) is told once,
       until it changes (the queue is read as the request is put) */
    post("NO.SUCH.QUEUE");
    ASSERT_TRUE(WaitFor([] { return Rec.Count("MQOPEN", "NO.SUCH.QUEUE") == 2; }));
    post("NO.SUCH.OTHER");
    ASSERT_TRUE(WaitFor([&told] { return told("NO.SUCH.OTHER") == 1; }));
    EXPECT_EQ(told("NO.SUCH.QUEUE"), 1);

    /* a good put clears it, and takes the refusal back where it shows,
       also when the mark went meanwhile (a request queued, a put of the
       user's); the refusal after it is told again */
    LocSetStatus(r, 0, LS_CANTSEND, 0);
    post("APP.Q");
    auto takenBack = [r] {
        std::lock_guard<std::mutex> g(Main.lock);
        return std::count_if(Main.errors.begin(), Main.errors.end(), [r](const PortError &e) {
            return e.location == r && e.flags == 8 && e.text == "Error opening queue 'QM1/";
        });
    };
    ASSERT_TRUE(WaitFor([&takenBack] { return takenBack() == 1; }));
    post("NO.SUCH.OTHER");
    ASSERT_TRUE(WaitFor([&told] { return told("NO.SUCH.OTHER") == 2; }));
    strcpy(r->commandQueue, "APP.Q");

    /* a broken connection ends the put thread (and with it the get thread) */
    Rec.Fail("MQPUT", "APP.Q", MQRC_CONNECTION_BROKEN);
    ASSERT_EQ(PostThreadRequest(r, nullptr, 0, nullptr, nullptr, Block(msg.data(), msg.size()),
                                (uint32_t)msg.size()), 0);
    ASSERT_TRUE(WaitFor([r] {
        return MQEState(&r->putThread) == 0 && MQEState(&r->getThread) == 0 && Main.Count(FM_PUT_ENDED, r) > 0;
    }));
    EXPECT_EQ(Main.Count(FM_PUT_ENDED, r), 1u);
    EXPECT_TRUE(HasText(Main.ErrorTexts(r), "Error putting to queue 'QM1/APP.Q' RC(2009)"));
    EXPECT_TRUE(r->status & LS_CANTSEND);

    /* a new connection starts able to send: none of its puts was refused */
    Connect(r);
    EXPECT_FALSE(r->status & LS_CANTSEND);
}

/* A local queue manager's command server: started when nothing reads
 * its command queue, and a failure only when still nothing reads it; a
 * first look that lands before the server has opened its queue (a
 * queue manager just started) is no failure. */
TEST_F(EngineTest, ALocalQueueManagerWithoutCommandServer)
{
    static int early;
    const struct { const char *qm, *script; int early; bool failed; } cases[] = {
        { "QM1", "ALTER QMGR SCMDSERV(MANUAL)", 0, true },   /* none runs */
        { "QM2", "DEFINE QLOCAL(APP.Q)", 1, false },          /* the first look came too early */
        { "QM3", "DEFINE QLOCAL(APP.Q)", 0, false },          /* it runs */
    };
    for (const auto &c : cases) {
        Mqsc(c.qm, c.script);
        ShutdownStandIn();
        QMS *r = Location(c.qm);
        Main.startGetThread = false;
        Main.Clear();
        Rec.Clear();
        early = c.early;
        Rec.onInq = [](MQLONG count, const MQLONG *selectors, MQLONG intCount, MQLONG *ints) {
            if (count == 1 && selectors[0] == MQIA_OPEN_INPUT_COUNT && intCount == 1 && early > 0) {
                early--;
                ints[0] = 0;
            }
        };
        EXPECT_EQ(InitialiseMQ(r, &r->putThread.hConn, nullptr, nullptr, MQE_PUTSIDE), 0) << c.qm;
        Rec.onInq = nullptr;
        EXPECT_EQ(HasText(Main.ErrorTexts(r), "Failed to start the command server"), c.failed) << c.qm;
        EXPECT_EQ(Rec.Of("MQINQ", "SYSTEM.ADMIN.COMMAND.QUEUE").size(), c.failed || c.early ? 2u : 1u) << c.qm;
        CloseQueueAndReset(r, &r->putThread.hConn, 0, MQE_PUTSIDE);
    }
}
