/* Commands in flight: the global list of IFCMD records under lock 5, the
 * request key that finds a record again, the users count that keeps a
 * record alive while a reply handler works on it, the release of a
 * record (at its last reply, when it cannot be sent, when its dialog or
 * location goes) and the sequence block of a command and its follow-up. */
#include "cmdint.h"

#include "cs.h"
#include "mqsc.h"

static CSLIST InFlight;
static uint32_t Serial;          /* under lock 5 */

IFCMD *IfcmdAdd(const IFCMD *image, const char *tag)
{
    CSLockGlobal(CSLOCK_DIALOGS);
    IFCMD *r = (IFCMD *)CSListAdd(&InFlight, tag, 0, image, sizeof *image);
    if (r) {
        r->heard = r->created;
        r->waiting = r->dialog && !r->keep;
        r->queued = r->waiting && r->replyTo;     /* a put thread puts it */
        if (r->waiting)
            r->dialog->commandsWaiting++;
        if (r->queued)
            r->dialog->commandsQueued++;
    }
    CSUnlockGlobal(CSLOCK_DIALOGS);
    return r;
}

/* Under lock 5: the record no longer counts in its dialog as not yet put. */
static void Unqueue(IFCMD *r)
{
    if (r->queued && r->dialog && r->dialog->commandsQueued)
        r->dialog->commandsQueued--;
    r->queued = 0;
}

/* Under lock 5: the record no longer counts in its dialog as waiting for
 * a first answer. */
static void Unwait(IFCMD *r)
{
    Unqueue(r);
    if (r->waiting && r->dialog && r->dialog->commandsWaiting)
        r->dialog->commandsWaiting--;
    r->waiting = 0;
}

void IfcmdHeard(IFCMD *r)
{
    CSLockGlobal(CSLOCK_DIALOGS);
    Unwait(r);
    CSUnlockGlobal(CSLOCK_DIALOGS);
}

void IfcmdMakeKey(IFCMD *r, uint16_t origin, uint32_t sequence)
{
    CMDKEY *k = &r->key;
    memset(k, 0, sizeof *k);
    k->origin = origin;
    k->sequence = sequence;
    k->reference = (uint64_t)(uintptr_t)r;
    k->created = (uint32_t)r->created;
    CSLockGlobal(CSLOCK_DIALOGS);
    k->serial = ++Serial ? Serial : ++Serial;
    CSUnlockGlobal(CSLOCK_DIALOGS);
}

/* ---- sequence blocks ---- */

CMDSEQ *CmdSeqNew(void)
{
    CMDSEQ *s = (CMDSEQ *)CSGetMem(sizeof *s, "CMDSEQ");
    if (s) {
        memset(s, 0, sizeof *s);
        s->users = 2;
    }
    return s;
}

void CmdSeqRelease(CMDSEQ *s)
{
    if (!s)
        return;
    CSLockGlobal(CSLOCK_DIALOGS);
    int last = s->users <= 1;
    if (!last)
        s->users--;
    CSUnlockGlobal(CSLOCK_DIALOGS);
    if (last) {
        CSFreeMemAndClear(&s->data);
        CSFreeMem(s);
    }
}

/* ---- release ---- */

/* Under lock 5, for a record nobody works on. */
static void Release(IFCMD *r)
{
    Unwait(r);
    CmdSeqRelease(r->sequenceBlock);
    r->sequenceBlock = nullptr;
    MQSCFreeState(r);                         /* closes the console's files first */
    if (r->publish)
        PSFreeQuery(r);
    CSListFree(&r->consoleCommands, nullptr, nullptr);
    CSListRemove(&r->link);
}

static int Listed(const IFCMD *r)
{
    return r && CSListContains(InFlight.first, r) != nullptr;
}

/* Under lock 5: a record released now, or marked for its last handler;
 * a closing dialog whose record went is noted for PCFReleaseClosing. */
static void Drop(IFCMD *r, DialogWords **closing, int *n, int most)
{
    if (r->users) {
        r->released = 1;
        return;
    }
    DialogWords *d = r->dialog;
    Release(r);
    if (d && (d->stateFlags & DF_CLOSING) && *n < most) {
        for (int i = 0; i < *n; i++)
            if (closing[i] == d)
                return;
        closing[(*n)++] = d;
    }
}

static void FreeClosing(DialogWords **closing, int n)
{
    for (int i = 0; i < n; i++)
        PCFReleaseClosing(closing[i]);
}

void IfcmdFree(IFCMD *r)
{
    DialogWords *closing[1];
    int n = 0;
    CSLockGlobal(CSLOCK_DIALOGS);
    if (Listed(r))
        Drop(r, closing, &n, 1);
    CSUnlockGlobal(CSLOCK_DIALOGS);
    FreeClosing(closing, n);
}

void IfcmdPurge(int64_t, QMS *location, int all)
{
    DialogWords *closing[64];
    int n = 0;
    CSLockGlobal(CSLOCK_DIALOGS);
    for (CSLISTELEM *e = InFlight.first, *next; e; e = next) {
        next = e->next;
        IFCMD *r = (IFCMD *)e;
        if ((location && r->location != location) || (r->keep && !all))
            continue;
        Drop(r, closing, &n, 64);
    }
    CSUnlockGlobal(CSLOCK_DIALOGS);
    FreeClosing(closing, n);
}

IFCMD *IfcmdHold(const uint8_t *key)
{
    CMDKEY k;
    memcpy(&k, key, sizeof k);
    CSLockGlobal(CSLOCK_DIALOGS);
    IFCMD *r = (IFCMD *)CSListContains(InFlight.first, (void *)(uintptr_t)k.reference);
    if (r && r->lost)
        r = nullptr;                  /* ended without it: its reply comes too late */
    if (r) {
        r->users++;
        r->heard = CmdNow();
    }
    CSUnlockGlobal(CSLOCK_DIALOGS);
    return r;
}

/* Under lock 5: whether a record waits for its reply and no handler
 * works on it, nor ended it. */
static int Open(const IFCMD *r)
{
    return !r->users && !(r->complete && !r->keep) && !r->released && !r->lost;
}

/* Under lock 5: an open record held to be ended without its reply, and
 * (unless kept) marked lost, so that a reply that comes after finds it
 * no more. */
static void Take(IFCMD *r)
{
    r->users++;
    r->lost = !r->keep;
}

int IfcmdLetGo(IFCMD *r)
{
    DialogWords *closing = nullptr;
    int released = 0;
    CSLockGlobal(CSLOCK_DIALOGS);
    if (r->users)
        r->users--;
    /* its reply queue went while it was held: ended now, as it would have
       been had no handler held it */
    if (r->doomText[0] && Open(r)) {
        char text[sizeof r->doomText];
        memcpy(text, r->doomText, sizeof text);
        r->doomText[0] = 0;
        Take(r);
        CSUnlockGlobal(CSLOCK_DIALOGS);
        CmdEndDoomed(r, r->doomReason, text);
        return 0;
    }
    /* a kept record (the console's) goes with the handler once its
     * dialog has been closed, answered or not */
    int dialogGone = r->dialog && (r->dialog->stateFlags & DF_CLOSING);
    if (!r->users && (r->released || (r->keep ? dialogGone : r->complete))) {
        if (dialogGone)
            closing = r->dialog;
        Release(r);
        released = 1;
    }
    CSUnlockGlobal(CSLOCK_DIALOGS);
    if (closing)
        PCFReleaseClosing(closing);
    return released;
}

int IfcmdDropDialog(DialogWords *d)
{
    int busy = 0;
    CSLockGlobal(CSLOCK_DIALOGS);
    for (CSLISTELEM *e = InFlight.first, *next; e; e = next) {
        next = e->next;
        IFCMD *r = (IFCMD *)e;
        if (r->dialog != d)
            continue;
        /* a command's record goes with its last reply; the console's
         * goes with its dialog (a reply still to come finds no record) */
        if (r->users || (!r->complete && !r->keep))
            busy = 1;
        else
            Release(r);
    }
    CSUnlockGlobal(CSLOCK_DIALOGS);
    return busy;
}

void IfcmdGiveUp(DialogWords *d, PCFLISTREQ *entry, int64_t putBefore)
{
    CSLockGlobal(CSLOCK_DIALOGS);
    for (CSLISTELEM *e = InFlight.first, *next; e; e = next) {
        next = e->next;
        IFCMD *r = (IFCMD *)e;
        if (r->dialog == d && r->entry == entry && r->waiting && r->put && r->put <= putBefore && !r->keep &&
            !r->users && !r->complete && !r->released)
            Release(r);
    }
    CSUnlockGlobal(CSLOCK_DIALOGS);
}

void IfcmdPatience(QMS *location, int64_t patience)
{
    CSLockGlobal(CSLOCK_DIALOGS);
    for (CSLISTELEM *e = InFlight.first; e; e = e->next) {
        IFCMD *r = (IFCMD *)e;
        if (r->location == location && !r->dialog && r->put && r->patience < patience)
            r->patience = patience;
    }
    CSUnlockGlobal(CSLOCK_DIALOGS);
}

IFCMD *IfcmdFind(DialogWords *dialog, IFCMDCALLBACK callback)
{
    CSLockGlobal(CSLOCK_DIALOGS);
    CSLISTELEM *e = InFlight.first;
    while (e && !(((IFCMD *)e)->dialog == dialog && ((IFCMD *)e)->callback == callback && !((IFCMD *)e)->released))
        e = e->next;
    CSUnlockGlobal(CSLOCK_DIALOGS);
    return (IFCMD *)e;
}

IFCMD *IfcmdHoldMatch(int (*match)(const IFCMD *, const void *), const void *context)
{
    CSLockGlobal(CSLOCK_DIALOGS);
    CSLISTELEM *e = InFlight.first;
    while (e && (((IFCMD *)e)->released || !match((IFCMD *)e, context)))
        e = e->next;
    if (e)
        ((IFCMD *)e)->users++;
    CSUnlockGlobal(CSLOCK_DIALOGS);
    return (IFCMD *)e;
}

/* The wait for its answer starts at the put: a request queued behind
 * other work has not yet been left unanswered, and its dialog's five
 * seconds and minute count from here. */
void CmdRequestPut(const uint8_t *key, uint32_t replyQueue, int64_t patience)
{
    CMDKEY k;
    memcpy(&k, key, sizeof k);
    int64_t now = CmdNow();
    CSLockGlobal(CSLOCK_DIALOGS);
    IFCMD *r = (IFCMD *)CSListContains(InFlight.first, (void *)(uintptr_t)k.reference);
    int same = r && r->key.created == k.created && r->key.serial == k.serial;
    if (same)
        r->replyQueue = replyQueue;
    if (same && r->keep)
        MQSCCommandPut(r, k.sequence, now);       /* the console's: each command its own wait */
    if (same && !r->put) {
        r->put = now;
        r->patience = patience;
        if (r->heard < now)
            r->heard = now;
        if (r->queued && r->dialog->requestSent < now)
            r->dialog->requestSent = now;
        Unqueue(r);
    }
    CSUnlockGlobal(CSLOCK_DIALOGS);
}

IFCMD *IfcmdTakeLost(int (*match)(const IFCMD *, const void *), const void *context, int32_t reason,
                     const char *doom)
{
    CSLockGlobal(CSLOCK_DIALOGS);
    IFCMD *r = (IFCMD *)InFlight.first;
    for (; r; r = (IFCMD *)r->link.next) {
        if (Open(r) && match(r, context))
            break;
        if (doom && r->users && !r->doomText[0] && !r->released && !r->lost && match(r, context)) {
            r->doomReason = reason;
            CmdCopy(r->doomText, doom[0] ? doom : " ", sizeof r->doomText);
        }
    }
    if (r)
        Take(r);
    CSUnlockGlobal(CSLOCK_DIALOGS);
    return r;
}

int32_t IfcmdCount(void)
{
    CSLockGlobal(CSLOCK_DIALOGS);
    int32_t n = InFlight.count;
    CSUnlockGlobal(CSLOCK_DIALOGS);
    return n;
}
