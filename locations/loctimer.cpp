/* The location timer: one pass a second over every location (idle mark,
 * object download, automatic refresh, status poll, automatic connection,
 * download retry, monitor messages) and the counts of the pass. */
#include "loccache.h"
#include "locstore.h"
#include "prfdata.h"
#include "cs.h"

#include <cstring>
#include <vector>

LOCCOUNTS LocCounts;
QMS *LocStartupLocation;
LOCTIMERHOOKS locTimerHooks;

static int64_t timerNow;
static int lastNoErrors = 1;           /* the icon shown: the normal one */

#define OPT1_MONITOR 0x1               /* option word 1: monitor messages */
#define DOWNLOADING 0x1ef
#define PUT_TROUBLE 0xA                /* thread state: initialising, retrying */

void LocSetTimerHooks(const LOCTIMERHOOKS *h)
{
    if (h)
        locTimerHooks = *h;
    else
        memset(&locTimerHooks, 0, sizeof locTimerHooks);
}

const LOCTIMERHOOKS *LocTimerHooks(void)
{
    return &locTimerHooks;
}

static void update_row(QMS *r)
{
    const LOCHOOKS *h = LocHooks();
    if (h->updateRow)
        h->updateRow(h->context, r);
}

/* What a pass asks of the engine and the windows (refreshes, download
 * states, put threads started or ended, monitor messages, a status change
 * with the row redrawn) is asked once the pass has let go of the store:
 * the engine and a tree build take the object caches' lock (global lock 1)
 * and, holding it, wait for the store, so an ask made under the store
 * could wait on them for ever. */
enum { ASK_REFRESH, ASK_STATE, ASK_START, ASK_END, ASK_MONITOR, ASK_NORESPONSE };

struct TimerAsk {
    int kind;
    QMS *r;
    uint32_t bits;
    int wait;
};

static std::vector<TimerAsk> keptAsks;    /* the room of the last pass, taken under the store */

/* The asks of the calling thread's pass, while it holds the store: a word
 * of the thread, not a thread_local, which a put thread would reach
 * through the threads library's key (the status it sets runs a location
 * through the timer). */
static int held_word(void)
{
    static const int word = CSThreadWordNew();
    return word;
}

static std::vector<TimerAsk> *held_asks(void)
{
    return (std::vector<TimerAsk> *)CSThreadWord(held_word());
}

/* whether the last monitor message is still unanswered: an answer that
 * came after the pass let go of the store has cleared the status the
 * pass's ask would set */
static int unanswered(const QMS *r)
{
    return r->monitorSent > r->monitorAnswered;
}

static void run_ask(const TimerAsk &a)
{
    const LOCTIMERHOOKS *t = &locTimerHooks;
    const LOCHOOKS *h = LocHooks();
    switch (a.kind) {
    case ASK_REFRESH:
        if (t->requestRefresh)
            t->requestRefresh(t->context, a.r, a.bits, nullptr, a.wait);
        break;
    case ASK_STATE:
        if (t->setDownloadState)
            t->setDownloadState(t->context, a.r, a.bits);
        break;
    case ASK_START:
        if (t->startPutThread)
            t->startPutThread(t->context, a.r);
        break;
    case ASK_END:
        if (h->endPutThread)
            h->endPutThread(h->context, a.r, 0);
        break;
    case ASK_MONITOR:
        if (t->postMonitor)
            t->postMonitor(t->context, a.r);
        update_row(a.r);
        break;
    case ASK_NORESPONSE:
        LocSetStatusIf(a.r, LS_NORESPONSE, 0, unanswered);
        break;
    }
}

static void ask(int kind, QMS *r, uint32_t bits = 0, int wait = 0)
{
    TimerAsk a = { kind, r, bits, wait };
    std::vector<TimerAsk> *held = held_asks();
    if (held)
        held->push_back(a);
    else
        run_ask(a);
}

static void request(QMS *r, uint32_t bits, int wait)
{
    ask(ASK_REFRESH, r, bits, wait);
}

int LocInError(const QMS *r)
{
    return (r->status & (LS_UNAVAILABLE | LS_CANTSEND)) ||
           ((r->status & LS_NORESPONSE) && !(r->status & LS_DISABLED));
}

/* a get thread that outlived its put side is ended through the put side
   too (made for it) */
static void end_put_thread(QMS *r)
{
    if (r->putThread.state || (r->getThread.state & QMSTHREAD_RUNNING))
        ask(ASK_END, r);
}

/* A put side still set up whose connection MQ ended under it, no end
 * asked: it is made again as one not running is started. */
static int lost(QMS *r)
{
    return (r->putThread.state & 0xC4) == 0x80;
}

/* whether the object download runs: the engine's own state when it is
 * wired, else the record's word */
static int downloading(QMS *r)
{
    if (locTimerHooks.downloading)
        return locTimerHooks.downloading(locTimerHooks.context, r);
    return (r->downloadState & DOWNLOADING) != 0;
}

static void object_download(QMS *r, int64_t now)
{
    if (Prf.objr && now - r->lastUsed >= Prf.objr) {
        if (!downloading(r) || now - r->lastDownloadRequest > Prf.objrty) {
            r->lastDownloadRequest = now;
            request(r, LOCREF_DOWNLOAD, 1);
        }
    }
    if (Prf.po[2] & PO3_NO_AUTO_REFRESH)
        return;
    int32_t interval;
    if (r->openWindow && r->autoRefreshOpen >= 0)
        interval = r->autoRefreshOpen;
    else if (r->autoRefresh >= 0)
        interval = r->autoRefresh;
    else
        interval = (r->flags & LF_CLIENT) ? Prf.acr : Prf.alr;
    if (interval && now - r->lastAutoRefresh >= interval) {
        r->lastAutoRefresh = now;
        request(r, LOCREF_AUTO | LOCREF_QMGR | LOCREF_QLIST, 1);
    }
}

/* What a failed refresh left due (the pending-reply word: the queue list,
 * the queue manager's attributes) is asked again a minute after the last
 * such request, whatever the download settings: a request that could not
 * be put, whose reply was lost or never came, must not leave the
 * location's list unfinished for good; asking is what clears "can't
 * send" once the put goes. */
static int pending_reply(QMS *r, int64_t now)
{
    if (r->pendingReply && now - r->lastDownloadRequest > 60) {
        r->lastDownloadRequest = now;
        request(r, LOCREF_QLIST | (uint32_t)(r->pendingReply & LOCREF_QMGR), 0);
        return 1;
    }
    return 0;
}

/* A location that a refused put left unable to send tries again a minute
 * after the refusal, with a status poll (a quiet inquiry of its queue
 * manager), when nothing else of it is asked: the mark goes once a put
 * goes, or the location says again why it cannot. */
static void cant_send(QMS *r, int64_t now)
{
    if ((r->status & LS_CANTSEND) && now - r->refusedAt >= 60) {
        r->refusedAt = now;
        request(r, LOCREF_POLL, 1);
    }
}

static int poll_wanted(QMS *r, int up)
{
    int first = (r->flags & LF_NETWORK) && (r->status & LS_FIRSTOFRING);
    int trouble = (r->putThread.state & PUT_TROUBLE) ||
                  (r->status & (LS_CANTSEND | LS_UNAVAILABLE));
    switch (Prf.chstype) {
    case 0: return first && up;
    case 1: return first && !trouble;
    case 2: return up;
    case 3: return !trouble;
    default: return 0;
    }
}

/* monitor messages; 1 when one was sent */
static int monitor(QMS *r, int64_t now)
{
    if (!(Prf.opt1 & OPT1_MONITOR) || (r->status & LS_DISABLED))
        return 0;
    int64_t age = now - r->monitorSent;
    if ((r->status & LS_SLAVE) && now - r->monitorAnswered > 25) {
        LocLockStore();
        r->status &= ~LS_SLAVE;
        LocUnlockStore();
    }
    int late = r->monitorSent > r->monitorAnswered && age >= 15;
    /* asked only where it changes something (the status, or a row marked
       for redisplay): its hooks redraw the row, which may build the tree */
    if (late && (!(r->status & LS_NORESPONSE) || (r->state & LST_REDISPLAY)))
        ask(ASK_NORESPONSE, r);
    int32_t interval = (late || (r->status & LS_NORESPONSE)) ? r->interval[2] : r->interval[0];
    if (!(r->status & LS_SLAVE) && age >= interval) {
        ask(ASK_MONITOR, r);            /* its row redrawn after it */
        return 1;
    }
    return 0;
}

static void count(QMS *r)
{
    LocCounts.seen++;
    if (LocInError(r))
        LocCounts.inError++;
    if (!((r->putThread.state | r->getThread.state) & QMSTHREAD_RUNNING))
        return;
    if (r->threadStop == 0)
        LocCounts.running++;
    if (LocGlobals.exiting)
        LocAddToNameList(r);
}

int LocTimerOne(QMS *r)
{
    int64_t now = timerNow ? timerNow : LocNow();
    if (LocGlobals.exiting) {
        end_put_thread(r);
        count(r);
        return 0;
    }
    QMS *via = LocCarrier(r);
    int up = via && (via->putThread.state & 0x4);
    /* the user disconnected it, or the one it is reached through: anything
       asked of it would connect that again */
    int suspended = ((r->state | (via ? via->state : 0)) & LST_SUSPENDED) != 0;
    /* a use met while its refresh ran counts once the refresh is done */
    if ((r->state & LST_TOUCHPENDING) && !(r->downloadState & DOWNLOADING))
        LocTouch(r);
    if (Prf.objo && !(r->state & LST_IDLE) && now - r->lastUsed >= Prf.objo)
        r->state |= LST_IDLE;
    if (up && (r->flags & LF_OBJD) && !(r->flags & (LF_FGN | LF_NC)) &&
        !(r->status & LS_CANTSEND) && !suspended)
        object_download(r, now);
    if (up && !(r->flags & (LF_FGN | LF_NC)) && !suspended && !pending_reply(r, now))
        cant_send(r, now);
    if (now - r->lastStatusPoll >= Prf.chsrate && poll_wanted(r, up) && !suspended) {
        request(r, LOCREF_POLL, 1);
        r->lastStatusPoll = now;
    }
    if (r->flags & LF_FGN) {
        end_put_thread(r);
        count(r);
        return 0;
    }
    if ((r->flags & LF_AUTO) && !r->viaQm[0] && !suspended && (r->putThread.state == 0 || lost(r)) &&
        now >= r->lastAutoConnect + Prf.autod && locTimerHooks.startPutThread)
        ask(ASK_START, r);
    if ((r->downloadRetry & 0x1) && now - r->downloadRetryTime > 30) {
        r->downloadRetry &= ~0x1u;
        ask(ASK_STATE, r, 0);
    }
    /* nor is a monitor message sent to one the user disconnected: it
       would connect it again */
    if (!suspended && !monitor(r, now) && (r->status & LS_PROCESSNOW))
        ask(ASK_MONITOR, r);
    count(r);
    return 0;
}

int LocTimerTick(int64_t now)
{
    timerNow = now;
    memset(&LocCounts, 0, sizeof LocCounts);
    LocResetNameList();
    /* the pass fills the room the last one kept, so that one like it
       allocates nothing (a pass run inside this one's asks finds none) */
    std::vector<TimerAsk> asks, *outer = held_asks();
    LocLockStore();
    asks.swap(keptAsks);
    CSSetThreadWord(held_word(), &asks);
    for (CSTREE *e = CSTreeFirst(LocTree); e; e = e->next)
        LocTimerOne((QMS *)e);
    CSSetThreadWord(held_word(), outer);
    LocUnlockStore();
    for (const TimerAsk &a : asks)
        run_ask(a);
    asks.clear();
    LocLockStore();
    if (asks.capacity() > keptAsks.capacity())
        asks.swap(keptAsks);
    LocUnlockStore();
    if (!LocGlobals.exiting && (Prf.po[0] & PO1_SWAP_ICON)) {
        int noErrors = LocCounts.inError == 0;
        if (noErrors != lastNoErrors && locTimerHooks.setMainIcon)
            locTimerHooks.setMainIcon(locTimerHooks.context, !noErrors);
        lastNoErrors = noErrors;
    }
    if (locTimerHooks.postFrame)
        locTimerHooks.postFrame(locTimerHooks.context, FRM_ENDSTATUS, nullptr);
    timerNow = 0;
    return 0;
}
