/* Progress records: the program-wide list under its own mutex, the
 * references of the window and the worker, and what the worker marks and
 * counts while it runs. */
#include "progress.h"

#include <atomic>
#include <cstring>

#include "cs.h"
#include "mqengine.h"
#include "prfdata.h"

// Keeps the program-wide list of progress records, newest first, under a recursive mutex, along
// with the calls a worker makes while its operation runs. ProgCreate gives the window one
// reference. ProgFind raises it to two for the worker, and ProgRelease frees the record when the
// count reaches zero. Whatever a worker writes goes through atomic stores and adds, so the timer
// can read it without the mutex. ProgFinish is the worker's last call and gives up its reference.
PROGRESS *ProgList;
static CSMUTEX progressLock;

void ProgLock(void)
{
    CSLockRecursive(&progressLock, CS_WAIT_FOREVER);
}

void ProgUnlock(void)
{
    CSUnlockRecursive(&progressLock);
}

template <class T> static void store(T &field, T value)
{
    std::atomic_ref<T>(field).store(value);
}

template <class T> static void add(T &field, T value)
{
    std::atomic_ref<T>(field).fetch_add(value);
}

PROGRESS *ProgCreate(void *owner, const void *key, const char *title)
{
    // With prgdelay at -1 no record is made, and the null returned turns every later call into a
    // no-op.
    if (Prf.prgdelay == -1)
        return nullptr;
    PROGRESS *p = (PROGRESS *)CSGetMem(sizeof *p, "PROGRESS");
    if (!p)
        return nullptr;
    memset(p, 0, sizeof *p);
    p->owner = owner;
    p->changed = 1;
    // This is the window's reference; ProgFind makes it 2 when a worker claims the record.
    p->references = 1;
    p->created = MQETime();
    UTStrCopy(p->title, title ? title : "", sizeof p->title);
    if (key)
        memcpy(p->key, key, sizeof p->key);
    // The window is made before the record is listed; if that fails, the record is freed without
    // ever being listed.
    if (ProgHostCreate(p)) {
        CSFreeMem(p);
        return nullptr;
    }
    ProgLock();
    p->next = ProgList;
    ProgList = p;
    ProgUnlock();
    return p;
}

PROGRESS *ProgFind(const void *key)
{
    ProgLock();
    PROGRESS *p = ProgList;
    // Only a record still at one reference matches, so each record is claimed by at most one
    // worker: create gives 1, the first find gives 2, and a second find with the same key passes
    // it by.
    while (p && (memcmp(p->key, key, sizeof p->key) || p->references != 1))
        p = p->next;
    if (p)
        p->references = 2;
    ProgUnlock();
    return p;
}

PROGRESS *ProgFindHeld(const void *key)
{
    ProgLock();
    PROGRESS *p = ProgList;
    // Unlike ProgFind, the reference count is ignored and nothing is taken; only records without a
    // finished tick match.
    while (p && (memcmp(p->key, key, sizeof p->key) || std::atomic_ref<uint64_t>(p->finished).load()))
        p = p->next;
    ProgUnlock();
    return p;
}

void ProgAddRef(PROGRESS *p)
{
    if (!p)
        return;
    ProgLock();
    p->references++;
    ProgUnlock();
}

void ProgRemove(PROGRESS *p)
{
    if (!p)
        return;
    ProgLock();
    PROGRESS **link = &ProgList;
    while (*link && *link != p)
        link = &(*link)->next;
    if (*link)
        *link = p->next;
    CSFreeMem(p);
    ProgUnlock();
}

void ProgRelease(PROGRESS *p)
{
    if (!p)
        return;
    ProgLock();
    // The count never goes below zero. For example, 2 drops to 1 at the worker's finish and to 0
    // when the window is destroyed, and only then is the record freed. The recursive lock lets
    // ProgRemove lock again here.
    if (p->references > 0)
        p->references--;
    if (p->references == 0)
        ProgRemove(p);
    ProgUnlock();
}

void ProgApiStart(PROGRESS *p, int code)
{
    if (!p)
        return;
    // ProgApiText compares this tick with the current one to report a call that is slow.
    store(p->apiStart, MQETick());
    store(p->apiCode, (int32_t)code);
    // Once a backout is marked, a run that ends shows only its committed position.
    if (code == PROG_MQBACK)
        store(p->backedOut, 1);
}

void ProgApiEnd(PROGRESS *p)
{
    if (p)
        store(p->apiCode, 0);
}

void ProgMarkTime(PROGRESS *p)
{
    if (!p)
        return;
    uint64_t now = MQETick();
    // A tick of 0 means "not yet", so a clock reading of 0 is stored as 1.
    store(p->started, now ? now : 1);
    store(p->changed, 1);
}

void ProgSetDone(PROGRESS *p, int aborted)
{
    if (!p)
        return;
    // With aborted set, the next timer pass redraws every field and the counts read "(before
    // rollback)".
    store(p->ended, 1);
    if (aborted) {
        store(p->forceRedraw, 1);
        store(p->rolledBack, 1);
    }
}

void ProgFinish(PROGRESS *p)
{
    if (!p)
        return;
    uint64_t now = MQETick();
    store(p->finished, now ? now : 1);
    // A run that was not ended early is shown as complete, with done set to total.
    if (!std::atomic_ref<int32_t>(p->ended).load())
        store(p->now.done, std::atomic_ref<uint64_t>(p->now.total).load());
    store(p->changed, 1);
    ProgRelease(p);
}

int ProgAbortRequested(PROGRESS *p)
{
    if (!p)
        return 0;
    // Setting changed makes the next timer pass refresh the window while the worker polls.
    store(p->changed, 1);
    return std::atomic_ref<int32_t>(p->abortRequested).load();
}

void ProgCountRead(PROGRESS *p, uint32_t messages, uint64_t bytes)
{
    if (!p)
        return;
    add(p->now.messagesRead, messages);
    add(p->now.bytesRead, bytes);
}

void ProgCountWritten(PROGRESS *p, uint32_t messages, uint64_t bytes)
{
    if (!p)
        return;
    add(p->now.messagesWritten, messages);
    add(p->now.bytesWritten, bytes);
}

void ProgSetPosition(PROGRESS *p, uint64_t done, uint64_t total)
{
    if (!p)
        return;
    store(p->now.total, total);
    store(p->now.done, done);
}

void ProgCommitted(PROGRESS *p)
{
    // The position at the last commit, shown in place of done if a backed-out run ends.
    if (p)
        store(p->committed, std::atomic_ref<uint64_t>(p->now.done).load());
}
