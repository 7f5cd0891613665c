/* The location timer on a fake clock with recorded hooks: one table of
 * LocTimerOne cases, run alone and in LocTimerTick's pass (whose asks of
 * the engine come after it lets go of the store), an answer and a pass
 * that come while those asks run, then LocTimerTick's counts, icon and
 * status post. */
#include "loccache.h"
#include "locstore.h"
#include "prfdata.h"
#include "cs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const int64_t NOW = 1700000000;

struct Recorder {
    std::vector<std::string> calls;
    int icons = 0, lastIcon = -1, endStatus = 0;
    int underStore = 0;                /* engine asks made while the store was held */
    std::vector<std::thread> waiting;  /* takers of the store still waiting for it */
};
Recorder rec;

/* Whether another thread takes the store at once; one that cannot waits
 * (joined once the pass is over). */
bool StoreFree()
{
    auto took = std::make_shared<std::atomic<bool>>(false);
    std::thread t([took] { LocLockStore(); *took = true; LocUnlockStore(); });
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!*took && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    if (*took)
        t.join();
    else
        rec.waiting.push_back(std::move(t));
    return *took;
}

void record(const char *what, uint32_t bits = 0, int wait = -1)
{
    if (!StoreFree())
        rec.underStore++;
    char text[64];
    if (wait >= 0)
        snprintf(text, sizeof text, "%s %x/%d", what, bits, wait);
    else
        snprintf(text, sizeof text, "%s", what);
    rec.calls.push_back(text);
}

void install_hooks()
{
    LOCTIMERHOOKS t = {};
    t.requestRefresh = [](void *, QMS *, uint32_t bits, const char *, int wait) {
        record("refresh", bits, wait);
        return 1;
    };
    t.startPutThread = [](void *, QMS *r) {
        record("start");
        r->lastAutoConnect = LocNow();
    };
    t.setDownloadState = [](void *, QMS *, uint32_t bits) { record("state", bits, 0); };
    t.postMonitor = [](void *, QMS *r) {
        record("monitor");
        r->monitorSent = LocNow();
    };
    t.setMainIcon = [](void *, int error) {
        rec.icons++;
        rec.lastIcon = error;
    };
    t.postFrame = [](void *, uint32_t message, QMS *) {
        if (message == FRM_ENDSTATUS)
            rec.endStatus++;
    };
    LocSetTimerHooks(&t);
    LOCHOOKS h = {};
    h.endPutThread = [](void *, QMS *, int) { record("end"); };
    h.updateRow = [](void *, QMS *) { record("row"); };
    LocSetHooks(&h);
}

void clear_tree()
{
    /* a location with a running thread only asks it to end */
    for (CSTREE *e = CSTreeFirst(LocTree); e; e = e->next)
        ((QMS *)e)->putThread.state = ((QMS *)e)->getThread.state = 0;
    while (LocTree)
        LocDelete(&LocTree, (QMS *)CSTreeFirst(LocTree), nullptr);
    LocFlushFreed();
}

QMS *add(const char *name, const std::function<void(QMS *)> &setup = nullptr)
{
    QMS t;
    InitLocationDefaults(&t);
    snprintf(t.qmName, sizeof t.qmName, "%s", name);
    if (setup)
        setup(&t);
    return LocCreate(&LocTree, &t, 0);
}

class Timer : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrfSetDefaults();
        Prf.objo = 0;
        Prf.objr = 0;
        Prf.alr = Prf.acr = 0;
        Prf.chsrate = 180;
        Prf.chstype = 99;                  /* no polls unless a case asks */
        Prf.opt1 &= ~0x1u;                 /* no monitor messages */
        LocGlobals.now = NOW;
        LocGlobals.exiting = 0;
        install_hooks();
        clear_tree();
        rec = Recorder();
    }
    void TearDown() override
    {
        for (std::thread &t : rec.waiting)
            t.join();
        rec.waiting.clear();
        LocGlobals.exiting = 0;
        clear_tree();
        LocSetHooks(nullptr);
        LocSetTimerHooks(nullptr);
        LocGlobals.now = 0;
    }
};

/* One case of LocTimerOne: the profile and the location as it stands,
 * and the calls expected, in order. */
struct Case {
    const char *name;
    std::function<void()> profile;
    std::function<void(QMS *)> location;
    std::vector<std::string> calls;
};

void connect(QMS *r) { r->putThread.state = 0x5; }

const Case cases[] = {
    { "object download after objr unused, then the 60 s pending-reply request",
      [] { Prf.objr = 100; },
      [](QMS *r) { connect(r); r->lastUsed = NOW - 100; r->pendingReply = 1;
                   r->lastDownloadRequest = NOW - 61; },
      { "refresh 8/1" } },
    { "a pending reply alone, 61 s after the last download request",
      [] {}, [](QMS *r) { connect(r); r->pendingReply = LOCREF_QLIST; r->lastDownloadRequest = NOW - 61; },
      { "refresh 2/0" } },
    { "what a failed refresh left due, also without objd and with can't send",
      [] {}, [](QMS *r) { connect(r); r->flags &= ~LF_OBJD; r->status |= LS_CANTSEND;
                          r->pendingReply = LOCREF_QLIST | LOCREF_QMGR; r->lastDownloadRequest = NOW - 61; },
      { "refresh 3/0" } },
    { "can't send: tried again with a status poll a minute after the refusal",
      [] {}, [](QMS *r) { connect(r); LocSetStatus(r, LS_CANTSEND, 0, 0); r->refusedAt -= 60; },
      { "refresh 4/1" } },
    { "can't send: not within the minute, nor without a connection",
      [] {}, [](QMS *r) { connect(r); LocSetStatus(r, LS_CANTSEND, 0, 0); r->refusedAt -= 59;
                          LocSetStatus(add("QM2"), LS_CANTSEND, 0, 0); },
      {} },
    { "a pending reply waits for the connection",
      [] {}, [](QMS *r) { r->pendingReply = LOCREF_QLIST; r->lastDownloadRequest = NOW - 61; },
      {} },
    { "download in progress: repeated only after objrty",
      [] { Prf.objr = 100; Prf.objrty = 50; },
      [](QMS *r) { connect(r); r->downloadState = 0x1; r->lastDownloadRequest = NOW - 50; },
      {} },
    { "download in progress, objrty passed",
      [] { Prf.objr = 100; Prf.objrty = 50; },
      [](QMS *r) { connect(r); r->downloadState = 0x1; r->lastDownloadRequest = NOW - 51; },
      { "refresh 8/1" } },
    { "no download without objd, with nc or fgn, can't send or suspended",
      [] { Prf.objr = 1; },
      [](QMS *r) { connect(r); r->flags &= ~LF_OBJD; },
      {} },
    { "missing via queue manager counts as not connected",
      [] { Prf.objr = 1; Prf.alr = 10; Prf.chstype = 2; Prf.chsrate = 0; },
      [](QMS *r) { connect(r); strcpy(r->viaQm, "NOT.THERE"); },
      {} },
    { "arra with a window open",
      [] {}, [](QMS *r) { connect(r); r->openWindow = r; r->autoRefreshOpen = 5; r->autoRefresh = 60;
                          r->lastAutoRefresh = NOW - 5; },
      { "refresh 13/1" } },
    { "arra -1 with a window falls back to arr",
      [] {}, [](QMS *r) { connect(r); r->openWindow = r; r->autoRefresh = 15;
                          r->lastAutoRefresh = NOW - 14; },
      {} },
    { "arr -1 falls back to acr for a client",
      [] { Prf.acr = 30; Prf.alr = 5; },
      [](QMS *r) { connect(r); r->flags |= LF_CLIENT; r->lastAutoRefresh = NOW - 30; },
      { "refresh 13/1" } },
    { "arr -1 falls back to alr for a local location",
      [] { Prf.acr = 30; Prf.alr = 50; },
      [](QMS *r) { connect(r); r->lastAutoRefresh = NOW - 30; },
      {} },
    { "an interval of 0 never refreshes",
      [] {}, [](QMS *r) { connect(r); r->autoRefresh = 0; },
      {} },
    { "option word 3 bit 30 stops automatic refreshes",
      [] { Prf.po[2] |= 0x40000000; Prf.alr = 1; },
      [](QMS *r) { connect(r); },
      {} },
    { "poll mode 0: network, first of ring and connected",
      [] { Prf.chstype = 0; },
      [](QMS *r) { connect(r); r->flags |= LF_NETWORK; },
      { "refresh 4/1" } },
    { "poll mode 0 not connected",
      [] { Prf.chstype = 0; }, [](QMS *r) { r->flags |= LF_NETWORK; }, {} },
    { "poll mode 1: not in trouble",
      [] { Prf.chstype = 1; }, [](QMS *r) { r->flags |= LF_NETWORK; }, { "refresh 4/1" } },
    { "poll mode 1 in trouble",
      [] { Prf.chstype = 1; },
      [](QMS *r) { r->flags |= LF_NETWORK; r->putThread.state = 0x8; }, {} },
    { "poll mode 2: connected",
      [] { Prf.chstype = 2; }, [](QMS *r) { connect(r); }, { "refresh 4/1" } },
    { "poll mode 3 with the queue manager unavailable",
      [] { Prf.chstype = 3; }, [](QMS *r) { r->status |= LS_UNAVAILABLE; }, {} },
    { "poll mode 3: not in trouble; suspended locations do not poll",
      [] { Prf.chstype = 3; }, [](QMS *r) { r->state |= LST_SUSPENDED; }, {} },
    { "poll interval not yet passed",
      [] { Prf.chstype = 2; }, [](QMS *r) { connect(r); r->lastStatusPoll = NOW - 179; }, {} },
    { "auto-connect after autod",
      [] {}, [](QMS *r) { r->flags |= LF_AUTO; r->lastAutoConnect = NOW - 60; }, { "start" } },
    { "auto-connect waits for autod",
      [] {}, [](QMS *r) { r->flags |= LF_AUTO; r->lastAutoConnect = NOW - 59; }, {} },
    { "no auto-connect through a via queue manager or with a thread",
      [] {}, [](QMS *r) { r->flags |= LF_AUTO; r->putThread.state = 0x2; }, {} },
    { "auto-connect makes again a put side whose connection was lost, not one ending",
      [] {}, [](QMS *r) { r->flags |= LF_AUTO; r->putThread.state = 0x81; }, { "start" } },
    { "no auto-connect of a lost put side whose end was asked",
      [] {}, [](QMS *r) { r->flags |= LF_AUTO; r->putThread.state = 0xC1; }, {} },
    { "download state cleared 30 s after the retry time",
      [] {}, [](QMS *r) { r->downloadRetry = 1; r->downloadRetryTime = NOW - 31; }, { "state 0/0" } },
    { "not yet 30 s",
      [] {}, [](QMS *r) { r->downloadRetry = 1; r->downloadRetryTime = NOW - 30; }, {} },
    { "monitor: first message when due",
      [] { Prf.opt1 |= 0x1; },
      [](QMS *r) { r->monitorSent = NOW - 60; r->monitorAnswered = NOW - 59; },
      { "monitor", "row" } },
    { "monitor: no answer for 15 s, then the silent interval",
      [] { Prf.opt1 |= 0x1; },
      [](QMS *r) { r->monitorAnswered = NOW - 100; r->monitorSent = NOW - 15; },
      { "row" } },
    { "monitor: no answer, the status already set and the row marked for redisplay",
      [] { Prf.opt1 |= 0x1; },
      [](QMS *r) { r->status |= LS_NORESPONSE; r->state |= LST_REDISPLAY;
                   r->monitorAnswered = NOW - 100; r->monitorSent = NOW - 15; },
      { "row" } },
    { "monitor off for a disabled location; process now still sends",
      [] { Prf.opt1 |= 0x1; },
      [](QMS *r) { r->status |= LS_DISABLED | LS_PROCESSNOW; r->monitorSent = NOW - 100; },
      { "monitor", "row" } },
    { "foreign location: its put thread ends, nothing else",
      [] { Prf.objr = 1; Prf.chstype = 2; Prf.opt1 |= 0x1; },
      [](QMS *r) { connect(r); r->flags |= LF_FGN | LF_AUTO; },
      { "refresh 4/1", "end" } },
};

TEST_F(Timer, LocTimerOneCases)
{
    for (int pass = 0; pass < 2; pass++)
        for (const Case &c : cases) {
            SetUp();
            c.profile();
            QMS *r = add("QM1");
            ASSERT_NE(r, nullptr);
            c.location(r);
            rec.calls.clear();
            if (pass)
                LocTimerTick(NOW);
            else
                LocTimerOne(r);
            for (std::thread &t : rec.waiting)
                t.join();
            EXPECT_EQ(rec.calls, c.calls) << c.name << (pass ? " (tick)" : "");
            EXPECT_EQ(rec.underStore, 0) << c.name << (pass ? " (tick)" : "");
        }
}

TEST_F(Timer, ViaLocationConnectionAndDisconnectCount)
{
    Prf.chstype = 2;
    QMS *gw = add("GATEWAY");
    QMS *r = add("BEHIND", [](QMS *t) { strcpy(t->viaQm, "GATEWAY"); t->flags |= LF_AUTO; });
    LocTimerOne(r);
    EXPECT_TRUE(rec.calls.empty());
    gw->putThread.state = 0x5;
    LocTimerOne(r);                          /* polls through the gateway; never connects itself */
    EXPECT_EQ(rec.calls, std::vector<std::string>{ "refresh 4/1" });
    /* the user disconnected the gateway (still connected as its end comes):
       neither a poll nor a monitor message goes through it, nor connects it */
    gw->state |= LST_SUSPENDED;
    Prf.opt1 |= 0x1;
    r->lastStatusPoll = NOW - 1000;
    r->monitorSent = NOW - 60;
    r->monitorAnswered = NOW - 59;
    rec.calls.clear();
    LocTimerOne(r);
    EXPECT_EQ(rec.calls, std::vector<std::string>{});
}

TEST_F(Timer, MonitorStatusAndSlaveMark)
{
    Prf.opt1 |= 0x1;
    QMS *r = add("QM1");
    r->monitorAnswered = NOW - 100;
    r->monitorSent = NOW - 15;
    LocTimerOne(r);
    EXPECT_TRUE(r->status & LS_NORESPONSE);
    /* silent: the next message waits for the interval while not answering */
    LocGlobals.now = NOW + 100;
    rec.calls.clear();
    LocTimerOne(r);
    EXPECT_TRUE(rec.calls.empty());
    LocGlobals.now = NOW - 15 + 1800;
    LocTimerOne(r);
    EXPECT_EQ(rec.calls.front(), "monitor");
    /* the slave mark goes 25 s after the last answer; no message meanwhile */
    r->status |= LS_SLAVE;
    r->monitorAnswered = LocGlobals.now - 26;
    r->monitorSent = LocGlobals.now - 5000;
    LocTimerOne(r);
    EXPECT_FALSE(r->status & LS_SLAVE);
}

/* An answer that lands after the pass let go of the store, before its
 * asks run (here in the asks of the location before it), stands: a
 * location whose 'no response' status is already set is not asked it
 * again, and one whose status the pass asked to set keeps it clear, as
 * the ask finds the message answered. */
QMS *answering;

TEST_F(Timer, AnAnswerDuringThePassAsksStands)
{
    struct {
        uint32_t preset;
        std::vector<std::string> calls;
    } const runs[] = {
        { LS_NORESPONSE, { "refresh 4/1", "row", "monitor", "row" } },
        { 0, { "refresh 4/1", "monitor", "row" } },
    };
    for (const auto &run : runs) {
        SetUp();
        Prf.opt1 |= 0x1;
        Prf.chstype = 2;
        LOCTIMERHOOKS t = *LocTimerHooks();
        t.requestRefresh = [](void *, QMS *, uint32_t bits, const char *, int wait) {
            record("refresh", bits, wait);
            answering->monitorAnswered = LocNow();          /* as the monitor's answer does */
            LocSetStatus(answering, 0, LS_NORESPONSE, 0);
            return 1;
        };
        LocSetTimerHooks(&t);
        int fails = 0;
        LOCHOOKS h = *LocHooks();
        h.context = &fails;
        h.runCommand = [](void *c, QMS *, const char *, char **) { ++*(int *)c; return 0; };
        LocSetHooks(&h);
        add("A", [](QMS *r) { connect(r); });               /* polled: its refresh comes first */
        answering = add("B", [&run](QMS *r) {
            r->status |= run.preset;
            r->monitorAnswered = NOW - 100;
            r->monitorSent = NOW - 15;
            strcpy(r->failCommand, "fail.cmd");
        });
        LocTimerTick(NOW);
        EXPECT_EQ(rec.calls, run.calls) << run.preset;
        EXPECT_EQ(answering->status & LS_NORESPONSE, 0u) << run.preset;
        EXPECT_EQ(fails, 0) << run.preset;
        LocTimerTick(NOW + 1);
        EXPECT_EQ(answering->status & LS_NORESPONSE, 0u) << run.preset;
        EXPECT_EQ(LocCounts.inError, 0) << run.preset;
        TearDown();
    }
}

/* A pass run inside another's asks (a hook that lets the timer in) holds
 * and runs its own asks; the outer pass's asks that follow still run, once. */
int nestedPasses;

TEST_F(Timer, APassInsideAnothersAsksRunsItsOwn)
{
    Prf.chstype = 2;
    LOCTIMERHOOKS t = *LocTimerHooks();
    t.requestRefresh = [](void *, QMS *r, uint32_t bits, const char *, int wait) {
        record(r->qmName, bits, wait);
        if (!nestedPasses++)
            LocTimerTick(NOW + 180);                    /* every poll due again */
        return 1;
    };
    LocSetTimerHooks(&t);
    nestedPasses = 0;
    for (const char *name : { "A", "B", "C" })
        add(name, [](QMS *r) { connect(r); });
    LocTimerTick(NOW);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{ "A 4/1", "A 4/1", "B 4/1", "C 4/1", "B 4/1",
                                                    "C 4/1" }));
    EXPECT_EQ(rec.underStore, 0);
}

TEST_F(Timer, TickCountsIconAndEndStatus)
{
    Prf.po[0] |= PO1_SWAP_ICON;
    QMS *a = add("A"), *b = add("B");
    (void)a;
    add("F", [](QMS *t) { t->flags |= LF_FGN; });    /* a foreign location is counted too */
    LocTimerTick(NOW);
    EXPECT_EQ(LocCounts.seen, 3);
    EXPECT_EQ(LocCounts.inError, 0);
    EXPECT_EQ(rec.icons, 0);                 /* no change, no swap */
    EXPECT_EQ(rec.endStatus, 1);
    LocSetStatus(b, LS_CANTSEND, 0, 0);
    LocTimerTick(NOW + 1);
    EXPECT_EQ(LocCounts.inError, 1);
    EXPECT_EQ(rec.icons, 1);
    EXPECT_EQ(rec.lastIcon, 1);
    LocTimerTick(NOW + 2);
    EXPECT_EQ(rec.icons, 1);
    LocSetStatus(b, LS_NORESPONSE | LS_DISABLED, LS_CANTSEND, 0);
    LocTimerTick(NOW + 3);                   /* no answer while disabled is no error */
    EXPECT_EQ(LocCounts.inError, 0);
    EXPECT_EQ(rec.icons, 2);
    EXPECT_EQ(rec.lastIcon, 0);
    EXPECT_EQ(rec.endStatus, 4);
    /* with the option off the icon stays, errors or not */
    Prf.po[0] &= ~(uint32_t)PO1_SWAP_ICON;
    LocSetStatus(b, LS_CANTSEND, LS_NORESPONSE | LS_DISABLED, 0);
    LocTimerTick(NOW + 4);
    EXPECT_EQ(LocCounts.inError, 1);
    EXPECT_EQ(rec.icons, 2);
}

TEST_F(Timer, ExitEndsThreadsAndNamesTheStillConnected)
{
    QMS *a = add("A"), *b = add("B"), *c = add("C");
    a->putThread.state = 0x5;
    b->getThread.state = 0x1;                /* outlived its put side: ended through one made for it */
    b->threadStop = 1;                       /* asked to stop: not counted */
    c->putThread.state = 0;
    LocGlobals.exiting = 1;
    LocTimerTick(NOW);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{ "end", "end" }));
    EXPECT_EQ(LocCounts.running, 1);
    EXPECT_STREQ(LocNameList(), "A,B");
}

}  // namespace
