/* Dynamic dialog field access: the operations by which a dialog's code
 * reaches its fields by row id, serving requests from saved values while
 * a field has no control. */
#include <windows.h>
#include <commctrl.h>
#include <cstdio>
#include <cstring>
#include "ddint.h"
#include "csmem.h"
#include "tkutil.h"
#include "tkwin.h"

// Resolves a row id to a field record and carries out text, check, enable, show, colour and font
// requests on it. Requests that need a control get it through field_control, which makes a missing
// control through DDRestoreWindow and flags it as made by an access. Text requests on edit and
// combo box fields without a control are answered from, or written to, the field's saved block, so
// reading or setting them makes no window. Handouts taken by DDGetFieldWindow with hold set are
// given back by DDReleaseField. Showing, hiding and font changes clear sizesValid and lay the
// dialog out again.
DDField *DDFindField(DDHANDLE dd, int id)
{
    if (!dd)
        return nullptr;
    // The root record is checked before the table, then the fields in table order, so on duplicate
    // ids the root or the earliest field wins; a record without a row is skipped.
    if (dd->root.row && dd->root.row->id == id)
        return &dd->root;
    for (int i = 0; i < dd->count; i++)
        if (dd->fields[i].row && dd->fields[i].row->id == id)
            return &dd->fields[i];
    return nullptr;
}

/* the field's control, made when missing (flagged as made by an access) */
static HWND field_control(DDHANDLE dd, DDField *f)
{
    if (!f)
        return nullptr;
    // Only a missing control is made, and DDH_BYACCESS is set only when DDRestoreWindow really
    // produced one.
    if (!f->hwnd) {
        DDRestoreWindow(dd, f, nullptr, nullptr);
        if (f->hwnd)
            f->handFlags |= DDH_BYACCESS;
    }
    return f->hwnd;
}

// Every field showing this window loses one handout, and a count already at 0 stays at 0, so a
// release without a matching hold changes nothing.
static void drop_handout(DDHANDLE dd, HWND hwnd)
{
    for (int i = 0; i < dd->count; i++)
        if (dd->fields[i].hwnd == hwnd && dd->fields[i].handouts > 0)
            dd->fields[i].handouts--;
}

HWND DDGetFieldWindow(DDHANDLE dd, int id, int hold)
{
    DDField *f = DDFindField(dd, id);
    if (!f)
        return nullptr;
    // The hold is counted before the control is made, so the count rises even when no control
    // comes back.
    if (hold) {
        f->handFlags |= DDH_HELD;
        f->handouts++;
    }
    return field_control(dd, f);
}

void DDReleaseField(DDHANDLE dd, HWND hwnd)
{
    if (dd && hwnd)
        drop_handout(dd, hwnd);
}

// Only edit and combo box fields keep their text in the saved block while they have no control.
static int saved_kind(const DDField *f)
{
    return DD_TYPE(f) == DD_EDIT || DD_TYPE(f) == DD_COMBOBOX;
}

int DDGetFieldText(DDHANDLE dd, int id, char *buffer, int size)
{
    DDField *f = DDFindField(dd, id);
    if (!f || size <= 0)
        return 0;
    // Without a control the saved text is copied and cut to fit: with size 5 and saved text "Hello
    // world", n becomes 4 and the buffer holds "Hell" and its terminator; the count copied is
    // returned, as GetWindowTextA returns it.
    if (!f->hwnd && saved_kind(f) && f->saved) {
        const char *t = DDSavedText(f);
        int n = (int)strlen(t);
        if (n > size - 1)
            n = size - 1;
        memcpy(buffer, t, (size_t)n);
        buffer[n] = 0;
        return n;
    }
    // A field with neither control nor saved block reads as empty, and no control is made just to
    // read it.
    if (!f->hwnd && !f->saved)
        return 0;
    HWND w = field_control(dd, f);
    return w ? GetWindowTextA(w, buffer, size) : 0;
}

int DDGetFieldTextLength(DDHANDLE dd, int id)
{
    DDField *f = DDFindField(dd, id);
    if (!f)
        return 0;
    // Same order of cases as DDGetFieldText, so the length agrees with what that call copies into
    // a large enough buffer.
    if (!f->hwnd && saved_kind(f) && f->saved)
        return (int)strlen(DDSavedText(f));
    if (!f->hwnd && !f->saved)
        return 0;
    HWND w = field_control(dd, f);
    return w ? GetWindowTextLengthA(w) : 0;
}

int DDSetFieldValue(DDHANDLE dd, int id, const char *text)
{
    DDField *f = DDFindField(dd, id);
    if (!f)
        return 0;
    if (!text)
        text = "";
    if (f->hwnd)
        return SetWindowTextA(f->hwnd, text);
    // A field without a control whose text lives in the saved block gets a new block instead of a
    // window.
    if (saved_kind(f)) {
        const char *cur = f->saved ? DDSavedText(f) : (f->row && f->row->text ? f->row->text : "");
        // Unchanged text succeeds without building a block; before any block exists, the row's
        // text stands for the current value.
        if (!strcmp(cur, text))
            return 1;
        const char *items = "";
        size_t itemsLength = 0;
        // A combo box's block holds its text, a terminator, then the item strings, each
        // terminated, with an empty string last. With "a\0x\0yz\0\0", items starts at "x" and
        // itemsLength is 5, so the items carry over and only the text changes.
        if (f->saved && DD_TYPE(f) == DD_COMBOBOX) {
            items = cur + strlen(cur) + 1;
            const char *p = items;
            while (*p)
                p += strlen(p) + 1;
            itemsLength = (size_t)(p - items);
        }
        char *b = DDMakeSaved(text, strlen(text), items, itemsLength);
        // When the new block cannot be made, the old one stays and 0 is returned.
        if (!b)
            return 0;
        CSFreeMemAndClear(&f->saved);
        f->saved = b;
        f->state |= DDS_SAVEDVALUE;
        return 1;
    }
    HWND w = field_control(dd, f);
    return w ? SetWindowTextA(w, text) : 0;
}

int DDSetFieldText(DDHANDLE dd, int id, int limit, const char *text)
{
    DDField *f = DDFindField(dd, id);
    // A missing field still returns 1, as every path of this call does.
    if (!f)
        return 1;
    // A limit other than -1 needs the control, so it is made here even for a field whose text
    // alone could be saved.
    if (limit != -1) {
        HWND w = field_control(dd, f);
        if (w)
            SendMessageA(w, EM_LIMITTEXT, (WPARAM)limit, 0);
    }
    // A combo box's selection is cleared first, so the text set next is not tied to a list item.
    if (DD_TYPE(f) == DD_COMBOBOX && f->hwnd)
        SendMessageA(f->hwnd, CB_SETCURSEL, (WPARAM)-1, 0);
    // Without a control, DDSetFieldValue stores the text in the saved block when the field keeps
    // one there, or makes the control.
    if (f->hwnd)
        SetWindowTextA(f->hwnd, text ? text : "");
    else
        DDSetFieldValue(dd, id, text);
    return 1;
}

LRESULT DDSendFieldMsg(DDHANDLE dd, int id, UINT msg, WPARAM wp, LPARAM lp)
{
    DDField *f = DDFindField(dd, id);
    if (!f)
        return 0;
    // Text messages to a field without a control are answered as the text calls above answer them;
    // any other message makes the control. WM_GETTEXT carries the buffer size in wParam.
    if (!f->hwnd) {
        switch (msg) {
        case WM_SETTEXT: return DDSetFieldValue(dd, id, (const char *)lp);
        case WM_GETTEXT: return DDGetFieldText(dd, id, (char *)lp, (int)wp);
        case WM_GETTEXTLENGTH: return DDGetFieldTextLength(dd, id);
        }
    }
    HWND w = field_control(dd, f);
    return w ? SendMessageA(w, msg, wp, lp) : 0;
}

int DDSetCheck(DDHANDLE dd, int id, int state)
{
    DDField *f = DDFindField(dd, id);
    // field_control gives null for an unknown id, so nothing is sent and 1 is still returned.
    HWND w = field_control(dd, f);
    if (w) {
        SendMessageA(w, BM_SETCHECK, state ? BST_CHECKED : BST_UNCHECKED, 0);
        drop_handout(dd, w);
    }
    return 1;
}

int DDGetCheck(DDHANDLE dd, int id)
{
    DDField *f = DDFindField(dd, id);
    HWND w = field_control(dd, f);
    if (!w)
        return 0;
    // Only the low bit is kept: BST_CHECKED (1) reads as 1, while BST_INDETERMINATE (2) reads as
    // 0.
    int r = (int)(SendMessageA(w, BM_GETCHECK, 0, 0) & 1);
    drop_handout(dd, w);
    return r;
}

static void enable_one(DDField *f, int enable)
{
    // The disabled state is also kept in handFlags, so it is known while the field has no control;
    // default_button reads it then.
    if (enable)
        f->handFlags &= ~DDH_DISABLED;
    else
        f->handFlags |= DDH_DISABLED;
    if (f->hwnd) {
        EnableWindow(f->hwnd, enable ? TRUE : FALSE);
        InvalidateRect(f->hwnd, nullptr, FALSE);
    }
}

static void enable_tree(DDField *f, int enable)
{
    // Children are visited only when the field is a container, each changed and then its own
    // children, depth first.
    for (DDField *c = f->child; c && DDIsContainer(f); c = c->next) {
        enable_one(c, enable);
        enable_tree(c, enable);
    }
}

int DDEnableField(DDHANDLE dd, int id, int enable, int descend)
{
    DDField *f = DDFindField(dd, id);
    if (!f)
        return 0;
    enable_one(f, enable);
    if (descend)
        enable_tree(f, enable);
    return 0;
}

/* a twisty's section follows the twisty's visibility */
static void twisty_carry(DDHANDLE dd, DDField *t, int show)
{
    // Hiding marks every field after the twisty collapsed, up to and including its child, the last
    // field of its section; the walk also stops at the end of the list.
    if (!show) {
        for (DDField *s = t->next; s; s = s->next) {
            s->handFlags |= DDH_COLLAPSED;
            if (s == t->child)
                break;
        }
        return;
    }
    DDApplyTwisty(dd, t);
}

static int set_hidden(DDHANDLE dd, DDField *f, int show)
{
    // The hidden bit lives in the field's type word; the result tells whether it changed, so
    // DDShowFields lays out only after a real change.
    uint32_t before = f->type;
    if (show)
        f->type &= ~DDF_HIDDEN;
    else
        f->type |= DDF_HIDDEN;
    if (DD_TYPE(f) == DD_TWISTY && f->child)
        twisty_carry(dd, f, show);
    if (!show)
        DDReleaseControl(dd, f);
    return before != f->type;
}

static int set_tree(DDHANDLE dd, DDField *f, int show)
{
    int changed = 0;
    if (DDIsContainer(f))
        for (DDField *c = f->child; c; c = c->next) {
            changed |= set_hidden(dd, c, show);
            changed |= set_tree(dd, c, show);
        }
    return changed;
}

int DDShowFields(DDHANDLE dd, const int *ids, int count, int show, int descend)
{
    if (!dd)
        return 0;
    // With no id list, the root's top-level fields are changed and no layout follows.
    if (!ids) {
        for (DDField *f = dd->root.child; f; f = f->next) {
            set_hidden(dd, f, show);
            if (descend)
                set_tree(dd, f, show);
        }
        return 0;
    }
    int changed = 0;
    for (int i = count - 1; i >= 0; i--) {
        DDField *f = DDFindField(dd, ids[i]);
        if (!f)
            continue;
        // Every enclosing field is marked DDS_REPLACE before the field itself changes.
        for (DDField *p = f->parent; p; p = p->parent)
            p->state |= DDS_REPLACE;
        changed |= set_hidden(dd, f, show);
        if (descend) {
            changed |= set_tree(dd, f, show);
            // With descend, the following siblings change too, each with its subtree, up to and
            // including the first GROUPBOX.
            for (DDField *s = f->next; s; s = s->next) {
                changed |= set_hidden(dd, s, show);
                changed |= set_tree(dd, s, show);
                if (DD_TYPE(s) == DD_GROUPBOX)
                    break;
            }
        }
    }
    // sizesValid is cleared so the layout measures every field again.
    if (changed) {
        dd->sizesValid = 0;
        DDLayout(dd);
    }
    return 0;
}

static void trim_right(char *s)
{
    size_t n = strlen(s);
    while (n && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\n' || s[n - 1] == '\r'))
        s[--n] = 0;
}

int DDCheckMandatory(DDHANDLE dd, int id, int size, char *buffer, int messageId, const char *name)
{
    DDField *f = DDFindField(dd, id);
    HWND w = field_control(dd, f);
    // The buffer is cleared and filled only when it has room; trailing blanks, tabs and line ends
    // are trimmed, so "  \t" counts as no value.
    if (size > 0) {
        memset(buffer, 0, (size_t)size);
        if (w)
            GetWindowTextA(w, buffer, size);
        trim_right(buffer);
    }
    // A null name passes without a check; otherwise the field passes only when text remains after
    // trimming. A passing field gives back one handout of its control.
    if (!name || (size > 0 && buffer[0])) {
        if (w)
            drop_handout(dd, w);
        return 1;
    }
    char text[400];
    snprintf(text, sizeof text, "Please enter a value for '%s'", name);
    // With no message field, a message box carries the text; with one, the text goes into that
    // field, or its saved block when it has no control, and a beep sounds.
    if (!messageId) {
        UtilMessageBox(dd->root.hwnd, text, "Parameter error", MB_ICONEXCLAMATION | MB_OK);
    } else {
        HWND m = DDGetFieldWindow(dd, messageId, 0);
        if (m)
            SetWindowTextA(m, text);
        else
            DDSetFieldValue(dd, messageId, text);
        MessageBeep(MB_ICONEXCLAMATION);
        if (m)
            drop_handout(dd, m);
    }
    DDFocusField(w);
    return 0;
}

int DDGetTabSelection(DDHANDLE dd, int id)
{
    DDField *f = DDFindField(dd, id);
    if (!f)
        return -1;
    // Results: -1 for an unknown id, -2 for a field that is not a tab control, 0 when no control
    // could be made.
    if (DD_TYPE(f) != DD_TABCTL)
        return -2;
    HWND w = field_control(dd, f);
    return w ? (int)SendMessageA(w, TCM_GETCURSEL, 0, 0) : 0;
}

void DDInvalidateAll(DDHANDLE dd)
{
    for (int i = 0; dd && i < dd->count; i++)
        if (dd->fields[i].hwnd)
            InvalidateRect(dd->fields[i].hwnd, nullptr, FALSE);
}

// The field types that DD_BACKGROUND selects in DDSetFieldColours, the root among them.
static int background_kind(int t)
{
    switch (t) {
    case DD_STATIC: case DD_BUTTON: case DD_CHECKBOX: case DD_RADIO: case DD_GROUPBOX:
    case DD_SPANE: case DD_TABCTL: case DD_TWISTY: case DD_SEPARATOR: case DD_SPIN:
    case DD_SPIN_IND: case DD_SPINNER: case DD_UBUTTON: case DD_SPLITLR: case DD_SPLITTB:
    case DD_ROOT:
        return 1;
    }
    return 0;
}

static int colour_match(DDField *f, int type, int id, uint32_t all, uint32_t notAll)
{
    int t = DD_TYPE(f);
    // A type of 0 matches every field and an id of 0 every id.
    if (type == DD_BACKGROUND ? !background_kind(t) : (type && type != t))
        return 0;
    if (id && (!f->row || f->row->id != id))
        return 0;
    uint32_t style = f->row ? f->row->style : 0;
    // styleAll needs all its bits in the row's style; styleNot rejects a field only when all of
    // its bits are set, so one shared bit is not enough. A field without a row counts as style 0.
    if (all && (style & all) != all)
        return 0;
    if (notAll && (style & notAll) == notAll)
        return 0;
    return 1;
}

int DDSetFieldColours(DDHANDLE dd, int type, int id, uint32_t styleAll, uint32_t styleNot,
                      COLORREF *text, COLORREF *back, HBRUSH *brush)
{
    if (!dd)
        return 1;
    // Index -1 stands for the root record, so the root is matched along with the table.
    for (int i = -1; i < dd->count; i++) {
        DDField *f = i < 0 ? &dd->root : &dd->fields[i];
        if (!colour_match(f, type, id, styleAll, styleNot))
            continue;
        // Only the pointers are kept and DDCtlColour reads through them at each paint, so the
        // caller's colours and brush must stay valid while the dialog lives; changing them shows
        // at the next repaint.
        if (text) f->textColour = text;
        if (back) f->backColour = back;
        if (brush) f->brush = brush;
        if (f->hwnd)
            InvalidateRect(f->hwnd, nullptr, TRUE);
    }
    return 1;
}

/* WM_SETFONT on a window and everything inside it */
static void font_tree(HWND w, HFONT font)
{
    char cls[32];
    GetClassNameA(w, cls, sizeof cls);
    char *text = nullptr;
    // A combo box's text is read before WM_SETFONT and written back after it, so the shown text
    // survives the font change.
    if (!lstrcmpiA(cls, "ComboBox")) {
        int n = GetWindowTextLengthA(w);
        text = (char *)CSGetMem((size_t)n + 1, "DDFONT");
        if (text)
            GetWindowTextA(w, text, n + 1);
    }
    SendMessageA(w, WM_SETFONT, (WPARAM)font, 0);
    if (text) {
        SetWindowTextA(w, text);
        CSFreeMem(text);
    }
    WinFitListBoxToFont(w, font);
    InvalidateRect(w, nullptr, TRUE);
    // Every child window is walked as well, so windows inside a control get the font too.
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        font_tree(c, font);
}

void DDSetFont(DDHANDLE dd, HFONT font)
{
    if (!dd)
        return;
    // The font is stored even before the dialog has a window; only an existing window is re-fonted
    // and laid out.
    dd->font = font;
    dd->sizesValid = 0;
    if (dd->root.hwnd) {
        font_tree(dd->root.hwnd, font);
        DDLayout(dd);
        InvalidateRect(dd->root.hwnd, nullptr, TRUE);
    }
}

int DDSetFieldFont(DDHANDLE dd, int id, HFONT font)
{
    DDField *f = DDFindField(dd, id);
    if (!f)
        return 1;
    f->font = font;
    if (f->hwnd)
        font_tree(f->hwnd, font);
    dd->sizesValid = 0;
    DDLayout(dd);
    if (dd->root.hwnd)
        InvalidateRect(dd->root.hwnd, nullptr, TRUE);
    return 1;
}

HBRUSH DDCtlColour(HWND, UINT, HDC dc, HWND control)
{
    if (!control)
        return nullptr;
    // The control's user data holds its field; a pointer that DDHandleOfField places in no dialog
    // counts as none.
    DDField *f = (DDField *)GetWindowLongPtrA(control, GWLP_USERDATA);
    if (!f || !DDHandleOfField(f)) {
        /* a combo box's edit reports for the combo box */
        HWND parent = GetParent(control);
        f = parent ? (DDField *)GetWindowLongPtrA(parent, GWLP_USERDATA) : nullptr;
        // The parent must be the field's own window, so a window that only carries a field pointer
        // takes no colours.
        if (!f || !DDHandleOfField(f) || f->hwnd != parent)
            return nullptr;
    }
    if (f->textColour)
        SetTextColor(dc, *f->textColour);
    if (f->backColour)
        SetBkColor(dc, *f->backColour);
    return f->brush ? *f->brush : nullptr;
}

COLORREF DDButtonFaceColour(void)
{
    COLORREF c = GetSysColor(COLOR_GRAYTEXT);
    // A 0 from GetSysColor is replaced by light grey.
    return c ? c : RGB(0xC0, 0xC0, 0xC0);
}

static int clamp255(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

COLORREF DDShadeColour(COLORREF colour, float factor)
{
    // Each channel moves on its own: factor 1 adds 150 and -1 subtracts 80; any other positive
    // factor moves it that percent of the way to 255, a negative one that percent toward 0.
    // Channel 100 with factor 30 becomes 100 + 155*30/100 = 146; channel 200 with -7 becomes 186.
    // Results are clamped to 0..255.
    int ch[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    for (int &c : ch) {
        if (factor == 1.0f)
            c += 150;
        else if (factor == -1.0f)
            c -= 80;
        else if (factor > 0)
            c += (int)((255 - c) * factor / 100.0f);
        else
            c -= (int)(c * -factor / 100.0f);
        c = clamp255(c);
    }
    return RGB(ch[0], ch[1], ch[2]);
}
