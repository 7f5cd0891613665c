/* MQGET: browse cursors, locks, matching by MsgId, CorrelId and message
 * token, selection strings, truncation, conversion, syncpoint, and waits
 * that any put, commit or backout of the process ends at once. */
#include "simcall.h"
#include "simchannel.h"

#include <chrono>

#ifdef MQSIM_CODEPAGES
// With MQSIM_CODEPAGES defined, conversion goes through SimConvertCodepage by default. The hook is
// a plain pointer, so it can be replaced. Deliver treats a return of 0 as success and any other
// value as a failed conversion.
int SimConvertCodepage(MQLONG fromCcsid, MQLONG toCcsid, MQBYTE *data, MQLONG length);
int (*SimConvertHook)(MQLONG fromCcsid, MQLONG toCcsid, MQBYTE *data, MQLONG length) = SimConvertCodepage;
#else
// Without MQSIM_CODEPAGES the pointer has static storage and so starts null. Until something
// assigns it, Deliver reports MQRC_NOT_CONVERTED for every change of CCSID.
int (*SimConvertHook)(MQLONG fromCcsid, MQLONG toCcsid, MQBYTE *data, MQLONG length);
#endif

// Any of these bits makes the get a browse: the message stays on the queue and only the handle's
// cursor moves.
static const MQLONG BrowseOptions = MQGMO_BROWSE_FIRST | MQGMO_BROWSE_NEXT | MQGMO_BROWSE_MSG_UNDER_CURSOR;
// CheckOptions rejects any bit outside this set with MQRC_OPTIONS_ERROR, before it looks at how
// the bits combine.
static const MQLONG KnownGetOptions = MQGMO_WAIT | MQGMO_NO_WAIT | MQGMO_SET_SIGNAL |
    MQGMO_FAIL_IF_QUIESCING | MQGMO_SYNCPOINT | MQGMO_SYNCPOINT_IF_PERSISTENT | MQGMO_NO_SYNCPOINT |
    MQGMO_MARK_SKIP_BACKOUT | BrowseOptions | MQGMO_MSG_UNDER_CURSOR | MQGMO_LOCK | MQGMO_UNLOCK |
    MQGMO_ACCEPT_TRUNCATED_MSG | MQGMO_CONVERT | MQGMO_LOGICAL_ORDER | MQGMO_COMPLETE_MSG |
    MQGMO_ALL_MSGS_AVAILABLE | MQGMO_ALL_SEGMENTS_AVAILABLE | MQGMO_MARK_BROWSE_HANDLE |
    MQGMO_MARK_BROWSE_CO_OP | MQGMO_UNMARK_BROWSE_CO_OP | MQGMO_UNMARK_BROWSE_HANDLE |
    MQGMO_UNMARKED_BROWSE_MSG | MQGMO_PROPERTIES_FORCE_MQRFH2 | MQGMO_NO_PROPERTIES |
    MQGMO_PROPERTIES_IN_HANDLE | MQGMO_PROPERTIES_COMPATIBILITY | MQGMO_PROPERTIES_AS_Q_DEF;

static MQLONG CheckOptions(const SimHandle *h, MQLONG o)
{
    // pos & (pos - 1) is nonzero when more than one bit is set. For example, BROWSE_FIRST together
    // with BROWSE_NEXT fails, and so does BROWSE_NEXT together with MSG_UNDER_CURSOR.
    MQLONG pos = o & (BrowseOptions | MQGMO_MSG_UNDER_CURSOR);
    if ((o & ~KnownGetOptions) || (pos & (pos - 1)))
        return MQRC_OPTIONS_ERROR;
    // The same one-bit test applies to the three syncpoint choices: at most one may be given.
    MQLONG sp = o & (MQGMO_SYNCPOINT | MQGMO_NO_SYNCPOINT | MQGMO_SYNCPOINT_IF_PERSISTENT);
    if ((sp & (sp - 1)) || ((o & MQGMO_WAIT) && (o & MQGMO_NO_WAIT)))
        return MQRC_OPTIONS_ERROR;
    // A lock is only taken by a browse, so LOCK without a browse option is an error.
    if ((o & MQGMO_LOCK) && !(o & BrowseOptions))
        return MQRC_OPTIONS_ERROR;
    // UNLOCK stands almost alone; only FAIL_IF_QUIESCING and NO_WAIT may go with it. For example,
    // UNLOCK with WAIT fails.
    if ((o & MQGMO_UNLOCK) && (o & ~(MQGMO_UNLOCK | MQGMO_FAIL_IF_QUIESCING | MQGMO_NO_WAIT)))
        return MQRC_OPTIONS_ERROR;
    // Option errors are reported before open-mode errors, so a malformed browse gets
    // MQRC_OPTIONS_ERROR even on a handle without browse access.
    if ((o & BrowseOptions) && !(h->options & MQOO_BROWSE))
        return MQRC_NOT_OPEN_FOR_BROWSE;
    // A get that is neither a browse nor an unlock removes the message, including
    // MSG_UNDER_CURSOR. It needs one of the input open options.
    if (!(o & (BrowseOptions | MQGMO_UNLOCK)) &&
        !(h->options & (MQOO_INPUT_AS_Q_DEF | MQOO_INPUT_SHARED | MQOO_INPUT_EXCLUSIVE)))
        return MQRC_NOT_OPEN_FOR_INPUT;
    return 0;
}

/* The 16-byte token of a message: its number within the queue manager
 * and the queue manager's seed. */
static void TokenOf(const SimQMgr *q, uint64_t token, MQBYTE *out)
{
    // The token's first 8 bytes hold the message number and the last 8 hold tokenSeed, both in
    // host byte order. SimGet reads the same layout back from gmo->MsgToken and compares the seed
    // half.
    memcpy(out, &token, 8);
    memcpy(out + 8, &q->tokenSeed, 8);
}

// Each flag turns on one test in Matches, and a field whose flag is false is ignored whatever it
// holds. A null selector means the handle has no selection string.
struct Match {
    bool msgId, correlId, token, groupId, seqNumber, offset;
    MQBYTE id[24], correl[24], group[24];
    MQLONG seq, off;
    uint64_t tokenValue;
    const std::vector<SimSelTerm> *selector;
};

// Every enabled test must pass. The selection string is tested last, only after all the cheap
// field comparisons have passed.
static bool Matches(const Match &mt, const SimMsg *m)
{
    if (mt.msgId && memcmp(m->md.MsgId, mt.id, 24) != 0)
        return false;
    if (mt.correlId && memcmp(m->md.CorrelId, mt.correl, 24) != 0)
        return false;
    if (mt.token && m->token != mt.tokenValue)
        return false;
    if (mt.groupId && memcmp(m->md.GroupId, mt.group, 24) != 0)
        return false;
    if ((mt.seqNumber && m->md.MsgSeqNumber != mt.seq) || (mt.offset && m->md.Offset != mt.off))
        return false;
    return !mt.selector || SimSelMatch(*mt.selector, &m->md);
}

/* Whether this handle may see the message; expired ones are removed. */
static bool Visible(SimHandle *h, SimMsg *m, int64_t now)
{
    // Messages already taken under syncpoint, or removed, are not live, so no handle sees them
    // until a backout makes them live again.
    if (m->state != SIM_MSG_LIVE)
        return false;
    // A locked message is hidden from every handle except the one holding the lock.
    if (m->lockedBy && m->lockedBy != h)
        return false;
    // Expiry is enforced lazily here: the message is dropped from the store and the queue as a
    // side effect of looking at it. Find relies on reading m->next before calling this.
    if (SimMsgExpired(m, now)) {
        SimStoreRemove(h->qmgr, h->target, m);
        SimMsgRemove(h->target->queue, m);
        return false;
    }
    return true;
}

/* The next message the get may take, or null. */
static SimMsg *Find(SimHandle *h, MQLONG options, const Match &mt, MQLONG *reason)
{
    SimQueue *q = h->target->queue;
    int64_t now = SimNowMs();
    *reason = 0;
    // For an under-cursor get, a null or GONE cursor gives MQRC_NO_MSG_UNDER_CURSOR. A cursor
    // message that exists but is not visible (pending or locked elsewhere) returns null with
    // reason 0, so SimGet waits or reports no message.
    if (options & (MQGMO_MSG_UNDER_CURSOR | MQGMO_BROWSE_MSG_UNDER_CURSOR)) {
        SimMsg *m = h->cursor;
        if (!m || m->state == SIM_MSG_GONE) {
            *reason = MQRC_NO_MSG_UNDER_CURSOR;
            return nullptr;
        }
        return Visible(h, m, now) ? m : nullptr;
    }
    // Token matching is a direct map lookup, not a scan. A token whose seed belongs to another
    // queue manager has had its value set to 0 by SimGet.
    if (mt.token) {
        auto it = q->byToken.find(mt.tokenValue);
        if (it == q->byToken.end())
            return nullptr;
        SimMsg *m = it->second;
        return Visible(h, m, now) && Matches(mt, m) ? m : nullptr;
    }
    // BROWSE_NEXT continues after the cursor. With no cursor yet it starts at the head, like
    // BROWSE_FIRST. Every other get scans from the head, so a destructive get takes the first
    // visible matching message in queue order.
    SimMsg *m = (options & MQGMO_BROWSE_NEXT) && h->cursor ? h->cursor->next : q->head;
    while (m) {
        // The successor is saved first because Visible may unlink m when it has expired.
        SimMsg *next = m->next;
        if (Visible(h, m, now) && Matches(mt, m))
            return m;
        m = next;
    }
    return nullptr;
}

// The new message is pinned before the old one is unpinned, so each cursor holds exactly one pin.
// The early return keeps a repeat browse of the same message from pinning it twice.
static void MoveCursor(SimHandle *h, SimMsg *m)
{
    if (h->cursor == m)
        return;
    m->pins++;
    if (h->cursor)
        SimMsgUnpin(h->target->queue, h->cursor);
    h->cursor = m;
}

// The message's lock is cleared only if this handle still owns it. The handle's own pointer is
// cleared in every case.
static void Unlock(SimHandle *h)
{
    if (h->locked && h->locked->lockedBy == h)
        h->locked->lockedBy = nullptr;
    h->locked = nullptr;
}

// Only data in the MQSTR format is passed to the conversion hook; any other format with a
// different CCSID fails as not converted.
static bool ConvertibleFormat(const MQMD *md)
{
    return memcmp(md->Format, MQFMT_STRING, 8) == 0;
}

/* Copies the message out; conversion of "MQSTR" data when asked.  Data
 * converted (or a string already in the CCSID asked for) is described by
 * the CCSID and encoding asked for, as IBM MQ leaves them; data that is
 * not converted keeps the message's own. */
static MQLONG Deliver(SimConn *c, SimHandle *h, SimMsg *m, MQMD *md, MQGMO *gmo, MQLONG bufLen,
                      void *buf, MQLONG *dataLen)
{
    // The CCSID and encoding the caller asked for are read now, because *md is overwritten with
    // the message's own descriptor a few lines below.
    MQLONG wantCcsid = md->CodedCharSetId, wantEncoding = md->Encoding;
    // n is the number of bytes copied, while DataLength always reports the full length. For
    // example, a 100-byte message read into a 60-byte buffer copies 60 bytes and reports 100.
    MQLONG n = m->length < bufLen ? m->length : bufLen;
    MQLONG reason = 0;
    if (n > 0)
        memcpy(buf, m->data, (size_t)n);
    *dataLen = m->length;
    *md = m->md;
    // The remaining time is rounded up to whole tenths and clamped to 1 through 999999999. For
    // example, 250 ms left gives (250+99)/100 = 3. A message past its time but not yet removed
    // reports 1, never 0 or a negative value.
    if (m->expireAt) {        /* what is left of the expiry, in tenths of a second */
        int64_t left = (m->expireAt - SimNowMs() + 99) / 100;
        md->Expiry = left < 1 ? 1 : left > 999999999 ? 999999999 : (MQLONG)left;
    }
    if (gmo->Options & MQGMO_CONVERT) {
        // MQCCSI_Q_MGR is replaced by the queue manager's CCSID attribute, or 437 when that
        // attribute is unset.
        if (wantCcsid == MQCCSI_Q_MGR)
            wantCcsid = SimInt(c->qmgr->qmgrObj, MQIA_CODED_CHAR_SET_ID, 437);
        int string = ConvertibleFormat(&m->md);
        // Conversion is tried only when the CCSIDs differ, and only on the n bytes already in the
        // buffer. A non-string, a missing hook or a nonzero hook result gives MQRC_NOT_CONVERTED,
        // and the descriptor keeps the message's values.
        if (wantCcsid != m->md.CodedCharSetId &&
            !(string && SimConvertHook && SimConvertHook(m->md.CodedCharSetId, wantCcsid, (MQBYTE *)buf, n) == 0))
            reason = MQRC_NOT_CONVERTED;
        else if (string) {
            md->CodedCharSetId = wantCcsid;
            md->Encoding = wantEncoding;
        }
    }
    // ReturnedLength exists only from GMO version 3, so older structures are left alone.
    if (gmo->Version >= 3)
        gmo->ReturnedLength = n;
    return reason;
}

// The caller holds *lock on the shared state, and SimWake releases it only while waiting. The
// steps run in order: validate, handle a bare unlock, build the match, wait, check truncation,
// check the syncpoint limit, deliver, then move the cursor or remove the message.
MQLONG SimGet(SimConn *c, SimHandle *h, MQMD *md, MQGMO *gmo, MQLONG bufLen, void *buf,
              MQLONG *dataLen, std::unique_lock<std::mutex> *lock)
{
    MQLONG reason = CheckOptions(h, gmo->Options);
    if (reason)
        return reason;
    if (h->deleted)
        return MQRC_Q_DELETED;
    // A handle whose object does not resolve to a local queue has no target, so it cannot be read.
    if (!h->target)
        return MQRC_NOT_OPEN_FOR_INPUT;
    if (bufLen < 0)
        return MQRC_BUFFER_LENGTH_ERROR;
    // A negative interval other than MQWI_UNLIMITED is rejected only when WAIT is set; with
    // NO_WAIT the interval is ignored.
    if ((gmo->Options & MQGMO_WAIT) && gmo->WaitInterval < 0 && gmo->WaitInterval != MQWI_UNLIMITED)
        return MQRC_WAIT_INTERVAL_ERROR;
    if (bufLen > 0 && !buf)
        return MQRC_BUFFER_ERROR;
    // A bare unlock returns no message, and the descriptor and buffer are left as they were.
    if (gmo->Options & MQGMO_UNLOCK) {
        if (!h->locked)
            return MQRC_NO_MSG_LOCKED;
        Unlock(h);
        return 0;
    }
    Match mt = {};
    // A version-1 GMO has no MatchOptions field, so matching by MsgId and CorrelId is the default.
    // In either case an id equal to its NONE value matches any message.
    MQLONG mo = gmo->Version >= 2 ? gmo->MatchOptions : MQMO_MATCH_MSG_ID | MQMO_MATCH_CORREL_ID;
    mt.msgId = (mo & MQMO_MATCH_MSG_ID) && memcmp(md->MsgId, MQMI_NONE, 24) != 0;
    mt.correlId = (mo & MQMO_MATCH_CORREL_ID) && memcmp(md->CorrelId, MQCI_NONE, 24) != 0;
    memcpy(mt.id, md->MsgId, 24);
    memcpy(mt.correl, md->CorrelId, 24);
    // Group, sequence and offset fields exist only in MQMD version 2. Sequence and offset are
    // compared whenever their option is set, with no NONE exemption.
    if (md->Version >= MQMD_VERSION_2) {
        mt.groupId = (mo & MQMO_MATCH_GROUP_ID) && memcmp(md->GroupId, MQGI_NONE, 24) != 0;
        mt.seqNumber = (mo & MQMO_MATCH_MSG_SEQ_NUMBER) != 0;
        mt.offset = (mo & MQMO_MATCH_OFFSET) != 0;
        memcpy(mt.group, md->GroupId, 24);
        mt.seq = md->MsgSeqNumber;
        mt.off = md->Offset;
    }
    if (gmo->Version >= 3 && (mo & MQMO_MATCH_MSG_TOKEN)) {
        uint64_t seed;
        memcpy(&mt.tokenValue, gmo->MsgToken, 8);
        memcpy(&seed, gmo->MsgToken + 8, 8);
        mt.token = true;
        if (seed != h->qmgr->tokenSeed)
            mt.tokenValue = 0;     /* a token of another queue manager: no match */
    }
    mt.selector = h->selector;
    bool browse = (gmo->Options & BrowseOptions) != 0;
    // The deadline is fixed once, so wakeups that find nothing do not extend the total wait. The 0
    // used for a negative interval never matters, because MQWI_UNLIMITED takes the untimed wait.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(gmo->WaitInterval < 0 ? 0 : gmo->WaitInterval);
    SimMsg *m;
    // Each pass rechecks deletion, the connection and get inhibition, since any of them can change
    // while the lock is released. Get inhibition is tested on both the resolved queue and the
    // opened object (for example an alias), and only for destructive gets.
    for (;;) {
        if (h->deleted)
            return MQRC_Q_DELETED;
        if (c->hconn == MQHC_UNUSABLE_HCONN || c->broken)
            return MQRC_CONNECTION_BROKEN;
        if (!browse && (SimInt(h->target, MQIA_INHIBIT_GET) == 1 || (h->obj && SimInt(h->obj, MQIA_INHIBIT_GET) == 1)))
            return MQRC_GET_INHIBITED;
        // A reason from Find, such as no message under the cursor, ends the loop at once instead
        // of waiting.
        m = Find(h, gmo->Options, mt, &reason);
        if (m || reason)
            break;
        if (!(gmo->Options & MQGMO_WAIT))
            return MQRC_NO_MSG_AVAILABLE;
        // Other code notifies SimWake after a change, for example SetAttrs and SimCloseHandle in
        // this document. Each wakeup loops back to check again.
        if (gmo->WaitInterval == MQWI_UNLIMITED)
            SimWake.wait(*lock);
        else if (SimWake.wait_until(*lock, deadline) == std::cv_status::timeout) {
            /* the queue may have gone while the wait ran out */
            if (h->deleted)
                return MQRC_Q_DELETED;
            if (c->hconn == MQHC_UNUSABLE_HCONN || c->broken)
                return MQRC_CONNECTION_BROKEN;
            // One last search after the timeout takes a message that arrived just as the deadline
            // passed.
            m = Find(h, gmo->Options, mt, &reason);
            if (!m && !reason)
                return MQRC_NO_MSG_AVAILABLE;
            break;
        }
    }
    if (!m)
        return reason;
    SimQMgr *q = h->qmgr;
    // When truncation is not accepted, the message stays on the queue. The caller still gets its
    // descriptor, the part of the data that fits, its full length and, from GMO version 3, its
    // token, so it can retry with a larger buffer.
    if (m->length > bufLen && !(gmo->Options & MQGMO_ACCEPT_TRUNCATED_MSG)) {
        /* 2080: nothing moves, the caller learns the length */
        *md = m->md;
        *dataLen = m->length;
        if (bufLen > 0)
            memcpy(buf, m->data, (size_t)bufLen);
        if (gmo->Version >= 3)
            TokenOf(q, m->token, gmo->MsgToken);
        return MQRC_TRUNCATED_MSG_FAILED;
    }
    // A browse is never under syncpoint. SYNCPOINT_IF_PERSISTENT follows each message's own
    // persistence.
    bool syncpoint = !browse && ((gmo->Options & MQGMO_SYNCPOINT) ||
                     ((gmo->Options & MQGMO_SYNCPOINT_IF_PERSISTENT) && m->persistent));
    // The limit counts the entries already in the connection's unit of work against the queue
    // manager's MQIA_MAX_UNCOMMITTED_MSGS, defaulting to 10000. It is checked before Deliver, so
    // nothing is copied out when it fails.
    if (syncpoint && (MQLONG)c->uow.size() >= SimInt(c->qmgr->qmgrObj, MQIA_MAX_UNCOMMITTED_MSGS, 10000))
        return MQRC_SYNCPOINT_LIMIT_REACHED;
    reason = Deliver(c, h, m, md, gmo, bufLen, buf, dataLen);
    // MQRC_TRUNCATED_MSG_ACCEPTED replaces any reason Deliver returned, including
    // MQRC_NOT_CONVERTED.
    if (m->length > bufLen)
        reason = MQRC_TRUNCATED_MSG_ACCEPTED;
    // ResolvedQName gets the local queue actually read, not the alias or remote name that was
    // opened.
    SimPad(gmo->ResolvedQName, 48, h->target->name);
    // Messages here are never grouped or segmented, so these status fields are fixed.
    if (gmo->Version >= 2) {
        gmo->GroupStatus = MQGS_NOT_IN_GROUP;
        gmo->SegmentStatus = MQSS_NOT_A_SEGMENT;
        gmo->Segmentation = MQSEG_INHIBITED;
    }
    if (gmo->Version >= 3)
        TokenOf(q, m->token, gmo->MsgToken);
    if (browse) {
        MoveCursor(h, m);
        // Any earlier lock of this handle is released first, so a handle holds at most one locked
        // message.
        if (gmo->Options & MQGMO_LOCK) {
            Unlock(h);
            m->lockedBy = h;
            h->locked = m;
        }
        return reason;
    }
    /* destructive get */
    if (h->locked == m)
        Unlock(h);
    // The handle keeps the descriptor of the last message it removed.
    h->context = m->md;
    // Under syncpoint the message stays linked but GET_PENDING, so Visible hides it. The
    // unit-of-work entry records the queue, message and queue manager needed to finish or undo the
    // get later.
    if (syncpoint) {
        m->state = SIM_MSG_GET_PENDING;
        m->uow = c;
        c->uow.push_back({h->target, m, q});
    } else {
        // Without syncpoint the message leaves the store and the queue at once.
        SimStoreRemove(q, h->target, m);
        SimMsgRemove(h->target->queue, m);
        SimStoreMaybeCompact(q);
    }
    return reason;
}

/* The verb. */

extern "C" void MQENTRY MQGET(MQHCONN Hconn, MQHOBJ Hobj, PMQVOID pMsgDesc, PMQVOID pGetMsgOpts,
                              MQLONG BufferLength, PMQVOID pBuffer, PMQLONG pDataLength,
                              PMQLONG pCompCode, PMQLONG pReason)
{
    // A call that SimRemoteGet handles returns here, and the local path does not run.
    if (SimRemoteGet(Hconn, Hobj, pMsgDesc, pGetMsgOpts, BufferLength, pBuffer, pDataLength, pCompCode, pReason))
        return;
    SimCall call;
    SimCallBegin(&call, "MQGET", Hconn, Hobj);
    SimHandle *h;
    // No open option is demanded here, because CheckOptions checks browse or input access against
    // the options actually given.
    MQLONG reason = SimCallHandle(&call, Hobj, 0, 0, &h);
    MQMD md = {MQMD_DEFAULT};
    MQGMO gmo = {MQGMO_DEFAULT};
    if (!reason)
        reason = SimCopyIn(&md, md, pMsgDesc, MQMD_STRUC_ID, MQRC_MD_ERROR);
    if (!reason)
        reason = SimCopyIn(&gmo, gmo, pGetMsgOpts, MQGMO_STRUC_ID, MQRC_GMO_ERROR);
    if (!reason && !pDataLength)
        reason = MQRC_DATA_LENGTH_ERROR;
    if (!reason) {
        // SimGet overwrites the descriptor with the one stored with the message. Restoring the
        // caller's versions makes the copy written back carry the caller's versions rather than
        // the message's.
        MQLONG mdVersion = md.Version, gmoVersion = gmo.Version;
        reason = SimGet(call.conn, h, &md, &gmo, BufferLength, pBuffer, pDataLength, &call.lock);
        md.Version = mdVersion;
        gmo.Version = gmoVersion;
        SimCopyOut(pGetMsgOpts, gmo);
        // The GMO is always copied back. The descriptor is copied back only on success or on the
        // three reasons that filled it from a message.
        if (!reason || reason == MQRC_TRUNCATED_MSG_ACCEPTED || reason == MQRC_TRUNCATED_MSG_FAILED ||
            reason == MQRC_NOT_CONVERTED)
            SimCopyOut(pMsgDesc, md);
    }
    SimResult(pCompCode, pReason, reason);
}

