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

void CmdRepliesLost(QMS *replyTo, uint32_t replyQueue, int32_t reason, const char *text)
{
    QUEUEGONE q = { replyTo, replyQueue };
    if (!replyTo || !replyQueue)
        return;
    while (IFCMD *r = IfcmdTakeLost(PutWith, &q))
        EndWithError(r, nullptr, reason, text);
}

/* ---- program commands left unanswered ---- */

struct SILENCE {
    int64_t now, seconds;
};

static int Unanswered(const IFCMD *r, const void *context)
{
    const SILENCE *s = (const SILENCE *)context;
    return !r->dialog && r->replyTo && !r->keep && !r->publish && s->now - r->heard >= s->seconds;
}

int CmdSilentEnded(int64_t now, int64_t seconds)
{
    SILENCE s = { now, seconds };
    int n = 0;
    while (IFCMD *r = IfcmdTakeLost(Unanswered, &s)) {
        EndWithError(r, nullptr, MQRC_NO_MSG_AVAILABLE, "No response from Command Server");
        n++;
    }
    return n;
}
