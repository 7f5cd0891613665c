/* The three ways a command dialog offers its actions: push buttons, the
 * menu bar (the dialog menu table, then the definition's actions with
 * their submenus) and the toolbar; which of them are enabled and checked
 * (PCFSetMenu), the show/hide texts, and the view commands. */
#include "pcfwin.h"
#include "pcflistwin.h"

#include "autfile.h"
#include "cs.h"
#include "mq/capability.h"
#include "tktoolbar.h"
#include "tkwin.h"

#include <initializer_list>

static HWND Wnd(const DialogWords *d) { return PCFWnd(d->window); }

/* ---- the menu bar from the dialog menu table ---- */

/* The index of the row that closes the submenu opened at row i. */
static int ClosingRow(int i, int count)
{
    // Depth starts at 0 and row i itself carries PCFM_OPEN, so it counts as 1. Example: rows OPEN,
    // item, OPEN, CLOSE, CLOSE give depths 1, 1, 2, 1, 0, and the row at offset 4 is returned. A
    // row with both flags leaves the depth unchanged.
    int depth = 0;
    for (int j = i; j < count; j++) {
        uint32_t f = PCFDialogMenu[j].flags;
        if (f & PCFM_OPEN)
            depth++;
        if ((f & PCFM_CLOSE) && --depth == 0)
            return j;
    }
    // No matching close row: returning count makes the caller's loop end at the table's end.
    return count;
}

static void AppendSeparator(HMENU menu, int *pending)
{
    // Separators are only requested, and only written when a later item follows. So a menu never
    // starts with one, runs of separator rows collapse into one, and a trailing one in a popup is
    // dropped.
    if (*pending)
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    *pending = 0;
}

// Walks the table from *ioRow up to the first PCFM_CLOSE row at this level, which it leaves
// unconsumed, and recurses for each open row that applies. On return *ioRow holds that close row's
// index, or count. The unnamed HMENU and int parameters are not read.
HMENU PCFCreateMenu(DialogWords *d, int isBar, HMENU, int, const PCFCommandDef *def, int download, int *ioRow,
                    int count)
{
    HMENU menu = isBar ? CreateMenu() : CreatePopupMenu();
    if (!menu)
        return nullptr;
    int items = 0, pending = 0, i = *ioRow;
    for (; i < count; i++) {
        const PCFMENUROW *r = &PCFDialogMenu[i];
        if (r->flags & PCFM_CLOSE)
            break;
        if (r->flags & PCFM_OPEN) {
            if (!PCFButtonApplies(d, def, download, r)) {
                // An open row that does not apply skips its whole submenu: i becomes the matching
                // close row, and the loop's i++ steps past it.
                i = ClosingRow(i, count);
                continue;
            }
            // The child starts after the open row and stops on its own close row; setting i to
            // that row lets the loop's i++ move past it.
            int j = i + 1;
            HMENU sub = PCFCreateMenu(d, 0, menu, i, def, download, &j, count);
            i = j;
            // A child that ended empty has already been destroyed and returned null, so no empty
            // popup is attached.
            if (sub) {
                AppendSeparator(menu, &pending);
                AppendMenuA(menu, MF_POPUP, (UINT_PTR)sub, r->label);
                items++;
            }
            continue;
        }
        if (!PCFButtonApplies(d, def, download, r))
            continue;
        if (r->flags & PCFM_SEPARATOR) {
            // Marks a separator only when an item already exists at this level, so a leading
            // separator row is ignored.
            pending = items > 0;
            continue;
        }
        AppendSeparator(menu, &pending);
        AppendMenuA(menu, MF_STRING, (UINT_PTR)r->id, r->label);
        items++;
    }
    *ioRow = i;
    // An empty popup is destroyed so callers can treat null as nothing to show. The bar itself is
    // kept even when empty.
    if (!isBar && !items) {
        DestroyMenu(menu);
        return nullptr;
    }
    // Only the bar keeps a separator that is still pending after its last item.
    if (isBar && pending)
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    return menu;
}

/* ---- buttons and action menu items ---- */

static HWND MakeButton(DialogWords *d, const PCFActionDef *a)
{
    char label[120];
    // The button is owner-drawn with zero size and the action's id as its control id, so
    // GetDlgItem(window, id) finds it later.
    HWND b = CreateWindowExA(0, "BUTTON", PCFButtonText(d, a, label, sizeof label),
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 0, 0, Wnd(d),
                             (HMENU)(intptr_t)a->id, GetModuleHandleA(nullptr), nullptr);
    // Returns null so PCFCreateButtons stops its walk at this action.
    if (!b) {
        WinOpError("WinCreateWindow failed: BUTTON");
        return nullptr;
    }
    // Subclasses the button and keeps the previous procedure in the "PCFOldProc" property.
    // Messages that arrive before the property is set fall back to DefWindowProcA.
    SetPropA(b, "PCFOldProc", (HANDLE)SetWindowLongPtrA(b, GWLP_WNDPROC, (LONG_PTR)PCFButtonProc));
    return b;
}

LRESULT CALLBACK PCFButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Reporting the background as erased skips the default erase, leaving the owner-draw code to
    // paint the whole face.
    if (msg == WM_ERASEBKGND)
        return 1;
    WNDPROC old = (WNDPROC)GetPropA(hwnd, "PCFOldProc");
    return old ? CallWindowProcA(old, hwnd, msg, wp, lp) : DefWindowProcA(hwnd, msg, wp, lp);
}

/* The row that ends the submenu started at row i. */
static int SubmenuEnd(const PCFActionDef *actions, int i)
{
    // Same depth count as ClosingRow, but over the action list, which ends at an id of 0.
    int depth = 0;
    for (; actions[i].id; i++) {
        if (actions[i].flags & PCFA_SUBMENU)
            depth++;
        if ((actions[i].flags & PCFA_ENDMENU) && --depth == 0)
            return i;
    }
    // With no matching ENDMENU this returns the last real row, so the caller's i++ lands on the
    // terminator and its loop ends.
    return i - 1;
}

/* Rows that only shape the menu pass on capabilities alone. */
static int Offered(DialogWords *d, const PCFActionDef *a)
{
    // Separator, submenu and end rows have no command to offer; only the capability test decides
    // whether they shape the menu.
    if (a->id == PCFID_SEPARATOR || (a->flags & (PCFA_SEPARATOR | PCFA_SUBMENU | PCFA_ENDMENU)))
        return CapTest(d->definition, PCFDialogCaps(d), a);
    return PCFActionOffered(d, a);
}

// Recursive like PCFCreateMenu, but a nested call consumes its ENDMENU row and leaves *ioRow one
// past it. Buttons are created at every depth even when menu is null. Returns the number of items
// appended to menu.
int PCFCreateButtons(DialogWords *d, HMENU menu, int *hasToolbar, int *ioRow)
{
    const PCFActionDef *actions = d->definition->actions;
    int added = 0, pending = 0, i = *ioRow;
    char label[120];
    for (; actions && actions[i].id; i++) {
        const PCFActionDef *a = &actions[i];
        // Consuming the end row here is why the caller sets i = j - 1.
        if (a->flags & PCFA_ENDMENU) {
            i++;
            break;
        }
        // An action that is not offered gets no button, no menu item and no toolbar mark; an
        // unoffered submenu skips all of its rows.
        if (!Offered(d, a)) {
            if (a->flags & PCFA_SUBMENU)
                i = SubmenuEnd(actions, i);
            continue;
        }
        if (a->flags & PCFA_TOOLBAR)
            *hasToolbar = 1;
        // A failed button creation ends the walk; the rows after it get neither buttons nor menu
        // items.
        if ((a->flags & PCFA_BUTTON) && !MakeButton(d, a))
            break;
        // PCFA_NOMENU actions still get their button and toolbar mark, just no menu item.
        if (a->flags & PCFA_NOMENU)
            continue;
        if (a->flags & PCFA_SUBMENU) {
            HMENU sub = CreatePopupMenu();
            int j = i + 1;
            // If the popup cannot be created, n is 0 and j stays i + 1, so i is unchanged.
            int n = sub ? PCFCreateButtons(d, sub, hasToolbar, &j) : 0;
            i = j - 1;
            // The submenu is attached only if it received items and there is a parent menu;
            // otherwise it is destroyed.
            if (n && menu) {
                AppendSeparator(menu, &pending);
                AppendMenuA(menu, MF_POPUP, (UINT_PTR)sub, a->text ? a->text : "");
                added++;
            } else if (sub) {
                DestroyMenu(sub);
            }
        } else if (a->flags & PCFA_SEPARATOR) {
            // Uses the menu's whole item count rather than added, so items appended by earlier
            // calls also allow a separator.
            pending = menu && GetMenuItemCount(menu) > 0;
        } else if (menu) {
            AppendSeparator(menu, &pending);
            // The item text is the same text the push button shows.
            AppendMenuA(menu, MF_STRING, a->id, PCFButtonText(d, a, label, sizeof label));
            added++;
        }
    }
    *ioRow = i;
    return added;
}

/* ---- one menu of each name ---- */

/* An item's text without its mnemonic marks and key text. */
static void PlainText(HMENU menu, int at, char *out, int size)
{
    // Starts empty so a failed GetMenuStringA yields an empty name, which the caller skips.
    char text[120] = "";
    GetMenuStringA(menu, (UINT)at, text, sizeof text, MF_BYPOSITION);
    int n = 0;
    // Copies up to the first tab and drops every '&'. Example: "&Edit\tCtrl+E" becomes "Edit". The
    // limit n + 1 < size leaves room for the terminator.
    for (const char *t = text; *t && *t != '\t' && n + 1 < size; t++)
        if (*t != '&')
            out[n++] = *t;
    out[n] = 0;
}

/* Moves the items of one menu to the end (or, with top, the start) of
 * another, a separator between them. */
static void MoveItems(HMENU from, HMENU to, int top)
{
    // Appending puts a separator before the moved items, but only when the target already has
    // items. Inserting at the top puts the separator after them, but only when items follow.
    int at = top ? 0 : GetMenuItemCount(to);
    if (!top && at > 0)
        InsertMenuA(to, (UINT)at++, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    while (GetMenuItemCount(from) > 0) {
        char text[120] = "";
        MENUITEMINFOA mi = { sizeof mi };
        mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_STATE;
        mi.dwTypeData = text;
        mi.cch = sizeof text;
        // Item 0 is read and then removed each time, so the loop ends when from is empty.
        // RemoveMenu does not destroy a submenu, so its handle travels with the item. Texts are
        // limited to 120 bytes.
        GetMenuItemInfoA(from, 0, TRUE, &mi);
        RemoveMenu(from, 0, MF_BYPOSITION);
        mi.dwTypeData = text;
        InsertMenuItemA(to, (UINT)at++, TRUE, &mi);
    }
    if (top && GetMenuItemCount(to) > at)
        InsertMenuA(to, (UINT)at, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

// Joins top-level items whose plain texts match, ignoring '&' and key text. Two submenus become
// one. A command with a submenu's name becomes the first item of that submenu. Two plain commands
// are left as they are.
void PCFMergeSameMenus(HMENU menu)
{
    for (int i = 0; menu && i < GetMenuItemCount(menu); i++) {
        char name[120];
        PlainText(menu, i, name, sizeof name);
        if (!name[0])
            continue;
        for (int j = i + 1; j < GetMenuItemCount(menu); j++) {
            char other[120];
            PlainText(menu, j, other, sizeof other);
            HMENU a = GetSubMenu(menu, i), b = GetSubMenu(menu, j);
            // Skips items with different names, and pairs where neither item has a submenu.
            if (strcmp(name, other) || (!a && !b))
                continue;
            if (a && b) {                     /* two submenus: the second's items join the first */
                MoveItems(b, a, 0);
                // DeleteMenu also destroys b, which is empty after the move.
                DeleteMenu(menu, (UINT)j, MF_BYPOSITION);
            } else {                          /* a command of the submenu's name leads it */
                // A one-item holder menu lets MoveItems put the command at the submenu's top, with
                // a separator after it when the submenu had items.
                HMENU holder = CreatePopupMenu();
                int command = a ? j : i;
                MENUITEMINFOA mi = { sizeof mi };
                char text[120] = "";
                mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_STATE;
                mi.dwTypeData = text;
                mi.cch = sizeof text;
                GetMenuItemInfoA(menu, (UINT)command, TRUE, &mi);
                mi.dwTypeData = text;
                InsertMenuItemA(holder, 0, TRUE, &mi);
                MoveItems(holder, a ? a : b, 1);
                DestroyMenu(holder);
                DeleteMenu(menu, (UINT)command, MF_BYPOSITION);
                // Deleting item i shifts every later item down. i-- with break makes the outer
                // loop look at position i again, which now holds the next item.
                if (command == i) {
                    i--;
                    break;
                }
            }
            // Item j was deleted, so the next candidate now sits at j. Example: with File,
            // Edit(sub), Edit(sub), the pair i=1, j=2 merges, and j goes back to 1; after ++ it
            // reaches 2, the end.
            j--;
        }
    }
}

/* ---- the toolbar ---- */

/* The program's toolbar pictures are bitmap resources numbered from here
 * plus the command. */
#define TOOLBAR_PICTURES 20000

/* A button's 16 by 16 image: the program's picture of the command, the
 * shell's menu picture, else a colour of the command and its letter. */
static HBITMAP Image(int32_t id, const char *label)
{
    // Caches up to 64 bitmaps by id for the life of the program. Once the cache is full, each call
    // for an uncached id builds a new bitmap.
    static struct { int32_t id; HBITMAP bitmap; } cache[64];
    static int cached;
    for (int i = 0; i < cached; i++)
        if (cache[i].id == id)
            return cache[i].bitmap;
    const PCFSHELLHOOKS *s = PCFShellHooks();
    // The program's own bitmap resource wins; the shell hook is asked only when there is none.
    HBITMAP bm = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(TOOLBAR_PICTURES + id));
    if (!bm && s->toolbarImage)
        bm = s->toolbarImage(s->context, id);
    if (!bm) {
        HDC screen = GetDC(nullptr);
        bm = CreateCompatibleBitmap(screen, 16, 16);
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, bm);
        // The one-pixel border stays RGB(255, 0, 255); the 14 by 14 face gets the command's
        // colour.
        RECT all = { 0, 0, 16, 16 }, face = { 1, 1, 15, 15 };
        HBRUSH clear = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &all, clear);
        DeleteObject(clear);
        // Each channel is 64 plus a byte of the product modulo 160, so it ranges from 64 to 223.
        // Example: id 1 gives h = 0x9E3779B1, channels 64+158, 64+(40503%160) and
        // 64+(10368889%160), which is RGB(222, 87, 153).
        uint32_t h = (uint32_t)id * 2654435761u;
        HBRUSH b = CreateSolidBrush(RGB(64 + (h >> 24) % 160, 64 + (h >> 16) % 160, 64 + (h >> 8) % 160));
        FillRect(dc, &face, b);
        DeleteObject(b);
        char letter[2] = { 0, 0 };
        // Takes the first ASCII letter or digit; "&Refresh" gives 'R'.
        for (const char *p = label; p && *p && !letter[0]; p++)
            if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9'))
                letter[0] = *p;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        DrawTextA(dc, letter, 1, &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }
    if (cached < 64)
        cache[cached++] = { id, bm };
    return bm;
}

/* Commands of the dialog menu table with a toolbar button, and their keys. */
static int32_t ViewKey(int32_t id)
{
    // Maps each listed command to a key by its position: 501 gives 801, 684 gives 804, 960 gives
    // 808. Unlisted ids give 0 and get no button.
    static const int32_t ids[] = { 501, 502, 503, 684, 762, 780, 789, 960 };
    for (int i = 0; i < 8; i++)
        if (ids[i] == id)
            return 801 + i;
    return 0;
}

static int ActionImage(int32_t id)
{
    // Only these actions may appear on the toolbar; ActionButtons skips any other id.
    static const int32_t ids[] = { 1, 551, 562, 563, 568, 569, 570, 571, 572, 573, 609, 640, 888, 894, 895, 896,
                                   897, 898, 899, 900, 904, 905, 906, 918, 920, 921, 6004 };
    for (int32_t i : ids)
        if (i == id)
            return 1;
    return 0;
}

// Up to 128 button descriptions for TbCreate; key holds the last key given out.
struct Entries {
    ToolbarButton b[128];
    int n;
    int32_t key;
};

static void Add(Entries *e, const char *text, int32_t id, uint32_t flags, int32_t key, int32_t group)
{
    // Entries past 128 are dropped silently.
    if (e->n >= 128)
        return;
    ToolbarButton &b = e->b[e->n++];
    memset(&b, 0, sizeof b);
    b.text = text;
    b.id = id;
    b.flags = flags;
    // A key of 0 means one more than the previous key. Example: after key 801, Add(..., 0, ...)
    // assigns 802.
    e->key = b.key = key ? key : e->key + 1;
    b.group = group;
    // Separators, stretches and id 0 get no image.
    if (id && !(flags & (TBB_SEP | TBB_STRETCH)))
        b.normal = Image(id, text);
}

/* First pass: the dialog menu table's view buttons. */
static void ViewButtons(DialogWords *d, Entries *e)
{
    // from goes from 0 to 1 at row 501, and to 2 once a separator has been added. The first
    // applicable row from there on is preceded by a separator, even if row 501 itself does not
    // apply.
    int download = PCFHasDownloadEntry(d->definition), from = 0;
    for (int i = 0; i < PCFM_ROWS; i++) {
        const PCFMENUROW *r = &PCFDialogMenu[i];
        if (r->id == 501)
            from = 1;
        // Rows without a positive id and rows that do not apply to this dialog get no button.
        if (r->id <= 0 || !PCFButtonApplies(d, d->definition, download, r))
            continue;
        if (from == 1) {
            Add(e, nullptr, 0, TBB_SEP, 0, 0);
            from = 2;
        }
        // Row 754 takes a stretch entry with key 899 followed by a check button with key 900.
        if (r->id == 754) {
            Add(e, nullptr, 0, TBB_STRETCH, 899, 0);
            Add(e, r->label, r->id, TBB_CHECK, 900, 0);
        } else if (int32_t key = ViewKey(r->id)) {
            /* the panes shown are toggles; resetting widths, the
               queue-manager list and column filters are acts */
            int act = r->id == 762 || r->id == 789 || r->id == 960;
            // Buttons get keys 801 to 808 from ViewKey. The three ids listed above are plain
            // buttons; the rest are check buttons.
            Add(e, r->label, r->id, act ? 0 : TBB_CHECK, key, 0);
        }
    }
}

/* Second pass: the actions with a toolbar button. */
static void ActionButtons(DialogWords *d, Entries *e)
{
    // group records a separator or submenu row seen since the last button, and any records that a
    // button was added. Together they put one separator between groups, never before the first
    // button.
    int any = 0, group = 0;
    for (const PCFActionDef *a = d->definition->actions; a && a->id; a++) {
        if (!(a->flags & PCFA_TOOLBAR) && !(a->flags & (PCFA_SEPARATOR | PCFA_SUBMENU)))
            continue;
        if (a->flags & (PCFA_SEPARATOR | PCFA_SUBMENU)) {
            group = 1;
            continue;
        }
        // An action needs both AutMenuEnabled and an entry in ActionImage's list.
        if (!AutMenuEnabled(a->id) || !ActionImage(a->id))
            continue;
        // 569 and 570 always start with a separator.
        if ((group && any) || a->id == 569 || a->id == 570)
            Add(e, nullptr, 0, TBB_SEP, 0, 0);
        group = 0;
        // 568 and 569 form check group 1, 570 to 572 form check group 2, and the others are plain
        // buttons in group 0. All get consecutive keys after the last key used.
        int32_t tbGroup = (a->id == 568 || a->id == 569) ? 1 : (a->id >= 570 && a->id <= 572) ? 2 : 0;
        Add(e, a->text, a->id, tbGroup ? TBB_CHECK : 0, 0, tbGroup);
        any = 1;
    }
}

// Returns 0 without touching d->toolbar when no entry was collected or TbCreate fails. On success
// the bar is stored and returns 1.
int PCFCreateToolbar(DialogWords *d)
{
    Entries e;
    e.n = 0;
    e.key = 0;
    ViewButtons(d, &e);
    ActionButtons(d, &e);
    if (!e.n)
        return 0;
    HWND bar = TbCreate(Wnd(d), PcfWinPrefs.toolbarStyle, e.n, e.b);
    if (!bar)
        return 0;
    // Static, so the three addresses handed to TbSetBrushes stay valid after return. Each call
    // refills them, for every toolbar.
    static HBRUSH brushes[3];
    brushes[0] = ColourBrush(4);
    brushes[1] = ColourBrush(7);
    brushes[2] = ColourBrush(13);
    TbSetBrushes(bar, &brushes[0], &brushes[1], &brushes[2]);
    TbSetColour(bar, WinShadeColour(*ColourRef(4), -20));
    // Starts hidden unless DO_TOOLBAR is set; PCFSetShowHideTexts keeps button 754 in step with
    // that flag.
    ShowWindow(bar, (d->optionFlags & DO_TOOLBAR) ? SW_SHOW : SW_HIDE);
    d->toolbar = bar;
    return 1;
}

/* ---- texts and marks ---- */

static void SetItemText(HMENU menu, int32_t id, const char *text)
{
    // Looks the item up by command id (FALSE), so it reaches items nested in submenus.
    MENUITEMINFOA mi = { sizeof mi };
    mi.fMask = MIIM_STRING;
    mi.dwTypeData = (char *)text;
    SetMenuItemInfoA(menu, (UINT)id, FALSE, &mi);
}

// Menu texts change only where PCFShowHideText returns a text. The toolbar's check states mirror
// the dialog's show flags and DO_TOOLBAR.
void PCFSetShowHideTexts(DialogWords *d)
{
    static const int32_t ids[] = { 501, 754, 502, 503, 961, 780 };
    HMENU menu = (HMENU)d->menu;
    for (int32_t id : ids) {
        const char *text = PCFShowHideText(d, id);
        if (text && menu)
            SetItemText(menu, id, text);
    }
    if (d->toolbar) {
        HWND bar = PCFWnd(d->toolbar);
        TbSetButtonState(bar, 501, (d->stateFlags & DF_SHOW_BUTTONS) != 0);
        TbSetButtonState(bar, 502, (d->stateFlags & DF_SHOW_FIELDS) != 0);
        TbSetButtonState(bar, 503, (d->stateFlags & DF_SHOW_FILTER) != 0);
        TbSetButtonState(bar, 754, (d->optionFlags & DO_TOOLBAR) != 0);
    }
    // Null bitmaps put back the default check marks on item 655.
    if (menu && PcfWinPrefs.menuCheckBitmap)
        SetMenuItemBitmaps(menu, 655, MF_BYCOMMAND, nullptr, nullptr);
}

void PCFSetContextMenuTexts(DialogWords *d)
{
    // Without a menu there are no items to rename.
    if (!d->menu)
        return;
    SetItemText((HMENU)d->menu, 941, PCFContextMenuText(d, 941));
    SetItemText((HMENU)d->menu, 946, PCFContextMenuText(d, 946));
}

/* ---- enabling ---- */

/* An action's button, menu item and toolbar button enabled or greyed;
 * 1 when the menu item changed (an item of the bar is then drawn anew). */
static int Enable(DialogWords *d, const PCFActionDef *a, int on)
{
    // The button is changed and repainted only when its state differs, which avoids redrawing the
    // owner-drawn face on every call.
    int changed = 0;
    if (a->flags & PCFA_BUTTON) {
        HWND b = GetDlgItem(Wnd(d), a->id);
        if (b && (IsWindowEnabled(b) != 0) != (on != 0)) {
            EnableWindow(b, on);
            InvalidateRect(b, nullptr, FALSE);
        }
    }
    if (d->menu && !(a->flags & PCFA_NOMENU)) {
        UINT was = EnableMenuItem((HMENU)d->menu, a->id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
        // EnableMenuItem returns the previous state, or -1 when the id is absent. A change means
        // the old grayed bit equals the new on. Example: was MF_GRAYED and on=1, so 1 == 1 and the
        // result is 1.
        changed = was != (UINT)-1 && ((was & MF_GRAYED) != 0) == (on != 0);
    }
    if (d->toolbar && (a->flags & PCFA_TOOLBAR))
        TbEnableButton(PCFWnd(d->toolbar), a->id, on);
    return changed;
}

/* The object of the dialog is still the one it was opened with. */
static int SameObject(const DialogWords *d)
{
    // The names are compared as text.
    return strcmp(d->objectName, d->initialName) == 0;
}

/* Whether an action of a list dialog is enabled for the selection. */
static int ListActionEnabled(DialogWords *d, const PCFActionDef *a, int selected, PCFROW *row, PCFLISTAREA *area)
{
    // The default and cancel actions, and actions with flags2 bit 0x20000, are on regardless of
    // the selection.
    if (a->id == PCFID_DEFAULT || a->id == PCFID_CANCEL || (a->flags2 & 0x20000))
        return 1;
    if (a->id >= 597 && a->id <= 599)        /* their rows or queue: PCFActionLacks */
        return !(a->id == 597 && (d->viewOptions & 0x200));
    // Every other action needs a selection; those with flag 0x200 need exactly one selected row.
    if (!selected || ((a->flags & 0x200) && selected != 1))
        return 0;
    // In pair definitions, four actions also need a flag bit on the selected row.
    if ((d->definition->flags & PCFD_PAIR) && row) {
        if ((a->id == 517 || a->id == 520) && !(row->flags & 0x1000))
            return 0;
        if ((a->id == 704 || a->id == 705) && !(row->flags & 0x2000))
            return 0;
    }
    if ((a->flags2 & 0x10000) && !SameObject(d))
        return 0;
    // Conditions are checked against the selected row's request capabilities when it has them,
    // else against the dialog's.
    const uint8_t *caps = row && row->request && row->request->caps ? row->request->caps : PCFDialogCaps(d);
    return !a->conditions || PCFFieldApplies(caps, d->stateFlags, d->definition, area, row, nullptr, nullptr,
                                             a->conditions, nullptr);
}

/* Whether an action of a dialog without a list is enabled. */
static int DataActionEnabled(DialogWords *d, const PCFActionDef *a)
{
    // Each test can only veto. An action passing all of them is on when it has no conditions, or
    // when they hold for the data area.
    if (a->id == 597 && (d->viewOptions & 0x200))
        return 0;
    if ((a->flags2 & 0x80) && !d->editor)
        return 0;
    if ((a->flags2 & 0x10) && (d->optionFlags & 0x300000))
        return 0;
    if ((a->flags2 & 0x10000) && !SameObject(d))
        return 0;
    return !a->conditions || PCFFieldApplies(PCFDialogCaps(d), d->stateFlags, d->definition, nullptr, nullptr,
                                             d->dataArea, nullptr, a->conditions, nullptr);
}

/* The editor's items and the browse-state bits that enable each: the
 * XML rows follow the cursor's line (0x40 a tag, 0x80 a comment). */
static const struct { int32_t id; uint32_t bits; } editorItems[] = {
    { 894, 1 }, { 895, 2 }, { 896, 8 }, { 897, 8 }, { 898, 4 }, { 899, 4 }, { 905, 4 }, { 906, 32 }, { 6004, 16 },
    { 937, 4 }, { 900, 4 }, { 912, 0x40 }, { 914, 0x40 }, { 916, 0x40 | 0x80 }, { 917, 0x40 },
};

// A linear search of editorItems.
static int IsEditorItem(int32_t id)
{
    for (const auto &it : editorItems)
        if (it.id == id)
            return 1;
    return 0;
}

/* The editor's items, by the browse-state word. */
static void EditorItems(DialogWords *d)
{
    HMENU menu = (HMENU)d->menu;
    for (const auto &it : editorItems) {
        // All of an item's bits must be set. 916 needs both 0x40 and 0x80. 6004 needs 16, which
        // PCFUpdateBrowseState sets only with a repeated message (state 20).
        int on = (d->browseState & it.bits) == it.bits;
        if (menu)
            EnableMenuItem(menu, it.id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
        if (d->toolbar)
            TbEnableButton(PCFWnd(d->toolbar), it.id, on);
    }
    // 945 and 951 are on only while the dialog's numeric words differ from the preferences'.
    int differ = d->numericWords[0] != PcfWinPrefs.numericWords[0] || d->numericWords[1] != PcfWinPrefs.numericWords[1];
    if (menu) {
        EnableMenuItem(menu, 945, MF_BYCOMMAND | (differ ? MF_ENABLED : MF_GRAYED));
        EnableMenuItem(menu, 951, MF_BYCOMMAND | (differ ? MF_ENABLED : MF_GRAYED));
    }
}

/* The rows that compare with the default objects (735, 736) wait for the
 * location's download of them. */
static void DefaultItems(DialogWords *d)
{
    // Only definitions with a download entry have these rows; the others are left alone.
    if (!d->menu || !PCFHasDownloadEntry(d->definition))
        return;
    // Every table row with flag 0x100 follows one answer: whether the first location holds the
    // downloaded defaults.
    int on = PCFDefaultsDownloaded(d->first.location, d->definition);
    for (const PCFMENUROW &r : PCFDialogMenu)
        if (r.id > 0 && (r.flags & 0x100))
            EnableMenuItem((HMENU)d->menu, (UINT)r.id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

// Only a menu carries check marks; the toolbar's check states are set in PCFSetShowHideTexts.
static void CheckMarks(DialogWords *d)
{
    HMENU menu = (HMENU)d->menu;
    if (!menu)
        return;
    static const int32_t ids[] = { 600, 604, 608, 617, 697, 781, 812, 834, 892, 942, 943, 944, 947, 948, 949, 950,
                                   952, 953, 954, 955, 610, 611, 612, 613, 515, 748, 684 };
    for (int32_t id : ids) {
        // A negative result leaves that item's mark untouched.
        int c = PCFViewCheck(d, id);
        if (c >= 0)
            CheckMenuItem(menu, id, MF_BYCOMMAND | (c ? MF_CHECKED : MF_UNCHECKED));
    }
}

// Must run on the UI thread. From another thread it only posts UM_PCF_SETMENU to the window and
// returns, and nothing is posted before the window exists.
void PCFSetMenu(DialogWords *d)
{
    if (!d || !d->definition)
        return;
    if (!PCFOnUiThread()) {
        if (d->window)
            PostMessageA(Wnd(d), UM_PCF_SETMENU, 0, 0);
        return;
    }
    const PCFCommandDef *def = d->definition;
    // Without a first location, and without definition flag 0x200, every action except cancel is
    // off.
    int none = !d->first.location && !(def->flags & 0x200);
    // Refreshes the browse state with notify 0, so it does not call PCFSetMenu again.
    if (def->flags & PCFD_MSGDIALOG)
        PCFUpdateBrowseState(d, 0);
    PCFROW *row = nullptr;
    PCFLISTAREA *area = nullptr;
    // row and area describe the selection; dialogs without a list count 0 selected rows.
    int selected = def->list ? PCFSelectedRows(d, &row, &area) : 0;
    // Collects whether any bar item changed. The bar is redrawn at the end only then, and only
    // when d->menu is the window's current menu.
    int barChanged = 0;
    // 655 and 657 need at least one row in the first list.
    if (def->list && d->menu) {
        int rows = d->rowCounts[0] > 0;
        EnableMenuItem((HMENU)d->menu, 655, MF_BYCOMMAND | (rows ? MF_ENABLED : MF_GRAYED));
        EnableMenuItem((HMENU)d->menu, 657, MF_BYCOMMAND | (rows ? MF_ENABLED : MF_GRAYED));
    }
    for (const PCFActionDef *a = def->actions; a && a->id; a++) {
        if (a->id == PCFID_SEPARATOR || (a->flags & (PCFA_SEPARATOR | PCFA_SUBMENU | PCFA_ENDMENU)))
            continue;
        /* the editor's items follow the browse state below: set here as
           well, their tool-bar buttons flipped twice and were drawn again
           at every call with nothing changed */
        if (!def->list && !(a->flags & PCFA_BUTTON) && IsEditorItem(a->id))
            continue;
        // An action is on only if it passes its enable test, PCFActionLacks finds nothing missing,
        // and PCFOwnRowOffered allows it.
        int on;
        if (a->id == PCFID_CANCEL)
            on = 1;
        else if (none)
            on = 0;
        else
            on = (def->list ? ListActionEnabled(d, a, selected, row, area) : DataActionEnabled(d, a)) &&
                 !PCFActionLacks(d, a, d->first.location, selected, nullptr, 0);
        barChanged |= Enable(d, a, on && PCFOwnRowOffered(d, (int32_t)a->id));
    }
    // Editor items are set once here from the browse state, not in the loop above.
    if (!def->list)
        EditorItems(d);
    DefaultItems(d);
    /* rows of the dialog menu table that need a state of the dialog */
    for (int32_t id : { 960 }) {
        // 960 follows PCFOwnRowOffered alone, both on the menu and on the toolbar.
        int on = PCFOwnRowOffered(d, id);
        if (d->menu)
            EnableMenuItem((HMENU)d->menu, (UINT)id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
        if (d->toolbar)
            TbEnableButton(PCFWnd(d->toolbar), id, on);
    }
    CheckMarks(d);
    /* the bar draws its items' states only when drawn again */
    if (barChanged && d->menu && GetMenu(Wnd(d)) == (HMENU)d->menu)
        DrawMenuBar(Wnd(d));
}

/* ---- view commands ---- */

void PCFViewCommand(DialogWords *d, int32_t command)
{
    // The view options before the command; the XOR below finds the bits that changed.
    uint32_t before = d->viewOptions;
    int ctrl = GetKeyState(VK_CONTROL) < 0, list = d->definition && d->definition->list;
    // Holding Ctrl is passed to PCFViewApply. A nonzero result means the options changed.
    if (command && PCFViewApply(&d->viewOptions, d->numericWords, command, ctrl, list)) {
        uint32_t changed = before ^ d->viewOptions;
        // Only changed bits are copied into the default view. Example: options going from 0x5 to
        // 0x1 change bit 0x4, so only that bit of defaultView is cleared.
        PcfWinPrefs.defaultView = (PcfWinPrefs.defaultView & ~changed) | (d->viewOptions & changed);
        // Replaces the low six bits of the saved ds3 with those of displayFlags and keeps the
        // rest.
        if (d->saved)
            d->saved->st.ds3 = (int32_t)((d->saved->st.ds3 & ~0x3F) | (d->displayFlags & 0x3F));
    }
    // Runs even for command 0, as do the button layout and menu refresh below.
    PCFEditorLineNumbers(d);
    // Bit 0x8 changing moves the buttons.
    if ((before ^ d->viewOptions) & 0x8)
        PCFPositionButtons(d, 1);
    PCFSetMenu(d);
    if (command == 735 || command == 736) {
        // With a lists chain every request is visited through next; without one, only d->first is,
        // and r then becomes null.
        for (PCFLISTREQ *r = d->lists ? d->lists : &d->first; r; r = d->lists ? r->next : nullptr)
            PCFDiffFromDefault(d, r);
        PCFCountFields(d);
        InvalidateRect(Wnd(d), nullptr, TRUE);
    }
    if (command == 706) {
        InvalidateRect(Wnd(d), nullptr, TRUE);
        if (d->fieldWindow)
            InvalidateRect(PCFWnd(d->fieldWindow), nullptr, TRUE);
    }
    // Commands 707 to 712 rebuild the list.
    if (command >= 707 && command <= 712)
        PCFUpdateList(d, 0, nullptr, 1, 0, nullptr);
    if (command == 834 && d->countWindow)
        InvalidateRect(PCFWnd(d->countWindow), nullptr, TRUE);
}

void PCFUpdateBrowseState(DialogWords *d, int notify)
{
    // A negative result means nothing to browse: the state becomes 0 and every editor item goes
    // grey.
    int bits = PCFEditorBrowseBits(d);
    uint32_t state = 0;
    if (bits >= 0) {
        // The base is 4, or 20 with a repeated message. Only bits 0x1, 0x2, 0x8, 0x20, 0x40 and
        // 0x80 come from the editor. Example: bits 0x41 without a repeat give 0x45.
        state = d->repeatMessage ? 20 : 4;
        state |= (uint32_t)bits & (0x1 | 0x2 | 0x8 | 0x20 | 0x40 | 0x80);
    }
    // The menu is refreshed only on a change, and only when the caller asks for it.
    if (state != d->browseState) {
        d->browseState = state;
        if (notify)
            PCFSetMenu(d);
    }
}

int PCFCheckBrowsable(DialogWords *d)
{
    PCFROW *row = nullptr;
    PCFLISTAREA *area = nullptr;
    // Needs at least one selected row and a row pointer.
    if (PCFSelectedRows(d, &row, &area) < 1 || !row)
        return 0;
    // Browsable when action 566 exists and has no conditions, or its conditions hold for the
    // selected row.
    const PCFActionDef *browse = PCFFindActionDef(d->definition->actions, 566);
    return browse && (!browse->conditions || PCFFieldApplies(PCFDialogCaps(d), d->stateFlags, d->definition, area,
                                                             row, nullptr, nullptr, browse->conditions, nullptr));
}

/* ---- the filter field's recent filters ---- */

void PCFSetFilterValues(DialogWords *d)
{
    // Nothing is done without a filter window.
    HWND combo = PCFWnd(d->filterWindow);
    if (!combo)
        return;
    int global = PcfWinPrefs.filterListGlobal;
    // Holding Alt flips the choice between the global and the dialog's filter list.
    if (GetKeyState(VK_MENU) < 0)
        global = !global;
    // The global list is used only when it exists; otherwise the dialog's own.
    DLGINFO *info = global && d->globalInfo ? d->globalInfo : d->dlgInfo;
    char kept[302];
    // The typed text is saved because CB_RESETCONTENT clears it; it is cut to 301 characters.
    GetWindowTextA(combo, kept, sizeof kept);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    // Each element's text is stored directly after its CSLISTELEM header.
    for (CSLISTELEM *e = info ? info->filters.first : nullptr; e; e = e->next)
        SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)(const char *)(e + 1));
    SetWindowTextA(combo, kept);
}
