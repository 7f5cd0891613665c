/* The message loop of a load, unload, copy or move: each message read
 * (by MQGET from the source queue, or by the reader of the input's kind)
 * is selected, stripped, and written to the output file or put to the
 * target queue, in units of work committed every N messages; a failure
 * or an abort backs the unit out. */
#include "drask.h"

#include <cstring>

#include "cs.h"
#include "mq/mqconst.h"

// Runs a load, unload, copy or move as one loop. DraskRun prepares the input, writes any file
// header and chooses the commit interval, then for each message calls read_next (MQGET, or the
// reader for the input's form) and then process. process applies selection, the optional get under
// the browse cursor and delivery to a file or a queue, and commits every commitInterval messages.
// The DROPT record carries all shared state: buffers, handles, counters, the unit-of-work flag and
// the error text. At the end, leftover work is committed, or backed out if any step failed.
static void trimmed(char *out, const char *name)
{
    UTCopyTrimmed(out, name, DR_NAME, DR_NAME);
}

static int mq_fail(DROPT *o, const char *verb, const char *name, MQLONG reason)
{
    // The MQ reason code is returned as the result, so callers pass it up unchanged.
    return DraskFail(o, reason, "%s(%s) failed RC(%d) %s", verb, name, (int)reason,
                     MQReasonText(reason));
}

/* ---- getting ---- */

static MQLONG get_options(const DROPT *o, int underCursor)
{
    MQLONG options;
    // Under the cursor, the message already browsed is taken destructively, inside the unit of
    // work if there is one.
    if (underCursor)
        options = MQGMO_MSG_UNDER_CURSOR | (o->uow ? MQGMO_SYNCPOINT : MQGMO_NO_SYNCPOINT);
    else if (!(o->options & DRO_MOVE) || (o->options & DRO_BROWSEGET))
        options = MQGMO_BROWSE_NEXT | MQGMO_NO_SYNCPOINT;
    else
        options = o->uow ? MQGMO_SYNCPOINT : MQGMO_NO_SYNCPOINT;
    // Properties arrive as an RFH2 header unless DRO2_NORFH2 is set.
    if (!(o->options2 & DRO2_NORFH2))
        options |= MQGMO_PROPERTIES_FORCE_MQRFH2;
    if (o->options & DRO_CONVERT)
        options |= MQGMO_CONVERT;
    return options;
}

/* One MQGET into the block: 0, DRC_END (no message), MQRC_NO_MSG_UNDER_CURSOR
 * (under the cursor: gone meanwhile), or an error code. */
static int get_message(DROPT *o, int underCursor)
{
    MQIEntryTable *t = o->head.table;
    for (;;) {
        // A zero-capacity buffer is first grown to at least one byte.
        if (!o->msgCapacity && DraskReserve(o, 1))
            return DRC_STORAGE;
        // The descriptor is reset on every try because MQGET writes into it, even on a truncated
        // failure.
        DraskDefaultMD(&o->md);
        if (o->options & DRO_CONVERT) {
            // With conversion, the CCSID and encoding in the descriptor ask for the target form.
            o->md.CodedCharSetId = o->ccsid;
            o->md.Encoding = o->encoding;
        }
        MQGMO gmo = {MQGMO_DEFAULT};
        gmo.Version = MQGMO_VERSION_1;
        gmo.Options = get_options(o, underCursor);
        MQLONG length = 0, cc, rc;
        ProgApiStart(o->progress, PROG_MQGET);
        t->MQGET(o->head.hConn, o->hSource, &o->md, &gmo, (MQLONG)o->msgCapacity, o->msg, &length,
                 &cc, &rc);
        ProgApiEnd(o->progress);
        // A message that did not fit reports its real length. The buffer grows to that length and
        // the get is retried: a 5000-byte message with a 1-byte buffer reserves 5000 and tries
        // again.
        if (rc == MQRC_TRUNCATED_MSG_FAILED && length > 0 && (uint32_t)length >= o->msgCapacity) {
            o->msgLength = 0;
            int r = DraskReserve(o, (uint64_t)length);
            if (r)
                return r;
            continue;
        }
        // An empty queue ends a normal read loop with DRC_END.
        if (cc == MQCC_FAILED && rc == MQRC_NO_MSG_AVAILABLE && !underCursor)
            return DRC_END;
        // A message removed between the browse and this get returns this reason, and process then
        // treats it as not selected.
        if (cc == MQCC_FAILED && rc == MQRC_NO_MSG_UNDER_CURSOR && underCursor)
            return MQRC_NO_MSG_UNDER_CURSOR;
        // A truncation that cannot be fixed by growing the buffer is reported as a failure.
        if (cc == MQCC_FAILED || rc == MQRC_TRUNCATED_MSG_FAILED) {
            char name[DR_NAME + 1];
            trimmed(name, o->sourceQ);
            return mq_fail(o, "MQGET", name, rc);
        }
        o->msgLength = (uint32_t)length;
        // dataStart starts at 0 and only header stripping moves it.
        o->dataStart = 0;
        return 0;
    }
}

/* ---- putting ---- */

static MQLONG context_option(uint32_t options)
{
    static const struct { uint32_t bit; MQLONG pmo; } table[] = {
        {DRO_CTX_PASSALL, MQPMO_PASS_ALL_CONTEXT}, {DRO_CTX_PASSID, MQPMO_PASS_IDENTITY_CONTEXT},
        {DRO_CTX_SETALL, MQPMO_SET_ALL_CONTEXT}, {DRO_CTX_SETID, MQPMO_SET_IDENTITY_CONTEXT},
        {DRO_CTX_NONE, MQPMO_NO_CONTEXT},
    };
    // The table is checked in order and the first set bit wins, so PASSALL together with SETID
    // gives pass all. No bit gives 0.
    for (const auto &r : table)
        if (options & r.bit)
            return r.pmo;
    return 0;
}

static int put_message(DROPT *o)
{
    MQIEntryTable *t = o->head.table;
    for (;;) {
        MQPMO pmo = {MQPMO_DEFAULT};
        pmo.Version = MQPMO_VERSION_1;
        // After one refusal, every later put in the run is synchronous.
        int async = (o->options2 & DRO2_ASYNC) && !o->asyncRefused;
        pmo.Options = (o->uow ? MQPMO_SYNCPOINT : MQPMO_NO_SYNCPOINT) | context_option(o->options) |
                      (async ? MQPMO_ASYNC_RESPONSE : 0);
        // The source handle supplies context when it is passed on.
        pmo.Context = o->hSource;
        // A copy of the descriptor is put, so fields MQPUT fills in do not change o->md.
        MQMD md = o->md;
        MQLONG cc, rc;
        ProgApiStart(o->progress, PROG_MQPUT);
        t->MQPUT(o->head.hConn, o->hTarget, &md, &pmo, (MQLONG)(o->msgLength - o->dataStart),
                 o->msg + o->dataStart, &cc, &rc);
        ProgApiEnd(o->progress);
        // An options error with async response is taken as a refusal of async, and the same
        // message is put again without it.
        if (cc == MQCC_FAILED && rc == MQRC_OPTIONS_ERROR && async) {
            o->asyncRefused = 1;
            continue;
        }
        if (cc == MQCC_FAILED) {
            char name[DR_NAME + 1];
            trimmed(name, o->targetQ);
            return mq_fail(o, "MQPUT", name, rc);
        }
        return 0;
    }
}

/* ---- units of work ---- */

/* The output flushed (and made durable for a move), then MQCMIT. */
static int commit(DROPT *o)
{
    if (o->out) {
        // The file is flushed before MQCMIT, so a committed move never removes messages that are
        // not yet in the file. For a move the flush is also made durable.
        int rc = DraskFlushOutput(o, (o->options & DRO_MOVE) != 0);
        if (rc)
            return rc;
    }
    MQLONG cc, rc;
    ProgApiStart(o->progress, PROG_MQCMIT);
    o->head.table->MQCMIT(o->head.hConn, &cc, &rc);
    ProgApiEnd(o->progress);
    if (cc == MQCC_FAILED)
        return DraskFail(o, rc, "MQCMIT(%s) failed RC(%d) %s", "", (int)rc, MQReasonText(rc));
    o->uncommitted = 0;
    ProgCommitted(o->progress);
    return 0;
}

static void backout(DROPT *o)
{
    MQLONG cc, rc;
    ProgApiStart(o->progress, PROG_MQBACK);
    o->head.table->MQBACK(o->head.hConn, &cc, &rc);
    ProgApiEnd(o->progress);
    // The count is cleared even if MQBACK fails.
    o->uncommitted = 0;
    // A backout failure is only recorded when no earlier error exists, so the first cause is kept.
    if (cc == MQCC_FAILED && !o->error[0])
        DraskFail(o, rc, "MQBCK(%s) failed RC(%d) %s", "", (int)rc, MQReasonText(rc));
}

/* ---- one message ---- */

int DraskReadMessage(DROPT *o)
{
    // The reader is chosen by the input's form: plain, the browse-listing form, or attribute
    // records.
    if (o->options2 & DRO2_PLAIN)
        return DraskReadPlain(o);
    if (o->options & DRO_AMQSBCG)
        return DraskReadBcg(o);
    return DraskReadAttributes(o);
}

static int read_next(DROPT *o)
{
    // An open source queue is read with MQGET, otherwise the input file is read.
    if (o->hSource != MQHO_UNUSABLE_HOBJ)
        return get_message(o, 0);
    return DraskReadMessage(o);
}

static int deliver(DROPT *o)
{
    if (o->options & DRO_STRIP)
        DraskStripHeaders(o);
    uint32_t length = o->msgLength - o->dataStart;
    // An output file comes before a target queue. With neither, the message is counted as written
    // and nothing is sent.
    int rc = o->out ? DraskWriteMessage(o, &o->md, o->msg + o->dataStart, length, 0)
             : o->hTarget != MQHO_UNUSABLE_HOBJ ? put_message(o) : 0;
    if (rc)
        return rc;
    o->written++;
    o->bytesWritten += length;
    ProgCountWritten(o->progress, 1, length);
    return 0;
}

static int process(DROPT *o)
{
    o->read++;
    // Every message read is counted, whether or not it is selected.
    ProgCountRead(o->progress, 1, o->msgLength);
    int selected = DraskSelected(o);
    // In browse-then-get mode, a selected message is only removed once it has passed selection, so
    // unselected messages stay on the queue.
    if (selected && (o->options & DRO_BROWSEGET)) {
        int rc = get_message(o, 1);
        if (rc == MQRC_NO_MSG_UNDER_CURSOR)
            selected = 0;
        else if (rc)
            return rc;
    }
    if (selected) {
        o->selected++;
        int rc = deliver(o);
        if (rc)
            return rc;
    }
    // With first 3 and last 5, the run finishes after index 5.
    if (o->first && o->last && o->index >= o->last)    /* a first index of 0 is no range */
        o->finished = 1;
    // Every message counts toward the interval, selected or not. With an interval of 10, the
    // commit comes after the tenth.
    if (o->uow && ++o->uncommitted >= o->commitInterval && o->commitInterval > 0)
        return commit(o);
    return 0;
}

/* The counting pass of a delimited plain file. */
static int count_messages(DROPT *o)
{
    // This pass only counts messages and writes nothing.
    for (;;) {
        int rc = DraskReadPlain(o);
        if (rc == DRC_END)
            return 0;
        if (rc)
            return rc;
        o->counted++;
    }
}

int DraskPrepareInput(DROPT *o)
{
    if (o->options2 & DRO2_PLAIN)
        return DraskCheckPlain(o);
    return DraskRecognise(o);
}

static int prepare(DROPT *o)
{
    // Passing context needs an open source queue whose context can be passed.
    if ((o->options & (DRO_CTX_PASSALL | DRO_CTX_PASSID)) && !o->sourceQ[0])
        return DraskFail(o, DRC_CONTEXT, "An input queue must be supplied to pass context");
    if (!o->msgCapacity && DraskReserve(o, 1))
        return DraskFail(o, DRC_STORAGE, "Unable to allocate %d bytes message storage", 4);
    // Queue-only runs have no input to prepare.
    return o->in ? DraskPrepareInput(o) : 0;
}

int DraskRun(DROPT *o)
{
    o->error[0] = 0;
    o->finished = 0;
    int rc = prepare(o);
    if (rc == DRC_END) {                /* an empty file: a run of no messages */
        o->finished = 1;
        rc = 0;
    } else if (rc) {
        return rc;
    }
    // A counting run stops after the count.
    if (o->in && (o->options2 & DRO2_PLAIN) && (o->options2 & DRO2_COUNTING))
        return count_messages(o);
    if (o->out && (rc = DraskWriteHeader(o, o->hSource != MQHO_UNUSABLE_HOBJ ? o->sourceQ : nullptr)) != 0)
        return rc;
    // Only a move that reads from a queue removes messages.
    int destructive = (o->options & DRO_MOVE) && o->hSource != MQHO_UNUSABLE_HOBJ;
    // A removing move with no interval commits after each message, so nothing is lost from the
    // source before delivery.
    int interval = o->commitInterval ? o->commitInterval : destructive ? 1 : 0;
    o->commitInterval = interval;
    // There is a unit of work only when something is removed or put. A queue-to-file copy never
    // uses one.
    o->uow = interval > 0 && (destructive || o->hTarget != MQHO_UNUSABLE_HOBJ);
    o->uncommitted = 0;
    while (!rc && !o->finished) {
        // An abort is checked before each message, and the error leads to a backout below.
        if (ProgAbortRequested(o->progress)) {
            ProgSetDone(o->progress, 1);
            rc = DraskFail(o, DRC_ABORTED, "Operation aborted by user");
            break;
        }
        // index is raised before reading, so the first message is index 1.
        o->index++;
        rc = read_next(o);
        if (rc == DRC_END) {
            rc = 0;
            break;
        }
        if (!rc)
            rc = process(o);
    }
    if (o->uow) {
        // Messages left since the last commit are committed. Any error, including a failed commit,
        // backs out.
        if (!rc && o->uncommitted)
            rc = commit(o);
        if (rc)
            backout(o);
    } else if (!rc && o->out) {
        // Without a unit of work the file is only flushed on success, and not made durable.
        rc = DraskFlushOutput(o, 0);
    }
    return rc;
}
