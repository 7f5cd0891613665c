/* More frames than one: what a second frame costs and gives back, the
 * accelerators of the active frame, the Windows menu and tiling, the exit
 * question on the work area whatever the frame's state, connecting
 * what a frame shows, and the main frame closed while another lives on
 * (the timer, its work and every report queued for it move over). */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "apptest.h"
#include "command.h"
#include "cs.h"
#include "locstore.h"
#include "prfdata.h"
#include "shellint.h"
#include "shellwork.h"
#include "tkutil.h"

static int64_t Blocks(void)
{
    CSMEMSTATS s;
    CSMemStats(&s);
    return s.blocks;
}

/* An operational-error block as a worker posts it. */
static ZORVAERROR *ErrorBlock(uint32_t flags, const char *text, QMS *location = nullptr)
{
    ZORVAERROR *e = (ZORVAERROR *)CSGetMem(sizeof *e + strlen(text), "ERR");
    e->owner = 0;
    e->location = (uint64_t)(uintptr_t)location;
    e->flags = flags;
    strcpy(e->text, text);
    return e;
}

static FrameWords *NewFrame(void)
{
    HWND w = CreateFrame(AppMain());
    PumpAll();
    FrameWords *f = w ? FrameOf(w) : nullptr;
    if (f)
        PumpUntil([f] { return FindLine(f, "RAVOLT.DEMO") != nullptr; });
    return f;
}

static void CloseFrame(FrameWords *f)
{
    SendMessageA(f->window, WM_CLOSE, 0, 0);
    AppSettled();
}

static void Select(FrameWords *f, cntLINE *line)
{
    TreeRecord(f)->selLine = line;
}

/* The frame becomes the active one as its activation makes it (without
 * the desktop's foreground, which other test programs share). */
static bool Activate(FrameWords *f)
{
    SendMessageA(f->window, WM_ACTIVATE, WA_ACTIVE, 0);
    return GetActiveFrameRec() == f;
}

/* The tree's window procedure before the one that, as the tree goes,
 * runs the analyser's rebuild of every frame's lines and posts a text to
 * the frame, as the threads may while the frame's windows go. */
static WNDPROC treeProc;

static LRESULT CALLBACK PostsAsTreeGoes(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY) {
        QListBuild(nullptr);
        ShellPostBlock(GetAncestor(w, GA_ROOT), FRM_TEXT, 0, CSGetMem(64, "TEXT"));
    }
    return CallWindowProcA(treeProc, w, msg, wp, lp);
}

/* A frame's panes, panel, lines and record go with it; blocks posted to
 * it and not yet taken are handed to the main frame or released, also
 * those posted while its windows go (after it took what was queued then):
 * a text, and its lines from a rebuild of every frame's. */
TEST(AppFrames, ASecondFrameCreatedAndClosedLeavesNoBlockBehind)
{
    ASSERT_TRUE(AppDemoExpanded(AppMain()));
    PumpAll();
    /* a frame used as a user does: the demo expanded, a queue opened */
    auto use = [](void) {
        FrameWords *f = NewFrame();
        if (!f)
            return false;
        EXPECT_EQ(FrameCount(), 2);
        cntLINE *demo = FindLine(f, "RAVOLT.DEMO");
        if (demo && !(demo->flags & CNTL_EXPANDED))
            ExpandLine(f, demo);
        AppRefreshDone();
        if (cntLINE *q = FindLine(f, "DEMO.REQUEST"))
            TreeActivated(f, q);
        AppSettled();
        CloseFrame(f);
        return true;
    };
    ASSERT_TRUE(use());                           /* what the first one sets up for good */
    /* counted once its panes' close commands, and any an earlier window
       left, are answered: their records and replies go then */
    ASSERT_TRUE(PumpUntil([] { return AppCommandsOut() == 0; }, 60000)) << AppCommandsOut() << " commands out";
    ASSERT_TRUE(AppSettled());
    int64_t before = Blocks();
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(use());
    }
    EXPECT_EQ(FrameCount(), 1);
    /* the panes' close commands (their queue let go) answered, and what
       the threads still carried for the frames let go as it comes in */
    AppSettled();
    EXPECT_TRUE(PumpUntil([before] { return Blocks() == before; }, 60000)) << Blocks() << " blocks, " << before << " before";

    FrameWords *f = NewFrame();
    ASSERT_NE(f, nullptr);
    HWND gone = f->window;
    ASSERT_TRUE(ShellPostBlock(gone, FRM_LINES, 0, ShellBuildLines(f)));
    ASSERT_TRUE(ShellPostBlock(gone, FRM_TEXT, 0, CSGetMem(64, "TEXT")));
    ASSERT_TRUE(ShellPostBlock(gone, FRM_OPERROR, 0, ErrorBlock(0, "quiet")));
    CloseFrame(f);                                /* closed before its queue was read */
    EXPECT_EQ(FrameCount(), 1);
    EXPECT_TRUE(PumpUntil([before] { return Blocks() == before; }, 60000)) << Blocks() << " blocks, " << before << " before";

    f = NewFrame();
    ASSERT_NE(f, nullptr);
    treeProc = (WNDPROC)SetWindowLongPtrA(f->tree, GWLP_WNDPROC, (LONG_PTR)PostsAsTreeGoes);
    CloseFrame(f);
    EXPECT_EQ(FrameCount(), 1);
    EXPECT_TRUE(PumpUntil([before] { return Blocks() == before; }, 20000)) << Blocks() << " blocks, " << before << " before";

    /* a frame whose window cannot be made (its pane's record refused)
       goes from the list alone: the main frame stays, first and main */
    FrameWords *main = AppMain();
    Boxes().clear();
    CSMemFailTag("DIALOG WORDS", 1);
    EXPECT_EQ(CreateFrame(main), nullptr);
    CSMemFailTag(nullptr, 0);
    EXPECT_EQ(FrameFirst(), main);
    EXPECT_EQ(FrameCount(), 1);
    EXPECT_EQ(Shell.mainWindow, main->window);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Function error");
    EXPECT_TRUE(PumpUntil([before] { return Blocks() == before; }, 20000)) << Blocks() << " blocks, " << before << " before";
}

/* Ctrl+D acts on the frame it is pressed in: the second frame's selected
 * location goes, the main frame's stays. */
TEST(AppFrames, CtrlDInASecondFrameDeletesThatFramesLocation)
{
    FrameWords *main = AppMain();
    QMS *gone = AppLocation("RAVOLT.GONE");
    ASSERT_NE(gone, nullptr);
    FrameWords *second = NewFrame();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return FindLine(second, "RAVOLT.GONE") && FindLine(main, "RAVOLT.GONE"); }));
    Select(main, FindLine(main, "RAVOLT.DEMO"));
    Select(second, FindLine(second, "RAVOLT.GONE"));
    ASSERT_TRUE(Activate(second));
    uint32_t co = Prf.co;
    Prf.co |= 0x80000000u;
    AnswerQuestions(1);
    LoopKey(second->tree, 'D', true);
    Prf.co = co;
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0].name, "RAVOLT.GONE");
    PumpAll();
    EXPECT_EQ(LocFind("RAVOLT.GONE"), nullptr);
    EXPECT_NE(LocFind("RAVOLT.DEMO"), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !FindLine(main, "RAVOLT.GONE") && FindLine(main, "RAVOLT.DEMO"); }));
    CloseFrame(second);
}

/* The Windows menu lists the other frames and the modeless windows by
 * their captions and activates them; tiling gives each its own tile and
 * keeps every window on the screen. */
TEST(AppFrames, TheWindowsMenuListsTheOpenWindowsAndTilingSharesTheScreen)
{
    FrameWords *main = AppMain();
    HMENU windows = WindowsMenu(main);
    ASSERT_NE(windows, nullptr);
    SendMessageA(main->window, WM_INITMENU, (WPARAM)main->menu, 0);
    std::vector<std::string> alone = MenuTexts(windows);
    EXPECT_EQ(alone.size(), 1u);                  /* nothing else open: "Close all" only */
    EXPECT_EQ(alone[0], "Close &all");
    EXPECT_TRUE(GetMenuState(windows, 651, MF_BYCOMMAND) & MF_GRAYED);

    FrameWords *second = NewFrame();
    ASSERT_NE(second, nullptr);
    SetWindowTextA(second->window, "Ravolt - second");
    AboutDialog(main->window);
    PumpAll();
    SendMessageA(main->window, WM_INITMENU, (WPARAM)main->menu, 0);
    std::vector<std::string> texts = MenuTexts(windows);
    auto has = [&](const std::string &t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has("Close &all"));
    EXPECT_TRUE(has("&Tile Horizontal all"));
    EXPECT_TRUE(has("Close all &dialogs"));
    EXPECT_TRUE(has("Ravolt - second"));
    EXPECT_TRUE(has("About Kelvane - Ravolt"));
    EXPECT_FALSE(has(WindowText(main->window)));  /* the frame itself is not listed */
    int second_id = -1;
    for (int i = 0, n = GetMenuItemCount(windows); i < n; i++)
        if (texts[i] == "Ravolt - second")
            second_id = (int)GetMenuItemID(windows, i);
    ASSERT_GE(second_id, 3000);
    ShowWindow(second->window, SW_MINIMIZE);
    SendMessageA(main->window, WM_COMMAND, (WPARAM)second_id, 0);
    PumpAll();
    EXPECT_FALSE(IsIconic(second->window));       /* brought back and activated */

    for (WPARAM tile : { 806, 805 }) {                /* rows, then columns */
        SendMessageA(main->window, WM_COMMAND, tile, 0);
        PumpAll();
        RECT r[3], overlap;
        GetWindowRect(main->window, &r[0]);
        GetWindowRect(second->window, &r[1]);
        GetWindowRect(AboutWindow(), &r[2]);
        for (int i = 0; i < 3; i++)
            for (int j = i + 1; j < 3; j++)
                EXPECT_FALSE(IntersectRect(&overlap, &r[i], &r[j])) << tile << " " << i << " " << j;
        /* three windows: one band of one, one of two */
        EXPECT_EQ(tile == 806 ? r[0].right - r[0].left : r[0].bottom - r[0].top,
                  tile == 806 ? 2 * (r[1].right - r[1].left) : 2 * (r[1].bottom - r[1].top));
    }
    /* a second monitor plugged in while the program runs: the tiles share
       the primary monitor's work area, not both screens or the task bar */
    UtilSetDisplaySource([](DisplayLayout *d) {
        *d = {2, {0, 0, 3200, 1000}, {{0, 0, 1600, 960}, {1600, 0, 3200, 1000}}};
        return 1;
    });
    SendMessageA(main->window, WM_COMMAND, 805, 0);
    PumpAll();
    RECT r, within = {0, 0, 1600, 960}, both;
    for (HWND w : { main->window, second->window, AboutWindow() })
        EXPECT_TRUE(GetWindowRect(w, &r) && UnionRect(&both, &r, &within) && EqualRect(&both, &within));
    /* a window whose minimum size is larger than its tile (Location
       Settings among four tiles of 400 x 300) keeps that size and is
       moved onto the work area, over its neighbour: in rows it is in the
       lower band, in columns in the right one */
    UtilSetDisplaySource([](DisplayLayout *d) {
        *d = {1, {0, 0, 800, 600}, {{0, 0, 800, 600}}};
        return 1;
    });
    Select(main, FindLine(main, "RAVOLT.DEMO"));
    FrameCommand(main, 749);
    PumpAll();
    HWND settings = (HWND)AppDemo()->settingsWindow;
    ASSERT_TRUE(settings && IsWindow(settings));
    MINMAXINFO least = {};
    SendMessageA(settings, WM_GETMINMAXINFO, 0, (LPARAM)&least);
    LONG cx = least.ptMinTrackSize.x, cy = least.ptMinTrackSize.y;
    ASSERT_GT(cx, 400);
    ASSERT_GT(cy, 300);
    const struct { WPARAM tile; RECT want; } tiles[] = {
        { 806, {0, 600 - cy, cx, 600} },
        { 805, {800 - cx, 0, 800, cy} },
    };
    within = {0, 0, 800, 600};
    for (const auto &t : tiles) {
        SendMessageA(main->window, WM_COMMAND, t.tile, 0);
        PumpAll();
        GetWindowRect(settings, &r);
        EXPECT_TRUE(EqualRect(&r, &t.want)) << t.tile << ": " << r.left << "," << r.top << " " << r.right << ","
                                            << r.bottom;
        for (HWND w : { main->window, second->window, AboutWindow(), settings })
            EXPECT_TRUE(GetWindowRect(w, &r) && UnionRect(&both, &r, &within) && EqualRect(&both, &within)) << t.tile;
    }
    UtilSetDisplaySource(nullptr);
    UtilCheckMonitors();
    SendMessageA(main->window, WM_COMMAND, 652, 0);   /* close all dialogs */
    PumpAll();
    EXPECT_EQ(AboutWindow(), nullptr);
    CloseFrame(second);
}

/* The question a frame asks is placed wholly on the work area, whatever
 * the frame's state: Alt+F4 after Windows, Minimize all asked the exit
 * question below the screen, centred over the frame's icon; a frame
 * hidden and moved off the screen (above and left of it) neither takes
 * it away.  The box is read as it is activated, placed and shown, and
 * answered "No" before any timer of the dialog's loop comes. */
static RECT placedBox;

static LRESULT CALLBACK ReadAndAnswerNo(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_ACTIVATE && WindowText((HWND)wp) == "Ravolt - Confirmation" && IsRectEmpty(&placedBox)) {
        GetWindowRect((HWND)wp, &placedBox);
        PostMessageA((HWND)wp, WM_COMMAND, 2, 0);
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

TEST(AppFrames, TheExitQuestionLiesOnTheWorkAreaWhateverItsFrame)
{
    FrameWords *f = AppMain();
    RECT work, was;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(f->window, &was);
    LONG width = was.right - was.left, height = was.bottom - was.top;
    uint32_t po = Prf.po[2];
    Prf.po[2] |= 0x40000u;                       /* the exit asks */
    ShellConfirmProc recorder = ShellConfirmHook;
    ShellConfirmHook = nullptr;                  /* the program's own dialog */
    const struct {
        const char *state;
        std::function<void()> put;
    } cases[] = {
        { "minimized by Minimize all", [&] { FrameCommand(f, 654); } },
        { "hidden off the screen",
          [&] {
              ShowWindow(f->window, SW_HIDE);
              SetWindowPos(f->window, nullptr, work.left - width - 100, work.top - height - 100, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
          } },
    };
    for (const auto &c : cases) {
        c.put();
        PumpAll();
        placedBox = {};
        HHOOK hook = SetWindowsHookExA(WH_CBT, ReadAndAnswerNo, nullptr, GetCurrentThreadId());
        SendMessageA(f->window, WM_SYSCOMMAND, SC_CLOSE, 0);       /* Alt+F4 */
        UnhookWindowsHookEx(hook);
        RECT both;
        EXPECT_TRUE(!IsRectEmpty(&placedBox) && UnionRect(&both, &placedBox, &work) && EqualRect(&both, &work))
            << c.state << ": (" << placedBox.left << "," << placedBox.top << ")-(" << placedBox.right << ","
            << placedBox.bottom << ")";
        EXPECT_FALSE(Shell.status & SHELL_EXITING) << c.state;
        ShowWindow(f->window, SW_SHOWNORMAL);
        SetWindowPos(f->window, nullptr, was.left, was.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        PumpAll();
    }
    ShellConfirmHook = recorder;
    Prf.po[2] = po;
}

/* Whether a location's put side has posted the frame a report (its
 * connect report unless named), waited for without taking it: the frame
 * has not seen it yet. */
static bool ReportQueued(FrameWords *f, QMS *r, UINT report = FM_PUT_CONNECTED)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        MSG m;
        if (PeekMessageA(&m, f->window, report, report, PM_NOREMOVE) && (QMS *)m.lParam == r)
            return true;
        Sleep(1);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

/* The frame's refresh asks, counted: a first refresh asks the queue
 * manager alone, with no prefix, forced (a refresh carried over from an
 * earlier one comes with the frame's prefix, the timer's ask more). */
static int (*frameRefresh)(QMS *, uint32_t, const char *, int);
static QMS *countedLocation;
static int firstRefreshes;

static int CountsFirstRefresh(QMS *r, uint32_t bits, const char *prefix, int force)
{
    if (r == countedLocation && bits == REFRESH_QMGR && !prefix && force)
        firstRefreshes++;
    return frameRefresh(r, bits, prefix, force);
}

/* Takes what is queued, counting the first refreshes the frame asks of r. */
static int FirstRefreshesAsked(QMS *r)
{
    frameRefresh = ShellWork.requestRefresh;
    ShellWork.requestRefresh = CountsFirstRefresh;
    countedLocation = r;
    firstRefreshes = 0;
    PumpAll();
    ShellWork.requestRefresh = frameRefresh;
    return firstRefreshes;
}

/* Connect All Shown asks about the locations the frame shows that are
 * not connected, Disconnect All Shown about the connected ones. */
TEST(AppFrames, ConnectAndDisconnectAllShownAskFirst)
{
    FrameWords *f = AppMain();
    ASSERT_TRUE(AppConnect());
    QMS *other = AppLocation("RAVOLT.OTHER");
    ASSERT_EQ(AppMqsc("RAVOLT.OTHER", "DEFINE QLOCAL(OTHER.Q)\n"), 0);
    ASSERT_TRUE(PumpUntil([&] { return FindLine(f, "RAVOLT.OTHER") != nullptr; }));
    AnswerQuestions(0);
    SendMessageA(f->window, WM_COMMAND, 883, 0);
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0].verb, "!This will attempt to connect to one Queue Manager.\nDo you want to continue?");
    EXPECT_FALSE(other->putThread.state & 0x4);
    AnswerQuestions(1);
    SendMessageA(f->window, WM_COMMAND, 883, 0);
    ASSERT_TRUE(PumpUntil([&] { return (other->putThread.state & 0x4) != 0; }, 20000));

    AnswerQuestions(0);
    SendMessageA(f->window, WM_COMMAND, 882, 0);
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0].verb, "!This will disconnect from 2 Queue Managers.\nDo you want to continue?");
    /* a search hides RAVOLT.OTHER: only what is shown counts */
    SetWindowTextA(f->search, "RAVOLT.OTHER");
    ApplySearch(f);
    AnswerQuestions(1);
    SendMessageA(f->window, WM_COMMAND, 882, 0);
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0].verb, "!This will disconnect from one Queue Manager.\nDo you want to continue?");
    ASSERT_TRUE(PumpUntil([&] { return !((other->putThread.state | other->getThread.state) & QMSTHREAD_RUNNING); }, 20000));
    /* the connection's own report taken only now, after the disconnect
       (a busy frame): it neither asks its first refresh nor connects again */
    LocSetStatus(other, 0, LS_FIRSTREFRESH, 0);
    MQEPostFrame(nullptr, FM_PUT_CONNECTED, 0, other, 0);
    EXPECT_EQ(FirstRefreshesAsked(other), 0);
    EXPECT_EQ(other->putThread.state, 0);
    EXPECT_FALSE(other->status & LS_FIRSTREFRESH);
    EXPECT_TRUE(AppDemo()->putThread.state & 0x4);
    /* taken while the put side, still connected, has its end asked (the
       disconnect came before the thread served it): no get thread, which
       would connect the put side again once it ended, and no refresh */
    ASSERT_EQ(StartPutThread(other), 0);
    ASSERT_TRUE(ReportQueued(f, other));
    MQESetState(&other->putThread, TS_ENDREQ, 0);
    EXPECT_EQ(FirstRefreshesAsked(other), 0);
    EXPECT_EQ(other->getThread.state, 0);
    MQESetState(&other->putThread, 0, TS_ENDREQ);
    EndPutThread(other, 0);
    ASSERT_TRUE(PumpUntil([&] { return !((other->putThread.state | other->getThread.state) & QMSTHREAD_RUNNING); }, 20000));
    Boxes().clear();
    SendMessageA(f->window, WM_COMMAND, 882, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "There are no connected Queue Managers in the list");
    SetWindowTextA(f->search, "");
    ApplySearch(f);
    /* both let go: the question counts them; both connected: nothing asked */
    AnswerQuestions(1);
    SendMessageA(f->window, WM_COMMAND, 882, 0);
    ASSERT_TRUE(PumpUntil([&] { return !(AppDemo()->putThread.state & QMSTHREAD_RUNNING); }, 20000));
    AnswerQuestions(1);
    SendMessageA(f->window, WM_COMMAND, 883, 0);
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0].verb, "!This will attempt to connect to 2 Queue Managers.\nDo you want to continue?");
    ASSERT_TRUE(PumpUntil([&] { return (AppDemo()->putThread.state & 0x4) && (other->putThread.state & 0x4); }, 20000));
    /* the reports taken late asked nothing, and the real connect asks its first refresh */
    EXPECT_TRUE(PumpUntil([&] { return (other->status & LS_FIRSTREFRESH) != 0; }, 20000));
    Boxes().clear();
    AnswerQuestions(1);
    SendMessageA(f->window, WM_COMMAND, 883, 0);
    EXPECT_TRUE(Questions().empty());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "There are no Queue Managers in the list which need to be connected to");
    AppRemoveLocation(other);
    PumpAll();
}

/* A location's end report, taken from the main frame's queue, posted
 * again by a worker through the engine's port as the frame's tree goes:
 * a report posted while the main window changes hands.  A text posted to
 * the tree itself, in the frame's numbers, is counted where it goes: to
 * the tree (taken by it, or still queued for it as it goes) or to the
 * main window; a text block posted to the tree is released as it goes. */
static QMS *lateEnd;
static const WPARAM treeText = 0x7e7;
static int treeTexts, mainTexts;
static WNDPROC mainProc;

static LRESULT CALLBACK ReportsAsTreeGoes(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    MSG queued;
    if (msg == WM_DESTROY && PeekMessageA(&queued, w, FM_TEXT, FM_TEXT, PM_REMOVE) && queued.hwnd == w &&
        queued.wParam == treeText)
        treeTexts++;
    if (msg == FM_TEXT && wp == treeText)
        treeTexts++;
    if (msg == WM_DESTROY && lateEnd)
        std::thread([] { MQEPostFrame(nullptr, FM_PUT_ENDED, 0, lateEnd, 0); }).join();
    return CallWindowProcA(treeProc, w, msg, wp, lp);
}

static LRESULT CALLBACK CountsTreeTexts(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == FM_TEXT && wp == treeText)
        mainTexts++;
    return CallWindowProcA(mainProc, w, msg, wp, lp);
}

/* The main frame closed while a second lives: the second becomes the main
 * frame with the one-second timer and its work (a search typed applies);
 * every report queued for the closed frame, or posted while it went, is
 * taken by the new one: an error is shown; a location's connect report
 * starts its get thread, which reads the answer to the first refresh (the
 * command level); a connected single-connection location deleted goes
 * with its end report.  What was queued for the closed frame's child
 * windows stays theirs, but for a text block, released with them. */
TEST(AppFrames, ClosingTheMainFrameMovesTheTimerAndWhatWasQueuedForIt)
{
    FrameWords *first = AppMain();
    ASSERT_TRUE(AppDemoExpanded(first));
    FrameWords *second = NewFrame();
    ASSERT_NE(second, nullptr);
    HWND old = first->window;
    ASSERT_EQ(AppMqsc("RAVOLT.HAND", "DEFINE QLOCAL(HAND.Q)\n"), 0);
    ASSERT_EQ(AppMqsc("RAVOLT.ONE", "DEFINE QLOCAL(ONE.Q)\n"), 0);
    QMS *hand = AppLocation("RAVOLT.HAND"), *one = AppLocation("RAVOLT.ONE");
    ASSERT_TRUE(hand && one);
    one->flags |= LF_SINGLE;
    ASSERT_TRUE(AppConnect(one));
    ASSERT_TRUE(PumpUntil([&] { return FindLine(second, "RAVOLT.ONE") && FindLine(second, "RAVOLT.HAND"); }));
    LocDelete(&LocTree, one, nullptr);            /* connected: it goes once its thread has ended */
    ASSERT_TRUE(ReportQueued(first, one, FM_PUT_ENDED));
    MSG taken;
    while (PeekMessageA(&taken, old, FM_PUT_ENDED, FM_PUT_ENDED, PM_REMOVE) && (QMS *)taken.lParam != one) {
    }
    ASSERT_EQ((QMS *)taken.lParam, one);
    lateEnd = one;
    treeProc = (WNDPROC)SetWindowLongPtrA(first->tree, GWLP_WNDPROC, (LONG_PTR)ReportsAsTreeGoes);
    ASSERT_EQ(StartPutThread(hand), 0);
    ASSERT_TRUE(ReportQueued(first, hand));
    Boxes().clear();
    treeTexts = mainTexts = 0;
    mainProc = (WNDPROC)SetWindowLongPtrA(second->window, GWLP_WNDPROC, (LONG_PTR)CountsTreeTexts);
    ASSERT_TRUE(PostMessageA(first->tree, FM_TEXT, treeText, 0));
    const size_t big = 64u << 20;                 /* far above what else the run holds */
    void *treeBlock = CSGetMem(big, "treetext");
    ASSERT_NE(treeBlock, nullptr);
    ASSERT_TRUE(PostMessageA(first->tree, FM_TEXT, treeText + 1, (LPARAM)treeBlock));
    ASSERT_TRUE(ShellPostBlock(old, FRM_OPERROR, 0, ErrorBlock(1, "Handed over")));
    CSMEMSTATS before, after;
    CSMemStats(&before);
    CloseFrame(FrameOf(old));
    CSMemStats(&after);
    EXPECT_LT(after.bytes, before.bytes - (int64_t)big / 2) << "the tree's text block was not released";
    lateEnd = nullptr;
    EXPECT_FALSE(IsWindow(old));
    ASSERT_EQ(FrameFirst(), second);
    EXPECT_EQ(Shell.mainWindow, second->window);
    ASSERT_TRUE(PumpUntil([] { return !Boxes().empty(); }));
    EXPECT_EQ(Boxes()[0].text, "Handed over");
    EXPECT_EQ(Boxes()[0].caption, "Ravolt - Operational error");
    EXPECT_EQ(treeTexts, 1);
    EXPECT_EQ(mainTexts, 0);                      /* handed over, it came before the error */
    SetWindowLongPtrA(second->window, GWLP_WNDPROC, (LONG_PTR)mainProc);
    EXPECT_TRUE(PumpUntil([&] { return (hand->getThread.state & QMSTHREAD_RUNNING) && hand->commandLevel == 940; }))
        << "get thread " << hand->getThread.state << ", command level " << hand->commandLevel;
    EXPECT_TRUE(PumpUntil([&] { return !LocFind("RAVOLT.ONE") && !FindLine(second, "RAVOLT.ONE"); }));
    AppRemoveLocation(hand);
    if (QMS *left = LocFind("RAVOLT.ONE"))
        AppRemoveLocation(left);

    int32_t tick = Shell.tick;
    EXPECT_TRUE(PumpUntil([&] { return Shell.tick >= tick + 2; }));
    int32_t saved = Prf.sdelay;
    Prf.sdelay = 100;
    SetWindowTextA(second->search, "NOSUCHLOCATION");
    EXPECT_TRUE(PumpUntil([&] { return !FindLine(second, "RAVOLT.DEMO"); }));
    SetWindowTextA(second->search, "");
    EXPECT_TRUE(PumpUntil([&] { return FindLine(second, "RAVOLT.DEMO") != nullptr; }));
    Prf.sdelay = saved;
    GalleryDialogShot(second->window, "frame_second_main");
}
