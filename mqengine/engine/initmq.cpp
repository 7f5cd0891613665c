/* Setting up one side of a location's connection: connecting, the
 * command server, the queue manager's own name and limits, the reply
 * queue; and taking a side down again. */
#include "engint.h"

#include <atomic>
#include <cstring>

#include "cs.h"
#include "locstore.h"
#include "mq/mqconst.h"

static QMSTHREAD *side_thread(QMS *r, int side)
{
    return side == MQE_PUTSIDE ? &r->putThread : &r->getThread;
}

static void store_hconn(MQHCONN *slot, MQHCONN h)
{
    std::atomic_ref<MQHCONN>(*slot).store(h);
}

/* The text of a connection attempt, as the location's operational
 * message, after the time of day; a failure's also reaches the location's
 * windows.  A success clears the message: a bare time of day would stand
 * as the location's last error. */
static void post_result(QMS *r, const char *text, int failed)
{
    char line[800] = "", now[9];
    EngTimeOfDay(now);
    if (text[0])
        EngFormat(line, sizeof line, "%8.8s %s", now, text);
    MQEOpError(nullptr, r, failed ? 2 | 4 : 2, line);
}

/* The location's last error before a connection clears it. */
static void error_before(QMS *r, char *out, size_t size)
{
    LocLockStore();
    EngCopy(out, r->lastError ? r->lastError : "", size);
    LocUnlockStore();
}

int EngGetSideWanted(QMS *r)
{
    MQELOC *e = MQELocOf(r);
    EngLockThreads();
    int wanted = e && MQEPutSideLive(r) && e->putGeneration == e->getGeneration;
    EngUnlockThreads();
    return wanted;
}

int EngGetSideStale(QMS *r)
{
    MQELOC *e = MQELocOf(r);
    EngLockThreads();
    int stale = e && (MQEState(&r->getThread) & TS_RUNNING) && e->putGeneration != e->getGeneration;
    EngUnlockThreads();
    return stale;
}

/* No get thread runs or starts, and the last one belonged to an earlier
 * put side.  Under the threads lock. */
static int get_side_behind(QMS *r, MQELOC *e)
{
    return e && !(MQEState(&r->getThread) & (TS_RUNNING | TS_STARTING)) && e->putGeneration != e->getGeneration;
}

int EngGetSideBehind(QMS *r)
{
    EngLockThreads();
    int behind = get_side_behind(r, MQELocOf(r));
    EngUnlockThreads();
    return behind;
}

int EngGetSideMissing(QMS *r)
{
    EngLockThreads();
    int missing = MQEPutSideLive(r) && !(MQEState(&r->putThread) & TS_SINGLE) && get_side_behind(r, MQELocOf(r));
    EngUnlockThreads();
    return missing;
}

/* Whether a side that has connected is told to the main window: the put
 * side always; the get side only while it is wanted (EngGetSideWanted).
 * The main window starts the put thread for a get side it is told of, and
 * one told after the user's end had been asked would connect the location
 * again.  A get side not wanted waits on no reply queue: its thread ends
 * at once (GetThreadProc), and the main window, told of that end, lets its
 * put side end as ever.  A stop asked of its put side before it was
 * running is seen here as the end asked; one asked once it runs goes to
 * it through its reply queue (EndPutThread). */
static int told(QMS *r, int side)
{
    return side == MQE_PUTSIDE || EngGetSideWanted(r);
}

/* The reply queue of the put side goes with its connection, and with it
 * the replies still to come to it: the commands put with it end without
 * them, told why. */
static void replies_lost(QMS *r, MQELOC *e)
{
    uint32_t number = e->replyQueues;
    int32_t reason = e->endReason;
    e->endReason = 0;
    char qm[49], text[300];
    EngTrimName(qm, r->qmName, 48);
    if (reason)
        EngFormat(text, sizeof text, "No reply: the connection to '%s' ended RC(%ld) %s", qm, (long)reason,
                  MQReasonText(reason));
    else
        EngFormat(text, sizeof text, "No reply: the connection to '%s' ended", qm);
    CmdRepliesLost(r, number, reason ? reason : MQRC_CONNECTION_STOPPING, text);
}

/* A get side's open of a reply queue its put side no longer has (not an
 * MQ reason). */
#define GETSIDE_BEHIND (-2)

/* The reply queue the get side reads, kept for its stop (EndGetThread). */
static void get_side_reads(MQELOC *e, const char *queue)
{
    EngLockThreads();
    EngCopy(e->getReplyQ, queue, sizeof e->getReplyQ);
    EngUnlockThreads();
}

/* The put side's reply queue goes: a get side that reads it belongs to an
 * earlier put side from now on, as when a put thread ends, whatever the
 * queue's end (a failed MQDISC leaves it, and the get side waiting on it). */
static void reply_queue_gone(MQELOC *e)
{
    EngLockThreads();
    e->putGeneration++;
    e->replyQ[0] = 0;
    EngUnlockThreads();
}

/* The put side's reply queue as a get side of its generation opens it: 0
 * when the get side belongs to an earlier put side, or the present one
 * has none yet.  Read with the generation, so that a get side never takes
 * a queue of the put side before for one of its own. */
static int queue_of_generation(MQELOC *e, char *queue, size_t size)
{
    EngLockThreads();
    EngCopy(queue, e->replyQ, size);
    int same = e->putGeneration == e->getGeneration;
    EngUnlockThreads();
    return same && queue[0];
}

/* MQDISC, once more when it fails while the connection may still stand:
 * the handle is let go either way, and a connection left behind would
 * keep the put side's temporary reply queue, and a get side waiting on
 * it, for good. */
static void disconnect(MQIEntryTable *t, MQHCONN h)
{
    MQLONG cc, rc;
    t->MQDISC(&h, &cc, &rc);
    if (cc == MQCC_FAILED && rc != MQRC_HCONN_ERROR && rc != MQRC_CONNECTION_BROKEN)
        t->MQDISC(&h, &cc, &rc);
}

/* The reply queue the side reads is closed before its connection goes: a
 * connection that a failed MQDISC leaves behind would hold it for input
 * for good, and a reply queue of a fixed name would then refuse every
 * later get side. */
static void close_reply_queue(QMS *r, MQELOC *e, MQHCONN h, int client, int sides)
{
    int single = (MQEState(&r->putThread) & TS_SINGLE) != 0;
    int side = (sides & MQE_GETSIDE) ? MQE_GETSIDE : single ? MQE_PUTSIDE : 0;
    if (!e || !side || e->replyHobj == MQHO_UNUSABLE_HOBJ)
        return;
    MQLONG cc, rc;
    MQCloseCachedHandle(h, client, &e->cache[side - 1], e->replyHobj, &cc, &rc);
    e->replyHobj = MQHO_UNUSABLE_HOBJ;
}

void CloseQueueAndReset(QMS *r, MQHCONN *slot, int client, int sides)
{
    MQELOC *e = MQELocOf(r);
    int replyQueueGoes = e && (sides & MQE_PUTSIDE) && e->replyQ[0];
    if (replyQueueGoes && !(MQEState(&r->putThread) & TS_SINGLE))
        reply_queue_gone(e);
    MQHCONN h = std::atomic_ref<MQHCONN>(*slot).load();
    if (h != MQHC_UNUSABLE_HCONN) {
        close_reply_queue(r, e, h, client, sides);
        disconnect(MQTableFor(client), h);
        store_hconn(slot, MQHC_UNUSABLE_HCONN);
    }
    int changed = 0;
    for (int side = MQE_PUTSIDE; side <= MQE_GETSIDE; side++) {
        if (!(sides & side))
            continue;
        QMSTHREAD *t = side_thread(r, side);
        changed |= MQEState(t) & TS_CONNECTED;
        MQESetState(t, 0, TS_CONNECTED | TS_SETUP);
        if (!e)
            continue;
        MQEmptyCache(&e->cache[side - 1], 0);
        if (side == MQE_PUTSIDE)
            e->replyQ[0] = 0;
        if (side == MQE_GETSIDE || (MQEState(&r->putThread) & TS_SINGLE))
            e->replyHobj = MQHO_UNUSABLE_HOBJ;
        if (side == MQE_GETSIDE)
            get_side_reads(e, "");
    }
    if (changed) {
        EngSetState2(r, LST2_CHANGED, 0);
        MQEPostFrame(nullptr, FM_STATE, 0, r, 0);
    }
    if (replyQueueGoes)
        replies_lost(r, e);
}

/* Whether a connection, made or failed (not for its authorisation), ends
 * the location's suspension: the put side's, with no end asked of it.
 * One asked to end while it connected (the user's Disconnect came
 * meanwhile, or it was made to stop a get side of an earlier put side)
 * and the get side's leave the user's Disconnect standing. */
static int ends_suspension(QMS *r, int side)
{
    return side == MQE_PUTSIDE && !(MQEState(&r->putThread) & TS_ENDREQ);
}

/* A failed connection: the reason is recorded and the text made. */
static void connect_failed(QMS *r, MQELOC *e, int side, MQHCONN *slot, MQLONG reason, char *text,
                           size_t size)
{
    int client = EngIsClient(r);
    if (reason == MQRC_NOT_AUTHORIZED && !EngRetryAfterAuthFailure())
        EngSetState2(r, LST2_AUTHFAILED, 0);
    else if (ends_suspension(r, side))
        EngSetState2(r, 0, LST2_AUTHFAILED);
    if (side == MQE_PUTSIDE) {
        e->lastFailReason = reason;
        uint64_t now = MQETick();
        std::atomic_ref<uint64_t>(e->lastFailTick).store(now ? now : 1);
    }
    MQESetState(side_thread(r, side), 0, TS_CONNECTED);
    char qm[49];
    EngTrimName(qm, r->qmName, 48);
    if (reason == MQRC_CNO_ERROR)
        EngCopy(text, (r->flags & LF_USRP) && r->userId && r->userId[0] && r->password && r->password[0]
                ? "An explicit client userid/password requires an MQ v6 Client or later"
                : "Local client definition requires an MQ v5.1 Client or later", size);
    else if (!text[0])
        EngFormat(text, size, "Error connecting%s to '%s' RC(%ld) %s", client ? " via client" : "", qm,
                  (long)reason, MQReasonText(reason));
    SetLocationErrorText(r, text);
    EngSetStatus(r, LS_UNAVAILABLE, 0);
    CloseQueueAndReset(r, slot, client, side);
}

/* A connection made: the side is connected, as a client or not. */
static void connect_done(QMS *r, int side, int client)
{
    if (ends_suspension(r, side))
        EngSetState2(r, 0, LST2_AUTHFAILED);
    QMSTHREAD *t = side_thread(r, side);
    int single = MQEState(&r->putThread) & TS_SINGLE;
    for (QMSTHREAD *s : { t, single ? &r->getThread : t })
        MQESetState(s, client ? TS_CLIENT : 0, client ? 0 : TS_CLIENT);
    MQESetState(t, TS_CONNECTED, 0);
    EngSetState2(r, LST2_CHANGED, 0);
}

/* A side set up: the location's word of its last failure goes, unless it
 * still holds (stands), and a new put side starts able to send: no put of
 * it was refused yet.  Not before the side is set up: a connection whose
 * reply queue cannot be had has not mended what the word told. */
static void setup_done(QMS *r, int side, int stands)
{
    if (side != MQE_PUTSIDE && !MQEPutSideLive(r))
        return;
    if (!stands)
        SetLocationErrorText(r, "");
    EngSetStatus(r, 0, LS_UNKNOWN | LS_UNAVAILABLE | (side == MQE_PUTSIDE ? LS_CANTSEND : 0));
}

/* How many read the command queue; -1 when it cannot be told. */
static MQLONG command_readers(MQHCONN h, MQHOBJ q, MQIEntryTable *t)
{
    MQLONG cc, rc, selector = MQIA_OPEN_INPUT_COUNT, count = -1;
    t->MQINQ(h, q, 1, &selector, 1, &count, 0, nullptr, &cc, &rc);
    return cc == MQCC_FAILED ? -1 : count;
}

/* A local queue manager's command server is started when nothing reads
 * its command queue.  A start that fails is a failure only while still
 * nothing reads the queue: a queue manager just started opens it with
 * its command server a moment after the connection may look. */
static void start_command_server(QMS *r, MQHCONN h, MQIEntryTable *t, char *text, size_t size)
{
    MQOD od = {MQOD_DEFAULT};
    EngPadName(od.ObjectName, ENGINE_COMMAND_QUEUE, 48);
    MQHOBJ q;
    MQLONG cc, rc;
    t->MQOPEN(h, &od, MQOO_INQUIRE, &q, &cc, &rc);
    if (cc == MQCC_FAILED) {
        EngFormat(text, size, "Error opening command queue '%s' RC(%ld) %s", ENGINE_COMMAND_QUEUE,
                  (long)rc, MQReasonText(rc));
        return;
    }
    if (command_readers(h, q, t) == 0) {
        char qm[49], line[80], *error = nullptr;
        EngTrimName(qm, r->qmName, 48);
        EngFormat(line, sizeof line, "strmqcsv %s", qm);
        CSHANDLE process = nullptr;
        if (!CSRunCommand(line, CSRUN_HIDDEN, &process, &error) && command_readers(h, q, t) == 0)
            EngCopy(text, "Failed to start the command server", size);
        CSFreeMemAndClear(&error);
        CSCloseHandle(&process);
    }
    t->MQCLOSE(h, &q, MQCO_NONE, &cc, &rc);
}

/* The queue manager's own name and its uncommitted-message limit. */
static void inquire_qmgr(QMS *r, MQELOC *e, MQHCONN h, MQIEntryTable *t, char *text, size_t size)
{
    MQOD od = {MQOD_DEFAULT};
    od.ObjectType = MQOT_Q_MGR;
    MQHOBJ q;
    MQLONG cc, rc;
    t->MQOPEN(h, &od, MQOO_INQUIRE, &q, &cc, &rc);
    if (cc == MQCC_FAILED) {
        char qm[49];
        EngTrimName(qm, r->qmName, 48);
        EngFormat(text, size, "Error opening queue manager '%s' RC(%ld) %s", qm, (long)rc, MQReasonText(rc));
        return;
    }
    MQLONG selectors[2] = { MQCA_Q_MGR_NAME, MQIA_MAX_UNCOMMITTED_MSGS }, maximum = 0;
    int nameOnly = (r->flags & LF_MVS) && r->commandLevel < 530;
    char name[48];
    t->MQINQ(h, q, nameOnly ? 1 : 2, selectors, nameOnly ? 0 : 1, &maximum, 48, name, &cc, &rc);
    if (cc != MQCC_FAILED) {
        UTStrCopyToBlank(e->objectQMgr, name, 48, 48);
        if (!nameOnly)
            e->maxUncommitted = maximum ? maximum : 100;
    }
    t->MQCLOSE(h, &q, MQCO_NONE, &cc, &rc);
}

/* The reply queue: made from the model queue on the put side, opened
 * for input on the get side.  0 or the reason, with its text. */
static int open_reply_queue(QMS *r, MQELOC *e, int side, MQHCONN h, int client, char *text, size_t size)
{
    int single = MQEState(&r->putThread) & TS_SINGLE;
    if (side == MQE_PUTSIDE && !r->replyModel[0]) {
        EngCopy(text, "No reply queue specified", size);
        return MQRC_UNKNOWN_OBJECT_NAME;
    }
    char current[49] = "";
    if (side == MQE_GETSIDE && !single && !queue_of_generation(e, current, sizeof current))
        return GETSIDE_BEHIND;
    const char *name = side == MQE_PUTSIDE || !current[0] ? r->replyModel : current;
    MQLONG options = MQOO_OUTPUT | MQOO_READ_AHEAD;
    if (side == MQE_GETSIDE || single)
        options |= MQOO_INPUT_EXCLUSIVE;
    MQHOBJ q = MQHO_UNUSABLE_HOBJ;
    char resolved[49] = "";
    int rc = MQOpenRetry(h, client, &e->cache[side - 1], e->objectQMgr, name, r->replyPrefix,
                         resolved, options, &q);
    if (rc) {
        EngMQErrorText(text, size, "Error opening queue", e->objectQMgr, name, rc);
        return rc;
    }
    if (side == MQE_PUTSIDE) {
        EngLockThreads();
        EngCopy(e->replyQ, resolved, sizeof e->replyQ);
        EngUnlockThreads();
        e->replyQueues++;
    } else {
        get_side_reads(e, resolved[0] ? resolved : name);
    }
    if (side == MQE_GETSIDE || single)
        e->replyHobj = q;
    return 0;
}

/* A put side connected with no end asked of it: an end asked earlier
 * (the user's Disconnect) is met by the connection asked since. */
static void end_met(QMS *r, MQELOC *e)
{
    EngLockThreads();
    if (!(MQEState(&r->putThread) & TS_ENDREQ))
        e->endAsked = 0;
    EngUnlockThreads();
}

/* Connects one side and sets it up under the side's connection lock. */
int InitialiseMQ(QMS *r, MQHCONN *slot, char *qmName, MQIEntryTable **tablep, int side)
{
    MQELOC *e = MQELocOf(r);
    if (!e)
        return MQRC_STORAGE_NOT_AVAILABLE;
    uint64_t failed = std::atomic_ref<uint64_t>(e->lastFailTick).load();
    if (side == MQE_PUTSIDE && failed && MQETick() - failed <= 4000)
        return e->lastFailReason;
    char text[600];
    MQHCONN h;
    MQIEntryTable *table;
    MQLONG cc, reason;
    ConnectMQ(r, &h, &table, text, sizeof text, &cc, &reason);
    if (tablep)
        *tablep = table;
    int client = EngIsClient(r);
    /* the connection is made outside the lock (a credentials prompt may
     * take long); what uses it is set up under it */
    MQELockConnection(r, side);
    if (cc == MQCC_FAILED) {
        connect_failed(r, e, side, slot, reason, text, sizeof text);
        MQEUnlockConnection(r, side);
        post_result(r, text, 1);
        return reason;
    }
    char was[250];
    error_before(r, was, sizeof was);
    /* a list not loaded stays so until a whole one comes: a connection
       does not take its word back */
    int listFailed = CmdRefreshFailureText(r, was);
    /* the word stands too when it is the put side's: a get side that
       connects after its put side failed, was lost or had a put refused
       leaves it, for the location still cannot send */
    int stands = listFailed ||
                 (side != MQE_PUTSIDE && (!MQEPutSideLive(r) || (r->status & LS_CANTSEND)));
    store_hconn(slot, h);
    connect_done(r, side, client);
    text[0] = 0;
    if (side == MQE_PUTSIDE && !client && EngStartCommandServers())
        start_command_server(r, h, table, text, sizeof text);
    if (side == MQE_PUTSIDE)
        inquire_qmgr(r, e, h, table, text, sizeof text);
    int rc = open_reply_queue(r, e, side, h, client, text, sizeof text);
    if (rc == GETSIDE_BEHIND) {
        /* nothing failed: the put side was made again meanwhile, and its
           own get side follows its connection */
        CloseQueueAndReset(r, slot, client, side);
        MQEUnlockConnection(r, side);
        return rc;
    }
    if (rc) {
        EngSetStatus(r, LS_UNAVAILABLE, 0);
        CloseQueueAndReset(r, slot, client, side);
        MQEUnlockConnection(r, side);
        post_result(r, text, 1);
        return rc;
    }
    if (qmName)
        EngCopy(qmName, e->objectQMgr, 49);
    QMSTHREAD *t = side_thread(r, side);
    if (side == MQE_PUTSIDE)
        end_met(r, e);
    setup_done(r, side, stands);
    MQESetState(t, TS_SETUP, 0);
    MQEUnlockConnection(r, side);
    if (told(r, side))
        MQEPostFrame(nullptr, side == MQE_PUTSIDE ? FM_PUT_CONNECTED : FM_GET_CONNECTED, 0, r, 0);
    MQEPostFrame(nullptr, FM_STATE, 0, r, 0);
    if (text[0] || !stands)
        post_result(r, text, text[0] != 0);
    if (was[0] && !stands)
        MQEOpError(nullptr, r, 8, was);       /* no longer holds: taken back where it shows */
    return 0;
}
