/* Small services of the engine: fixed-field names, texts and text
 * blocks, the preferences the engine reads, status changes of a
 * location, and detached threads. */
#include "engint.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "cs.h"
#include "locstore.h"
#include "prfdata.h"
#include "mq/mqconst.h"

/* ---- names ---- */

void EngPadName(char *field, const char *text, size_t width)
{
    // strnlen stops at width, so a longer or unterminated text is cut to the field; a null text
    // leaves the field all blanks, and the field gets no terminating NUL.
    size_t n = text ? strnlen(text, width) : 0;
    memset(field, ' ', width);
    if (n)
        memcpy(field, text, n);
}

// Trailing blanks and NULs are dropped, so "QM1" padded to 48 comes back as "QM1"; out must hold
// width + 1 bytes, and memmove lets out be the field itself.
void EngTrimName(char *out, const char *field, size_t width)
{
    size_t n = strnlen(field, width);
    while (n && (field[n - 1] == ' ' || field[n - 1] == 0))
        n--;
    memmove(out, field, n);
    out[n] = 0;
}

void EngCopy(char *out, const char *text, size_t size)
{
    UTStrCopy(out, text ? text : "", size);
}

/* ---- texts ---- */

void EngFormat(char *out, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(out, size, format, args);
    va_end(args);
}

// A null text gives an empty string; the result is null when CSGetMem fails.
char *EngTextBlock(const char *text, const char *tag)
{
    size_t n = text ? strlen(text) : 0;
    char *block = (char *)CSGetMem(n + 1, tag);
    if (block) {
        if (n)
            memcpy(block, text, n);
        block[n] = 0;
    }
    return block;
}

void EngTimeOfDay(char *out)
{
    int64_t now = MQETime();
    char date[16], time[9];
    UTTimeToText(&now, date, time);
    // Only the first 8 characters of the time text are kept, so out must hold 9 bytes.
    memcpy(out, time, 8);
    out[8] = 0;
}

void EngMQErrorText(char *out, size_t size, const char *what, const char *qm,
                    const char *object, MQLONG reason)
{
    EngFormat(out, size, "%s '%s/%s' RC(%ld) %s", what, qm ? qm : "", object ? object : "",
              (long)reason, MQReasonText(reason));
}

/* ---- preferences ---- */

int EngLeaveGetInhibit(void) { return (Prf.po[0] & PO1_LEAVE_GET_INHIBIT) != 0; }
int EngRetryAfterAuthFailure(void) { return (Prf.po[2] & PO3_RETRY_AUTH) != 0; }
int EngStartCommandServers(void) { return (Prf.opt1 & 0x4000) != 0; }
int EngUpperUserNames(void) { return (Prf.po[0] & PO1_UPPER_USER_NAMES) != 0; }
int EngImportLocalAtStart(void) { return (Prf.po[3] & PO4_IMPORT_LOCAL) != 0; }
// A zero or negative expiry in the preferences gives 0.
int32_t EngCommandExpiry(void) { return Prf.cmdexp > 0 ? Prf.cmdexp : 0; }

int EngNoReadAhead(void)
{
    // Read-ahead is also off whenever the environment variable is set at all, whatever its value.
    return (Prf.po[2] & PO3_NO_READ_AHEAD) || getenv("RAVOLT_NO_READ_AHEAD");
}

/* ---- locations ---- */

void EngSetStatus(QMS *r, uint32_t set, uint32_t clear)
{
    LocSetStatus(r, set, clear, 0);
}

void EngSetState2(QMS *r, uint32_t set, uint32_t clear)
{
    LocLockStore();
    // The change is made under the store lock so concurrent changes lose no bits; clear is applied
    // after set, so a bit in both ends cleared.
    r->state = (r->state | set) & ~clear;
    LocUnlockStore();
}

int EngIsClient(QMS *r)
{
    return (r->flags & LF_CLIENT) != 0;
}

void EngObjectQMgr(QMS *r, char *out)
{
    MQELOC *e = r ? MQELocOf(r) : nullptr;
    // The queue manager name learned from the connection is preferred over the configured one; a
    // leading '*' is dropped.
    const char *name = e && e->objectQMgr[0] ? e->objectQMgr : r ? r->qmName : "";
    if (name[0] == '*')
        name++;
    EngCopy(out, name, 49);
}

/* ---- threads ---- */

int EngStartThread(void (*fn)(void *), void *arg)
{
    // A thread that cannot be created throws, which gives -1; the thread is detached, so arg must
    // outlive it.
    try {
        std::thread(fn, arg).detach();
    } catch (...) {
        return -1;
    }
    return 0;
}
