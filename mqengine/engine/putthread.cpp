/* A location's put thread: it owns the location's request queue and its
 * request connection, connects and reconnects, carries out the requests,
 * polls the reply queue in single mode and disconnects when idle. */
#include "engint.h"

#include <atomic>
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

void EngEndedUnsent(QMS *r, ThreadRequest *request)
{
    char text[200];
    EngFormat(text, sizeof text, "Not sent to queue manager '%s': its connection has ended", r->qmName);
    EngRequestFailed(request, MQRC_CONNECTION_STOPPING, text);
}

static int queue_end(QMS *r, int disconnectOnly, uint16_t running);

/* The stop that an end asked of the location sent its get side
 * (EndGetThread), taken as the put side is to be made again (its
 * connection was lost once the stop was asked): the end is marked first
 * and queued behind, as for a get side of an earlier put side
 * (end_with_stale), so that the connection made for the stop leaves the
 * user's Disconnect standing; and the stop goes to the queue the get side
 * reads, which the side made again no longer has.  A stop sent to a get
 * side of an earlier put side (TRF_GETSIDE) is not an end's. */
static void stop_carries_end(QMS *r, ThreadRequest *request)
{
    if (!EngIsStop(request) || (request->flags & TRF_GETSIDE))
        return;
    request->flags |= TRF_GETSIDE;
    EngLockThreads();
    queue_end(r, 0, TS_RUNNING);
    EngUnlockThreads();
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
        stop_carries_end(r, request);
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

/* An end or a disconnection asked of the side. */
static int is_end(const ThreadRequest *request)
{
    return request->kind == TRK_END || request->kind == TRK_DISCONNECT;
}

/* No new put side may start for the location: its record goes once its
 * threads have ended (it is being deleted), or the program exits and
 * waits for every thread to end. */
static int going(QMS *r)
{
    return (std::atomic_ref<uint32_t>(r->state).load() & LST_DELETING) ||
           LocGlobals.exiting;
}

/* A request handed on goes where a new one would (EngRouteToPutThread);
 * one that none takes, or that follows a request whose put side has
 * ended (TRF_FOLLOWS), is kept to be told once the lock is let go.
 * Under the threads lock. */
static void hand_on(QMS *r, EngQueued *q, std::vector<EngQueued> *untaken)
{
    int follows = (q->request.flags & TRF_FOLLOWS) && !(MQEState(&r->putThread) & (TS_RUNNING | TS_STARTING));
    if (going(r) || follows || EngRouteToPutThread(r, &q->request, q->block))
        untaken->push_back(*q);
}

/* What was queued as the thread ended by itself, or ended as asked, goes
 * on in its order.  The requests asked before the last end among them go
 * to a new put side with that end asked, queued behind them (its
 * connection leaves the user's Disconnect standing); those asked after
 * it, as new ones.  The ends themselves are this end: nothing connects
 * for them.  A new side that connects waits for the threads lock, so its
 * end is marked before it connects.  Told why: those none takes. */
static void pass_on(QMS *r, std::vector<EngQueued> &left)
{
    size_t last = left.size();
    for (size_t i = 0; i < left.size(); i++)
        if (is_end(&left[i].request))
            last = i;
    std::vector<EngQueued> untaken;
    EngLockThreads();
    int carried = 0;
    for (size_t i = 0; i < left.size(); i++) {
        EngQueued &q = left[i];
        if (is_end(&q.request)) {
            if (i == last && carried)
                queue_end(r, q.request.kind == TRK_DISCONNECT, TS_RUNNING | TS_STARTING);
            CSFreeMemAndClear(&q.block);
            continue;
        }
        size_t before = untaken.size();
        hand_on(r, &q, &untaken);
        carried |= i < last && untaken.size() == before;
    }
    EngUnlockThreads();
    for (EngQueued &q : untaken) {
        CSFreeMemAndClear(&q.block);
        EngEndedUnsent(r, &q.request);
    }
}

/* The end: the request queue goes with the state, under the threads lock,
 * so that no request is queued to a thread that is gone.  The requests
 * still queued go on (pass_on) when the thread ended by itself or as
 * asked; after a failure each issuer is told they were never sent, once
 * the lock is let go (a command's end may ask for more). */
static void end_put_thread(QMS *r, MQELOC *e, int32_t reason, int passOn)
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
    if (passOn) {
        pass_on(r, left);
    } else {
        for (EngQueued &q : left) {
            CSFreeMemAndClear(&q.block);
            if (!is_end(&q.request))
                EngNotSent(r, &q.request, reason);
        }
    }
    MQEPostFrame(nullptr, FM_PUT_ENDED, 0, r, 0);
}

static void PutThreadProc(void *arg)
{
    QMS *r = (QMS *)arg;
    MQELOC *e = MQELocOf(r);
    e->putThreadId = CSGetThreadId();
    e->pollsPending = 0;
    /* its starter lets go of the threads lock once what the side was
       started for is queued, and an end queued with it marked: the
       connection must see that end.  Until then the side is starting,
       and an end asked meanwhile is queued for it as for a running one */
    EngLockThreads();
    EngUnlockThreads();
    MQESetState(&r->putThread, TS_RUNNING | ((r->flags & LF_SINGLE) ? TS_SINGLE : 0), 0);
    connect_put_side(r);
    MQESetState(&r->putThread, 0, TS_STARTING);
    int32_t reason = 0;
    /* passOn: the thread ended by itself or as asked, and what was queued
       behind goes on; disconnected: its last request let its connection
       go, and the requests queued behind were asked since */
    int passOn = 0, disconnected = 0;
    for (;;) {
        if (!serving(r) && r->retryInterval <= 0) {
            passOn = disconnected;
            break;
        }
        if (MQEProgramState() & PS_ENDING)
            break;
        uint32_t timeout = next_timeout(r, e);
        if (!timeout) {
            passOn = disconnected;         /* a disconnected side of a suspended location */
            break;
        }
        ThreadRequest request;
        uint64_t block = 0;
        int got = CSQueueGet(&e->requests, &request, sizeof request, &block, MQEWait(timeout));
        if (got == CSWAIT_TIMEOUT) {
            if ((r->status & LS_UNAVAILABLE) || EngPutSideLost(r))
                EngRemakePutSide(r);
            else if ((passOn = e->idleArmed) != 0)
                break;
            continue;
        }
        if (got != CSWAIT_DONE)
            break;
        if (run_request(r, &request, (void *)(uintptr_t)block, &reason)) {
            passOn = !reason;              /* an end asked, not a failure */
            break;
        }
        disconnected = request.kind == TRK_DISCONNECT;
    }
    /* ending unconnected, not having let its connection go: the connection
       failed, and what follows is told why */
    if (!passOn && !reason && !serving(r))
        reason = e->lastFailReason;
    end_put_thread(r, e, reason, passOn);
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

int EngStartForRequest(QMS *r)
{
    /* only the mark goes, quietly: the caller holds the threads lock, and
       the status's notices may start the location's timer pass */
    if (r->status & LS_RESTARTING) {
        LocLockStore();
        r->status &= ~LS_RESTARTING;
        LocUnlockStore();
    }
    return StartPutThread(r);
}

/* The put sides made, one after another, to stop a get thread that
 * outlived an end asked of its location, each stop having failed. */
#define END_TRIES 3

/* The end (or disconnection) of the put side marked and queued: 0, or
 * the failure to queue it.  Marked before it is queued: the thread may
 * serve a disconnect at once, and a mark set after that would refuse
 * every later end.  Under the threads lock. */
static int put_end(QMS *r, int disconnectOnly)
{
    ThreadRequest request = {};
    request.kind = disconnectOnly ? TRK_DISCONNECT : TRK_END;
    request.count = 1;
    request.location = r;
    MQESetState(&r->putThread, TS_ENDREQ, 0);
    int rc = EngQueueToPutThread(r, &request, nullptr);
    if (rc)
        MQESetState(&r->putThread, 0, TS_ENDREQ);
    return rc;
}

/* The same for a put side in one of the running states, with no end
 * asked yet. */
static int queue_end(QMS *r, int disconnectOnly, uint16_t running)
{
    uint16_t state = MQEState(&r->putThread);
    if (!(state & running) || (state & TS_ENDREQ))
        return 0;
    return put_end(r, disconnectOnly);
}

/* A get thread that waits for no end of this put side (one of an earlier
 * put side, or this one's while its connection is lost) is told to stop
 * through this put side, started for it when none runs, and the end is
 * queued behind the stop.  The end is marked first: a side whose
 * connection was lost makes it again for the stop, and that connection
 * must not take the user's Disconnect back. */
static int end_with_stale(QMS *r, int disconnectOnly)
{
    uint16_t state = MQEState(&r->putThread);
    if (state & TS_ENDREQ)
        return 0;
    if (state & (TS_RUNNING | TS_STARTING))
        MQESetState(&r->putThread, TS_ENDREQ, 0);
    EngStopStaleGetSide(r, 1);
    if (!(MQEState(&r->putThread) & (TS_RUNNING | TS_STARTING)))
        return 0;
    return put_end(r, disconnectOnly);
}

/* A running get thread of this put side is asked to stop first (its end
 * ends the put side through the main window); one of a put side whose
 * connection was lost, as one of an earlier put side, with the end of
 * this side asked behind its stop.  Else the end is marked and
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
        rc = queue_end(r, disconnectOnly, TS_RUNNING | TS_STARTING);
    } else if (EngGetSideStale(r) || EngPutSideLost(r)) {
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
