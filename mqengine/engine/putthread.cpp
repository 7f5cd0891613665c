/* A location's put thread: it owns the location's request queue and its
 * request connection, connects and reconnects, carries out the requests,
 * polls the reply queue in single mode and disconnects when idle. */
#include "engint.h"

#include <cstring>
#include <vector>

#include "cs.h"
#include "locstore.h"

/* The put side's connection (re)made: 0 or the reason. */
static int connect_put_side(QMS *r)
{
    return InitialiseMQ(r, &r->putThread.hConn, nullptr, nullptr, MQE_PUTSIDE);
}

static void disconnect_put_side(QMS *r)
{
    MQELockConnection(r, MQE_PUTSIDE);
    CloseQueueAndReset(r, &r->putThread.hConn, MQEState(&r->putThread) & TS_CLIENT, MQE_PUTSIDE);
    MQEUnlockConnection(r, MQE_PUTSIDE);
}

static int reconnect(QMS *r)
{
    disconnect_put_side(r);
    int rc = connect_put_side(r);
    if (MQEState(&r->putThread) & TS_CONNECTED)
        MQESetState(&r->putThread, 0, TS_RETRYING);
    return rc;
}

static int connected(QMS *r)
{
    return (MQEState(&r->putThread) & TS_CONNECTED) != 0;
}

/* Connected, or set up with its connection marked lost (MQ ended it under
 * a message operation): a side that is made again when it is next used,
 * or told to (TRK_RECONNECT), and so waits for requests as a connected
 * one does.  Ended instead as it came back from a request, it drained a
 * reconnect asked meanwhile, and the location was left unconnected. */
static int serving(QMS *r)
{
    return connected(r) || EngPutSideLost(r);
}

int EngRemakePutSide(QMS *r)
{
    MQELockConnection(r, MQE_PUTSIDE);
    int rc = 0;
    if (!connected(r) || (r->status & LS_UNAVAILABLE))
        rc = reconnect(r);
    MQEUnlockConnection(r, MQE_PUTSIDE);
    return rc;
}

/* Single mode: one poll of the reply queue and the wait before the next
 * (0.5 s, then 1 s twice, then 2 s). */
static uint32_t poll_replies(QMS *r, MQELOC *e)
{
    int n = e->pollsPending;
    MQELockConnection(r, MQE_PUTSIDE);
    GetReplyLoop(r, 0);
    MQEUnlockConnection(r, MQE_PUTSIDE);
    e->pollCount++;
    e->pollsPending = n - 1;
    if (MQEGlobals.debugMode)
        MQEPostFrame(nullptr, FM_STATE, 0, r, 0);
    return n == 5 ? 500 : (n == 3 || n == 4) ? 1000 : 2000;
}

/* The time-out of the next wait for a request; 0 ends the thread. */
static uint32_t next_timeout(QMS *r, MQELOC *e)
{
    e->idleArmed = 0;
    if (!serving(r)) {
        if (r->retryInterval <= 0 || (r->state & LST2_AUTHFAILED))
            return 0;
        MQESetState(&r->putThread, TS_RETRYING, 0);
        return (uint32_t)r->retryInterval * 1000;
    }
    if (e->pollsPending > 0 && (MQEState(&r->putThread) & TS_SINGLE) && connected(r))
        return poll_replies(r, e);
    if (r->disconnectInterval > 0 && !(r->flags & LF_AUTO)) {
        e->idleArmed = 1;
        return (uint32_t)r->disconnectInterval * 1000;
    }
    return 900000;
}

/* A kind-6 request: the control block gets the connection.  Its failure
 * when MQ ended the connection (the thread then ends, as with a command's
 * put, so that the next request connects again), else 0. */
static int load_unload(QMS *r, ThreadRequest *request, void *block)
{
    MQELockConnection(r, MQE_PUTSIDE);
    MQIEntryTable *table;
    MQHCONN h = MQEConnection(r, MQE_PUTSIDE, &table, nullptr);
    if (block && request->dataLength >= sizeof(MQEDROPTHEAD)) {
        MQEDROPTHEAD *head = (MQEDROPTHEAD *)block;
        head->table = table;
        head->hConn = h;
        head->data = head + 1;
    }
    int rc = 0;
    if (MQEHooks.loadUnload)
        rc = MQEHooks.loadUnload(r, request, block);
    else
        EngRequestFailed(request, 0, "Load and unload are not available in this build");
    MQEUnlockConnection(r, MQE_PUTSIDE);
    return MQEEndsConnection(rc) ? rc : 0;
}

/* A request the thread could not carry out for want of a connection:
 * its issuer is told so ("Not connected ..." with the reason the
 * connection failed or ended for). */
void EngNotSent(QMS *r, ThreadRequest *request, int32_t reason)
{
    char text[200];
    EngNotConnectedText(r, reason, text, sizeof text, &reason);
    EngRequestFailed(request, reason, text);
}

/* One request: 1 when the thread ends with it (*reason: why, when the
 * connection failed). */
static int run_request(QMS *r, ThreadRequest *request, void *block, int32_t *reason)
{
    uint32_t kind = request->kind;
    if (kind == TRK_END) {
        CSFreeMemAndClear(&block);
        return 1;
    }
    if (kind == TRK_DISCONNECT) {
        /* the mark goes under the side's lock: a message thread that
           connects the side again waits for it, and its report must not
           be taken for one of the connection now let go */
        MQELockConnection(r, MQE_PUTSIDE);
        disconnect_put_side(r);
        MQESetState(&r->putThread, 0, TS_ENDREQ);
        MQEUnlockConnection(r, MQE_PUTSIDE);
        CSFreeMemAndClear(&block);
        return 0;
    }
    if (kind == TRK_RECONNECT) {
        if (EngPutSideLost(r))
            EngRemakePutSide(r);
        CSFreeMemAndClear(&block);
        return 0;
    }
    if ((kind == TRK_PUT || kind == TRK_LOADUNLOAD) && (!connected(r) || (r->status & LS_UNAVAILABLE))) {
        int rc = EngRemakePutSide(r);
        if (rc) {
            EngNotSent(r, request, rc);
            CSFreeMemAndClear(&block);
            return 0;
        }
    }
    if (kind == TRK_PUT) {
        MQELockConnection(r, MQE_PUTSIDE);
        int rc = PutMessagesToQueue(r, request, block);
        MQEUnlockConnection(r, MQE_PUTSIDE);
        *reason = rc;
        return rc != 0;
    }
    int ended = kind == TRK_LOADUNLOAD ? load_unload(r, request, block) : 0;
    if (ended)
        *reason = ended;
    CSFreeMemAndClear(&block);
    return ended != 0;
}

/* A request that came as the thread ended by itself (idle, or
 * disconnected with no retries to make) goes to a new put side, as one a
 * moment later would have; told why when none takes it. */
static void pass_on(QMS *r, EngQueued *q)
{
    EngLockThreads();
    int rc = StartPutThread(r);
    if (!rc)
        rc = EngQueueToPutThread(r, &q->request, q->block);
    EngUnlockThreads();
    if (rc) {
        CSFreeMemAndClear(&q->block);
        EngNotSent(r, &q->request, 0);
    }
}

/* The end: the request queue goes with the state, under the threads lock,
 * so that no request is queued to a thread that is gone.  The requests
 * still queued were never sent: each issuer is told so once the lock is
 * let go (a command's end may ask for more); those of a thread that ends
 * by itself go to a new one. */
static void end_put_thread(QMS *r, MQELOC *e, int32_t reason, int idle)
{
    EngLockThreads();
    e->putGeneration++;
    EngUnlockThreads();
    disconnect_put_side(r);
    if (MQEState(&r->putThread) & TS_SINGLE) {
        CSFreeMemAndClear(&e->replyBuffer);
        e->replySize = 0;
        MQESetState(&r->getThread, 0, 0xFFFF);
    }
    std::vector<EngQueued> left;
    EngLockThreads();
    if (e->queueOpen)
        EngDrainQueueTo(&e->requests, &left);
    e->queueOpen = 0;
    e->endedWith = reason;
    MQESetState(&r->putThread, 0, 0xFFFF);
    EngUnlockThreads();
    for (EngQueued &q : left) {
        if (idle) {
            pass_on(r, &q);
            continue;
        }
        CSFreeMemAndClear(&q.block);
        EngNotSent(r, &q.request, reason);
    }
    MQEPostFrame(nullptr, FM_PUT_ENDED, 0, r, 0);
}

static void PutThreadProc(void *arg)
{
    QMS *r = (QMS *)arg;
    MQELOC *e = MQELocOf(r);
    e->putThreadId = CSGetThreadId();
    e->pollsPending = 0;
    MQESetState(&r->putThread, TS_RUNNING | ((r->flags & LF_SINGLE) ? TS_SINGLE : 0), 0);
    connect_put_side(r);
    MQESetState(&r->putThread, 0, TS_STARTING);
    int32_t reason = 0;
    int idle = 0, disconnected = 0;
    for (;;) {
        /* nothing left to serve; after its location's disconnect, the
           requests queued behind it were asked since: a new put side
           takes them */
        if (!serving(r) && r->retryInterval <= 0) {
            idle = disconnected;
            break;
        }
        if (MQEProgramState() & PS_ENDING)
            break;
        uint32_t timeout = next_timeout(r, e);
        if (!timeout)
            break;
        ThreadRequest request;
        uint64_t block = 0;
        int got = CSQueueGet(&e->requests, &request, sizeof request, &block, MQEWait(timeout));
        if (got == CSWAIT_TIMEOUT) {
            if ((r->status & LS_UNAVAILABLE) || EngPutSideLost(r))
                EngRemakePutSide(r);
            else if ((idle = e->idleArmed) != 0)
                break;
            continue;
        }
        if (got != CSWAIT_DONE)
            break;
        if (run_request(r, &request, (void *)(uintptr_t)block, &reason))
            break;
        disconnected = request.kind == TRK_DISCONNECT;
    }
    end_put_thread(r, e, reason, idle);
}

/* The request queue of a new put thread, and its next generation. */
static int open_requests(MQELOC *e)
{
    int rc = CSQueueCreate(&e->requests);
    if (rc)
        return rc;
    e->queueOpen = 1;
    e->putGeneration++;
    return 0;
}

static void close_requests(MQELOC *e)
{
    EngDrainQueue(&e->requests);
    e->queueOpen = 0;
}

/* A running put side whose connection MQ ended, with nothing asked of it
 * since, is told to make it again: 0, or the failure to tell it. */
static int remake_lost(QMS *r)
{
    ThreadRequest request = {};
    request.kind = TRK_RECONNECT;
    request.count = 1;
    request.location = r;
    r->lastAutoConnect = LocNow();
    EngLockThreads();
    int rc = 0;
    if (EngPutSideLost(r) && !(MQEState(&r->putThread) & TS_ENDREQ))
        rc = EngQueueToPutThread(r, &request, nullptr);
    EngUnlockThreads();
    return rc;
}

int StartPutThread(QMS *r)
{
    if (MQEProgramState() & PS_ENDING)
        return 0;
    if (EngPutSideLost(r) && !(r->flags & LF_FGN))
        return remake_lost(r);
    if (EngThreadBarred(r, &r->putThread))
        return 0;
    /* the location timer's next automatic connection waits "autod" from here */
    if (!(MQEState(&r->putThread) & (TS_RUNNING | TS_STARTING)))
        r->lastAutoConnect = LocNow();
    return EngStartThreadOf(r, &r->putThread, open_requests, PutThreadProc, close_requests);
}

/* The put sides made, one after another, to stop a get thread that
 * outlived an end asked of its location, each stop having failed. */
#define END_TRIES 3

/* The end (or disconnection) of the put side queued and marked: 0, or
 * the failure to queue it.  Under the threads lock. */
static int queue_end(QMS *r, int disconnectOnly, uint16_t running)
{
    uint16_t state = MQEState(&r->putThread);
    if (!(state & running) || (state & TS_ENDREQ))
        return 0;
    ThreadRequest request = {};
    request.kind = disconnectOnly ? TRK_DISCONNECT : TRK_END;
    request.count = 1;
    request.location = r;
    /* marked before it is queued: the thread may serve a disconnect at
       once, and a mark set after that would refuse every later end */
    MQESetState(&r->putThread, TS_ENDREQ, 0);
    int rc = EngQueueToPutThread(r, &request, nullptr);
    if (rc)
        MQESetState(&r->putThread, 0, TS_ENDREQ);
    return rc;
}

/* A get thread of an earlier put side waits for no end of this one: it is
 * told to stop through this put side, which is started for it when none
 * runs, and the end is queued behind the stop. */
static int end_with_stale(QMS *r, int disconnectOnly)
{
    if (!(MQEState(&r->putThread) & TS_ENDREQ))
        EngStopStaleGetSide(r, 1);
    return queue_end(r, disconnectOnly, TS_RUNNING | TS_STARTING);
}

/* A running get thread of this put side is asked to stop first (its end
 * ends the put side through the main window).  Else the end is marked and
 * queued under the threads lock, under which a get thread that has just
 * connected asks whether it is still wanted (EngGetSideWanted): it either
 * runs by now, and is asked to stop, or sees the end and waits on no reply
 * queue.  The end asked is remembered until a connection is made again. */
int EndPutThread(QMS *r, int disconnectOnly)
{
    MQELOC *e = MQELocOf(r);
    EngLockThreads();
    if (e)
        e->endAsked = END_TRIES;
    int rc;
    if (!(MQEState(&r->getThread) & TS_RUNNING)) {
        rc = queue_end(r, disconnectOnly, TS_RUNNING);
    } else if (EngGetSideStale(r)) {
        rc = end_with_stale(r, disconnectOnly);
    } else {
        EngUnlockThreads();
        return EndGetThread(r);
    }
    EngUnlockThreads();
    MQEPostFrame(nullptr, FM_STATE, 0, r, 0);
    return rc;
}

int EngEndStaleGetSide(QMS *r)
{
    MQELOC *e = MQELocOf(r);
    EngLockThreads();
    int rc = 0;
    if (e && e->endAsked && EngGetSideStale(r)) {
        e->endAsked--;                 /* the put sides made for it may fail too */
        rc = end_with_stale(r, 0);
    }
    EngUnlockThreads();
    return rc;
}
