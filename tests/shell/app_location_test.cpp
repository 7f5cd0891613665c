/* A location's life as the user meets it in a frame: automatic
 * connection to a queue manager that is not there, a location expanded
 * before it connects, depths that change, a connection that fails, and
 * the commands the tree's menu and the View menu offer, and a deletion
 * that leaves no window holding the location. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <string>
#include <thread>

#include "agent.h"
#include "mq/pcf.h"
#include "apptest.h"
#include "cmddlg.h"
#include "cs.h"
#include "dd.h"
#include "locdlg.h"
#include "locdlgwin.h"
#include "loccache.h"
#include "locstore.h"
#include "command.h"
#include "mq/mqconst.h"
#include "mqsim.h"
#include "pcfwin.h"
#include "prfdata.h"
#include "pwcache.h"
#include "pwcreds.h"
#include "pwcwin.h"
#include "shellint.h"
#include "shellwork.h"

static std::string StatusText(FrameWords *f)
{
    return WindowText(GetDlgItem(f->panel, PANEL_STATUS));
}

/* The location timer's starts of a location's put thread, counted and
 * handed on to the shell's own. */
static LOCTIMERHOOKS shellTimerHooks;
static int starts;
static void CountStart(void *ctx, QMS *r)
{
    starts++;
    shellTimerHooks.startPutThread(ctx, r);
}

/* An "auto" location whose queue manager does not exist: the location
 * timer tries again only every "autod" seconds, not at every tick.  The
 * ticks come at seconds of a clock set here, and each attempt is waited
 * for to its end, whatever a busy machine makes of the real seconds. */
TEST(AppLocation, AnAutomaticLocationWithoutItsQueueManagerIsTriedEveryAutodSeconds)
{
    AppMain();
    int32_t saved = Prf.autod;
    Prf.autod = 4;
    QMS *r = AppLocation("RAVOLT.NOWHERE");
    ASSERT_NE(r, nullptr);
    static const struct { int second; int tried; } ticks[] = {
        { 0, 1 }, { 1, 0 }, { 3, 0 }, { 4, 1 }, { 5, 0 }, { 7, 0 }, { 8, 1 },
    };
    shellTimerHooks = *LocTimerHooks();
    LOCTIMERHOOKS counting = shellTimerHooks;
    counting.startPutThread = CountStart;
    LocSetTimerHooks(&counting);
    const int64_t t = CSGetCurrentTime();
    SetClock(t);
    r->flags |= LF_AUTO;                              /* "Auto Connect" ticked */
    for (const auto &k : ticks) {
        starts = 0;
        SetClock(t + k.second);
        EXPECT_TRUE(NextTick()) << k.second;
        EXPECT_EQ(starts, k.tried) << "at second " << k.second;
        /* the attempt's end: the timer starts none while a thread is there */
        EXPECT_TRUE(PumpUntil([r] { return !r->putThread.state && !(r->getThread.state & QMSTHREAD_RUNNING); }))
            << k.second;
    }
    r->flags &= ~LF_AUTO;
    LocSetTimerHooks(&shellTimerHooks);
    SetClock(0);
    EXPECT_NE(r->status & LS_UNAVAILABLE, 0u);
    AppRemoveLocation(r);
    Prf.autod = saved;
}

/* A connection that fails says why: the reason's number and name on the
 * panel's status line and as the location's last error, which the
 * location's state shows as unavailable. */
TEST(AppLocation, AFailedConnectionSaysWhyOnTheStatusLine)
{
    FrameWords *f = AppMain();
    QMS *r = AppLocation("RAVOLT.ABSENT");
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return FindLine(f, "RAVOLT.ABSENT") != nullptr; }));
    SetWindowTextA(GetDlgItem(f->panel, PANEL_STATUS), "");
    StartPutThread(r);                                /* as Connect does */
    std::string want = std::string("RC(2059) ") + MQReasonText(2059);
    EXPECT_TRUE(PumpUntil([&] { return StatusText(f).find(want) != std::string::npos; }))
        << StatusText(f);
    EXPECT_NE(StatusText(f).find("RAVOLT.ABSENT"), std::string::npos);
    EXPECT_NE(r->status & LS_UNAVAILABLE, 0u);
    ASSERT_NE(r->lastError, nullptr);
    EXPECT_NE(std::string(r->lastError).find(want), std::string::npos);
    AppRemoveLocation(r);
}

/* Expanded before it is connected: once the queue list has come the
 * location counts as used (its last-used time is set), so its idle mark
 * and default-definition download follow from a real time. */
TEST(AppLocation, ALocationExpandedBeforeItConnectsIsUsedOnceItsListArrives)
{
    FrameWords *f = AppMain();
    ASSERT_EQ(AppMqsc("RAVOLT.USED", "DEFINE QLOCAL(USED.ONE)\n"), 0);
    QMS *r = AppLocation("RAVOLT.USED");
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return FindLine(f, "RAVOLT.USED") != nullptr; }));
    EXPECT_EQ(r->lastUsed, 0);
    ASSERT_TRUE(ExpandLine(f, FindLine(f, "RAVOLT.USED")));
    int64_t before = LocNow();
    ASSERT_TRUE(AppConnect(r));
    ASSERT_TRUE(AppRefreshDone(20000, r));
    ASSERT_TRUE(PumpUntil([&] { return FindLine(f, "USED.ONE") != nullptr; }));
    EXPECT_TRUE(PumpUntil([&] { return r->lastUsed >= before; })) << r->lastUsed;
    EXPECT_EQ(r->state & LST_IDLE, 0u);
    AppRemoveLocation(r);
}

/* ---- depths are values ---- */

static int batches;
static LOCHOOKS shellHooks;

static void counting_batch(void *ctx)
{
    batches++;
    if (shellHooks.beginBatch)
        shellHooks.beginBatch(ctx);
}

/* Eleven queues whose depths change are redrawn line by line with their
 * new depths: no queue counts as a new entry, so the whole list is not
 * rebuilt in one batch. */
TEST(AppLocation, NewDepthsRedrawTheirLinesWithoutABatch)
{
    FrameWords *f = AppMain();
    std::string script;
    for (int i = 0; i < 12; i++)
        script += "DEFINE QLOCAL(DEPTH.Q" + std::to_string(10 + i) + ") MAXDEPTH(5000)\n";
    ASSERT_EQ(AppMqsc("RAVOLT.DEPTH", script), 0);
    QMS *r = AppLocation("RAVOLT.DEPTH");
    ASSERT_NE(r, nullptr);
    if (!(f->flags & FF_DEPTH))
        SendMessageA(f->window, WM_COMMAND, 885, 0);  /* View > Show Queue Depth */
    ASSERT_TRUE(PumpUntil([&] { return FindLine(f, "RAVOLT.DEPTH") != nullptr; }));
    ASSERT_TRUE(AppConnect(r));
    ASSERT_TRUE(ExpandLine(f, FindLine(f, "RAVOLT.DEPTH")));
    ASSERT_TRUE(AppRefreshDone(20000, r));
    ASSERT_TRUE(PumpUntil([&] { return FindLine(f, "DEPTH.Q21") != nullptr; }));

    for (int i = 0; i < 11; i++)
        ASSERT_TRUE(AppPut("RAVOLT.DEPTH", ("DEPTH.Q" + std::to_string(10 + i)).c_str(), {"one"}));
    shellHooks = *LocHooks();
    LOCHOOKS counting = shellHooks;
    counting.beginBatch = counting_batch;
    LocSetHooks(&counting);
    batches = 0;
    DoAction(f->window, r, nullptr, 508);             /* Refresh */
    bool done = AppRefreshDone(20000, r);
    bool shown = PumpUntil([&] { return FindLine(f, "DEPTH.Q20  (1)") != nullptr; });
    LocSetHooks(&shellHooks);
    ASSERT_TRUE(done);
    EXPECT_TRUE(shown);
    EXPECT_NE(FindLine(f, "DEPTH.Q10  (1)"), nullptr);
    EXPECT_EQ(batches, 0);
    SendMessageA(f->window, WM_COMMAND, 885, 0);
    AppRemoveLocation(r);
}

/* ---- the menus ---- */

static UINT MenuState(HMENU menu, UINT id)
{
    return GetMenuState(menu, id, MF_BYCOMMAND);
}

/* "Disconnect" in the tree's menu is offered only for a location whose
 * connection runs, as the File menu does. */
TEST(AppLocation, TheTreesMenuGreysDisconnectWhileNotConnected)
{
    FrameWords *f = AppMain();
    QMS *r = AppLocation("RAVOLT.MENU");
    ASSERT_NE(r, nullptr);
    HMENU popup = CreatePopupMenu();
    LocContextMenu(r, f->panel, 2, popup, 1);
    UINT state = MenuState(popup, 621);
    ASSERT_NE(state, (UINT)-1);
    EXPECT_TRUE(state & MF_GRAYED);

    QMS *demo = AppDemo();
    ASSERT_TRUE(AppConnect(demo));
    LocContextMenu(demo, f->panel, 2, popup, 1);
    state = MenuState(popup, 621);
    ASSERT_NE(state, (UINT)-1);
    EXPECT_FALSE(state & MF_GRAYED);
    DestroyMenu(popup);
    AppRemoveLocation(r);
}

/* ---- the user's Disconnect ---- */

/* Whether the frame has been posted the location's connect report,
 * waited for without taking it: the frame has not acted on it yet. */
static bool ConnectReported(FrameWords *f, QMS *r)
{
    for (int i = 0; i < 20000; i++) {
        MSG m;
        if (PeekMessageA(&m, f->window, FM_PUT_CONNECTED, FM_PUT_CONNECTED, PM_NOREMOVE) && (QMS *)m.lParam == r)
            return true;
        Sleep(1);
    }
    return false;
}

static bool Ended(QMS *r)
{
    return !((r->putThread.state | r->getThread.state) & QMSTHREAD_RUNNING);
}

/* The Disconnect of the tree's menu, waited for. */
static void Disconnect(FrameWords *f, QMS *r)
{
    FrameCommand(f, 621);
    ASSERT_TRUE(PumpUntil([r] { return Ended(r); }));
}

/* The Disconnect chosen while a side's connection is made (a slow client
 * connection): held up by the password cache's lock, which every
 * connection takes first, once the side runs; the get side's once the put
 * side has connected and before the frame starts it. */
static void DisconnectWhileConnecting(FrameWords *f, QMS *r, QMSTHREAD *side)
{
    Disconnect(f, r);
    int held = 0;
    if (side == &r->putThread)
        PWCLock(&held);
    AnswerQuestions(1);
    FrameCommand(f, 883);
    if (!held) {
        ASSERT_TRUE(ConnectReported(f, r));
        PWCLock(&held);
    }
    ASSERT_TRUE(PumpUntil([side] { return (side->state & QMSTHREAD_RUNNING) != 0; }));
    FrameCommand(f, 621);
    PWCUnlock(&held);
    ASSERT_TRUE(PumpUntil([r] { return Ended(r); }));
}

/* A refresh the program asks again as the Disconnect comes (the queue
 * list that waited for the queue manager's reply, read meanwhile), of the
 * location or of one reached through its connection, asks nothing now:
 * it falls due for the next connection. */
static void DisconnectThenAskedAgain(FrameWords *f, QMS *r)
{
    QMS *through = AppLocation("RAVOLT.THROUGH");
    ASSERT_NE(through, nullptr);
    snprintf(through->viaQm, sizeof through->viaQm, "%s", r->qmName);
    Disconnect(f, r);
    ASSERT_TRUE(AppSettled());
    for (QMS *asked : { r, through }) {
        CSLockGlobal(CSLOCK_OBJECTS);
        asked->refreshDue &= ~(uint64_t)(RK_QMGR | RK_QUEUES);
        asked->refreshMarks &= ~(RM_QUEUES_ASKED | RM_QUEUES_DONE);
        CSUnlockGlobal(CSLOCK_OBJECTS);
        SendMessageA(f->window, FRM_REFRESH, RK_QMGR | RK_QUEUES, (LPARAM)asked);
        EXPECT_FALSE(r->putThread.state & (QMSTHREAD_RUNNING | 0x2)) << asked->qmName;
        EXPECT_EQ(asked->refreshDue & (RK_QMGR | RK_QUEUES), (uint64_t)(RK_QMGR | RK_QUEUES)) << asked->qmName;
    }
    AppRemoveLocation(through);
}

/* The Disconnect chosen while a restart after a lost connection is under
 * way (the main window marks it as it ends the lost put side): the put
 * side's end makes no new one. */
static void DisconnectWhileRestarting(FrameWords *f, QMS *r)
{
    LocSetStatus(r, LS_RESTARTING, 0, 0);
    Disconnect(f, r);
    ASSERT_TRUE(PumpUntil([r] { return !(r->status & LS_RESTARTING); }));
    EXPECT_FALSE(r->putThread.state & (QMSTHREAD_RUNNING | 0x2));
}

/* Location Settings opened from the File menu, its Connect pressed. */
static void SettingsConnect(FrameWords *f, QMS *r)
{
    FrameCommand(f, 749);
    PumpAll();
    HWND settings = (HWND)r->settingsWindow;
    ASSERT_TRUE(settings && IsWindow(settings));
    SendMessageA(DDGetFieldWindow(DDFindHandle(settings), RTF_CONNECT, 0), BM_CLICK, 0, 0);
    SendMessageA(settings, WM_CLOSE, 0, 0);
}

/* The timer's status polls of a location in the refreshes asked since
 * they were last cleared. */
static int Polls(QMS *r)
{
    int n = 0;
    for (const RefreshCall &c : Refreshes())
        n += c.qm == r->qmName && (c.bits & RK_POLL);
    return n;
}

/* The user's Disconnect leaves an "auto" location to the user: the timer
 * neither connects it, polls it (poll mode 3: every location not in
 * trouble) nor sends it a monitor message, also when it was chosen while a side connected, whose
 * connection made after it must not take it back, nor may a refresh or a
 * restart the program asks on its own as the Disconnect comes.  Each way the user
 * asks for the location again connects it and gives it back to the
 * timer, which polls it as before. */
TEST(AppLocation, ADisconnectedLocationIsLeftToTheUserUntilAskedForAgain)
{
    FrameWords *f = AppMain();
    QMS *r = AppDemo();
    ASSERT_TRUE(AppDemoExpanded(f));
    TreeRecord(f)->selLine = FindLine(f, "RAVOLT.DEMO");
    static const struct {
        const char *name;
        void (*disconnect)(FrameWords *, QMS *);
        void (*ask)(FrameWords *, QMS *);
    } ways[] = {
        { "Connect All Shown", Disconnect, [](FrameWords *f, QMS *) { AnswerQuestions(1); FrameCommand(f, 883); } },
        { "Location Settings' Connect", Disconnect, SettingsConnect },
        { "Refresh Information", Disconnect, [](FrameWords *f, QMS *) { FrameCommand(f, 508); } },
        /* the queue the tests before leave in the frame's panes */
        { "a queue opened", Disconnect, [](FrameWords *f, QMS *) { TreeActivated(f, FindLine(f, "DEMO.REPLY")); } },
        { "Queue List", Disconnect, [](FrameWords *f, QMS *) {
              FrameCommand(f, 534);
              PumpUntil([] { return AppWindow(PCF_CLASS_COMMAND, "RAVOLT.DEMO/Queue List") != nullptr; });
              SendMessageA(AppWindow(PCF_CLASS_COMMAND, "RAVOLT.DEMO/Queue List"), WM_CLOSE, 0, 0);
          } },
        { "Disconnect while the put side connects, then Connect All Shown",
          [](FrameWords *f, QMS *r) { DisconnectWhileConnecting(f, r, &r->putThread); }, nullptr },
        { "Disconnect while the get side connects, then Connect All Shown",
          [](FrameWords *f, QMS *r) { DisconnectWhileConnecting(f, r, &r->getThread); }, nullptr },
        { "a refresh asked again as the Disconnect came", DisconnectThenAskedAgain, nullptr },
        { "a restart under way as the Disconnect came", DisconnectWhileRestarting, nullptr },
    };
    const int16_t chstype = Prf.chstype;
    const uint32_t flags = r->flags, opt1 = Prf.opt1;
    shellTimerHooks = *LocTimerHooks();
    LOCTIMERHOOKS counting = shellTimerHooks;
    counting.startPutThread = CountStart;
    LocSetTimerHooks(&counting);
    SetClock(CSGetCurrentTime());
    Prf.chstype = 3;
    r->flags |= LF_AUTO;
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(AppConnect(r));
        ASSERT_NO_FATAL_FAILURE(way.disconnect(f, r));
        starts = 0;
        r->lastAutoConnect = r->lastStatusPoll = r->monitorSent = 0;
        Refreshes().clear();
        Prf.opt1 |= 0x1;                      /* monitor messages */
        ASSERT_TRUE(NextTick());
        Prf.opt1 = opt1;
        EXPECT_EQ(starts, 0);
        EXPECT_EQ(Polls(r), 0);
        EXPECT_EQ(r->monitorSent, 0);
        ASSERT_TRUE(PumpUntil([r] { return Ended(r); }));
        (way.ask ? way.ask : ways[0].ask)(f, r);
        ASSERT_TRUE(PumpUntil([r] { return (r->putThread.state & 0x4) != 0; }));
        ASSERT_TRUE(AppSettled());
        r->lastStatusPoll = 0;
        Refreshes().clear();
        ASSERT_TRUE(NextTick());
        EXPECT_EQ(Polls(r), 1);
    }
    r->flags = flags;
    Prf.chstype = chstype;
    LocSetTimerHooks(&shellTimerHooks);
    SetClock(0);
}

/* View > Include Queue Manager Name cannot go while Include Location is
 * off (a line needs a name): the click is refused and the status line
 * says why; with the location included it goes. */
TEST(AppLocation, TheQueueManagerNameStaysWhileTheLocationIsNotIncluded)
{
    FrameWords *f = AppMain();
    uint32_t saved = f->flags;
    if (f->flags & FF_LOCATION)
        SendMessageA(f->window, WM_COMMAND, 908, 0);
    ASSERT_FALSE(f->flags & FF_LOCATION);
    ASSERT_TRUE(f->flags & FF_QMNAME);
    SendMessageA(f->window, WM_COMMAND, 907, 0);
    EXPECT_TRUE(f->flags & FF_QMNAME);
    EXPECT_NE(StatusText(f).find("location is not included"), std::string::npos) << StatusText(f);

    SendMessageA(f->window, WM_COMMAND, 908, 0);       /* Include Location */
    SendMessageA(f->window, WM_COMMAND, 907, 0);
    EXPECT_FALSE(f->flags & FF_QMNAME);
    EXPECT_TRUE(f->flags & FF_LOCATION);
    if ((f->flags ^ saved) & FF_QMNAME)
        SendMessageA(f->window, WM_COMMAND, 907, 0);
    if ((f->flags ^ saved) & FF_LOCATION)
        SendMessageA(f->window, WM_COMMAND, 908, 0);
    PumpAll();
}

/* ---- the panel ---- */

/* The width a queue line needs in the tree's font. */
static int QueueLineWidth(FrameWords *f, const char *name)
{
    HDC dc = GetDC(f->tree);
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageA(f->tree, WM_GETFONT, 0, 0));
    SIZE size = {};
    GetTextExtentPoint32A(dc, name, (int)strlen(name), &size);
    SelectObject(dc, old);
    ReleaseDC(f->tree, dc);
    return size.cx + 32;
}

/* A frame made small and large again leaves the panel of the next frame,
 * and the width the profile keeps for the next start, wide enough to
 * read a queue name. */
TEST(AppLocation, AFrameMadeSmallLeavesNewFramesAReadablePanel)
{
    FrameWords *f = AppMain();
    RECT was;
    GetWindowRect(f->window, &was);
    int readable = QueueLineWidth(f, "DEMO.REQUEST");
    SetWindowPos(f->window, nullptr, 0, 0, 120, 300, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    AppSettled();
    ASSERT_LT(f->panelCx, readable);                    /* the frame is too small to read */
    SetWindowPos(f->window, nullptr, 0, 0, was.right - was.left, was.bottom - was.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    AppSettled();

    HWND second = CreateFrame(f);
    ASSERT_NE(second, nullptr);
    AppSettled();
    FrameWords *g = FrameOf(second);
    ASSERT_NE(g, nullptr);
    RECT gr, pr;
    GetWindowRect(second, &gr);
    GetClientRect(g->panel, &pr);
    EXPECT_GE(g->panelCx, readable) << "frame " << gr.right - gr.left << "x" << gr.bottom - gr.top
                                    << " panel " << pr.right << " kept " << Shell.panelWidth[0] << "/"
                                    << Shell.panelWidth[1] << " main " << f->panelCx;
    SendMessageA(second, WM_CLOSE, 0, 0);
    AppSettled();

    ShellStoreSettings();
    int32_t kept = Prf.mainQm[PCFPlacementSlot()];
    EXPECT_TRUE(kept == 0 || kept >= readable) << kept;
}

/* Sends WM_PAINT to an edit now and counts its pixels that differ from
 * the background at its right end (where no cue text reaches). */
static int InkedPixels(HWND edit)
{
    RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    GdiFlush();
    RECT rc;
    GetClientRect(edit, &rc);
    HDC dc = GetDC(edit);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
    COLORREF back = GetPixel(mem, rc.right - 2, rc.bottom / 2);
    int n = 0;
    for (int x = 6; x < rc.right / 2; x++)
        for (int y = 1; y < rc.bottom - 1; y++)
            if (GetPixel(mem, x, y) != back)
                n++;
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(edit, dc);
    return n;
}

/* An empty field shows what it is for, also while it has the focus. */
TEST(AppLocation, AnEmptyFieldShowsItsCueTextWithOrWithoutTheFocus)
{
    FrameWords *f = AppMain();
    uint32_t had = f->flags & FF_SEARCH;
    if (!had)
        SendMessageA(f->window, WM_COMMAND, 881, 0);    /* View > Search Locations */
    PumpAll();
    HWND edit = FindWindowExA(f->search, nullptr, "EDIT", nullptr);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(WindowText(f->search), "");
    SetFocus(f->tree);
    EXPECT_GT(InkedPixels(edit), 20);
    SetForegroundWindow(f->window);
    SendMessageA(f->window, WM_ACTIVATE, WA_ACTIVE, 0);
    SetFocus(edit);
    PumpAll();
    EXPECT_GT(InkedPixels(edit), 20) << (GetFocus() == edit) << " " << WindowText(f->search);
    SetFocus(f->tree);
    if (!had)
        SendMessageA(f->window, WM_COMMAND, 881, 0);
    PumpAll();
}

/* ---- the display-mode word ---- */

/* Lines the display-mode word and the program's option word leave out:
 * with only locations in trouble, a location whose queue manager is not
 * there keeps its line and the others leave the tree; a foreign location
 * leaves it with either word's "hide foreign" bit.  Each comes back when
 * the bit is off. */
TEST(AppLocation, TheDisplayModeAndOptionWordLeaveOutLines)
{
    FrameWords *f = AppMain();
    QMS *r = AppLocation("RAVOLT.TROUBLE");
    QMS *g = AppLocation("RAVOLT.FOREIGN");
    ASSERT_NE(r, nullptr);
    ASSERT_NE(g, nullptr);
    g->flags |= LF_FGN;
    StartPutThread(r);                                   /* its queue manager does not exist */
    ASSERT_TRUE(PumpUntil([&] { return (r->status & LS_UNAVAILABLE) != 0; }));
    ASSERT_TRUE(PumpUntil([&] { return FindLine(f, "RAVOLT.DEMO") != nullptr; }));
    const struct { uint32_t mode, po; const char *gone, *kept; } cases[] = {
        { DM_TROUBLE_ONLY, 0, "RAVOLT.DEMO", "RAVOLT.TROUBLE" },
        { DM_NO_FOREIGN, 0, "RAVOLT.FOREIGN", "RAVOLT.DEMO" },
        { 0, PO1_HIDE_FOREIGN, "RAVOLT.FOREIGN", "RAVOLT.DEMO" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gone);
        uint32_t mode = Shell.displayMode, po = Prf.po[0];
        Shell.displayMode |= c.mode;
        Prf.po[0] |= c.po;
        LocListCommand(f->window, 0);
        EXPECT_TRUE(PumpUntil([&] { return FindLine(f, c.gone) == nullptr; }));
        EXPECT_NE(FindLine(f, c.kept), nullptr);
        Shell.displayMode = mode;
        Prf.po[0] = po;
        LocListCommand(f->window, 0);
        EXPECT_TRUE(PumpUntil([&] { return FindLine(f, c.gone) != nullptr; }));
    }
    AppRemoveLocation(g);
    AppRemoveLocation(r);
}

/* Names by queue manager: the name titles and sorting use is the queue
 * manager's; repaint only: a new location waits for the next rebuild of
 * the trees instead of rebuilding them itself. */
TEST(AppLocation, TheDisplayModeNamesByQueueManagerAndRepaintsOnly)
{
    FrameWords *f = AppMain();
    uint32_t saved = Shell.displayMode;
    QMS *r = AppLocation("RAVOLT.NAMED");
    ASSERT_NE(r, nullptr);
    snprintf(r->locationName, sizeof r->locationName, "Named Location");
    Shell.displayMode |= DM_BY_QMGR;
    LocUpdateRow(r, 0);
    ASSERT_NE(r->displayName, nullptr);
    EXPECT_EQ(std::string(r->displayName).rfind("RAVOLT.NAMED", 0), 0u) << r->displayName;
    Shell.displayMode &= ~DM_BY_QMGR;
    LocUpdateRow(r, 0);
    EXPECT_EQ(std::string(r->displayName).rfind("Named Location", 0), 0u) << r->displayName;

    AppSettled();                                      /* the rebuilds asked so far are done */
    Shell.displayMode |= DM_REPAINT_ONLY;
    QMS *quiet = AppLocation("RAVOLT.QUIET");
    ASSERT_NE(quiet, nullptr);
    AppSettled();                                      /* a line would come with a rebuild asked by now */
    EXPECT_EQ(FindLine(f, "RAVOLT.QUIET"), nullptr);
    /* a location deleted meanwhile leaves no line naming it */
    ASSERT_NE(FindLine(f, "RAVOLT.NAMED"), nullptr);
    AppRemoveLocation(r);
    EXPECT_EQ(FindLine(f, "RAVOLT.NAMED"), nullptr);
    Shell.displayMode = saved;
    LocListCommand(f->window, 0);
    EXPECT_TRUE(PumpUntil([&] { return FindLine(f, "RAVOLT.QUIET") != nullptr; }));
    AppRemoveLocation(quiet);
}

/* Deleting a location closes every window that holds it: its splash
 * information and its credentials prompt go, and an open Change Multiple
 * Locations drops its line (it went on painting the deleted record). */
TEST(AppLocation, DeletingALocationLeavesNoWindowHoldingIt)
{
    FrameWords *f = AppMain();
    QMS *r = AppLocation("RAVOLT.GONE");
    ASSERT_NE(r, nullptr);
    std::string file = AppConfigDir() + "gone.txt";
    FILE *out = fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    fputs("About RAVOLT.GONE\n", out);
    fclose(out);
    std::string saved = Prf.splashqms ? Prf.splashqms : "";
    CSStringSet(&Prf.splashqms, file.c_str(), -1);
    EXPECT_EQ(ShellWork.splashShow(f->window, nullptr, r, 1, 1), 1);
    CSStringSet(&Prf.splashqms, saved.empty() ? nullptr : saved.c_str(), -1);
    HWND splash = (HWND)r->splashWindow;
    ASSERT_TRUE(splash && IsWindow(splash));
    UserIdDialog(r, 1, 0);
    HWND prompt = (HWND)r->credDialog;
    ASSERT_TRUE(prompt && IsWindow(prompt));
    SendMessageA(f->window, WM_COMMAND, 938, 0);     /* Change Multiple Locations */
    PumpAll();
    HWND multi = FindWindowA(nullptr, "Change Multiple Location");
    ASSERT_NE(multi, nullptr);
    MCDIALOG *d = MultiChgRecord(multi);
    ASSERT_NE(d, nullptr);
    int before = d->count;

    AppRemoveLocation(r);
    EXPECT_FALSE(IsWindow(splash));
    EXPECT_FALSE(IsWindow(prompt));
    EXPECT_EQ(d->count, before - 1);
    for (int i = 0; i < d->count; i++)
        EXPECT_NE(d->entries[i].location, r);
    HWND list = GetDlgItem(multi, MC_LOCLIST);
    for (int i = 0, n = (int)SendMessageA(list, LB_GETCOUNT, 0, 0); i < n; i++) {
        char line[100] = "";
        SendMessageA(list, LB_GETTEXT, (WPARAM)i, (LPARAM)line);
        EXPECT_EQ(strstr(line, "RAVOLT.GONE"), nullptr) << line;
    }
    LocFlushFreed();
    RedrawWindow(multi, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SendMessageA(multi, WM_CLOSE, 0, 0);
    PumpAll();
    remove(file.c_str());
}

/* A location that connects with a user id and password asks for them: the
 * worker's request reaches the credentials prompt (it was answered at once
 * with nothing, and the connection failed for want of a password), placed
 * at the mouse cursor and top-most, and what the user types is what the
 * connection then uses. */
TEST(AppLocation, ALocationWithUseridAndPasswordAsksForThem)
{
    AppMain();
    QMS *r = AppLocation("RAVOLT.CREDS");
    ASSERT_NE(r, nullptr);
    r->flags |= LF_USRP;                              /* "Userid and Password" ticked */
    SetCursorPos(700, 400);
    ASSERT_EQ(StartPutThread(r), 0);                  /* the connection starts */
    ASSERT_TRUE(PumpUntil([r] { return r->credDialog && IsWindow((HWND)r->credDialog); }));
    HWND w = (HWND)r->credDialog;
    EXPECT_EQ(WindowText(w), "Credentials for connecting to 'RAVOLT.CREDS'");
    RECT at;                                          /* at the cursor, over every window */
    GetWindowRect(w, &at);
    EXPECT_LE(abs((at.left + at.right) / 2 - 700), 1);
    EXPECT_LE(abs((at.top + at.bottom) / 2 - 400), 1);
    EXPECT_TRUE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(r->credentialsPending);               /* the worker waits */
    DDHANDLE dd = DDFindHandle(w);
    SetWindowTextA(DDGetFieldWindow(dd, USR_USERID, 0), "app");
    SetWindowTextA(DDGetFieldWindow(dd, USR_PASSWORD, 0), "pw1");
    PumpAll();
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(PumpUntil([r] { return !r->credentialsPending; }));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_STREQ(r->userId, "app");
    EXPECT_STREQ(r->password, "pw1");
    r->flags &= ~LF_USRP;
    AppRemoveLocation(r);
}

/* A location's failure and success commands ("cmdfail=", "cmdok=") run
 * when it fails and when it recovers: a connection to a queue manager
 * that is not there runs the failure command with the queue manager's
 * name in place of "%m" (nothing ran them). */
TEST(AppLocation, TheFailureCommandRunsWhenTheLocationFails)
{
    AppMain();
    QMS *r = AppLocation("RAVOLT.FAILCMD");
    ASSERT_NE(r, nullptr);
    std::string file = AppConfigDir() + "failed.txt";
    remove(file.c_str());
    snprintf(r->failCommand, sizeof r->failCommand, "cmd /c echo %%m> \"%s\"", file.c_str());
    StartPutThread(r);                                /* as Connect does */
    EXPECT_TRUE(PumpUntil([r] { return (r->status & LS_UNAVAILABLE) != 0; }));
    std::string text;
    EXPECT_TRUE(PumpUntil([&] {
        FILE *in = fopen(file.c_str(), "r");
        if (!in)
            return false;
        char line[100] = "";
        fgets(line, sizeof line, in);
        fclose(in);
        text = line;
        return !text.empty();
    }, 15000));
    EXPECT_EQ(text.substr(0, 14), "RAVOLT.FAILCMD");
    r->failCommand[0] = 0;
    AppRemoveLocation(r);
    remove(file.c_str());
}

/* A status text without a dialog becomes the location's last error, from
 * any thread: the location's open settings show it at once, whatever the
 * length of the text the connection left there before. */
TEST(AppLocation, AnErrorWithoutDialogShowsInTheLocationsSettings)
{
    FrameWords *f = AppMain();
    QMS *r = AppDemo();
    ASSERT_TRUE(AppConnect(r));
    ASSERT_TRUE(PumpUntil([&] { return FindLine(f, "RAVOLT.DEMO") != nullptr; }));
    TreeRecord(f)->selLine = FindLine(f, "RAVOLT.DEMO");
    FrameCommand(f, 749);                             /* Location Settings */
    PumpAll();
    HWND settings = (HWND)r->settingsWindow;
    ASSERT_TRUE(settings && IsWindow(settings));
    DDHANDLE dd = DDFindHandle(settings);
    auto shown = [&] {
        char text[300] = "";
        DDGetFieldText(dd, RTF_ERROR, text, sizeof text);
        return std::string(text);
    };
    const std::string texts[] = { "Error putting to RAVOLT.DEMO/SYSTEM.ADMIN.COMMAND.QUEUE RC(2053)",
                                  std::string(300, 'x') };
    for (const std::string &text : texts) {
        std::thread worker([&] { PCFDialogStatus(nullptr, text.c_str(), r, 5); });
        worker.join();
        EXPECT_TRUE(PumpUntil([&] { return shown() == text.substr(0, 249); })) << shown();
        EXPECT_EQ(std::string(r->lastError ? r->lastError : ""), text.substr(0, 249));
    }
    SendMessageA(settings, WM_CLOSE, 0, 0);
    PumpAll();
}

/* ---- a fault on the way to the queue list ---- */

/* The queues a location keeps (not marked to go), in name order. */
static std::vector<std::string> KeptQueues(QMS *r)
{
    std::vector<std::string> names;
    LOCCACHES *c = LocCaches(r);
    CSLockGlobal(CSLOCK_OBJECTS);
    for (CSTREE *e = c ? CSTreeFirst(c->queues) : nullptr; e; e = e->next)
        if (!(((QINFO *)e)->flags & QI_REMOVE))
            names.push_back(((QINFO *)e)->name);
    CSUnlockGlobal(CSLOCK_OBJECTS);
    return names;
}

/* Every request of the location in flight has been put: its wait for
 * an answer counts from the put, so the clock moves only after it. */
static bool AllPut(QMS *r)
{
    return !AppCountCommands([](const IFCMD *c, const void *x) -> int {
        return c->location == x && c->replyTo && !c->put;
    }, r);
}

/* The queue list is complete and nothing of it is outstanding or due. */
static bool ListWhole(QMS *r)
{
    return (r->refreshMarks & RM_QUEUES_DONE) && !(r->refreshMarks & RM_BUSY) && !(r->refreshDue & RK_QUEUES);
}

/* An "auto" location whose queue list is asked again (as its download
 * icon asks) with one fault armed in the program's own MQ calls: a reply
 * get that breaks its connection or fails, a command put that breaks its
 * connection, a request its command server never answers (the first or
 * the second of the list's two), a command server that stops.  The list
 * ends as failed where the fault ends it, the location says why in the
 * user's terms ("Queue list of 'RAVOLT.FAULT' not loaded: ..."), the tree keeps the queues
 * it showed and does not claim the list done; once the queue manager
 * answers again (the timer's automatic connection after "autod", its
 * request of what is due a minute on) the list comes whole, each queue
 * in its place, and the error goes from the panel's status line.  A
 * location without "auto" stays disconnected with the error shown until
 * Connect.  The clock is moved; every wait is for the state itself. */
TEST(AppLocation, AQueueListThatAFaultCutsOffComesWholeByItself)
{
    FrameWords *f = AppMain();
    ASSERT_EQ(AppMqsc("RAVOLT.FAULT", "DEFINE QLOCAL(FAULT.ONE)\nDEFINE QLOCAL(FAULT.TWO)\n"
                                      "DEFINE QALIAS(FAULT.ALIAS) TARGET(FAULT.ONE)\n"), 0);
    QMS *r = AppLocation("RAVOLT.FAULT");
    ASSERT_NE(r, nullptr);
    r->autoRefresh = 0;                               /* the requests are the test's alone */
    const int16_t polls = Prf.chstype;
    Prf.chstype = 99;
    ASSERT_TRUE(PumpUntil([&] { return FindLine(f, "RAVOLT.FAULT") != nullptr; }));
    ASSERT_TRUE(AppConnect(r));
    ASSERT_TRUE(ExpandLine(f, FindLine(f, "RAVOLT.FAULT")));
    ASSERT_TRUE(AppRefreshDone(20000, r));
    const std::vector<std::string> queues = KeptQueues(r);
    const std::vector<std::string> lines = ChildTexts(FindLine(f, "RAVOLT.FAULT"));
    ASSERT_EQ(std::count(queues.begin(), queues.end(), "FAULT.ALIAS"), 1);
    ASSERT_EQ(std::count(lines.begin(), lines.end(), "FAULT.ONE"), 1);
    const std::string broken = std::string("RC(2009) ") + MQReasonText(2009);
    const std::string unexpected = std::string("RC(2195) ") + MQReasonText(2195);
    struct Case {
        const char *what;
        std::function<void()> arm, disarm;
        bool autoConnect;
        int64_t failsAt;             /* seconds on, when the fault ends the list */
        std::string error;           /* the location's error then */
        int64_t wholeAt;             /* seconds on, when the list comes whole by itself; 0: at Connect */
        bool retrying;               /* asked again at once (and waiting) when the fault ends it */
        bool connectsFirst;          /* connected again a minute on, before the list can come */
    } cases[] = {
        { "a reply get that breaks its connection",
          [] { StandInFaultOn("MQGET", "RAVOLT.FAULT", nullptr, 1, 1, MQRC_CONNECTION_BROKEN); }, nullptr, true, 0,
          "Queue list of 'RAVOLT.FAULT' not loaded: No reply: the connection to 'RAVOLT.FAULT' ended " + broken, 61 },
        { "a reply get that fails",
          [] { StandInFaultOn("MQGET", "RAVOLT.FAULT", nullptr, 1, 1, MQRC_UNEXPECTED_ERROR); }, nullptr, true, 0,
          "Queue list of 'RAVOLT.FAULT' not loaded: No reply: the connection to 'RAVOLT.FAULT' ended " + unexpected, 61 },
        { "a command put that breaks its connection",
          [] { StandInFaultOn("MQPUT", "RAVOLT.FAULT", "SYSTEM.ADMIN.COMMAND.QUEUE", 1, 1, MQRC_CONNECTION_BROKEN); },
          nullptr, true, 0,
          "Queue list of 'RAVOLT.FAULT' not loaded: Error putting to queue 'RAVOLT.FAULT/SYSTEM.ADMIN.COMMAND.QUEUE' " + broken, 61 },
        { "the same without auto: disconnected until Connect",
          [] { StandInFaultOn("MQPUT", "RAVOLT.FAULT", "SYSTEM.ADMIN.COMMAND.QUEUE", 1, 1, MQRC_CONNECTION_BROKEN); },
          nullptr, false, 0,
          "Queue list of 'RAVOLT.FAULT' not loaded: Error putting to queue 'RAVOLT.FAULT/SYSTEM.ADMIN.COMMAND.QUEUE' " + broken, 0 },
        { "the first request of the list never answered",
          [] { StandInFaultOn(MQSIM_COMMAND_SERVER, "RAVOLT.FAULT", nullptr, 1, 1, -1); }, nullptr, true, 61, "", 61 },
        { "the second request of the list never answered",
          [] { StandInFaultOn(MQSIM_COMMAND_SERVER, "RAVOLT.FAULT", nullptr, 2, 1, -1); }, nullptr, true, 61, "", 61 },
        { "a command server that stops",
          [] { StandInFaultOn(MQSIM_COMMAND_SERVER, "RAVOLT.FAULT", nullptr, 1, 1, MQSIM_CMDSERVER_STOPPED); },
          [] { StandInFaultOn(MQSIM_COMMAND_SERVER, "RAVOLT.FAULT", nullptr, 1, 0, MQSIM_CMDSERVER_STOPPED); }, true, 61,
          "Queue list of 'RAVOLT.FAULT' not loaded: No response from Command Server", 62, true },
        { "a reply get that breaks its connection, then a command server that stops",
          [] { StandInFaultOn("MQGET", "RAVOLT.FAULT", nullptr, 1, 1, MQRC_CONNECTION_BROKEN); },
          [] { StandInFaultOn(MQSIM_COMMAND_SERVER, "RAVOLT.FAULT", nullptr, 1, 0, MQSIM_CMDSERVER_STOPPED); }, true, 0,
          "Queue list of 'RAVOLT.FAULT' not loaded: No reply: the connection to 'RAVOLT.FAULT' ended " + broken, 62,
          false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t t = CSGetCurrentTime();
        SetClock(t);
        ASSERT_TRUE(ListWhole(r));
        if (c.autoConnect)
            r->flags |= LF_AUTO;
        c.arm();
        AppRefresh(r, RK_QUEUES, "*", 1);
        ASSERT_TRUE(PumpUntil([r] { return AllPut(r); }));
        if (c.failsAt) {
            /* outstanding, and not claimed done, until the watch gives up */
            SetClock(t + c.failsAt - 31);
            EXPECT_TRUE(NextTick());
            EXPECT_NE(r->refreshMarks & RM_BUSY, 0u);
            EXPECT_EQ(ShellDownloadBitmap(r), ShellBitmap(BMP_DL_LOADING));
            SetClock(t + c.failsAt);
            EXPECT_TRUE(NextTick());
        }
        if (!c.error.empty()) {
            EXPECT_TRUE(PumpUntil([&] { return LastError(r) == c.error && !!(r->refreshMarks & RM_BUSY) == c.retrying; }))
                << LastError(r);
            EXPECT_EQ(ShellDownloadBitmap(r), ShellBitmap(c.retrying ? BMP_DL_LOADING : BMP_DL_NOTLOADED));
            EXPECT_EQ(StatusText(f), c.error);
            EXPECT_EQ(ChildTexts(FindLine(f, "RAVOLT.FAULT")), lines);
        }
        if (c.connectsFirst) {
            /* connected again, and the list asked, before it can come:
               the word stands until a whole list comes */
            StandInFaultOn(MQSIM_COMMAND_SERVER, "RAVOLT.FAULT", nullptr, 1, 1, MQSIM_CMDSERVER_STOPPED);
            SetClock(t + 61);
            EXPECT_TRUE(NextTick());
            EXPECT_TRUE(PumpUntil([r] { return (r->putThread.state & 0x4) && (r->refreshMarks & RM_BUSY) && AllPut(r); }));
            PumpAll();
            EXPECT_EQ(LastError(r), c.error);
            EXPECT_EQ(StatusText(f), c.error);
        }
        if (c.disarm)
            c.disarm();
        if (!c.wholeAt) {
            SetClock(t + 200);
            EXPECT_TRUE(NextTick());
            PumpAll();
            EXPECT_EQ(r->putThread.state, 0) << "connected again without auto";
            EXPECT_EQ(LastError(r), c.error);
            StartPutThread(r);                        /* Connect */
        } else {
            SetClock(t + c.wholeAt);
            EXPECT_TRUE(NextTick());
        }
        EXPECT_TRUE(PumpUntil([&] { return ListWhole(r) && (r->putThread.state & 0x4); })) << LastError(r);
        EXPECT_TRUE(AppSettled());
        EXPECT_EQ(KeptQueues(r), queues);
        EXPECT_EQ(ChildTexts(FindLine(f, "RAVOLT.FAULT")), lines);
        EXPECT_EQ(ShellDownloadBitmap(r), ShellBitmap(BMP_DL_DONE));
        EXPECT_EQ(LastError(r), "");
        EXPECT_EQ(StatusText(f).find("not loaded"), std::string::npos) << StatusText(f);
        EXPECT_EQ(r->status & (LS_CANTSEND | LS_UNAVAILABLE), 0u);
        r->flags &= ~LF_AUTO;
        StandInFaultOn(MQSIM_COMMAND_SERVER, "RAVOLT.FAULT", nullptr, 1, 0, 0);
    }

    /* two locations' lists lost, the second told last: the first that
       comes whole takes back its own word, never the second's */
    ASSERT_EQ(AppMqsc("RAVOLT.FAULT2", "DEFINE QLOCAL(FAULT2.ONE)\n"), 0);
    QMS *two = AppLocation("RAVOLT.FAULT2");
    ASSERT_NE(two, nullptr);
    two->autoRefresh = 0;
    ASSERT_TRUE(AppConnect(two));
    const int64_t t = CSGetCurrentTime();
    SetClock(t);
    for (const char *qm : { "RAVOLT.FAULT", "RAVOLT.FAULT2" })
        StandInFaultOn(MQSIM_COMMAND_SERVER, qm, nullptr, 1, 1, MQSIM_CMDSERVER_STOPPED);
    AppRefresh(r, RK_QUEUES, "*", 1);
    AppRefresh(two, RK_QUEUES, "*", 1);
    ASSERT_TRUE(PumpUntil([&] { return AllPut(r) && AllPut(two); }));
    SetClock(t + 61);
    EXPECT_TRUE(NextTick());
    const std::string lost = "Queue list of 'RAVOLT.FAULT2' not loaded: No response from Command Server";
    EXPECT_TRUE(PumpUntil([&] { return LastError(two) == lost && StatusText(f) == lost && !LastError(r).empty(); }))
        << StatusText(f) << " | " << LastError(r) << " | " << LastError(two);
    StandInFaultOn(MQSIM_COMMAND_SERVER, "RAVOLT.FAULT", nullptr, 1, 0, MQSIM_CMDSERVER_STOPPED);
    EXPECT_TRUE(PumpUntil([&] { return ListWhole(r) && LastError(r).empty(); })) << LastError(r);
    PumpAll();
    EXPECT_EQ(StatusText(f), lost);
    EXPECT_EQ(LastError(two), lost);
    StandInFaultOn(MQSIM_COMMAND_SERVER, "RAVOLT.FAULT2", nullptr, 1, 0, MQSIM_CMDSERVER_STOPPED);
    SetClock(t + 183);
    EXPECT_TRUE(NextTick());
    EXPECT_TRUE(PumpUntil([&] { return ListWhole(two) && LastError(two).empty(); })) << LastError(two);
    PumpAll();
    EXPECT_EQ(StatusText(f).find("not loaded"), std::string::npos) << StatusText(f);
    SetClock(0);
    Prf.chstype = polls;
    AppRemoveLocation(two);
    AppRemoveLocation(r);
}

/* ---- one or two failed calls on the request and reply path ---- */

/* The location's two sides work as one: the put side connected, the get
 * side set up on the put side's own reply queue, no get side of an
 * earlier put side still waiting on a queue of its own. */
static bool PairWorks(QMS *r)
{
    MQELOC *e = MQELocFind(r);
    return e && (MQEState(&r->putThread) & TS_CONNECTED) && (MQEState(&r->getThread) & TS_SETUP) &&
           !EngGetSideStale(r) && !strcmp(e->getReplyQ, e->replyQ);
}

static std::string Described(QMS *r);

/* Nothing in flight can move until the clock does: every request put
 * and answered or ended, no thread starting, and neither side changed
 * while the program came to rest (a refresh asked again meanwhile may
 * start a put side, whose connection is told only later).  A loaded
 * machine may take long to get there; what is judged after is read only
 * once it has. */
static void Settle(QMS *r)
{
    auto sides = [r] { return (uint32_t)MQEState(&r->putThread) << 16 | MQEState(&r->getThread); };
    EXPECT_TRUE(PumpUntil([&] {
        uint32_t before = sides();
        if ((before & (TS_STARTING << 16 | TS_STARTING)) || !AllPut(r) || !AppSettled(120000))
            return false;
        return sides() == before && AllPut(r);
    }, 120000)) << "not settled: " << Described(r);
}

/* The location works again, and says so: the pair works, its list has
 * come whole, no error stands on its row. */
static bool Recovered(QMS *r)
{
    return PairWorks(r) && ListWhole(r) && LastError(r).empty() && !(r->status & (LS_CANTSEND | LS_UNAVAILABLE));
}

/* What the location's sides are doing, for a case that failed. */
static std::string Described(QMS *r)
{
    MQELOC *e = MQELocFind(r);
    char text[600];
    snprintf(text, sizeof text, "put %#x get %#x status %#x marks %#llx due %#llx generations %u/%u queues '%s'/'%s' "
             "error '%s'", MQEState(&r->putThread), MQEState(&r->getThread), r->status,
             (unsigned long long)r->refreshMarks, (unsigned long long)r->refreshDue, e ? e->putGeneration : 0,
             e ? e->getGeneration : 0, e ? e->replyQ : "", e ? e->getReplyQ : "", LastError(r).c_str());
    return text;
}

/* The timer's ticks a minute apart from t (the location's re-asks, its
 * automatic connection), and at each what the user does then (null:
 * nothing): recovered by 150 s on, and its row never silent while a side
 * of it runs and it is not.  The seconds it took, or -1. */
static int64_t RecoveredWithin150(QMS *r, int64_t t, const std::function<void()> &user)
{
    int64_t last = 0;
    for (int64_t s : {0, 61, 122, 150}) {
        if (s) {
            AppEngineTickOn(s - last);
            last = s;
            SetClock(t + s);
            ShellTimerTick(Shell.mainWindow);
            if (user)
                user();
        }
        Settle(r);
        if (Recovered(r))
            return s;
        /* with neither side running it is only not connected: its next
           request connects it, and a side made meanwhile that worked took
           back the word of the failure */
        if ((r->putThread.state | r->getThread.state) & QMSTHREAD_RUNNING)
            EXPECT_FALSE(LastError(r).empty()) << s << " s on, the location does not work and says nothing: "
                                               << Described(r);
    }
    return PumpUntil([r] { return Recovered(r); }, 120000) ? 150 : -1;
}

/* A browse of a queue, as a Message List asks for it: through the
 * location's own reply queue (run on the get side's connection) or by the
 * message thread (on the put side's). */
static void Browse(QMS *r, const char *queue, uint32_t route)
{
    void *area = CSGetMem(200, "MQCFH");
    MQPP pp;
    MQLONG cc, rc;
    PCFInitArea(&pp, &area, 0, 200, 0, MYCMD_INQUIRE_MSGS, &cc, &rc);
    PCFAddParm(&pp, MQCFT_STRING, MQCA_Q_NAME, queue, -2, 1, &cc, &rc);
    if (PostThreadRequest(r, nullptr, route, nullptr, nullptr, area, (uint32_t)pp.position))
        CSFreeMem(area);
}

/* One case of the sweep below: the fault armed, what it strikes asked
 * for, and the seconds until the location works again (-1: never). */
static int64_t StrikeAndRecover(QMS *r, int64_t t, const std::function<void()> &arm,
                                const std::function<void()> &strike, const std::function<void()> &user = nullptr)
{
    SetClock(t);
    arm();
    strike();
    return RecoveredWithin150(r, t, user);
}

/* Under a connected location, each MQ verb of its put and get sides
 * fails once, or twice running, with a broken connection (2009), an
 * unexpected error (2195), or a full queue (2053; an empty one, 2033,
 * for a get), its reply queues made from a temporary and from a
 * permanent dynamic model, or one local queue for every put side: its requests are answered again within 150 s
 * without the user, as the list's own re-asks and the location's
 * automatic connection bring them, and its row says what is wrong
 * meanwhile.  The faults strike a monitor message put to the location's
 * own reply queue, browses of a queue on either side's connection (a
 * Message List's), a refresh's commands and their replies, and the
 * connections, queues and reply queues made again after them (a put side
 * whose MQDISC fails leaves its reply queue, and a get side waiting on
 * it); then, with the same fault armed, the user's Disconnect ends both
 * sides and Refresh brings a working pair again.  A request to the own
 * reply queue and a refresh are answered at the end of each case. */
TEST(AppLocation, OneOrTwoFailedCallsOnTheReplyPathLeaveAWorkingPair)
{
    AppMain();
    ASSERT_EQ(AppMqsc("RAVOLT.SWEEP", "DEFINE QLOCAL(SWEEP.ONE)\n"
                                      "DEFINE QMODEL(SWEEP.PERMANENT) DEFTYPE(PERMDYN)\n"
                                      "DEFINE QLOCAL(SWEEP.FIXED)\n"), 0);
    QMS *r = AppLocation("RAVOLT.SWEEP");
    ASSERT_NE(r, nullptr);
    r->autoRefresh = 0;
    const int16_t polls = Prf.chstype;
    Prf.chstype = 99;
    static const char *const verbs[] = { "*", "MQCONNX", "MQOPEN", "MQINQ", "MQPUT", "MQGET", "MQCLOSE", "MQDISC" };
    int64_t t = CSGetCurrentTime();
    for (const char *model : { "SYSTEM.DEFAULT.MODEL.QUEUE", "SWEEP.PERMANENT", "SWEEP.FIXED" }) {
        r->flags &= ~LF_AUTO;      /* the window's own timer connects it no more */
        EndPutThread(r, 0);
        ASSERT_TRUE(PumpUntil([r] { return !((r->putThread.state | r->getThread.state) & QMSTHREAD_RUNNING); }));
        strcpy(r->replyModel, model);
        ASSERT_TRUE(AppConnect(r));
        r->flags |= LF_AUTO;
        AppRefresh(r, RK_QUEUES, "*", 1);
        ASSERT_TRUE(PumpUntil([r] { return Recovered(r); })) << Described(r);
        for (const char *verb : verbs)
            for (MQLONG reason : { MQRC_CONNECTION_BROKEN, MQRC_UNEXPECTED_ERROR, MQRC_Q_FULL })
                for (int count : { 1, 2 }) {
                    if (!strcmp(verb, "MQGET") && reason == MQRC_Q_FULL)
                        reason = MQRC_NO_MSG_AVAILABLE;
                    std::string name = std::string(verb) + " " + std::to_string(reason) + " x" +
                                       std::to_string(count) + ", " + model;
                    SCOPED_TRACE(name);
                    auto arm = [&] { StandInFaultOn(verb, "RAVOLT.SWEEP", nullptr, 1, count, reason); };
                    t += 1000;             /* the clock only goes on: the timer's marks stand behind it */
                    int64_t took = StrikeAndRecover(r, t, arm, [r] {
                        r->monitorAnswered = 0;
                        PostMonMsg(r, 0);
                        Browse(r, "SWEEP.ONE", TRF_MESSAGE);
                        Browse(r, "SWEEP.ONE", TRF_REPLYQ);
                        AppRefresh(r, RK_QUEUES, "*", 1);
                    });
                    EXPECT_NE(took, -1) << Described(r);
                    /* the user's Disconnect ends both sides, and Refresh (again
                       a minute on while it fails) makes them again */
                    auto refresh = [r] { AppRefresh(r, RK_QMGR | RK_QUEUES, "*", 1); };
                    int64_t again = StrikeAndRecover(r, t + 200, arm, [r, &refresh] {
                        r->state |= LST_SUSPENDED;
                        EndPutThread(r, 0);
                        EXPECT_TRUE(PumpUntil([r] {
                            return !(MQEState(&r->putThread) & TS_CONNECTED) && !(MQEState(&r->getThread) & TS_RUNNING);
                        }, 120000)) << Described(r);
                        refresh();
                    }, refresh);
                    r->state &= ~LST_SUSPENDED;
                    EXPECT_NE(again, -1) << Described(r);
                    fprintf(stderr, "sweep %s: %lld s; Disconnect and Refresh: %lld s\n", name.c_str(),
                            (long long)took, (long long)again);
                    /* a request to the own reply queue and a refresh, answered */
                    StandInFaultOn(verb, "RAVOLT.SWEEP", nullptr, 1, 0, reason);
                    r->monitorAnswered = 0;
                    PostMonMsg(r, 0);
                    AppRefresh(r, RK_QUEUES, "*", 1);
                    EXPECT_TRUE(PumpUntil([r] { return r->monitorAnswered != 0 && Recovered(r) && AllPut(r); }, 120000))
                        << Described(r);
                }
    }
    SetClock(0);
    Prf.chstype = polls;
    r->flags &= ~LF_AUTO;
    AppRemoveLocation(r);
}

/* A put side whose connection is marked lost (a message command met a
 * broken connection) as the get side starts: the get side gives way at
 * once, and the main window, told of its end, makes both again rather
 * than letting the location go.  The put side is marked before the main
 * window hears of its connection, and the get side then started as it
 * would have been a moment earlier.  Its row says why until then. */
TEST(AppLocation, AGetSideThatGivesWayToALostPutSideHasBothMadeAgain)
{
    AppMain();
    ASSERT_EQ(AppMqsc("RAVOLT.REMADE", "DEFINE QLOCAL(REMADE.ONE)\n"), 0);
    QMS *r = AppLocation("RAVOLT.REMADE");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(StartPutThread(r), 0);
    /* not pumped: the main window has not heard of the connection */
    for (int i = 0; i < 2000 && !(MQEState(&r->putThread) & TS_SETUP); i++)
        Sleep(10);
    ASSERT_TRUE(MQEState(&r->putThread) & TS_SETUP);
    MQEConnectionLost(r, MQRC_CONNECTION_BROKEN);
    PumpAll();
    EXPECT_EQ(r->getThread.state, 0);                 /* none for a connection gone by now */
    ASSERT_EQ(StartGetThread(r), 0);
    EXPECT_TRUE(PumpUntil([r] {
        return (MQEState(&r->putThread) & TS_CONNECTED) && (MQEState(&r->getThread) & TS_SETUP) &&
               !(r->status & (LS_RESTARTING | LS_UNAVAILABLE));
    })) << std::hex << r->putThread.state << " " << r->getThread.state << " " << r->status;
    /* lost again before the main window reads that the connection made
       again takes back the word of the first loss: the same word, now
       the second loss's, stands while the location is unavailable.  Read
       as the take-back is handled, nothing else taken meanwhile: the
       timer's next use would make the connection again, which rightly
       takes the word back */
    ASSERT_TRUE(AppSettled());
    MQEConnectionLost(r, MQRC_CONNECTION_BROKEN);
    const std::string word = LastError(r);
    ASSERT_FALSE(word.empty());
    MQEOpError(nullptr, r, 8, word.c_str());
    MSG m;
    while (PeekMessageA(&m, nullptr, FRM_OPERROR, FRM_OPERROR, PM_REMOVE))
        DispatchMessageA(&m);
    EXPECT_TRUE(r->status & LS_UNAVAILABLE);
    EXPECT_EQ(LastError(r), word) << "the take-back erased the second loss's word";
    EXPECT_TRUE(AppSettled(120000));
    AppRemoveLocation(r);
}
