/* The queue-manager refresh: the queue manager's attributes (name,
 * platform, command level, CCSID, dead-letter and transmission queues,
 * repository, queue-sharing group) and its queues asked for through
 * PCFDoCommand without a dialog, their refresh marks in the location,
 * what a failed refresh left due (asked again unforced), and the refresh
 * kinds of the callers.  The replies are qmreply.cpp's. */
#include "cmdint.h"

#include "cs.h"
#include "locstore.h"
#include "prfdata.h"

#include "ravoltids.h"

/* The refresh name: the queue-name pattern of the last caller that gave
 * one (lock 1). */
static char RefreshName[QMS_NAME + 1];
static int RefreshNameSet;

/* The kinds of the location callers mapped onto the refresh bits. */
static const struct {
    int32_t kind;
    uint32_t bits;
    int force;
} RefreshKinds[] = {
    { 2, RK_QUEUES, 0 },                   /* replies pending: the queue list */
    { 3, RK_QUEUES, 0 },                   /* the queue list of a prefix */
    { 4, RK_POLL, 1 },                     /* status poll */
    { 7, RK_DOWNLOAD, 0 },                 /* object download */
    { 16, RK_AUTO | RK_QMGR | RK_QUEUES, 0 },  /* automatic refresh */
    { 23, RK_QMGR | RK_QUEUES, 1 },        /* everything, forced */
};

uint32_t RefreshKindBits(int32_t kind, int *force)
{
    for (const auto &k : RefreshKinds)
        if (k.kind == kind) {
            if (force)
                *force = k.force;
            return k.bits;
        }
    if (force)
        *force = 0;
    return 0;
}

/* ---- the engine's block of a location ---- */

CMDLOC *CmdLocFind(QMS *r)
{
    MQELOC *e = MQELocFind(r);
    return e ? (CMDLOC *)e->command : nullptr;
}

CMDLOC *CmdLocOf(QMS *r)
{
    MQELOC *e = r ? MQELocOf(r) : nullptr;
    if (!e)
        return nullptr;
    CSLockGlobal(CSLOCK_OBJECTS);
    if (!e->command && (e->command = CSGetMem(sizeof(CMDLOC), "CMDLOC")) != nullptr)
        memset(e->command, 0, sizeof(CMDLOC));
    CSUnlockGlobal(CSLOCK_OBJECTS);
    return (CMDLOC *)e->command;
}

int CmdReported(QMS *r, CMDQMGR *out)
{
    CMDLOC *l = CmdLocFind(r);
    if (!l)
        return 0;
    CSLockGlobal(CSLOCK_OBJECTS);
    *out = l->reported;
    CSUnlockGlobal(CSLOCK_OBJECTS);
    return 1;
}

/* The level is known once a queue-manager reply brought it. */
static int LevelKnown(QMS *r)
{
    return r->commandLevel > 0;
}

/* ---- sending ---- */

int SendQmgrInquiry(QMS *r, int quiet)
{
    if (!r || (r->flags & LF_FGN))
        return 1;
    /* marked before the request goes: its reply may be handled on the get
     * thread before the sender runs again */
    if (!quiet) {
        CSLockGlobal(CSLOCK_OBJECTS);
        r->refreshMarks |= RM_QMGR_ASKED;
        r->refreshDue &= ~(uint64_t)RK_QMGR;
        CSUnlockGlobal(CSLOCK_OBJECTS);
    }
    int rc = PCFDoCommand(nullptr, 0, 1, PCFID_DEFAULT, &PCFQmgrInfoDef, nullptr, nullptr, r, 1, 0,
                          quiet ? QmgrInfoReplyQuiet : QmgrInfoReplyUpdate, nullptr, nullptr);
    if (rc) {
        if (!quiet) {
            CSLockGlobal(CSLOCK_OBJECTS);
            r->refreshMarks &= ~(uint64_t)RM_QMGR_ASKED;
            r->refreshDue |= RK_QMGR;          /* could not be sent: asked again */
            CSUnlockGlobal(CSLOCK_OBJECTS);
        }
        return rc;
    }
    if (!quiet)
        LocSetStatus(r, LS_FIRSTREFRESH, 0, 0);
    return 0;
}

/* One queue inquiry without a dialog, of a list's generation: 0 when
 * queued. */
static int Inquire(QMS *r, PCFCommandDef *def, IFCMDCALLBACK callback, const char *name, uint32_t generation)
{
    return PCFDoCommand(nullptr, 0, 1, PCFID_DEFAULT, def, nullptr, nullptr, r, 1, generation, callback, name,
                        nullptr);
}

/* A pattern given becomes the refresh name (also while the request waits
 * for the level). */
static void TakeName(const char *pattern)
{
    if (!pattern)
        return;
    CSLockGlobal(CSLOCK_OBJECTS);
    CmdCopy(RefreshName, pattern, sizeof RefreshName);
    RefreshNameSet = 1;
    CSUnlockGlobal(CSLOCK_OBJECTS);
}

/* A queue list of n requests begins: its generation, under which each
 * request's end is counted (qmreply.cpp). */
static uint32_t ListBegin(CMDLOC *l, int32_t n)
{
    CSLockGlobal(CSLOCK_OBJECTS);
    uint32_t generation = ++l->listGeneration ? l->listGeneration : ++l->listGeneration;
    l->listLeft = n;
    l->listLost = 0;
    l->listFailure[0] = 0;
    CSUnlockGlobal(CSLOCK_OBJECTS);
    return generation;
}

/* n requests of the list could not be sent: counted as lost; 1 while
 * others of it are still to end (the last of them ends it as lost), 0
 * when none is: the caller ends it. */
static int ListUnsent(CMDLOC *l, uint32_t generation, int32_t n)
{
    CSLockGlobal(CSLOCK_OBJECTS);
    int going = 0;
    if (l->listGeneration == generation) {
        l->listLeft -= n;
        l->listLost = 1;
        going = l->listLeft > 0;
    }
    CSUnlockGlobal(CSLOCK_OBJECTS);
    return going;
}

/* The queue list's inquiries: 1 queued, 0 nothing to send (no name was
 * ever given), -1 when none could be sent. */
static int SendQueues(QMS *r, const char *pattern)
{
    char name[QMS_NAME + 1];
    TakeName(pattern);
    CSLockGlobal(CSLOCK_OBJECTS);
    int have = RefreshNameSet;
    CmdCopy(name, RefreshName, sizeof name);
    CSUnlockGlobal(CSLOCK_OBJECTS);
    CMDLOC *l = CmdLocOf(r);
    if (!have || !l)
        return have ? -1 : 0;
    LocMarkQueues(r, name);
    if (Prf.po[3] & PO4_QUEUE_NAMES_ONLY) {
        uint32_t g = ListBegin(l, 1);
        return !Inquire(r, &PCFQueueNamesDef[3], QmgrInfoReplyUpdate, name, g) || ListUnsent(l, g, 1) ? 1 : -1;
    }
    uint32_t g = ListBegin(l, 2);
    if (Inquire(r, &PCFQueueNamesDef[0], QmgrInfoReplyQuiet, name, g))
        return ListUnsent(l, g, 2) ? 1 : -1;
    /* the first one's end ends the list, as lost; or, when it has ended
       already, the list ends here.  A failure of the first that ended the
       put side ends this one with it, never connecting the location again */
    if (CmdInquireFollowing(&PCFQueueNamesDef[1], r, g, QmgrInfoReplyUpdate, name) && !ListUnsent(l, g, 1))
        return -1;
    return 1;
}

void SendRefreshCommands(QMS *r, const char *pattern)
{
    if (r)
        SendQueues(r, pattern);
}

int RequestQmgrRefresh(QMS *r, uint32_t kinds, const char *prefix, int force)
{
    if (!r || (r->flags & LF_FGN))
        return 0;
    if (EngGetSideStale(r)) {
        /* its replies would come to a reply queue that no get side reads
           yet: a get side of an earlier put side still waits on that
           side's queue.  It is told to stop (through a put side started
           for it when none runs), and what is asked falls due for the
           get side of the present one */
        if (kinds & RK_QUEUES)
            TakeName(prefix);
        CSLockGlobal(CSLOCK_OBJECTS);
        r->refreshDue |= kinds & (RK_QMGR | RK_QUEUES);
        CSUnlockGlobal(CSLOCK_OBJECTS);
        EngStopStaleGetSide(r, 1);
        return 0;
    }
    int quiet = (kinds & (RK_AUTO | RK_POLL)) != 0;
    if (kinds & RK_QUEUES)
        TakeName(prefix);
    if (kinds & RK_DOWNLOAD)
        RequestDownload(r);                /* its own times decide, never the caller's wait */
    if (!(kinds & ~(uint32_t)RK_DOWNLOAD))
        return 0;                          /* nothing of the list's to repaint */
    if (kinds & (RK_QMGR | RK_POLL)) {
        int forced = force || (kinds & RK_POLL) || (r->refreshDue & RK_QMGR);
        CSLockGlobal(CSLOCK_OBJECTS);
        int skip = !forced && (r->refreshMarks & (RM_QMGR_ASKED | RM_QMGR_DONE));
        CSUnlockGlobal(CSLOCK_OBJECTS);
        if (!skip && SendQmgrInquiry(r, (kinds & RK_POLL) != 0)) {
            if (!quiet)
                CmdFrameMessage(MSG_LOCATION_LIST, 0, r);
            return 0;
        }
    }
    CMDLOC *l = CmdLocOf(r);
    int result = 0, send = 0;
    CSLockGlobal(CSLOCK_OBJECTS);
    if (LevelKnown(r)) {
        if (l) {
            kinds |= l->reported.pendingKinds;
            l->reported.pendingKinds = 0;
        }
        int forced = force || (r->refreshDue & RK_QUEUES);
        int known;
        uint64_t need = PCFCommandMask(MQCMD_INQUIRE_Q, &known);
        send = (kinds & RK_QUEUES) && LocMaskMatch(r->authMask, known ? need : 0) &&
               (forced || !(r->refreshMarks & (RM_QUEUES_ASKED | RM_QUEUES_DONE)));
        /* marked before the request goes: its reply may be handled on the
         * get thread before the sender runs again */
        if (send) {
            r->refreshMarks |= RM_QUEUES_ASKED;
            r->refreshDue &= ~(uint64_t)RK_QUEUES;
        }
        result = 1;
    } else if (l) {
        l->reported.pendingKinds |= kinds & RK_QUEUES;
    }
    CSUnlockGlobal(CSLOCK_OBJECTS);
    int sent = send ? SendQueues(r, prefix) : 1;
    if (sent <= 0) {
        CSLockGlobal(CSLOCK_OBJECTS);
        r->refreshMarks &= ~RM_QUEUES_ASKED;
        if (sent < 0)
            r->refreshDue |= RK_QUEUES;        /* could not be sent: asked again */
        CSUnlockGlobal(CSLOCK_OBJECTS);
    }
    CmdFrameMessage(MSG_LOCATION_LIST, 0, r);
    return result;
}
