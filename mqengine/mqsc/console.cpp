/* The MQSC console: the input of a console dialog split into commands,
 * each sent as an escape PCF command (or as plain MQSC text to a z/OS
 * queue manager) under the dialog's console record, with its redirection
 * to a file, comments, "cls", command files and the search of the reply
 * lines, and the notice of a command no reply answered.  The console
 * state of each dialog lives in a record here. */
#include "mqsc.h"

#include "cs.h"
#include "locstore.h"
#include "pcflists.h"

#define STATUS_KIND_FILE_ERROR 33

static CSLIST Consoles;           /* MQSCCONSOLE, under lock 5 */

/* ---- console state ---- */

MQSCCONSOLE *MQSCConsoleFind(DialogWords *d)
{
    // Walks the list under CSLOCK_DIALOGS and casts each element to MQSCCONSOLE, which works
    // because link is that struct's first member; null when the dialog has no console yet.
    CSLockGlobal(CSLOCK_DIALOGS);
    CSLISTELEM *e = Consoles.first;
    while (e && ((MQSCCONSOLE *)e)->dialog != d)
        e = e->next;
    CSUnlockGlobal(CSLOCK_DIALOGS);
    return (MQSCCONSOLE *)e;
}

MQSCCONSOLE *MQSCConsoleOf(DialogWords *d)
{
    // Find and add happen under one hold of the lock, so two callers for the same dialog cannot
    // each add a console for it.
    CSLockGlobal(CSLOCK_DIALOGS);
    MQSCCONSOLE *c = MQSCConsoleFind(d);
    if (!c) {
        MQSCCONSOLE image = {};
        image.dialog = d;
        // -1 means no search hit yet, so the first search starts from the top line.
        image.foundLine = -1;
        c = (MQSCCONSOLE *)CSListAdd(&Consoles, "MQSCCONS", 0, &image, sizeof image);
    }
    CSUnlockGlobal(CSLOCK_DIALOGS);
    return c;
}

void MQSCConsoleFree(DialogWords *d)
{
    IFCMD *r;
    // Every console record of the dialog (found by its MQSCResponseLines callback) is freed before
    // the console's lines and list element go.
    while ((r = IfcmdFind(d, MQSCResponseLines)) != nullptr)
        IfcmdFree(r);
    CSLockGlobal(CSLOCK_DIALOGS);
    MQSCCONSOLE *c = MQSCConsoleFind(d);
    if (c) {
        MQSCClearLines(c);
        CSListRemove(&c->link);
    }
    CSUnlockGlobal(CSLOCK_DIALOGS);
}

int32_t MQSCLineChars(const MQSCCONSOLE *c)
{
    // Pixel width over character width: lineWidth 640 and charWidth 8 give 80; a zero charWidth or
    // a zero result also falls back to 80.
    int32_t n = c->charWidth ? (int32_t)(c->lineWidth / c->charWidth) : 0;
    return n > 0 ? n : 80;
}

int32_t MQSCLineCount(MQSCCONSOLE *c)
{
    CSLockGlobal(CSLOCK_DIALOGS);
    int32_t n = c->lineCount;
    CSUnlockGlobal(CSLOCK_DIALOGS);
    return n;
}

// Copies the line's text and type while the lock keeps the line from being dropped; 1 when the
// index had a line, 0 past the end.
int MQSCLineText(MQSCCONSOLE *c, int32_t index, char *out, size_t size, uint32_t *type)
{
    CSLockGlobal(CSLOCK_DIALOGS);
    MQSCLINE *line = MQSCLineAt(c, index);
    if (line) {
        CmdCopy(out, line->text, size);
        if (type)
            *type = line->type;
    }
    CSUnlockGlobal(CSLOCK_DIALOGS);
    return line != nullptr;
}

/* ---- texts of a command ---- */

uint8_t *MQSCEscapeRequest(const char *text, uint32_t *length)
{
    // The text is padded to a multiple of 4: "DIS QMGR" (8) stays 8 and gives 36 + 16 + 20 + 8 =
    // 80 bytes, while 5 characters would pad to 8.
    size_t n = strlen(text), padded = (n + 3) & ~(size_t)3;
    *length = (uint32_t)(36 + 16 + 20 + padded);
    uint8_t *m = (uint8_t *)CSGetMem(*length, "MQSCCommand");
    if (!m)
        return nullptr;
    // Eighteen words (72 bytes): the nine-word MQCFH with two parameters, a four-word MQCFIN of
    // MQET_MQSC, and the five-word MQCFST header whose last word is the unpadded text length.
    const int32_t head[] = { MQCFT_COMMAND, 36, 1, MQCMD_ESCAPE, 1, MQCFC_LAST, 0, 0, 2,
                             MQCFT_INTEGER, 16, MQIACF_ESCAPE_TYPE, MQET_MQSC,
                             MQCFT_STRING, (int32_t)(20 + padded), MQCACF_ESCAPE_TEXT, 0, (int32_t)n };
    memcpy(m, head, sizeof head);
    // Blanks fill the whole padded area first, so the bytes after the text up to the 4-byte
    // boundary are blanks.
    memset(m + sizeof head, ' ', padded);
    memcpy(m + sizeof head, text, n);
    return m;
}

int MQSCEscapeText(const uint8_t *reply, uint32_t length, const char **text, uint32_t *textLength)
{
    // w[0] to w[3] are the MQCFIN type, length, parameter and value; w[4] to w[8] are the MQCFST
    // type, length, parameter, CCSID and string length.
    int32_t w[9];                /* MQCFIN at 36, MQCFST at 52, its string at 72 */
    if (!reply || length < 72)
        return 0;
    memcpy(w, reply + 36, sizeof w);
    // The text length is clamped to the bytes actually present: a 100-byte reply claiming 40
    // characters yields 28.
    if (w[0] != MQCFT_INTEGER || w[2] != MQIACF_ESCAPE_TYPE || w[4] != MQCFT_STRING || w[6] != MQCACF_ESCAPE_TEXT ||
        w[8] < 0)
        return 0;
    *text = (const char *)reply + 72;
    *textLength = (uint32_t)w[8] < length - 72 ? (uint32_t)w[8] : length - 72;
    return 1;
}

void MQSCSplit(const char *input, MQSCPARTFUNC each, void *context)
{
    const char *start = input;
    int quoted = 0;
    for (const char *p = input;; p++) {
        if (*p == '\'')
            quoted = !quoted;
        // Each quote toggles the state, so a doubled quote inside a quoted string leaves it
        // quoted; the final part is passed only when non-empty, so "a;;b" gives "a", "" and "b"
        // while "a;" gives only "a".
        if ((*p == ';' && !quoted) || !*p) {
            if (*p || p > start)
                each(context, start, (size_t)(p - start));
            if (!*p)
                return;
            start = p + 1;
        }
    }
}

// A ">" counts only outside ' or " quotes and outside parentheses; an unmatched ")" never drives
// depth below zero. "DIS Q(*) >> out.txt" gives length 8, file "out.txt" and MC_CLOSE | MC_APPEND,
// added to whatever bits *flags already held.
int MQSCRedirect(const char *text, size_t *commandLength, char *fileName, size_t size, uint32_t *flags)
{
    int depth = 0;
    char quote = 0;
    for (const char *p = text; *p; p++) {
        if (quote) {
            quote = *p == quote ? 0 : quote;
        } else if (*p == '\'' || *p == '"') {
            quote = *p;
        } else if (*p == '(') {
            depth++;
        } else if (*p == ')' && depth) {
            depth--;
        } else if (*p == '>' && !depth) {
            size_t n = (size_t)(p - text);
            while (n && text[n - 1] == ' ')
                n--;
            *commandLength = n;
            *flags |= MC_CLOSE;
            if (p[1] == '>') {
                *flags |= MC_APPEND;
                p++;
            }
            p++;
            while (*p == ' ')
                p++;
            CmdCopy(fileName, p, size);
            return 1;
        }
    }
    return 0;
}

/* ---- the console record ---- */

/* The record of the dialog's console, made by its first command. */
static IFCMD *ConsoleRecord(DialogWords *d, const PCFActionDef *action)
{
    // One record per dialog, found by its callback; holding the lock across find and add keeps two
    // commands from making two records.
    CSLockGlobal(CSLOCK_DIALOGS);
    IFCMD *r = IfcmdFind(d, MQSCResponseLines);
    if (!r) {
        IFCMD image = {};
        image.created = d->opened ? d->opened : CmdNow();
        image.definition = d->definition;
        image.action = action;
        image.location = d->first.location;
        image.dialog = d;
        image.entry = &d->first;
        image.keep = 1;
        image.callback = MQSCResponseLines;
        r = IfcmdAdd(&image, "IFCMD5");
        if (r)
            IfcmdMakeKey(r, KEY_DIALOG, 0);
    }
    CSUnlockGlobal(CSLOCK_DIALOGS);
    return r;
}

/* An entry of the record's command list. */
static MQSCCMD *AddEntry(IFCMD *r, const char *text, size_t n, const char *outName, uint32_t flags,
                         uint32_t sequence)
{
    // The entry is sized for exactly n text bytes plus one, and the memset supplies the
    // terminating NUL after the memcpy.
    size_t size = offsetof(MQSCCMD, text) + n + 1;
    MQSCCMD *image = (MQSCCMD *)CSGetMem(size, "MQSCCMD");
    char *name = outName ? (char *)CSGetMem(strlen(outName) + 1, "MQSCFILE") : nullptr;
    // Either allocation failing frees both, so nothing leaks on a partial failure.
    if (!image || (outName && !name)) {
        CSFreeMemAndClear(&image);
        CSFreeMemAndClear(&name);
        return nullptr;
    }
    memset(image, 0, size);
    image->flags = flags;
    image->sequence = sequence;
    if (name)
        strcpy(name, outName);
    image->outName = name;
    memcpy(image->text, text, n);
    CSLockGlobal(CSLOCK_DIALOGS);
    MQSCCMD *e = (MQSCCMD *)CSListAdd(&r->consoleCommands, "MQSCCMD", 0, image, size);
    CSUnlockGlobal(CSLOCK_DIALOGS);
    // The temporary image is freed after the list element is made from it; the name then belongs
    // to the entry, or is freed here if the add failed.
    CSFreeMem(image);
    if (!e)
        CSFreeMemAndClear(&name);
    return e;
}

// Each counter drops only when the entry's flag says it was counted and the counter is nonzero,
// and the flags are then cleared, so a second call changes nothing.
void MQSCUnwait(DialogWords *d, MQSCCMD *e)
{
    CSLockGlobal(CSLOCK_DIALOGS);
    if ((e->flags & MC_WAITED) && d->commandsWaiting)
        d->commandsWaiting--;
    if ((e->flags & MC_QUEUED) && d->commandsQueued)
        d->commandsQueued--;
    e->flags &= ~(uint32_t)(MC_WAITED | MC_QUEUED);
    CSUnlockGlobal(CSLOCK_DIALOGS);
}

static void RemoveEntry(MQSCCMD *e)
{
    CSLockGlobal(CSLOCK_DIALOGS);
    CSFreeMemAndClear(&e->outName);
    CSListRemove(&e->link);
    CSUnlockGlobal(CSLOCK_DIALOGS);
}

/* The "cls" command: the reply lines go. */
static void ClearLines(DialogWords *d)
{
    MQSCCONSOLE *c = MQSCConsoleOf(d);
    if (!c)
        return;
    CSLockGlobal(CSLOCK_DIALOGS);
    MQSCClearLines(c);
    // Resetting topLine and foundLine makes the next search start from the first line.
    c->topLine = 0;
    c->foundLine = -1;
    CSUnlockGlobal(CSLOCK_DIALOGS);
    CmdDialogMessage(d, UM_PCF_UPDATE_DIALOG, 0, 0, 0);
}

/* Sends an entry's command; 0 queued. */
static int Send(DialogWords *d, IFCMD *r, MQSCCMD *e)
{
    QMS *location = r->location;
    // A z/OS location gets the bare command text, sent with TRF_TEXT; any other location gets an
    // escape PCF request.
    int mvs = location && (location->flags & LF_MVS);
    uint32_t length = (uint32_t)strlen(e->text);
    uint8_t *message = mvs ? (uint8_t *)CSGetMem(length ? length : 1, "MQSCCommand")
                           : MQSCEscapeRequest(e->text, &length);
    if (!message) {
        CmdStatus(d, "Out of memory", location, SK_FAILURE);
        return 1;
    }
    if (mvs)
        memcpy(message, e->text, length);
    CMDKEY key = r->key;
    // The record's key carries this entry's sequence so the reply can be matched to the entry.
    key.sequence = e->sequence;
    /* waited for as any command of a dialog: its answer, or "No response
       from Command Server" after the wait from its put (counted before it
       goes: the put and the answer may come first); a put that fails
       answers it with why */
    CSLockGlobal(CSLOCK_DIALOGS);
    e->flags |= MC_WAITED | MC_QUEUED | MC_SENT;
    e->sent = CmdNow();
    d->commandsWaiting++;
    d->commandsQueued++;
    CSUnlockGlobal(CSLOCK_DIALOGS);
    int rc = CmdPostRequest(location, nullptr, (mvs ? TRF_TEXT : 0) | TRF_IFCMD, (const uint8_t *)&key, message,
                            length);
    if (!rc) {
        d->markFlags |= DM_REQUEST_SENT;
        d->requestSent = CmdNow();
        return 0;
    }
    // The counts taken before the put are undone, the message is freed here, and the nonzero rc
    // makes MQSCCommand remove the entry.
    MQSCUnwait(d, e);
    CSFreeMem(message);
    char queue[64] = "", text[300];
    if (location)
        CmdTargetQueue(location, 0, queue, sizeof queue);
    snprintf(text, sizeof text, "Error putting to %.48s/%.48s RC(%ld) %s", location ? location->qmName : "", queue,
             (long)rc, MQReasonText(rc));
    CmdStatus(d, text, location, SK_ERROR);
    LocSetStatus(location, LS_CANTSEND, 0, 0);
    return rc;
}

MQSCCMD *MQSCCommand(DialogWords *d, const PCFActionDef *action, const char *text, const char *outName,
                     uint32_t flags)
{
    while (*text == ' ')
        text++;
    size_t n = strlen(text);
    while (n && text[n - 1] == ' ')
        n--;
    char file[260];
    // outName may point into the local file buffer; AddEntry copies it before this call returns.
    if (!(flags & MC_HEADER) && MQSCRedirect(text, &n, file, sizeof file, &flags)) {
        outName = file;
        while (n && text[n - 1] == ' ')
            n--;
    }
    // Header entries skip the local commands: a leading "*" comment, "cls", any text starting
    // "file", and "/" searches.
    if (!(flags & MC_HEADER)) {
        if (n && text[0] == '*')
            return nullptr;
        if (n == 3 && !strncmp(text, "cls", 3)) {
            ClearLines(d);
            return nullptr;
        }
        if (n >= 4 && !strncmp(text, "file", 4)) {
            char *copy = (char *)CSGetMem(strlen(text) + 1, "MQSCFileCommand");
            if (copy) {
                strcpy(copy, text);
                MQSCFileCommand(d, action, copy);
                CSFreeMem(copy);
            }
            return nullptr;
        }
        if (n && text[0] == '/') {
            char search[MQSC_SEARCH_SIZE + 1];
            CmdCopy(search, text + 1, n < sizeof search ? n : sizeof search);
            MQSCSearch(d, search);
            return nullptr;
        }
    }
    IFCMD *r = ConsoleRecord(d, action);
    if (!r) {
        CmdStatus(d, "Out of memory", d->first.location, SK_FAILURE);
        return nullptr;
    }
    // Sequence 0 is skipped on wrap: a counter at 0xFFFFFFFF increments to 0 and is set to 1.
    uint32_t sequence = ++d->first.sequence;
    if (!sequence)
        sequence = d->first.sequence = 1;
    d->lastRefresh = CmdNow();
    MQSCCMD *e = AddEntry(r, text, n, outName, flags, sequence);
    if (!e) {
        CmdStatus(d, "Out of memory", r->location, SK_FAILURE);
        return nullptr;
    }
    // Headers and empty commands are only registered, not sent; WalkEntries titles them when a
    // later reply arrives.
    if ((flags & MC_HEADER) || !n)
        return e;
    // A failed send removes the entry, so no entry is left waiting for a reply.
    if (Send(d, r, e)) {
        RemoveEntry(e);
        return nullptr;
    }
    if (action && action->confirm)
        CmdStatus(d, action->confirm, r->location, SK_NOTICE2);
    return e;
}

/* ---- commands left unanswered ---- */

static const char NoResponse[] = "No response from Command Server";

/* The console's commands waiting longer than the wait, told; how many. */
static int TellConsole(MQSCCONSOLE *c, int64_t now)
{
    // The caller holds CSLOCK_DIALOGS. Only entries both counted as waiting and put, and older
    // than MQSC_ANSWER_SECONDS since their put, are told; MQSCTellUnanswered clears MC_WAITED, so
    // each is told once.
    IFCMD *r = IfcmdFind(c->dialog, MQSCResponseLines);
    int told = 0;
    for (CSLISTELEM *e = r ? r->consoleCommands.first : nullptr, *next; e; e = next) {
        next = e->next;
        MQSCCMD *m = (MQSCCMD *)e;
        if ((m->flags & (MC_WAITED | MC_PUT)) == (MC_WAITED | MC_PUT) && now - m->sent > MQSC_ANSWER_SECONDS) {
            MQSCTellUnanswered(c->dialog, r, c, m, NoResponse);
            told++;
        }
    }
    return told;
}

void MQSCCommandPut(IFCMD *r, uint32_t sequence, int64_t now)
{
    DialogWords *d = r->dialog;
    for (CSLISTELEM *e = r->consoleCommands.first; e; e = e->next) {
        MQSCCMD *m = (MQSCCMD *)e;
        // Only a sent entry of that sequence not already marked put matches, so a repeated put
        // notice changes nothing.
        if (m->sequence != sequence || !(m->flags & MC_SENT) || (m->flags & MC_PUT))
            continue;
        m->flags |= MC_PUT;
        // The wait restarts at the put: a request that sat queued for 10 seconds gets its full 5
        // seconds from the put.
        m->sent = now;
        if (!(m->flags & MC_QUEUED))
            continue;
        /* the dialog's status line waits from the put too */
        m->flags &= ~(uint32_t)MC_QUEUED;
        if (d->commandsQueued)
            d->commandsQueued--;
        if (d->requestSent < now)
            d->requestSent = now;
    }
}

int MQSCConsolesUnanswered(int64_t now)
{
    // At most 32 dialogs are collected; once 32 are found the walk stops, and later consoles are
    // checked on the next call.
    DialogWords *dialogs[32];
    int n = 0, told = 0;
    CSLockGlobal(CSLOCK_DIALOGS);
    for (CSLISTELEM *e = Consoles.first; e && n < 32; e = e->next) {
        int one = TellConsole((MQSCCONSOLE *)e, now);
        if (one)
            dialogs[n++] = ((MQSCCONSOLE *)e)->dialog;
        told += one;
    }
    CSUnlockGlobal(CSLOCK_DIALOGS);
    // Status and dialog messages are sent after the lock is released.
    for (int i = 0; i < n; i++) {
        CmdStatus(dialogs[i], NoResponse, dialogs[i]->first.location, SK_PLAIN);
        CmdDialogMessage(dialogs[i], UM_PCF_UPDATE_DIALOG, 0, 0, 0);
    }
    return told;
}

/* ---- the input ---- */

struct SPLIT {
    DialogWords *dialog;
    const PCFActionDef *action;
};

static void OnePart(void *context, const char *part, size_t length)
{
    SPLIT *s = (SPLIT *)context;
    // MQSCCommand measures its text with strlen, so each part is copied into its own
    // NUL-terminated buffer.
    char *text = (char *)CSGetMem(length + 1, "MQSCCommand");
    if (!text)
        return;
    memcpy(text, part, length);
    text[length] = 0;
    MQSCCommand(s->dialog, s->action, text, nullptr, 0);
    CSFreeMem(text);
}

void IssueMQSC(DialogWords *d, const PCFActionDef *action)
{
    MQSCCONSOLE *c = d ? MQSCConsoleOf(d) : nullptr;
    if (!c)
        return;
    char input[MQSC_INPUT_SIZE + 1];
    CmdCopy(input, c->input, sizeof input);
    size_t n = strlen(input);
    // Trailing blanks are trimmed so an all-blank input counts as empty.
    while (n && input[n - 1] == ' ')
        input[--n] = 0;
    if (!n) {
        if (d->refreshRate)
            CmdStatus(d, "Auto Refresh active and no command supplied.", d->first.location, SK_NOTICE);
        else
            CmdStatus(d, "You must enter a command.", d->first.location, SK_FAILURE);
        return;
    }
    MQSCHistoryAdd(d, input);
    c->inputs++;
    if (d->optionFlags & DO_AUTO_EXPORT)
        d->markFlags |= DM_EXPORT_DUE;
    d->lastRefresh = CmdNow();
    SPLIT s = { d, action };
    // c->sequence then records the last sequence the input's commands were given.
    MQSCSplit(input, OnePart, &s);
    c->sequence = d->first.sequence;
    // The input is kept under auto refresh, so the command repeats, and after a search, so "/"
    // again finds the next hit.
    if (!d->refreshRate && input[0] != '/')
        c->input[0] = 0;
}

/* ---- search ---- */

static int LineHas(MQSCCONSOLE *c, int32_t index, const char *text)
{
    // The caller must pass an index below lineCount, since MQSCLineAt gives null past the end.
    return strstr(MQSCLineAt(c, index)->text, text) != nullptr;
}

void MQSCSearch(DialogWords *d, const char *text)
{
    MQSCCONSOLE *c = MQSCConsoleOf(d);
    QMS *location = d->first.location;
    if (!c)
        return;
    CmdCopy(c->search, text, sizeof c->search);
    if (!c->search[0]) {
        CmdStatus(d, "Search text removed", location, SK_NOTICE);
        CmdDialogMessage(d, UM_PCF_UPDATE_DIALOG, 0, 0, 0);
        return;
    }
    CSLockGlobal(CSLOCK_DIALOGS);
    // The search resumes after the current hit only while that hit is on screen; otherwise it
    // starts at the top line.
    int32_t visible = c->foundLine >= c->topLine && c->foundLine < c->topLine + c->visibleLines;
    int32_t from = visible ? c->foundLine + 1 : c->topLine;
    int32_t found = -1, wrapped = 0;
    for (int32_t i = from < 0 ? 0 : from; i < c->lineCount && found < 0; i++)
        if (LineHas(c, i, c->search))
            found = i;
    if (found < 0) {
        int32_t last = c->foundLine >= 0 ? c->foundLine : from - 1;
        for (int32_t i = 0; i < c->lineCount && i <= last && found < 0; i++)
            if (LineHas(c, i, c->search))
                found = i, wrapped = 1;
    }
    if (found >= 0) {
        c->foundLine = found;
        c->topLine = found - c->visibleLines / 2 > 0 ? found - c->visibleLines / 2 : 0;
    }
    CSUnlockGlobal(CSLOCK_DIALOGS);
    if (found < 0) {
        CmdStatus(d, "String not found", location, SK_FAILURE);
        return;
    }
    if (wrapped)
        CmdStatus(d, "Wrapped", location, SK_FAILURE);
    CmdDialogMessage(d, UM_PCF_UPDATE_DIALOG, 0, 0, 0);
}
