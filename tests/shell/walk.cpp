/* The walk's rows, choosing them, the values read back and the modal
 * windows answered (walk.h). */
#include "walk.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>

#include "cmddlg.h"
#include "dlginfo.h"
#include "edpane.h"
#include "pcflists.h"
#include "pcflistwin.h"
#include "pcfwin.h"
#include "prfdata.h"
#include "shellint.h"
#include "shellwork.h"
#include "locstore.h"
#include "locdlg.h"
#include "locdlgwin.h"
#include "tktoolbar.h"
#include "mqi.h"
#include "mq/mqown.h"
#include "pwcache.h"
#include "prefwin.h"

#include <commctrl.h>

/* The location's context menu of a frame's selected location, as a right
 * click would open it now (one popup, built again each time). */
static HMENU LocationMenu(HWND frame)
{
    // The popup handle is created on the first call and then kept for the life of the process;
    // every caller gets this same shared HMENU, so none may destroy it, and each call hands it to
    // LocContextMenu again to fill it for the location selected now.
    static HMENU context;
    if (!context)
        context = CreatePopupMenu();
    FrameWords *f = FrameOf(frame);
    LocContextMenu(FrameGetSelLocation(frame), f ? f->panel : frame, 2, context, 1);
    return context;
}

/* ---- rows ---- */

static void MenuRows(HMENU menu, int via, std::vector<WalkRow> &out)
{
    // Walks the menu by position and recurses into each submenu, tagging every leaf row with the
    // same via; a null menu gives a count of zero, so it adds no rows.
    for (int i = 0, n = menu ? GetMenuItemCount(menu) : 0; i < n; i++) {
        char text[200] = "";
        // The text is read before the submenu test but is kept only for leaf items; a label longer
        // than 199 characters is cut to fit the buffer.
        GetMenuStringA(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
        if (HMENU sub = GetSubMenu(menu, i)) {
            MenuRows(sub, via, out);
            continue;
        }
        UINT id = GetMenuItemID(menu, i);
        if (id == (UINT)-1 || id == 0)
            continue;                 /* separators */
        WalkRow r = {};
        r.via = via;
        r.id = (int32_t)id;
        r.label = text;
        // Records the submenu that actually holds the item rather than the top menu, so a later
        // GetMenuState by command looks in the right place.
        r.menu = menu;
        out.push_back(r);
    }
}

/* The command dialog a child window belongs to (its nearest), else null. */
static HWND OwningDialog(HWND w)
{
    // Starts at the parent, never at w itself, and stops at the first ancestor that is a command
    // dialog, so the nearest one wins.
    for (HWND p = GetParent(w); p; p = GetParent(p))
        if (PCFDialogOf(p))
            return p;
    return nullptr;
}

// Context passed through EnumChildWindows' LPARAM: the window being walked, and the row list that
// ButtonRow appends to.
struct BUTTONS {
    HWND window;
    std::vector<WalkRow> *rows;
};

static BOOL CALLBACK ButtonRow(HWND w, LPARAM lp)
{
    BUTTONS *b = (BUTTONS *)lp;
    HWND owner = OwningDialog(w);
    // Skips a button whose nearest command dialog is a different one nested inside the walked
    // window, for example a pane inside a frame, so that each button is reported once, by its own
    // dialog.
    if (owner && owner != b->window && IsChild(owner, w))
        return TRUE;              /* a pane's own, walked with the pane */
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    LONG style = GetWindowLongA(w, GWL_STYLE);
    LONG type = style & BS_TYPEMASK;
    // lstrcmpiA returns nonzero when the class differs, so only push buttons, default push buttons
    // and owner-drawn buttons become rows; check boxes, radio buttons and group boxes are left
    // out.
    if (lstrcmpiA(cls, "Button") || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_OWNERDRAW))
        return TRUE;
    WalkRow r = {};
    r.via = VIA_BUTTON;
    r.id = GetDlgCtrlID(w);
    r.label = WindowText(w);
    // Keeps the exact HWND so that Control can reuse it later while it still exists.
    r.control = w;
    b->rows->push_back(r);
    return TRUE;
}

/* A command dialog's own keys: F5 its refresh (button 1 "&Refresh"), Alt
 * with the letter after "&" of a button's text that button's action; a
 * letter two buttons share, or that the frame's table takes first (Alt
 * P, Q, S), is left out.  Not yet the message windows' and the frame's
 * panes' (their Refresh and Open rows wait for their own mends). */
static void DialogKeys(HWND window, std::vector<WalkRow> &out)
{
    // Only a top-level command dialog without an editor gets keys: a non-dialog, an editor dialog
    // or a DO_CHILD dialog returns with out unchanged.
    DialogWords *d = WalkDialog(window);
    if (!d || d->editor || (d->optionFlags & DO_CHILD))
        return;
    std::vector<WalkRow> keys;
    // letters collects each mnemonic the first time it is seen; twice starts as P, Q and S, so
    // those three are always excluded, and any letter seen a second time is added to it.
    std::string letters, twice = "PQS";
    // First pass, counting mnemonics only. With buttons "&Add" and "&Apply", the first A goes into
    // letters and the second into twice, so neither button gets an Alt+A row.
    for (const WalkRow &b : out) {
        size_t amp = b.via == VIA_BUTTON ? b.label.find('&') : std::string::npos;
        if (amp == std::string::npos || amp + 1 >= b.label.size() || !isalnum((unsigned char)b.label[amp + 1]))
            continue;
        char c = (char)toupper((unsigned char)b.label[amp + 1]);
        (letters.find(c) == std::string::npos ? letters : twice) += c;
    }
    // Second pass, making the rows; they collect in keys so that appending them does not disturb
    // the loop over out.
    for (const WalkRow &b : out) {
        if (b.via != VIA_BUTTON)
            continue;
        size_t amp = b.label.find('&');
        // When "&" is the last character, label[amp + 1] reads the string's terminating null, so c
        // is 0 and no Alt row is made.
        char c = amp == std::string::npos ? 0 : (char)toupper((unsigned char)b.label[amp + 1]);
        WalkRow r = {};
        r.via = VIA_ACCEL;
        r.id = b.id;
        // A non-null control marks the row as a dialog key; WalkEnabled and WalkPerform test
        // row.control on VIA_ACCEL rows to tell it apart from a frame accelerator, which leaves it
        // null.
        r.control = window;
        if (b.id == 1 && b.label == "&Refresh") {
            // The ACCEL fields are fVirt, key and cmd; cmd 1 matches the Refresh button's id.
            r.key = { FVIRTKEY, VK_F5, 1 };
            r.label = "F5";
            keys.push_back(r);
        }
        if (c && isalnum((unsigned char)c) && twice.find(c) == std::string::npos) {
            // The key is the uppercase character code, which for A to Z and 0 to 9 equals the
            // virtual-key code. The cmd is the button's own id.
            r.key = { (BYTE)(FVIRTKEY | FALT), (WORD)c, (WORD)b.id };
            r.label = std::string("Alt+") + c;
            keys.push_back(r);
        }
    }
    // Key rows go after all the other rows, so they follow the buttons they repeat.
    out.insert(out.end(), keys.begin(), keys.end());
}

DialogWords *WalkDialog(HWND window)
{
    // A frame is excluded even when PCFDialogOf would find a dialog for it.
    return window && !FrameOf(window) ? PCFDialogOf(window) : nullptr;
}

// Collects, in this order: menu rows, push buttons, toolbar buttons, then either the frame's
// accelerators and location context menu (frame) or the dialog's own keys (a command dialog that
// is not a frame).
std::vector<WalkRow> WalkRows(HWND window, bool frame)
{
    std::vector<WalkRow> out;
    DialogWords *d = WalkDialog(window);
    // Lets the window update its menu before the states are read. The message always names the
    // window's menu bar, even when the dialog's own menu is the one read next.
    SendMessageA(window, WM_INITMENU, (WPARAM)GetMenu(window), 0);
    // A command dialog's own menu takes precedence over the window's menu bar.
    MenuRows(d && d->menu ? (HMENU)d->menu : GetMenu(window), VIA_MENU, out);
    BUTTONS buttons = { window, &out };
    EnumChildWindows(window, ButtonRow, (LPARAM)&buttons);
    if (d && d->toolbar) {
        int n = 0;
        const ToolbarButton *b = TbButtons(PCFWnd(d->toolbar), &n);
        // Entries with id 0, separators and stretch fillers are not commands, so they make no
        // rows.
        for (int i = 0; b && i < n; i++)
            if (b[i].id && !(b[i].flags & (TBB_SEP | TBB_STRETCH))) {
                WalkRow r = {};
                r.via = VIA_TOOLBAR;
                r.id = b[i].id;
                r.label = b[i].text ? b[i].text : "";
                r.control = PCFWnd(d->toolbar);
                out.push_back(r);
            }
    }
    if (frame) {
        // At most 64 accelerators are copied; CopyAcceleratorTableA returns how many were copied,
        // and any beyond 64 are dropped.
        ACCEL keys[64];
        int n = CopyAcceleratorTableA(Shell.accelerators, keys, 64);
        for (int i = 0; i < n; i++) {
            WalkRow r = {};
            r.via = VIA_ACCEL;
            r.id = keys[i].cmd;
            r.key = keys[i];
            char name[40];
            // The key is printed as a number, not as a letter: Ctrl and Shift with key code 78
            // gives the label "Ctrl+Shift+78".
            snprintf(name, sizeof name, "%s%s%s%u", (keys[i].fVirt & FCONTROL) ? "Ctrl+" : "",
                     (keys[i].fVirt & FSHIFT) ? "Shift+" : "", (keys[i].fVirt & FALT) ? "Alt+" : "",
                     (unsigned)keys[i].key);
            r.label = name;
            out.push_back(r);
        }
        // These rows keep the shared popup as their menu, so their states are read from it as it
        // was last filled.
        MenuRows(LocationMenu(window), VIA_CONTEXT, out);
    }
    if (d && !frame)
        DialogKeys(window, out);
    return out;
}

/* The menu a right click pops up, as the user meets it: caught once its
 * owner has answered WM_INITMENUPOPUP, its rows and their states read
 * there (a command dialog's pop-up goes when it closes) and closed
 * unchosen. */
static bool catching;
// The owner recorded in control is the window that received WM_INITMENUPOPUP, so that the chosen
// command is later sent back to that window.
static std::vector<WalkRow> caughtRows;     /* VIA_CONTEXT, control: its owner */
// Keyed by command id, so if a popup holds the same id twice, the state of the later row is the
// one kept.
static std::map<int32_t, UINT> caughtStates;

static LRESULT CALLBACK CatchPopup(int code, WPARAM wp, LPARAM lp)
{
    const CWPRETSTRUCT *m = (const CWPRETSTRUCT *)lp;
    // WH_CALLWNDPROCRET runs after the owner has handled the message, so the states read here are
    // the ones it has just set. Clearing catching makes only the first popup after the click
    // count.
    if (code == HC_ACTION && m->message == WM_INITMENUPOPUP && catching) {
        catching = false;
        MenuRows((HMENU)m->wParam, VIA_CONTEXT, caughtRows);
        for (WalkRow &r : caughtRows) {
            caughtStates[r.id] = GetMenuState(r.menu, (UINT)r.id, MF_BYCOMMAND);
            r.control = m->hwnd;
        }
        // A thread timer with no window fires from the popup's own modal loop; after 50 ms it
        // kills itself, so it fires once, and EndMenu closes the popup without choosing anything.
        SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) {
            KillTimer(nullptr, timer);
            EndMenu();
        });
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

/* A right click over a window (over: the control clicked) at (x, y). */
static void CatchRightClick(HWND window, HWND over, int x, int y)
{
    // Order matters: clear the results, arm the flag, hook this thread only, then send.
    // SendMessage runs the popup's whole modal loop before it returns, so the hook and the timer
    // do their work inside it.
    caughtRows.clear();
    caughtStates.clear();
    catching = true;
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROCRET, CatchPopup, nullptr, GetCurrentThreadId());
    SendMessageA(window, WM_CONTEXTMENU, (WPARAM)over, MAKELPARAM(x, y));
    UnhookWindowsHookEx(hook);
    // Reset in case no popup appeared and the hook never cleared the flag; PumpAll then drains
    // whatever the closed popup left queued.
    catching = false;
    PumpAll();
}

std::vector<WalkRow> WalkTreeMenuRows(HWND frame)
{
    FrameWords *f = FrameOf(frame);
    if (!f || !f->tree)
        return {};
    RECT r;
    GetWindowRect(f->tree, &r);
    // WM_CONTEXTMENU takes screen coordinates, so the click lands 20 pixels in from the tree's
    // top-left corner on screen.
    CatchRightClick(f->tree, f->tree, r.left + 20, r.top + 20);
    return caughtRows;
}

/* A command dialog's pop-up, by a right click over its status line: made
 * anew each time, its rows keep no menu. */
static void ReadDialogPopup(HWND window)
{
    // GA_ROOT gives the top-level window, so a pane's dialog is activated through its frame or
    // dialog.
    SetActiveWindow(GetAncestor(window, GA_ROOT));   /* the dialog it pops for */
    DialogWords *d = WalkDialog(window);
    // Without a status line, the click is aimed at the window itself.
    HWND over = d && d->statusWindow ? PCFWnd(d->statusWindow) : window;
    RECT r;
    GetWindowRect(over, &r);
    // Clicks 4 pixels in from the left edge, halfway down the status line.
    CatchRightClick(window, over, r.left + 4, (r.top + r.bottom) / 2);
    for (WalkRow &row : caughtRows)
        row.menu = nullptr;
}

std::vector<WalkRow> WalkPopupRows(HWND window)
{
    ReadDialogPopup(window);
    return caughtRows;
}

std::string WalkPopupDiffers(HWND window)
{
    DialogWords *d = WalkDialog(window);
    if (!d || !d->menu)
        return "";
    // The popup is read first; the menu bar is then brought up to date and compared with it,
    // command by command.
    ReadDialogPopup(window);
    HMENU bar = (HMENU)d->menu;
    SendMessageA(window, WM_INITMENU, (WPARAM)bar, 0);
    std::string out;
    // Turns a state into words: "grey" when grayed or disabled, otherwise "enabled", with "
    // checked" added when checked.
    auto said = [](UINT s) {
        return std::string(s & (MF_GRAYED | MF_DISABLED) ? "grey" : "enabled") + (s & MF_CHECKED ? " checked" : "");
    };
    // No caught states means the right click opened no popup at all.
    if (caughtStates.empty())
        return "no pop-up\n";
    for (const auto &[id, popped] : caughtStates) {
        UINT shown = GetMenuState(bar, (UINT)id, MF_BYCOMMAND);
        // GetMenuState gives -1 when the bar has no such command; that is reported as "none". A
        // report line reads, for example, "205: pop-up grey, menu enabled".
        if (shown == (UINT)-1 || said(popped) != said(shown))
            out += std::to_string(id) + ": pop-up " + said(popped) + ", menu " +
                   (shown == (UINT)-1 ? "none" : said(shown)) + "\n";
    }
    return out;
}

const char *WalkViaName(int via)
{
    // Values 0 to 4 index the names in this order; anything outside that range gives "?".
    static const char *names[] = { "menu", "button", "toolbar", "key", "context" };
    return via >= 0 && via < 5 ? names[via] : "?";
}

/* A toolbar button's state; the point that presses it, found as the
 * user finds it (pressed, and let go outside when it is another). */
static bool ToolbarEnabled(HWND bar, int32_t id)
{
    // The first button with the id decides; an id that is not on the bar counts as disabled.
    int n = 0;
    const ToolbarButton *b = TbButtons(bar, &n);
    for (int i = 0; b && i < n; i++)
        if (b[i].id == id)
            return !(b[i].flags & TBB_DISABLED);
    return false;
}

// Probes a grid of points 4 pixels apart across and 8 down, starting at (2,4). A client area of
// 100x24 gives 25 columns and 3 rows, so 75 probes. At each point it presses, sees which button's
// pressed bit flipped, and either keeps the press or lets go.
static bool ToolbarPoint(HWND bar, int32_t id, LPARAM *at)
{
    RECT client;
    GetClientRect(bar, &client);
    for (int y = 4; y < client.bottom; y += 8)
        for (int x = 2; x < client.right; x += 4) {
            LPARAM p = MAKELPARAM(x, y);
            int n = 0;
            const ToolbarButton *b = TbButtons(bar, &n);
            // The flags are taken before each press, and the array is fetched again after it, so
            // the comparison is by position and sees only the change this press made.
            std::vector<uint32_t> was;
            for (int i = 0; b && i < n; i++)
                was.push_back(b[i].flags);
            SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, p);
            b = TbButtons(bar, &n);
            int32_t pressed = 0;
            // Stops at the shorter of the two lists in case the button count changed, and takes
            // the last button whose pressed bit flipped.
            for (int i = 0; b && i < n && i < (int)was.size(); i++)
                if ((b[i].flags ^ was[i]) & TBB_PRESSED)
                    pressed = b[i].id;
            if (pressed == id) {
                *at = p;
                return true;
            }
            // Releasing far outside the client area undoes the press without clicking the wrong
            // button.
            SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(-1000, -1000));
        }
    return false;
}

/* A control of a window by its id, at any depth, of a class when cls is
 * given; the first found, else null. */
struct FINDCONTROL {
    // The id to match; cls is an optional class filter compared without case; found holds the
    // first match or null.
    int32_t id;
    const char *cls;
    HWND found;
};

// EnumChildWindows visits every descendant, hence "any depth". The callback always returns TRUE
// and only fills found while it is empty, so the first match in enumeration order is kept.
static BOOL CALLBACK ControlById(HWND w, LPARAM lp)
{
    FINDCONTROL *f = (FINDCONTROL *)lp;
    char cls[32] = "";
    if (f->cls)
        GetClassNameA(w, cls, sizeof cls);
    if (!f->found && GetDlgCtrlID(w) == f->id && (!f->cls || !lstrcmpiA(cls, f->cls)))
        f->found = w;
    return TRUE;
}

// A null window returns null without enumerating anything.
HWND WalkControl(HWND window, int32_t id, const char *cls)
{
    FINDCONTROL f = { id, cls, nullptr };
    if (window)
        EnumChildWindows(window, ControlById, (LPARAM)&f);
    return f.found;
}

/* ---- switches: what greys what ---- */

static int SwitchKind(HWND w)
{
    // Returns 'e' for an editable edit, 'c' for any kind of check box, 'r' for a radio button and
    // 0 for anything else; a hidden or disabled control is always 0.
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    LONG style = GetWindowLongA(w, GWL_STYLE), type = style & BS_TYPEMASK;
    if (!IsWindowVisible(w) || !IsWindowEnabled(w))
        return 0;
    if (!lstrcmpiA(cls, "Edit"))
        return style & ES_READONLY ? 0 : 'e';
    if (lstrcmpiA(cls, "Button"))
        return 0;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE)
        return 'c';
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ? 'r' : 0;
}

/* The combo box whose edit a control is, else null. */
static HWND ComboOf(HWND edit)
{
    char cls[32] = "";
    GetClassNameA(GetParent(edit), cls, sizeof cls);
    // An edit counts as a combo box's edit only when its direct parent has the ComboBox class.
    return lstrcmpiA(cls, "ComboBox") ? nullptr : GetParent(edit);
}

int32_t WalkSwitchId(HWND sw)
{
    // A combo box's edit is reported under the combo box's id, so it is identified the way the
    // dialog's handler sees it.
    return GetDlgCtrlID(ComboOf(sw) ? ComboOf(sw) : sw);
}

static BOOL CALLBACK SwitchOf(HWND w, LPARAM lp)
{
    // Keeps only controls with a positive id; a combo box's edit also needs the combo box itself
    // to be enabled.
    if (SwitchKind(w) && WalkSwitchId(w) > 0 && (!ComboOf(w) || IsWindowEnabled(ComboOf(w))))
        ((std::vector<HWND> *)lp)->push_back(w);
    return TRUE;
}

std::vector<HWND> WalkSwitches(HWND window)
{
    std::vector<HWND> out;
    // Command dialogs and frames yield an empty list; only windows of their own are searched.
    if (window && !WalkDialog(window) && !FrameOf(window))
        EnumChildWindows(window, SwitchOf, (LPARAM)&out);
    return out;
}

static BOOL CALLBACK TabsOf(HWND w, LPARAM lp)
{
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (!lstrcmpiA(cls, WC_TABCONTROLA))
        ((std::vector<HWND> *)lp)->push_back(w);
    return TRUE;
}

std::vector<HWND> WalkTabs(HWND window)
{
    std::vector<HWND> tabs;
    if (window)
        EnumChildWindows(window, TabsOf, (LPARAM)&tabs);
    return tabs;
}

static BOOL CALLBACK EnabledOf(HWND w, LPARAM lp)
{
    int id = GetDlgCtrlID(w);
    // Records every control with a usable id together with whether it is enabled now, so two such
    // lists can be compared by HWND.
    if (id > 0 && id != 0xffff)
        ((std::vector<std::pair<HWND, bool>> *)lp)->push_back({ w, IsWindowEnabled(w) != 0 });
    return TRUE;
}

static std::vector<std::pair<HWND, bool>> Enabling(HWND window)
{
    std::vector<std::pair<HWND, bool>> out;
    // Pumps first so that updates posted by the last change have taken effect before the states
    // are read.
    PumpAll();
    EnumChildWindows(window, EnabledOf, (LPARAM)&out);
    return out;
}

/* An edit's text set as typed: its dialog told of the change (a combo
 * box's edit: as its box tells it). */
static void Type(HWND window, HWND edit, const std::string &text)
{
    // Only the text is set; the change notification is then sent to window itself rather than to
    // the edit's parent.
    SetWindowTextA(edit, text.c_str());
    HWND combo = ComboOf(edit);
    if (!combo) {
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), EN_CHANGE), (LPARAM)edit);
        return;
    }
    // A combo box's edit announces a change as the combo box does: CBN_EDITUPDATE, then
    // CBN_EDITCHANGE, both carrying the combo box's id and handle.
    for (WORD code : { (WORD)CBN_EDITUPDATE, (WORD)CBN_EDITCHANGE })
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), code), (LPARAM)combo);
}

/* The other radio button of the group a radio button is in that is
 * chosen, or null. */
static HWND Chosen(HWND radio)
{
    // The group here means every radio button with the same parent, not a WS_GROUP run.
    for (HWND s = GetWindow(GetParent(radio), GW_CHILD); s; s = GetWindow(s, GW_HWNDNEXT))
        if (s != radio && SwitchKind(s) == 'r' && SendMessageA(s, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return s;
    return nullptr;
}

// Sets the switch both ways, records which controls are enabled each way, puts it back, and lists
// the controls that changed, in ascending id order. "+12 -40" means control 12 is enabled and 40
// disabled when the switch is on, and the reverse when it is off.
std::string WalkSwitchEffect(HWND window, HWND sw)
{
    std::vector<std::pair<HWND, bool>> off, on;
    int kind = SwitchKind(sw);
    // For an edit, "off" is empty text and "on" is any text at all (here "7"); the original text
    // is typed back afterwards.
    if (kind == 'e') {
        std::string kept = WindowText(sw);
        Type(window, sw, "");
        off = Enabling(window);
        Type(window, sw, "7");
        on = Enabling(window);
        Type(window, sw, kept);
    } else if (kind == 'r') {
        HWND first = Chosen(sw);
        // Nothing is reported for a radio button that is already chosen, or for one in a group
        // with nothing chosen.
        if (!first || SendMessageA(sw, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return "";
        off = Enabling(window);
        // Clicking this one gives "on"; clicking the one chosen before restores the group.
        SendMessageA(sw, BM_CLICK, 0, 0);
        on = Enabling(window);
        SendMessageA(first, BM_CLICK, 0, 0);
    } else if (kind == 'c') {
        // The current state is stored as on or off according to whether the box is checked; one
        // click gives the other side and a second click puts the box back.
        bool checked = SendMessageA(sw, BM_GETCHECK, 0, 0) == BST_CHECKED;
        (checked ? on : off) = Enabling(window);
        SendMessageA(sw, BM_CLICK, 0, 0);
        (checked ? off : on) = Enabling(window);
        SendMessageA(sw, BM_CLICK, 0, 0);
    }
    PumpAll();
    // Pairs the two lists by HWND and skips the switch and its combo box. Keying by id sorts the
    // output and collapses duplicates.
    std::map<int, std::string> flips;
    for (const auto &a : on)
        for (const auto &b : off)
            if (a.first == b.first && a.first != sw && a.first != ComboOf(sw) && a.second != b.second)
                flips[GetDlgCtrlID(a.first)] = (a.second ? "+" : "-") + std::to_string(GetDlgCtrlID(a.first));
    std::string out;
    for (const auto &f : flips)
        out += (out.empty() ? "" : " ") + f.second;
    return out;
}

/* A row's control in the window as it is now (it may have been made
 * again since the rows were read). */
static HWND Control(HWND window, const WalkRow &row)
{
    // Toolbar rows always take the dialog's current toolbar; any other row keeps its stored
    // control while that still exists and belongs to window, and otherwise falls back to the first
    // Button with the row's id.
    if (row.via == VIA_TOOLBAR) {
        DialogWords *d = WalkDialog(window);
        return d && d->toolbar ? PCFWnd(d->toolbar) : nullptr;
    }
    if (IsWindow(row.control) && (GetAncestor(row.control, GA_ROOT) == window || IsChild(window, row.control)))
        return row.control;
    return WalkControl(window, row.id, "Button");
}

// Answers according to how the row is reached. Menu rows and frame accelerators fall through to
// the menu bar's state after WM_INITMENU, where a command the bar lacks (-1) counts as enabled.
bool WalkEnabled(HWND window, const WalkRow &row)
{
    HWND control = Control(window, row);
    switch (row.via) {
    case VIA_BUTTON:
        return control && IsWindowEnabled(control);
    case VIA_TOOLBAR:
        return control && ToolbarEnabled(control, row.id) && IsWindowVisible(control);
    case VIA_CONTEXT:
        // A dialog's pop-up row opens the pop-up again on every call; an id the pop-up no longer
        // holds counts as disabled.
        if (!row.menu) {              /* a dialog's pop-up, as it shows now */
            ReadDialogPopup(window);
            return caughtStates.count(row.id) && !(caughtStates[row.id] & (MF_GRAYED | MF_DISABLED));
        }
        return !(GetMenuState(row.menu, (UINT)row.id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
    case VIA_ACCEL:
        if (row.control) {            /* a dialog's key: as its button */
            HWND button = WalkControl(window, row.id, "Button");
            return button && IsWindowEnabled(button);
        }
        break;
    }
    DialogWords *d = WalkDialog(window);
    HMENU bar = d && d->menu ? (HMENU)d->menu : GetMenu(window);
    SendMessageA(window, WM_INITMENU, (WPARAM)bar, 0);
    UINT state = GetMenuState(bar, (UINT)row.id, MF_BYCOMMAND);
    return state == (UINT)-1 || !(state & (MF_GRAYED | MF_DISABLED));
}

/* ---- what a toolbar button shows ---- */

/* The button of a toolbar row: the one of its command with its text (a
 * command given two buttons shows each row its own), else the first. */
static int ButtonOf(const ToolbarButton *b, int n, const WalkRow &row)
{
    // Prefers the button whose id and text both match the row; otherwise the first button with the
    // id; -1 when there is none.
    int first = -1;
    for (int i = 0; i < n; i++)
        if (b[i].id == row.id) {
            if (b[i].text && row.label == b[i].text)
                return i;
            first = first < 0 ? i : first;
        }
    return first;
}

std::string WalkTooltip(HWND window, const WalkRow &row)
{
    HWND bar = Control(window, row);
    int n = 0;
    const ToolbarButton *b = bar ? TbButtons(bar, &n) : nullptr;
    int i = b ? ButtonOf(b, n, row) : -1;
    if (i < 0)
        return "(no button)";
    /* what the tooltip asks its toolbar for when it shows */
    NMTTDISPINFOA di = {};
    // The tool id sent is the button's position plus one, so the button at index 0 is asked about
    // as tool 1.
    di.hdr.code = TTN_GETDISPINFOA;
    di.hdr.idFrom = (UINT_PTR)i + 1;
    SendMessageA(bar, WM_NOTIFY, 0, (LPARAM)&di);
    // Only the lpszText pointer is read back; null gives an empty string.
    return di.lpszText ? di.lpszText : "";
}

/* A bitmap's pixels, as 32-bit colours. */
static std::vector<uint32_t> Pixels(HBITMAP bm)
{
    BITMAP info = {};
    if (!bm || !GetObjectA(bm, sizeof info, &info))
        return {};
    // One 32-bit value per pixel. The positive biHeight asks for bottom-up rows, and both bitmaps
    // compared are read the same way.
    std::vector<uint32_t> px((size_t)info.bmWidth * (size_t)info.bmHeight);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = info.bmWidth;
    bi.bmiHeader.biHeight = info.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    // GetDIBits needs a device context, and the screen's DC is borrowed here and released straight
    // after the copy.
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, bm, 0, (UINT)info.bmHeight, px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    return px;
}

// Loads the bitmap resource numbered picture from the program's own module and compares its pixels
// with the button's normal bitmap; different sizes give vectors of different length, so the result
// is false. Only the loaded copy is deleted; the button's bitmap is left alone.
bool WalkPictureIs(HWND window, const WalkRow &row, int32_t picture)
{
    HWND bar = Control(window, row);
    int n = 0;
    const ToolbarButton *b = bar ? TbButtons(bar, &n) : nullptr;
    HBITMAP own = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(picture));
    bool same = false;
    int i = b ? ButtonOf(b, n, row) : -1;
    if (i >= 0) {
        std::vector<uint32_t> shown = Pixels((HBITMAP)b[i].normal);
        same = own && !shown.empty() && shown == Pixels(own);
    }
    if (own)
        DeleteObject(own);
    return same;
}

/* ---- answering modal windows ---- */

static std::set<HWND> baseline;
// One thread timer, or 0 while stopped; baseline holds the windows that existed before the row ran
// plus every window already answered, so each modal window is answered once.
static UINT_PTR answerTimer;

// A function-local static so that the record lives across rows; nothing in this code clears it.
std::vector<std::string> &ModalsMet(void)
{
    static std::vector<std::string> met;
    return met;
}

// Appends the text of every non-button child after " | ", so a record reads like "#32770 'Caption'
// | the message".
static BOOL CALLBACK StaticTexts(HWND w, LPARAM lp)
{
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    std::string t = WindowText(w);
    if (!t.empty() && lstrcmpiA(cls, "Button"))
        *(std::string *)lp += " | " + t;
    return TRUE;
}

// Zero picks the refusing answers, nonzero the agreeing ones; it stays set until changed again.
static int answerYes;

void WalkAnswerYes(int yes)
{
    answerYes = yes;
}

/* The button that answers: "No" (else "Cancel", "Close", "OK"), or "Yes"
 * (else "OK") when asked to agree; its label without blanks and "&". */
static BOOL CALLBACK Refusal(HWND w, LPARAM lp)
{
    // found[0] holds the best button so far and found[1] its place in the list, stored as an HWND.
    // An earlier entry wins whatever the child order: with children "OK" and then "Cancel" when
    // refusing, Cancel (1) replaces OK (3).
    static const char *const no[] = { "No", "Cancel", "Close", "OK" };
    static const char *const yes[] = { "Yes", "OK" };
    std::string t;
    for (char c : WindowText(w))
        if (c != ' ' && c != '&')
            t += c;
    HWND *found = (HWND *)lp;
    const char *const *answers = answerYes ? yes : no;
    int count = answerYes ? 2 : 4;
    for (int i = 0; i < count; i++)
        if (t == answers[i] && (!found[0] || i < (int)(intptr_t)found[1])) {
            found[0] = w;
            found[1] = (HWND)(intptr_t)i;
        }
    return TRUE;
}

static BOOL CALLBACK AnswerOne(HWND w, LPARAM)
{
    // Child windows, hidden windows and windows in the baseline are never answered.
    if (!IsWindowVisible(w) || baseline.count(w) || (GetWindowLongA(w, GWL_STYLE) & WS_CHILD))
        return TRUE;
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    HWND owner = GetWindow(w, GW_OWNER);
    // Only a standard dialog-class window, or a window whose owner is disabled, as a modal one
    // leaves it, is answered.
    if (strcmp(cls, "#32770") && !(owner && !IsWindowEnabled(owner)))
        return TRUE;
    std::string text = std::string(cls) + " '" + WindowText(w) + "'";
    EnumChildWindows(w, StaticTexts, (LPARAM)&text);
    ModalsMet().push_back(text);
    // Added to the baseline at once, so the next tick ignores the window even if it is still open.
    baseline.insert(w);
    HWND found[2] = { nullptr, nullptr };
    EnumChildWindows(w, Refusal, (LPARAM)found);
    HWND no = found[0];
    // Posted rather than sent, so the answer runs in the dialog's own loop after this callback
    // returns. Without a matching button, IDCANCEL is posted with no control.
    if (no)
        PostMessageA(w, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(no), BN_CLICKED), (LPARAM)no);
    else
        PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

/* Runs in every message loop of the thread, modal ones included (while
 * a row runs, or while a row is prepared). */
static void CALLBACK Answer(HWND, UINT, UINT_PTR, DWORD)
{
    // A thread timer with no window fires from whatever loop is dispatching, including the modal
    // loops of dialog and message boxes, every 150 ms.
    EnumThreadWindows(GetCurrentThreadId(), AnswerOne, 0);
}

void WalkStartAnswering(void)
{
    // Calling this again while the timer runs changes nothing.
    if (!answerTimer)
        answerTimer = SetTimer(nullptr, 0, 150, Answer);
}

void WalkStopAnswering(void)
{
    if (answerTimer)
        KillTimer(nullptr, answerTimer);
    answerTimer = 0;
}

static BOOL CALLBACK Known(HWND w, LPARAM)
{
    baseline.insert(w);
    return TRUE;
}

// Resets the baseline to every window the thread has now, so only windows the row opens are
// answered; the row is then carried out by how it is reached, and the queue is pumped so that
// posted work finishes before the caller looks.
void WalkPerform(HWND window, const WalkRow &row)
{
    baseline.clear();
    EnumThreadWindows(GetCurrentThreadId(), Known, 0);
    switch (row.via) {
    case VIA_MENU: case VIA_CONTEXT:
        /* a popped menu's row goes to the window the menu was popped for
           (a dialog's own pop-up: the dialog as it is now) */
        SendMessageA(row.control && row.menu ? row.control : window, WM_COMMAND, MAKEWPARAM(row.id, 0), 0);
        break;
    // Sends BN_CLICKED to the button's parent, so a button on a tab page that is not shown can
    // still be pressed.
    case VIA_BUTTON: {
        /* what a click of the button sends (its tab may not be shown) */
        HWND b = Control(window, row);
        if (b)
            SendMessageA(GetParent(b), WM_COMMAND, MAKEWPARAM(row.id, BN_CLICKED), (LPARAM)b);
        break;
    }
    // ToolbarPoint leaves the button pressed at the point it found; releasing at that same point
    // completes the click. When no point presses it, a diagnostic line lists the client size and
    // each button's id, width and hex flags.
    case VIA_TOOLBAR: {
        HWND bar = Control(window, row);
        LPARAM at = 0;
        if (bar && ToolbarPoint(bar, row.id, &at))
            SendMessageA(bar, WM_LBUTTONUP, 0, at);   /* pressed there: let go */
        else {
            int n = 0;
            const ToolbarButton *b = bar ? TbButtons(bar, &n) : nullptr;
            RECT rc = {};
            GetClientRect(bar, &rc);
            printf("walk: toolbar %d not found in %ldx%ld:", row.id, rc.right, rc.bottom);
            for (int i = 0; b && i < n; i++)
                printf(" %d/%d/%x", b[i].id, b[i].width, b[i].flags);
            printf("\n");
        }
        break;
    }
    case VIA_ACCEL: {
        bool ctrl = row.key.fVirt & FCONTROL, shift = row.key.fVirt & FSHIFT, alt = row.key.fVirt & FALT;
        FrameWords *f = FrameOf(window);
        // A frame's keys go to its tree when it has one, otherwise to the window.
        HWND at = f && f->tree ? f->tree : window;
        // A dialog key goes to whichever control takes the focus after the dialog is activated and
        // focused.
        if (row.control) {            /* a dialog's key, where its focus is */
            SetActiveWindow(GetAncestor(window, GA_ROOT));
            SetFocus(window);
            at = GetFocus() ? GetFocus() : window;
        }
        // A virtual key is sent with its modifiers; any other key is sent as WM_CHAR with a repeat
        // count of 1.
        if (row.key.fVirt & FVIRTKEY)
            LoopKey(at, row.key.key, ctrl, shift, alt);
        else
            LoopMessage(at, WM_CHAR, row.key.key, 1);
        break;
    }
    }
    PumpAll();
}

/* ---- values read back ---- */

static std::string Hex(uint64_t v)
{
    // Lowercase hexadecimal with no prefix, so 255 gives "ff".
    char b[24];
    snprintf(b, sizeof b, "%llx", (unsigned long long)v);
    return b;
}

// The ids of the checked leaf items, each followed by a space, in menu order with submenus
// expanded where they stand.
static std::string Checked(HMENU menu)
{
    std::string out;
    for (int i = 0, n = menu ? GetMenuItemCount(menu) : 0; i < n; i++) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            out += Checked(sub);
            continue;
        }
        if (GetMenuState(menu, (UINT)i, MF_BYPOSITION) & MF_CHECKED)
            out += std::to_string(GetMenuItemID(menu, i)) + " ";
    }
    return out;
}

/* The editor's state as named values: cursor, selection anchor and mark
 * ("line,column"), descriptor and data lengths, top line and line count,
 * insert mode. */
static void Editor(Snapshot &s, const std::string &p, const PCFDATA *ed)
{
    // Each key carries the prefix p, so "dialog." gives "dialog.cursor" and "dialog.anchor".
    if (!ed) {
        s[p + "editor"] = "none";
        return;
    }
    auto at = [](int line, int column) { return std::to_string(line) + "," + std::to_string(column); };
    s[p + "cursor"] = at(ed->cursor.line, ed->cursor.column);
    s[p + "anchor"] = at(ed->anchor.line, ed->anchor.column);
    s[p + "mark"] = at(ed->mark.line, ed->mark.column);
    s[p + "descriptor"] = std::to_string(ed->descriptor.length);
    s[p + "data"] = std::to_string(ed->data.length);
    s[p + "top"] = std::to_string((int)ed->scroll.top);
    s[p + "lines"] = std::to_string((int)ed->scroll.lineCount);
    s[p + "insert"] = std::to_string(ed->insertMode);
}

/* Whether the message differs from its copy as loaded or last sent (the
 * copies are blocks of a word, the length, then the bytes). */
static bool Differs(const CSDATA *now, const void *saved)
{
    // A saved copy's length is the second 32-bit word, at byte 4, and its bytes start at byte 8. A
    // null copy counts as length 0, so it differs only from a non-empty message.
    uint32_t length = 0;
    if (saved)
        memcpy(&length, (const char *)saved + 4, 4);
    return length != now->length || (length && memcmp(now->data, (const char *)saved + 8, length));
}

static bool Edited(const PCFDATA *ed)
{
    // The data is compared only when it is not deferred or a saved copy exists; the descriptor is
    // always compared.
    return ((!ed->savedDataDeferred || ed->savedData) && Differs(&ed->data, ed->savedData)) ||
           Differs(&ed->descriptor, ed->savedDescriptor);
}

/* A digest of the values the dialog's fields show. */
static std::string Values(DialogWords *d)
{
    // Walks the field entries up to the first one with no field, skipping headings, messages and
    // fields that store no value, and joins each value text with "|".
    std::string all;
    char buffer[1100];
    for (PCFFieldEntry *e = d->definition ? d->definition->fields : nullptr; e && e->field && d->dataArea; e++)
        if (e->field->type == PCFT_HEADING || e->field->type == PCFT_MESSAGE || !PCFStoresValue(e))
            continue;
        else if (const char *v = PCFValueText(d->dataArea, e, 0, buffer, sizeof buffer, 1))
            all += std::string(v) + "|";
    // A 32-bit hash folded byte by byte (xor, then multiply) catches changes beyond the 120
    // characters that are shown.
    uint32_t h = 2166136261u;
    for (unsigned char c : all)
        h = (h ^ c) * 16777619u;
    return Hex(h) + " " + all.substr(0, 120);
}

static void ObserveDialog(Snapshot &s, DialogWords *d, const std::string &p)
{
    // Adds nothing for a missing dialog or one without a window; every key it adds starts with p.
    if (!d || !d->window)
        return;
    HWND w = PCFWnd(d->window);
    s[p + "status"] = WindowText(PCFWnd(d->statusWindow));
    // Only a top-level dialog's title is recorded; a DO_CHILD pane's title is not.
    if (!(d->optionFlags & DO_CHILD))
        s[p + "title"] = WindowText(w);
    const struct { const char *name; int on; } parts[] = {
        { "buttons", !!(d->stateFlags & DF_SHOW_BUTTONS) }, { "fields", !!(d->stateFlags & DF_SHOW_FIELDS) },
        { "filterbar", !!(d->stateFlags & DF_SHOW_FILTER) }, { "toolbar", !!(d->optionFlags & DO_TOOLBAR) },
        { "qmlist", !!(d->optionFlags & DO_QMLIST) }, { "colfilter", !!(d->displayFlags & 0x800000) },
        { "split", !!(d->stateFlags & DF_SPLIT_TOGGLE) }, { "hidesys", !!(d->optionFlags & DO_HIDE_SYSTEM) },
        { "atopen", !!(d->stateFlags & DF_REFRESH_AT_OPEN) },
    };
    for (const auto &part : parts)
        s[p + part.name] = part.on ? "on" : "off";
    // The title-mode bits are shifted down 24 before printing.
    s[p + "titles"] = Hex((d->stateFlags & DF_TITLE_MODES) >> 24);
    s[p + "view"] = Hex(d->viewOptions);
    const struct { const char *name; uint32_t value; } words[] = {
        { "words0", d->viewWords[0] }, { "words1", d->viewWords[1] }, { "numeric0", d->numericWords[0] },
        { "numeric1", d->numericWords[1] }, { "body", d->bodyKind }, { "switches0", d->viewSwitches[0] },
        { "switches1", d->viewSwitches[1] },
    };
    for (const auto &word : words)
        s[p + word.name] = Hex(word.value);
    s[p + "rows"] = std::to_string(d->rowCounts[0]);
    // List data is recorded only for dialogs whose definition has a list.
    if (d->definition && d->definition->list) {
        PCFROW *row = nullptr;
        s[p + "selected"] = std::to_string(PCFSelectedRows(d, &row, nullptr));
        PCFLISTSTATE *st = PCFListState(d);
        s[p + "shown"] = std::to_string(st ? st->count : 0);
        std::string widths;
        int shown = 0;            /* the columns shown (a width of their own) */
        if (st)
            for (uint32_t i = 0; i < st->colCount; i++) {
                widths += std::to_string(st->cols[i].width) + " ";
                shown += st->cols[i].width > 0;
            }
        s[p + "widths"] = widths;
        s[p + "columns"] = std::to_string(shown);
    }
    s[p + "sent"] = std::to_string(d->first.sequence);
    s[p + "checks"] = Checked((HMENU)d->menu);
    std::string ticks;
    int n = 0;
    const ToolbarButton *tb = d->toolbar ? TbButtons(PCFWnd(d->toolbar), &n) : nullptr;
    for (int i = 0; tb && i < n; i++)
        if (tb[i].flags & TBB_TICKED)
            ticks += std::to_string(tb[i].id) + " ";
    s[p + "ticks"] = ticks;
    if (d->filterWindow)
        s[p + "filter"] = WindowText(PCFWnd(d->filterWindow));
    if (d->dlgInfo)
        s[p + "deffilter"] = d->dlgInfo->dftFilter ? d->dlgInfo->dftFilter : "";
    s[p + "refresh"] = std::to_string(d->refreshRate);
    if (p == "owner.")                /* what its own windows set in it */
        s[p + "options"] = Hex(d->optionFlags & 0x1000c);
    s[p + "values"] = Values(d);
    Editor(s, p, d->editor);
    char value[100] = "";
    // Position and message id are recorded only when their value text could be had.
    if (d->editor && PCFGetValueText(d, MYPCFA_POSITION, value, sizeof value))
        s[p + "position"] = value;
    if (d->editor && PCFGetValueText(d, MYPCFA_MSGID, value, sizeof value))
        s[p + "msgid"] = value;
    if (d->editor)
        s[p + "edited"] = Edited(d->editor) ? "yes" : "no";
    s[p + "statusflags"] = Hex(d->statusFlags);
    // Empty when the dialog has no first location.
    s[p + "location"] = d->first.location ? d->first.location->qmName : "";
}

// Records each visible or minimized top-level window under "window <hex handle>" as "class 'title'
// minimized at x,y wxh"; when not minimized, that word is left blank.
static BOOL CALLBACK TopWindow(HWND w, LPARAM lp)
{
    if ((!IsWindowVisible(w) && !IsIconic(w)) || (GetWindowLongA(w, GWL_STYLE) & WS_CHILD))
        return TRUE;
    char cls[40] = "", b[400];
    GetClassNameA(w, cls, sizeof cls);
    RECT r;
    GetWindowRect(w, &r);
    snprintf(b, sizeof b, "%s '%s' %s at %ld,%ld %ldx%ld", cls, WindowText(w).c_str(), IsIconic(w) ? "minimized" : "",
             r.left, r.top, r.right - r.left, r.bottom - r.top);
    (*(Snapshot *)lp)["window " + Hex((uintptr_t)w)] = b;
    return TRUE;
}

/* The clipboard's text (its first 200 characters), and its hex bytes
 * under the editor's own format. */
static void Clipboard(Snapshot &s)
{
    // The sequence number changes with every clipboard change, even when the same text is copied
    // again.
    s["clipboard.seq"] = std::to_string(GetClipboardSequenceNumber());
    s["clipboard"] = "";
    // If the clipboard cannot be opened, only the sequence number and an empty text are recorded.
    if (!OpenClipboard(nullptr))
        return;
    if (HANDLE h = GetClipboardData(CF_TEXT))
        if (const char *t = (const char *)GlobalLock(h)) {
            s["clipboard"] = std::string(t).substr(0, 200);
            GlobalUnlock(h);
        }
    // The format is registered by name; its text is read no further than the block's size and then
    // cut to 200 characters.
    if (HANDLE h = GetClipboardData(RegisterClipboardFormatA("Vorsk HEX")))
        if (const char *t = (const char *)GlobalLock(h)) {
            s["clipboard.hex"] = std::string(t, strnlen(t, GlobalSize(h))).substr(0, 200);
            GlobalUnlock(h);
        }
    CloseClipboard();
}

static std::vector<std::string> watched;

// Replaces the list; every later snapshot records the depth of each of these queues.
void WalkWatchDepths(const std::vector<std::string> &queues)
{
    watched = queues;
}

// Builds one flat snapshot of the whole program: top windows, queue depths, recorded boxes,
// questions, links, refreshes, clipboard, preferences, the demo location, the frame and its panes,
// the command dialog, its owner, and the window's own status line and lists.
Snapshot Observe(HWND window)
{
    Snapshot s;
    EnumThreadWindows(GetCurrentThreadId(), TopWindow, (LPARAM)&s);
    /* the titles of the windows shown, in order ("min" after a minimized one) */
    std::set<std::string> titles;
    for (const auto &[k, v] : s)
        if (!k.rfind("window ", 0)) {
            size_t a = v.find('\''), b = v.rfind("' ");
            // Takes the title from the first quote to the last quote-and-space, and adds " min"
            // for a minimized window. The set sorts the titles and merges duplicates, so two
            // windows with the same title show once.
            titles.insert(v.substr(a, b + 1 - a) + (v.find("' minimized") != std::string::npos ? " min" : ""));
        }
    for (const std::string &t : titles)
        s["windows"] += t + " ";
    for (const std::string &q : watched)
        s["depth/" + q] = std::to_string(QueueDepth("RAVOLT.DEMO", q.c_str()));
    s["active"] = WindowText(GetActiveWindow());
    // Formats a count and a text, as in "2 <the last link>".
    auto last = [](size_t n, const std::string &t) { return std::to_string(n) + " " + t; };
    /* what a row asked or showed: how many, and the last one's text */
    s["boxes"] = std::to_string(Boxes().size());
    s["box"] = Boxes().empty() ? "" : Boxes().back().caption + ": " + Boxes().back().text;
    s["questions"] = std::to_string(Questions().size());
    s["question"] = Questions().empty() ? "" : Questions().back().verb + " '" + Questions().back().name + "'";
    s["modals"] = std::to_string(ModalsMet().size());
    s["modal"] = ModalsMet().empty() ? "" : ModalsMet().back();
    s["link"] = last(OpenedLinks().size(), OpenedLinks().empty() ? "" : OpenedLinks().back());
    s["refreshes"] = std::to_string(Refreshes().size());
    s["refresh"] = Refreshes().empty() ? "" : Refreshes().back().qm + " '" + Refreshes().back().prefix + "'";
    Clipboard(s);
    s["prf.opt1"] = Hex(Prf.opt1);
    s["prf.po"] = Hex(Prf.po[0]);
    s["prf.po2"] = Hex(Prf.po[1]);
    s["prf.po3"] = Hex(Prf.po[2]);
    s["prf.po4"] = Hex(Prf.po[3]);
    s["frames"] = std::to_string(FrameCount());
    WIN32_FILE_ATTRIBUTE_DATA cfg = {};
    // The last write time as one 64-bit hex value, then the low word of the size; no key at all
    // when the file is missing.
    if (GetFileAttributesExA((AppConfigDir() + "RAVOLT.CFG").c_str(), GetFileExInfoStandard, &cfg))
        s["config"] = Hex(((uint64_t)cfg.ftLastWriteTime.dwHighDateTime << 32) | cfg.ftLastWriteTime.dwLowDateTime) +
                      " " + std::to_string(cfg.nFileSizeLow);
    QMS *demo = AppDemo();
    // Reports whether the demo location is connected, read from a bit of its put thread's state,
    // and adds " suspended" while it is suspended.
    s["demo"] = std::string((demo->putThread.state & 0x4) ? "connected" : "not connected") +
                ((demo->state & LST_SUSPENDED) ? " suspended" : "");
    s["demo.password"] = demo->password ? demo->password : "";
    /* what the location dialogs store: its flag words, network names and
       the password of its key database */
    s["demo.flags"] = Hex(demo->flags);
    s["demo.flags2"] = Hex(demo->flags2);
    s["demo.netnames"] = demo->networkNames ? demo->networkNames : "";
    s["demo.kdb"] = demo->kdbEntry ? ((KDBS *)demo->kdbEntry)->password : "(none)";
    /* the password cache: its password while open, and the Preferences'
       button that opens it */
    s["cache.password"] = PWCCurrentPassword();
    // Recorded only while the Preferences window is open and has a control 484; " grey" is added
    // when that control is disabled.
    if (HWND access = PrefWindow() ? WalkControl(PrefWindow(), 484) : nullptr)
        s["prefs.cache"] = WindowText(access) + (IsWindowEnabled(access) ? "" : " grey");
    FrameWords *f = FrameOf(window);
    // When the window is not a frame, the main frame is recorded instead.
    if (!f)
        f = AppMain();
    if (f) {
        s["frame.flags"] = Hex(f->flags);
        s["frame.checks"] = Checked(GetMenu(f->window));
        /* and the location's context menu, as it would open now */
        if (FrameGetSelLocation(f->window))
            s["frame.ctxchecks"] = Checked(LocationMenu(f->window));
        s["frame.status"] = WindowText(f->status);
        s["frame.title"] = WindowText(f->window);
        RECT r = {};
        GetWindowRect(f->window, &r);
        s["frame.rect"] = std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                          std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
        s["frame.iconic"] = IsIconic(f->window) ? "yes" : "no";
        s["frame.fields"] = std::string(IsWindowVisible(f->prefix) ? "prefix " : "") +
                            (IsWindowVisible(f->search) ? "search " : "") + (IsWindowVisible(f->searchQ) ? "queues " : "");
        s["frame.panes"] = std::string(f->listPane && IsWindowVisible(PCFWnd(f->listPane->window)) ? "list " : "") +
                           (f->msgPane && IsWindowVisible(PCFWnd(f->msgPane->window)) ? "message" : "");
        std::vector<TreeLine> lines = TreeLines(f);
        s["frame.lines"] = std::to_string(lines.size());
        /* the text of each location line, and of each queue line by its
           queue's name */
        int located = 0;
        // Location lines (depth 0) are numbered in order: frame.line0, frame.line1 and on. A queue
        // line is keyed by its first word, so "QUEUE.A 5" becomes "frame.queue/QUEUE.A".
        for (const TreeLine &l : lines)
            if (l.depth == 0)
                s["frame.line" + std::to_string(located++)] = l.text;
            else if (!l.text.empty() && l.text[0] != ' ')
                s["frame.queue/" + l.text.substr(0, l.text.find(' '))] = l.text;
        s["frame.searches"] = std::string(Shell.defaultSearch[0]) + "|" + Shell.defaultSearch[1];
        s["frame.searchtext"] = WindowText(f->search) + "|" + WindowText(f->searchQ);
        ObserveDialog(s, f->listPane, "listpane.");
        ObserveDialog(s, f->msgPane, "msgpane.");
    }
    // Adds the "dialog." keys only when the window is a command dialog that is not a frame.
    ObserveDialog(s, WalkDialog(window), "dialog.");
    /* a window a command dialog opened for itself: that dialog too (also
       once the window is closed) */
    static std::map<HWND, HWND> owners;
    if (IsWindow(window) && !FrameOf(window) && !WalkDialog(window))
        owners[window] = GetWindow(GetAncestor(window, GA_ROOT), GW_OWNER);
    if (window && owners.count(window))
        ObserveDialog(s, PCFDialogOf(owners[window]), "owner.");
    if (IsWindow(window) && !FrameOf(window))
        s["dialog.window"] = WindowText(GetAncestor(window, GA_ROOT));
    if (window && !FrameOf(window) && !WalkDialog(window)) {
        /* a window of its own (not a command dialog): its status line */
        HWND status = WalkControl(window, 103);
        if (!status)
            status = WalkControl(window, 709);     /* the export window's */
        if (status)
            s["dialog.status"] = WindowText(status);
        /* its lists: how many entries, which are selected, the first one */
        EnumChildWindows(window, [](HWND w, LPARAM lp) -> BOOL {
            char cls[32] = "", text[300] = "";
            GetClassNameA(w, cls, sizeof cls);
            if (lstrcmpiA(cls, "ListBox"))
                return TRUE;
            std::string key = "dialog.list" + std::to_string(GetDlgCtrlID(w)), selected;
            LRESULT n = SendMessageA(w, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < n; i++)
                if (SendMessageA(w, LB_GETSEL, (WPARAM)i, 0) > 0)
                    selected += std::to_string(i) + " ";
            if (n > 0 && SendMessageA(w, LB_GETTEXTLEN, 0, 0) < (LRESULT)sizeof text)
                SendMessageA(w, LB_GETTEXT, 0, (LPARAM)text);
            Snapshot &s = *(Snapshot *)lp;
            s[key] = std::to_string(n);
            s[key + ".sel"] = selected;
            s[key + ".first"] = text;
            return TRUE;
        }, (LPARAM)&s);
        /* the locations the Change Multiple Locations list has selected */
        HWND root = GetAncestor(window, GA_ROOT);
        // The title is matched by prefix, and the selection is read from the record behind that
        // dialog.
        if (!WindowText(root).rfind("Change Multiple Location", 0))
            if (MCDIALOG *m = MultiChgRecord(root)) {
                s["dialog.selected"] = "";
                for (int i = 0; i < m->count; i++)
                    if (m->entries[i].selected)
                        s["dialog.selected"] += std::string(m->entries[i].location->qmName) + " ";
            }
    }
    return s;
}

// Lists every key whose value differs as "key: old -> new", marking keys only in after "(new)";
// keys that vanished follow as "(gone)".
std::string Changes(const Snapshot &before, const Snapshot &after)
{
    std::string out;
    for (const auto &[k, v] : after) {
        auto was = before.find(k);
        if (was == before.end())
            out += k + ": (new) -> " + v + "\n";
        else if (was->second != v)
            out += k + ": " + was->second + " -> " + v + "\n";
    }
    for (const auto &[k, v] : before)
        if (!after.count(k))
            out += k + ": " + v + " -> (gone)\n";
    return out;
}

// Closes each top-level window present now but absent from before, except keep, pumping after each
// close so the windows it brings down settle first.
void CloseNewWindows(const Snapshot &before, HWND keep)
{
    Snapshot now;
    EnumThreadWindows(GetCurrentThreadId(), TopWindow, (LPARAM)&now);
    for (const auto &[k, v] : now) {
        if (k.rfind("window ", 0) || before.count(k))
            continue;
        // The handle is parsed back from the key's hex digits after the seven characters of
        // "window ". IsWindow is needed because closing one window may already have destroyed
        // another.
        HWND w = (HWND)(uintptr_t)strtoull(k.c_str() + 7, nullptr, 16);
        if (w != keep && IsWindow(w))
            SendMessageA(w, WM_CLOSE, 0, 0);
        PumpAll();
    }
    PumpAll();
}

// The title to match, and the last matching dialog seen so far, or null.
struct NEWEST {
    const char *title;
    DialogWords *found;
};

static int Newest(DialogWords *d, void *ctx)
{
    NEWEST *n = (NEWEST *)ctx;
    // A match needs an equal definition title, no owner slot, no DF_CLOSING flag, and a window.
    if (d->definition && !strcmp(d->definition->title, n->title) && !d->ownerSlot &&
        !(d->stateFlags & DF_CLOSING) && d->window)
        n->found = d;
    // The callback returns 0 for every dialog, and found is overwritten on each match, so the
    // result is the last matching dialog the walk reaches.
    return 0;
}

DialogWords *NewestDialog(const char *title)
{
    // Null when no dialog matches.
    NEWEST n = { title, nullptr };
    PCFForEachDialog(Newest, &n);
    return n.found;
}
