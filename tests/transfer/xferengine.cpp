/* The engine tests' fixture. */
#include "xferengine.h"

#include <cstring>

#include "cs.h"

// The engine's text callback: ctx is the fixture, the window argument is ignored, and each text is
// appended in the order it was reported.
static void send_text(void *ctx, void *, const char *text)
{
    ((Transfer *)ctx)->texts.push_back(text);
}

// Records every question the engine asks and returns the fixture's preset answer, so a test sets
// its reply before Run.
static int ask(void *ctx, void *, const char *question)
{
    Transfer *t = (Transfer *)ctx;
    t->questions.push_back(question);
    return t->answer;
}

void Transfer::SetUp()
{
    EngineTest::SetUp();
    // Three local queues with a high MAXDEPTH, so loads of thousands of messages are not stopped
    // by the depth limit.
    Mqsc("QM1", "DEFINE QLOCAL(Q1) MAXDEPTH(100000)\nDEFINE QLOCAL(Q2) MAXDEPTH(100000)\n"
                "DEFINE QLOCAL(Q3) MAXDEPTH(100000)\n");
    // The queue manager name is passed as a 48-byte field padded with blanks.
    char name[48];
    memset(name, ' ', sizeof name);
    memcpy(name, "QM1", 3);
    MQCNO cno = {MQCNO_DEFAULT};
    MQLONG cc, rc;
    // This connection is the one Block hands to every run.
    MQServerTable.MQCONNX(name, &cno, &conn, &cc, &rc);
    ASSERT_EQ(rc, 0);
    // Clears the recorder so the tests count only their own calls, not the set-up ones.
    Rec.Clear();
}

void Transfer::TearDown()
{
    MQLONG cc, rc;
    if (conn != MQHC_UNUSABLE_HCONN)
        MQServerTable.MQDISC(&conn, &cc, &rc);
    EngineTest::TearDown();
}

// Each block is allocated with CSGetMem and freed by Run, so a test calls Block again for every
// run.
DROPT *Transfer::Block(void)
{
    DROPT *o = (DROPT *)CSGetMem(sizeof(DROPT), "DROPT");
    DraskInit(o);
    // Gives the block the fixture's call table and connection.
    o->head.table = &MQServerTable;
    o->head.hConn = conn;
    o->runTime = CSGetCurrentTime();
    return o;
}

DROPT *Transfer::LoadBlock(const std::string &file, const char *queue, const uint8_t key[24], PROGRESS **progress)
{
    // If creation fails, *progress is null and no block is made; otherwise the caller keeps its
    // own reference and releases it with ProgRelease.
    PROGRESS *p = ProgCreate(nullptr, key, "Loading messages");
    *progress = p;
    if (!p)
        return nullptr;
    ProgAddRef(p);                                 /* the run's */
    DROPT *o = Block();
    strcpy(o->inFile, file.c_str());
    strcpy(o->targetQ, queue);
    o->progress = p;
    return o;
}

// Runs the transfer on the calling thread with the two callbacks above, then frees the block, so
// the block must not be used after this returns.
int Transfer::Run(DROPT *o)
{
    DRASKTHREAD thread = {nullptr, this, send_text, ask};
    int rc = DraskLoadUnload(&thread, nullptr, o);
    CSFreeMem(o);
    return rc;
}

void Transfer::PutMessage(const char *queue, const std::string &data, MQMD *md, bool setAll)
{
    MQHCONN h = Own("QM1");
    MQOD od = {MQOD_DEFAULT};
    Fill(od.ObjectName, sizeof od.ObjectName, queue);
    MQHOBJ o;
    MQLONG cc, rc;
    // With setAll, set-all-context is needed on both the open and the put, so the given
    // descriptor's context is stored; a null md puts with the default descriptor.
    StandIn.MQOPEN(h, &od, MQOO_OUTPUT | (setAll ? MQOO_SET_ALL_CONTEXT : 0), &o, &cc, &rc);
    ASSERT_EQ(rc, 0);
    MQMD dflt = {MQMD_DEFAULT};
    MQPMO pmo = {MQPMO_DEFAULT};
    // No syncpoint, so the message can be seen as soon as the put returns.
    pmo.Options = MQPMO_NO_SYNCPOINT | (setAll ? MQPMO_SET_ALL_CONTEXT : 0);
    StandIn.MQPUT(h, o, md ? md : &dflt, &pmo, (MQLONG)data.size(), (PMQVOID)data.data(), &cc, &rc);
    EXPECT_EQ(rc, 0);
    StandIn.MQCLOSE(h, &o, MQCO_NONE, &cc, &rc);
}

void Transfer::PutMany(const char *queue, int count, const char *prefix)
{
    MQHCONN h = Own("QM1");
    MQOD od = {MQOD_DEFAULT};
    Fill(od.ObjectName, sizeof od.ObjectName, queue);
    MQHOBJ o;
    MQLONG cc, rc;
    StandIn.MQOPEN(h, &od, MQOO_OUTPUT, &o, &cc, &rc);
    ASSERT_EQ(rc, 0);
    for (int i = 1; i <= count; i++) {
        // Messages are numbered from 1; with the prefix "message " the 25th holds "message 25".
        std::string data = prefix + std::to_string(i);
        MQMD md = {MQMD_DEFAULT};
        memcpy(md.Format, MQFMT_STRING, 8);
        MQPMO pmo = {MQPMO_DEFAULT};
        pmo.Options = MQPMO_NO_SYNCPOINT;
        StandIn.MQPUT(h, o, &md, &pmo, (MQLONG)data.size(), (PMQVOID)data.data(), &cc, &rc);
        ASSERT_EQ(rc, 0);
    }
    StandIn.MQCLOSE(h, &o, MQCO_NONE, &cc, &rc);
}

std::vector<XMsg> Transfer::Browse(const char *queue)
{
    std::vector<XMsg> out;
    MQHCONN h = Own("QM1");
    MQOD od = {MQOD_DEFAULT};
    Fill(od.ObjectName, sizeof od.ObjectName, queue);
    MQHOBJ o;
    MQLONG cc, rc;
    StandIn.MQOPEN(h, &od, MQOO_BROWSE, &o, &cc, &rc);
    EXPECT_EQ(rc, 0);
    // A 1 MiB buffer; each message's data is cut to the length the get returned.
    std::string buf(1 << 20, '\0');
    for (;;) {
        MQMD md;
        DraskDefaultMD(&md);
        MQGMO gmo = {MQGMO_DEFAULT};
        gmo.Options = MQGMO_BROWSE_NEXT | MQGMO_NO_WAIT | MQGMO_PROPERTIES_FORCE_MQRFH2;
        MQLONG n = 0;
        StandIn.MQGET(h, o, &md, &gmo, (MQLONG)buf.size(), &buf[0], &n, &cc, &rc);
        // The loop ends on the first failed get, which the check below expects to be "no message
        // available".
        if (cc == MQCC_FAILED)
            break;
        out.push_back({md, buf.substr(0, (size_t)n)});
    }
    EXPECT_EQ(rc, MQRC_NO_MSG_AVAILABLE);
    StandIn.MQCLOSE(h, &o, MQCO_NONE, &cc, &rc);
    return out;
}

MQMD Transfer::FullMD(int i)
{
    MQMD md;
    DraskDefaultMD(&md);
    md.Report = MQRO_EXCEPTION;
    md.MsgType = MQMT_REQUEST;
    md.Expiry = MQEI_UNLIMITED;
    md.Feedback = 0;
    // Odd i gives encoding 273, CCSID 500 and a persistent message; even i gives 546 and 1208. For
    // example, i = 3 is odd, has Format none because 3 % 3 is 0, and priority 3.
    md.Encoding = i % 2 ? 273 : 546;
    md.CodedCharSetId = i % 2 ? 500 : 1208;
    memcpy(md.Format, i % 3 ? MQFMT_STRING : MQFMT_NONE, 8);
    md.Priority = i % 10;
    md.Persistence = i % 2;
    memcpy(md.MsgId, "MSGID-0123456789-ABCDEF", 23);
    // The last MsgId byte is i, so each message in a run of up to 256 has a different id.
    md.MsgId[23] = (MQBYTE)i;
    memcpy(md.CorrelId, "CORREL", 6);
    Fill(md.ReplyToQ, sizeof md.ReplyToQ, "REPLY.QUEUE");
    Fill(md.ReplyToQMgr, sizeof md.ReplyToQMgr, "QM.REPLY");
    Fill(md.UserIdentifier, sizeof md.UserIdentifier, "someone");
    memcpy(md.AccountingToken, "\x16\x01\x05\x15" "acct", 8);
    Fill(md.ApplIdentityData, sizeof md.ApplIdentityData, "identity");
    md.PutApplType = MQAT_UNIX;
    Fill(md.PutApplName, sizeof md.PutApplName, "loader test");
    memcpy(md.PutDate, "20230405", 8);
    memcpy(md.PutTime, "11223344", 8);
    memcpy(md.ApplOriginData, "orig", 4);
    return md;
}
