/* Test helpers of the command engine (cmdtest.h). */
#include "cmdtest.h"
#include "locstore.h"
#include "../enginetest.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "cs.h"
#include "cmddlg.h"
#include "pcflists.h"
#include "mq/capability.h"

namespace cmdtest {

// H lets the callbacks below, which get no recorder argument, reach the installed Hooks. Install
// sets it and Remove clears it, so every hook assumes it is set between those two calls.
Hooks *H;

/* ---- the engine's hooks ---- */

/* A status text where the dialog window would show it: its own thread's
 * at once, after what the window has shown; another thread's is posted
 * and comes after those until the window takes its posts. */
static void Show(const Status &s)
{
    std::lock_guard<std::mutex> g(H->lock);
    // A text from a thread other than the installer's is appended at the end, as a post the window
    // has not yet taken; Pump later counts it as shown.
    if (std::this_thread::get_id() != H->owner) {
        H->statuses.push_back(s);
        return;
    }
    // A text from the window's own thread goes straight after those already shown, ahead of posted
    // ones. For example, with [A,B,C] and shown 1, X lands at 1, giving [A,X,B,C] with shown 2. A
    // second text Y then lands at 2, so B and C still come last.
    size_t at = std::min(H->shown, H->statuses.size());
    H->statuses.insert(H->statuses.begin() + (std::ptrdiff_t)at, s);
    H->shown = at + 1;
}

static void HStatus(void *, DialogWords *d, const char *text, QMS *location, uint32_t kind, int)
{
    Show({ d, text, location, kind });
}

static void HTitle(void *, DialogWords *, const char *suffix)
{
    std::lock_guard<std::mutex> g(H->lock);
    H->titles.push_back(suffix ? suffix : "");
}

static int HDialogMessage(void *, DialogWords *d, uint32_t message, uintptr_t wp, intptr_t lp, int send)
{
    std::lock_guard<std::mutex> g(H->lock);
    H->messages.push_back({ d, message, wp, lp, send });
    return 1;
}

static void HFrame(void *, uint32_t message, uintptr_t wp, QMS *location)
{
    FrameMsg m = { message, wp, location };
    // The callback is copied under the lock and called after the lock is released. onFrame can
    // then call Count or Frames, which take the same non-recursive mutex.
    std::function<void(const FrameMsg &)> fn;
    {
        std::lock_guard<std::mutex> g(H->lock);
        H->frames.push_back(m);
        fn = H->onFrame;
    }
    if (fn)
        fn(m);
}

static int Answer(void)
{
    std::lock_guard<std::mutex> g(H->lock);
    // With no queued answers the result is 1, the header's "then yes", so a test only queues the
    // answers that differ.
    if (H->answers.empty())
        return 1;
    int a = H->answers.front();
    H->answers.pop_front();
    return a;
}

static int HConfirm(void *, DialogWords *, uint32_t style, const char *text, const char *name, uint32_t *options,
                    uint32_t bit)
{
    {
        std::lock_guard<std::mutex> g(H->lock);
        H->questions.push_back({ text ? text : "", name ? name : "", style, bit });
    }
    // A question whose bit is clear in *options is recorded but returns 1 without using a queued
    // answer. This applies only when both options and bit are nonzero.
    if (options && bit && !(*options & bit))
        return 1;
    return Answer();
}

static int HBox(void *, DialogWords *, const char *text, const char *caption, int yesNo)
{
    {
        std::lock_guard<std::mutex> g(H->lock);
        H->boxes.push_back(std::string(caption) + "|" + text);
    }
    // Only yes/no boxes use a queued answer; other boxes return 1 and leave the queue alone.
    return yesNo ? Answer() : 1;
}

static void HPostError(void *, const char *text)
{
    std::lock_guard<std::mutex> g(H->lock);
    H->errors.push_back(text);
}

static int HPostRequest(QMS *location, const SELECTIONINFO *sel, uint32_t flags, const ThreadRequest *templ,
                        const uint8_t *key, void *block, uint32_t length)
{
    int n, swallowed;
    {
        std::lock_guard<std::mutex> g(H->lock);
        Sent s = { location, flags, {}, {}, std::string((const char *)block, length) };
        memcpy(&s.key, key, sizeof s.key);
        if (sel)
            s.selection = *sel;
        H->sent.push_back(s);
        // Posts are numbered from 1 under the lock, so failPost 3 fails exactly the third request,
        // including a swallowed one.
        n = ++H->posts;
        swallowed = H->swallow && n != H->failPost;
    }
    // The failing post returns failReason without freeing the block and without reaching
    // PostThreadRequest. For this number, swallowed was already made false.
    if (n == H->failPost)
        return H->failReason;
    // A swallowed post frees the block here and reports 0 without reaching PostThreadRequest.
    if (swallowed)
        CSFreeMem(block);
    int rc = swallowed ? 0 : PostThreadRequest(location, sel, flags, templ, key, block, length);
    // afterPost runs only after a successful post, on the posting thread, before the sender
    // continues.
    if (!rc && H->afterPost)
        H->afterPost();
    return rc;
}

/* An action that opens its own dialog: only noted. */
static void HDialogDialog(void *, DialogWords *, const PCFActionDef *a)
{
    std::lock_guard<std::mutex> g(H->lock);
    H->opened.push_back(a->id);
}

/* ---- the dialogs library's posts ---- */

static int HPost(void *, void *window, uint32_t message, uintptr_t wp, intptr_t lp)
{
    std::lock_guard<std::mutex> g(H->lock);
    DialogWords *d = (DialogWords *)window;     /* the test dialogs' windows are themselves */
    // queued keeps the post for Pump to take over, while messages logs it at once with lParam and
    // send as 0. Count therefore sees a post before the window takes it.
    H->queued.push_back({ d, message, wp, lp, 0 });
    H->messages.push_back({ d, message, wp, 0, 0 });
    return 1;
}

static void HLibStatus(void *, DialogWords *d, const char *text, uint32_t flags)
{
    Show({ d, text ? text : "", nullptr, flags });
}

/* The rows a test selected, as the list window's selection would give
 * them (in row order). */
static std::map<DialogWords *, std::vector<PCFROW *>> Selections;

static int TestSelection(DialogWords *d, PCFROW **rows, int max)
{
    auto it = Selections.find(d);
    // A dialog without a selection gives 0. At most max rows are copied, but the full count is
    // returned.
    int n = it == Selections.end() ? 0 : (int)it->second.size();
    for (int i = 0; i < n && i < max; i++)
        rows[i] = it->second[(size_t)i];
    return n;
}

void Hooks::Install()
{
    H = this;
    // The installing thread becomes the window's thread, and Show uses it to decide whether a text
    // appears at once.
    owner = std::this_thread::get_id();
    PCFSetSelectionSource(TestSelection);
    CMDHOOKS c = {};
    c.status = HStatus;
    c.title = HTitle;
    c.dialogMessage = HDialogMessage;
    c.frameMessage = HFrame;
    c.confirm = HConfirm;
    c.box = HBox;
    c.postError = HPostError;
    c.postRequest = HPostRequest;
    c.dialogDialog = HDialogDialog;
    CmdSetHooks(&c);
    PCFHOOKS p = {};
    p.post = HPost;
    p.status = HLibStatus;
    // The same PCFHOOKS set goes to both the command dialogs and the PCF library.
    CmdDialogHooks(&p);
    PCFSetHooks(&p);
}

void Hooks::Remove()
{
    // Posts still queued are taken over before the hooks are removed, while H is still set.
    Pump();
    PCFSetSelectionSource(nullptr);
    Selections.clear();
    CmdSetHooks(nullptr);
    PCFSetHooks(nullptr);
    H = nullptr;
}

void Hooks::Pump()
{
    std::vector<DlgMsg> take;
    {
        std::lock_guard<std::mutex> g(lock);
        // The queue is swapped out under the lock and handled after the lock is released. A status
        // raised while taking an area then reaches Show, which locks again, without a deadlock.
        take.swap(queued);
        // Every text recorded so far counts as taken by the window; texts shown later on the owner
        // thread go after them.
        shown = statuses.size();      /* the posted texts, taken in their order */
    }
    for (const DlgMsg &m : take) {
        if (m.message == UM_PCF_UPDATE_LIST)
            PCFTakeListArea(m.dialog, (PCFLISTREQ *)m.wParam, (PCFLISTAREA *)m.lParam);
        else if (m.message == UM_PCF_UPDATE_DIALOG)
            PCFTakeDialogData(m.dialog);
    }
}

std::vector<std::string> Hooks::Texts(DialogWords *d)
{
    std::lock_guard<std::mutex> g(lock);
    std::vector<std::string> out;
    // A null d collects the texts of every dialog.
    for (const Status &s : statuses)
        if (!d || s.dialog == d)
            out.push_back(s.text);
    return out;
}

std::string Hooks::LastText(DialogWords *d)
{
    std::vector<std::string> t = Texts(d);
    return t.empty() ? "" : t.back();
}

size_t Hooks::Count(uint32_t message, DialogWords *d)
{
    std::lock_guard<std::mutex> g(lock);
    size_t n = 0;
    // This counts the engine's dialog messages and the library's posts alike, since both are
    // logged in messages.
    for (const DlgMsg &m : messages)
        n += m.message == message && (!d || m.dialog == d);
    return n;
}

size_t Hooks::Frames(uint32_t message, QMS *location)
{
    std::lock_guard<std::mutex> g(lock);
    size_t n = 0;
    for (const FrameMsg &m : frames)
        n += m.message == message && (!location || m.location == location);
    return n;
}

/* ---- dialogs ---- */

TestDialog::TestDialog(PCFCommandDef *def, QMS *location)
{
    // The definitions are initialised before def is used, because a test may build a dialog before
    // any fixture has done so.
    PCFInitCommandDefs();
    DialogWords t = {};
    t.definition = def;
    t.first.location = location;
    t.first.caps = location ? location->caps : nullptr;
    t.listIndex = -1;
    d = GetDialogWords(&t, 0);
    // The window is the DialogWords itself, which HPost relies on when it casts the window back.
    d->window = d;
    d->addContext = PcfWinPrefs.addContext;         /* as the dialog window is made */
    d->updateContext = PcfWinPrefs.updateContext;
    // At least one byte is allocated, so a definition with dataSize 0 still gets a data area.
    d->dataArea = (uint8_t *)CSGetMem(def->dataSize ? def->dataSize : 1, "Dialog Data Area");
    PCFInitData(def, d->dataArea, d, 0, 0, 0);
    if (def->list)
        d->first.columns = def->list->current;
}

TestDialog::~TestDialog()
{
    // Pumping happens only while hooks are installed, so this dialog's posts are taken over before
    // its words are freed.
    if (H)
        H->Pump();
    FreeDialogWords(d);
}

int DoAction(Hooks &hooks, TestDialog &d, uint32_t action)
{
    hooks.Pump();                     /* a user acts once the window took its posts */
    // The count before the action is the baseline: the wait below needs a newer
    // UM_PCF_UPDATE_DIALOG.
    size_t ends = hooks.Count(UM_PCF_UPDATE_DIALOG, d.d);
    int rc = PCFDoCommand(d.d, 0, 1, action, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
    // Each poll pumps as the window would, so a command that continues from taken-over data can
    // reach its end.
    EXPECT_TRUE(WaitFor([&] {
        hooks.Pump();
        return IfcmdCount() == 0 && hooks.Count(UM_PCF_UPDATE_DIALOG, d.d) > ends &&
               hooks.LastText(d.d) != "Request sent...";
    })) << "action " << action << ": " << hooks.LastText(d.d);
    hooks.Pump();
    return rc;
}

std::string TestDialog::Value(uint32_t attrId)
{
    char buffer[600] = "";
    const char *v = PCFGetValueText(d, attrId, buffer, sizeof buffer);
    return v ? v : "";
}

int TestDialog::Rows()
{
    int n = 0;
    // Only the first list's reply area is counted.
    for (PCFROW *r = PCFFirstRow(d->first.replyArea); r; r = PCFNextRow(d->first.replyArea, r))
        n++;
    return n;
}

std::vector<std::string> TestDialog::Column(uint32_t attrId)
{
    std::vector<std::string> out;
    for (PCFROW *r = PCFFirstRow(d->first.replyArea); r; r = PCFNextRow(d->first.replyArea, r)) {
        uint8_t *v = FindItemAttr(d->first.replyArea, attrId, r);
        // A row without the attribute gives an empty string, so the column stays aligned with the
        // rows.
        out.push_back(v ? std::string((const char *)v + PCFLV_TEXT, PCFListLength(v)) : "");
    }
    return out;
}

void TestDialog::Select(const std::vector<std::string> &names)
{
    // The dialog's earlier selection is replaced. Rows are collected in list order, then row
    // order, and a name given twice adds its row twice.
    std::vector<PCFROW *> &chosen = Selections[d];
    chosen.clear();
    // Every list in the lists chain is searched, or only first when there is no chain.
    for (PCFLISTREQ *q = d->lists ? d->lists : &d->first; q; q = q->next)
        for (PCFROW *r = PCFFirstRow(q->replyArea); r; r = PCFNextRow(q->replyArea, r)) {
            uint8_t *v = FindItemAttr(q->replyArea, MQCA_Q_NAME, r);
            std::string name = v ? std::string((const char *)v + PCFLV_TEXT, PCFListLength(v)) : "";
            for (const std::string &n : names)
                if (n == name)
                    chosen.push_back(r);
        }
}

void TestDialog::SelectFirst(int n)
{
    std::vector<PCFROW *> &chosen = Selections[d];
    chosen.clear();
    // An n of 0 or less selects nothing; an n above the row count selects every row.
    for (PCFROW *r = PCFFirstRow(d->first.replyArea); r && n-- > 0; r = PCFNextRow(d->first.replyArea, r))
        chosen.push_back(r);
}

/* ---- the location timer's wiring ---- */

static int TimerRefresh(void *, QMS *r, uint32_t bits, const char *prefix, int wait)
{
    // The timer's context pointer is ignored here and in each wiring below; every hook forwards to
    // the engine.
    return MQEHooks.requestRefresh(r, bits, prefix, wait);
}
static void TimerDownloadState(void *, QMS *r, uint32_t bits) { SetDownloadState(r, bits); }
static int TimerDownloading(void *, QMS *r) { return (DownloadState(r) & DL_RUNNING) != 0; }
static void TimerStartPut(void *, QMS *r) { StartPutThread(r); }
static void TimerFreeDownload(void *, QMS *r) { FreeDownloadData(r); }

void InstallTimerWiring(void)
{
    LOCTIMERHOOKS t = {};
    t.requestRefresh = TimerRefresh;
    t.startPutThread = TimerStartPut;
    t.setDownloadState = TimerDownloadState;
    t.downloading = TimerDownloading;
    t.freeDownloadData = TimerFreeDownload;
    LocSetTimerHooks(&t);
}

/* ---- locations and the fixture ---- */

Loc::Loc(const char *name, int32_t level)
{
    snprintf(q.qmName, sizeof q.qmName, "%s", name);
    q.platform = MQPL_WINDOWS_NT;
    q.commandLevel = level;
    q.authMask = ~0ull;
    // A level of 0 still sets capabilities for 940, while commandLevel stays 0. Only a known level
    // marks the queue manager refresh as done.
    CapSetForQmgr(q.caps, q.platform, level ? level : 940);
    if (level)
        q.refreshMarks = RM_QMGR_DONE;
}

Loc::~Loc()
{
    // Commands in flight for this location are purged before its cache is freed and the engine
    // forgets it.
    IfcmdPurge(0, &q, 1);
    LocFreeCache(&q, 0);
    LocFlushFreed();                 /* records a refresh left for later */
    MQEForgetLocation(&q);
    CSFreeMemAndClear(&q.lastError);
}

int64_t MemBlocks(void)
{
    CSMEMSTATS s;
    CSMemStats(&s);
    return s.blocks;
}

void CmdFixture::SetUp()
{
    PCFInitCommandDefs();
    hooks.Install();
    // The baseline is taken after Install, and TearDown expects the same block count once commands
    // are purged and hooks removed.
    blocks = MemBlocks();
}

void CmdFixture::TearDown()
{
    hooks.Pump();
    // Commands in flight at any location are purged before the hooks go, so none can call a
    // removed hook.
    IfcmdPurge(0, nullptr, 1);
    hooks.Remove();
    EXPECT_EQ(MemBlocks(), blocks);
}

/* ---- replies ---- */

MQMD ReplyMd(const CMDKEY &key)
{
    MQMD md = { MQMD_DEFAULT };
    md.MsgType = MQMT_REPLY;
    memcpy(md.Format, "MQADMIN ", 8);
    // The key fills the first sizeof key bytes of MsgId; the rest keeps the MQMD_DEFAULT value.
    memcpy(md.MsgId, &key, sizeof key);
    return md;
}

void Feed(QMS *location, const CMDKEY &key, const Reply &reply)
{
    MQMD md = ReplyMd(key);
    // The reply is copied because ProcessResponse takes a writable pointer.
    std::string copy = reply.data;
    ProcessResponse(location, 0, &md, &copy[0], (uint32_t)copy.size());
}

std::vector<std::pair<int32_t, int32_t>> Parms(const uint8_t *message, uint32_t length)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    MQPP pp;
    MQLONG cc, rc, type, id, len, count;
    void *value;
    PCFInitParse(&pp, message, (int32_t)length, nullptr, &cc, &rc);
    // The first nonzero completion code, whether from the init or from any read, ends the loop.
    // Only parameters read without error are kept, and their values are dropped.
    while (!cc) {
        PCFGetNextParm(&pp, &type, &id, &value, &len, &count, &cc, &rc);
        if (!cc)
            out.push_back({ type, id });
    }
    return out;
}

PROGRESS *UnstartedProgress(const char *title)
{
    // The head of ProgList is taken as the newest record. Outside Windows one must exist; on
    // Windows a null result is allowed.
    PROGRESS *p = ProgList;
#ifndef _WIN32
    EXPECT_NE(p, nullptr);                       /* a record needs no window here */
#endif
    if (p) {
        EXPECT_EQ(std::string(p->title), title);
        EXPECT_TRUE(p->finished && p->ended && !p->started);
    }
    return p;
}

}  // namespace cmdtest
