/* Commands in flight whose reply will not come: a request that could not
 * be put or sent, one whose reply queue went with its connection, and a
 * program command (a refresh, a download) that its command server left
 * unanswered.  Each ends as an error reply of its own would end it (the
 * dialog's empty list, status line, title and end messages, the reply
 * callback's two calls), with a text that says what failed, so that no
 * mark, dialog or list waits for it for good.  A record is taken to be
 * ended while no handler works on it and marked lost: a reply that comes
 * after finds it no more. */
#include "cmdint.h"

#include "cs.h"
#include "locstore.h"

/* The error reply of a request: the header, then the text as the error
 * message parameter. */
#define LOST_AREA 700

/* Whether the record is a refresh of a dialog: one that ends without its
 * reply asks the dialog again at its location's next connection, one
 * that is answered no longer does. */
static int DialogRefresh(const IFCMD *r)
{
    return r->dialog && !r->keep && r->action && (r->action->flags & PCFA_REFRESH);
}

static void RefreshLost(IFCMD *r, uint32_t lost)
{
    CSLockGlobal(CSLOCK_DIALOGS);
    r->dialog->refreshLost = lost;
    CSUnlockGlobal(CSLOCK_DIALOGS);
}

/* The error reply of the record's request (of its key, which names the
 * console's command; null: the record's own). */
static void EndWithError(IFCMD *r, const uint8_t *key, int32_t reason, const char *text)
{
    alignas(8) uint8_t area[LOST_AREA];
    void *slot = area;
    MQPP pp;
    MQLONG cc, rc;
    PCFInitArea(&pp, &slot, 0, sizeof area, 0, (int32_t)r->command, &cc, &rc);
    char said[512];
    CmdCopy(said, text, sizeof said);
    if (said[0])
        PCFAddParm(&pp, MQCFT_STRING, MYPCFA_ERROR_MESSAGE, said, -2, 1, &cc, &rc);
    MQCFH *h = PCFHeader(&pp);
    h->Type = MQCFT_RESPONSE;
    h->Control = MQCFC_LAST;
    h->CompCode = MQCC_FAILED;
    h->Reason = reason;
    if (DialogRefresh(r))
        RefreshLost(r, 1);
    MQMD md = {MQMD_DEFAULT};
    md.MsgType = MQMT_REPLY;
    memcpy(md.Format, "MQADMIN ", 8);
    memcpy(md.MsgId, key ? key : (const uint8_t *)&r->key, sizeof r->key);
    ProcessHeld(r->location, 0, r, &md, pp.message, (uint32_t)pp.position);
}

/* ---- a request that could not be put ---- */

static int SameKey(const IFCMD *r, const void *key)
{
    CMDKEY k;
    memcpy(&k, key, sizeof k);
    return (uint64_t)(uintptr_t)r == k.reference && r->key.created == k.created && r->key.serial == k.serial;
}

void CmdRequestFailed(const uint8_t *key, int32_t reason, const char *text)
{
    IFCMD *r = IfcmdTakeLost(SameKey, key);
    if (r)
        EndWithError(r, key, reason, text);
}

/* ---- replies lost with their queue ---- */

struct QUEUEGONE {
    QMS *replyTo;
    uint32_t number;
};

static int PutWith(const IFCMD *r, const void *context)
{
    const QUEUEGONE *q = (const QUEUEGONE *)context;
    return r->replyTo == q->replyTo && r->replyQueue == q->number && !r->keep && !r->publish;
}

/* One that a reply handler held as its queue went is ended once the
 * handler lets it go: the rest of its replies went with the queue. */
void CmdRepliesLost(QMS *replyTo, uint32_t replyQueue, int32_t reason, const char *text)
{
    QUEUEGONE q = { replyTo, replyQueue };
    if (!replyTo || !replyQueue)
        return;
    while (IFCMD *r = IfcmdTakeLost(PutWith, &q, reason, text ? text : ""))
        EndWithError(r, nullptr, reason, text);
}

void CmdEndDoomed(IFCMD *r, int32_t reason, const char *text)
{
    EndWithError(r, nullptr, reason, text);
}

/* ---- program commands left unanswered ---- */

/* A queue manager slower than the minute is waited for longer, never
 * beyond this: twice what it took to answer, or twice what was waited
 * for in vain, so that a slow command server's list still loads.  What
 * it took is also learnt from the late answers of the commands that were
 * ended unanswered: a command server that answers one request at a time
 * still works through those, and the commands asked again wait behind
 * them. */
#define PATIENCE_MOST 960

struct SILENCE {
    int64_t now, seconds;
};

/* Waited for since its request was put (one still queued behind other
 * work has not been left unanswered), for the caller's seconds or the
 * patience its location had then. */
static int Waited(const IFCMD *r, const SILENCE *s)
{
    return r->put && s->now - r->heard >= (r->patience > s->seconds ? r->patience : s->seconds);
}

static int Unanswered(const IFCMD *r, const void *context)
{
    return !r->dialog && r->replyTo && !r->keep && !r->publish && Waited(r, (const SILENCE *)context);
}

/* The time the location's queue manager took to answer, or was waited
 * for in vain (at least). */
static void Took(QMS *location, int64_t seconds, int atLeast)
{
    CMDLOC *l = CmdLocOf(location);
    if (!l)
        return;
    CSLockGlobal(CSLOCK_OBJECTS);
    if (!atLeast || seconds > l->answerDelay)
        l->answerDelay = seconds;
    CSUnlockGlobal(CSLOCK_OBJECTS);
}

/* A program command ended unanswered is kept in mind by its location, so
 * that its late answer is timed: one whose answers come to the location's
 * own reply queue (those of one through another location's connection
 * come to that one's, and tell nothing of its own queue manager). */
static void GaveUp(const IFCMD *r)
{
    CMDLOC *l = r->put && r->replyTo == r->location ? CmdLocOf(r->location) : nullptr;
    if (!l)
        return;
    CSLockGlobal(CSLOCK_OBJECTS);
    uint32_t n = sizeof l->givenUp / sizeof l->givenUp[0];
    l->givenUp[l->givenUpNext++ % n] = { r->key.serial, r->put };
    CSUnlockGlobal(CSLOCK_OBJECTS);
}

static void AnsweredLate(QMS *location, const CMDKEY *k)
{
    CMDLOC *l = CmdLocFind(location);
    if (!l)
        return;
    int64_t put = 0;
    CSLockGlobal(CSLOCK_OBJECTS);
    for (auto &g : l->givenUp)
        if (k->serial && g.serial == k->serial) {
            put = g.put;
            g.serial = 0;                      /* its first answer alone */
        }
    CSUnlockGlobal(CSLOCK_OBJECTS);
    if (!put)
        return;
    Took(location, CmdNow() - put, 1);
    IfcmdPatience(location, CmdPatience(location));
}

void CmdAnswered(QMS *location, IFCMD *r, const uint8_t *key)
{
    CMDKEY k;
    memcpy(&k, key, sizeof k);
    if (!r || !SameKey(r, &k)) {
        AnsweredLate(location, &k);
        return;
    }
    if (r->errorReplies || r->otherReplies)
        return;                                /* its first answer alone */
    if (DialogRefresh(r))
        RefreshLost(r, 0);
    if (r->put)
        Took(r->location, CmdNow() - r->put, 0);
}

int64_t CmdPatience(QMS *location)
{
    CMDLOC *l = CmdLocFind(location);
    if (!l)
        return 0;
    CSLockGlobal(CSLOCK_OBJECTS);
    int64_t twice = 2 * l->answerDelay;
    CSUnlockGlobal(CSLOCK_OBJECTS);
    return twice < PATIENCE_MOST ? twice : PATIENCE_MOST;
}

int CmdSilentEnded(int64_t now, int64_t seconds)
{
    SILENCE s = { now, seconds };
    int n = 0;
    while (IFCMD *r = IfcmdTakeLost(Unanswered, &s)) {
        Took(r->location, now - r->heard, 1);
        GaveUp(r);
        EndWithError(r, nullptr, MQRC_NO_MSG_AVAILABLE, "No response from Command Server");
        n++;
    }
    return n;
}
