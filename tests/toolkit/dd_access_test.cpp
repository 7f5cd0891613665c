/* Field access by row id: texts served from saved values, mandatory
 * fields and fields in error shown on their page, check boxes, enabling,
 * colours and fonts. */
#include "dd_test.h"
#include <string>
#include "csmem.h"
#include "tkutil.h"
#include "tkwin.h"

// Builds one table row with no sub-table: type, id, text, value and style fill the first slots,
// and the five trailing slots stay zero.
#define F(type, id, text, value, style) {(uint32_t)(type), id, text, value, nullptr, style, 0, 0, 0, 0, 0}
// Like F, but with a sub-table in the fifth slot and no style; the tab rows below use it to point
// at their page tables.
#define S(type, id, text, value, sub) {(uint32_t)(type), id, text, value, sub, 0, 0, 0, 0, 0, 0}
// An all-zero row ends each table.
#define END {0, 0, nullptr, 0, nullptr, 0, 0, 0, 0, 0, 0}

// Page One of the tab control, shown first, so its fields have controls at the start: edit 11
// starts with "initial", and combo 12 and check box 13 each begin a new row.
static DDFieldDef page1[] = {F(DD_EDIT, 11, "initial", 10, 0), F(DD_COMBOBOX | DDF_NEWROW, 12, "", 10, 0),
                             F(DD_CHECKBOX | DDF_NEWROW, 13, "Check", 0, 0), END};
// Page Two: its fields get no controls until this page is shown, which lets the tests reach fields
// served only from saved values.
static DDFieldDef page2[] = {F(DD_STATIC, 21, "Status", 0, 0), F(DD_EDIT | DDF_NEWROW, 22, "", 20, 0),
                             F(DD_LISTBOX | DDF_NEWROW, 23, nullptr, 0, 0), END};
// The tab control, id 10, is followed by its two DD_TAB rows, each naming its page table; the OK
// button, id 1, comes after them on a new row.
static DDFieldDef dialog[] = {S(DD_TABCTL, 10, nullptr, 0, nullptr), S(DD_TAB, 0, "One", 0, page1),
                              S(DD_TAB, 0, "Two", 0, page2),
                              F(DD_BUTTON | DDF_NEWROW, 1, "OK", 1, BS_DEFPUSHBUTTON), END};

TEST(DDAccess, TextsOfFieldsWithoutControls)
{
    HWND w;
    DDHANDLE dd;
    ASSERT_EQ(DDTestDialog(dialog, 0, 400, 300, &w, &dd), 0);
    // Field 22 is on page Two, which is not shown, so it has no control yet.
    EXPECT_EQ(DDFindField(dd, 22)->hwnd, nullptr);
    char buf[64] = "untouched";
    EXPECT_EQ(DDGetFieldText(dd, 22, buf, sizeof buf), 0);     /* neither control nor value */
    EXPECT_STREQ(buf, "untouched");
    // The value is saved without making a control.
    EXPECT_EQ(DDSetFieldValue(dd, 22, "queue.one"), 1);
    EXPECT_EQ(DDFindField(dd, 22)->hwnd, nullptr);
    // Nine is the length of "queue.one".
    EXPECT_EQ(DDGetFieldTextLength(dd, 22), 9);
    // A buffer of 6 holds 5 characters and the terminator, and the count returned is 5, not the
    // full 9.
    EXPECT_EQ(DDGetFieldText(dd, 22, buf, 6), 5);              /* cut to the buffer */
    EXPECT_STREQ(buf, "queue");
    // With no control, WM_GETTEXT sent through DDSendFieldMsg is answered from the saved value and
    // returns its full length.
    EXPECT_EQ(DDSendFieldMsg(dd, 22, WM_GETTEXT, sizeof buf, (LPARAM)buf), 9);
    EXPECT_STREQ(buf, "queue.one");
    /* the same text again allocates nothing */
    CSMEMSTATS a, b;
    // The sequence from CSMemStats must not move, so storing an equal text again makes no
    // allocation.
    CSMemStats(&a);
    EXPECT_EQ(DDSetFieldValue(dd, 22, "queue.one"), 1);
    CSMemStats(&b);
    EXPECT_EQ(a.sequence, b.sequence);
    EXPECT_EQ(DDFindField(dd, 22)->hwnd, nullptr);
    // The length query that follows reports 6, the length of "second", still with no control.
    DDSetFieldText(dd, 22, -1, "second");
    EXPECT_EQ(DDSendFieldMsg(dd, 22, WM_GETTEXTLENGTH, 0, 0), 6);
    /* no such id: neutral answers */
    EXPECT_EQ(DDGetFieldText(dd, 999, buf, sizeof buf), 0);
    // An unknown id gets 0 from DDSetFieldValue but 1 from DDSetFieldText; the lookups give 0 or
    // null.
    EXPECT_EQ(DDSetFieldValue(dd, 999, "x"), 0);
    EXPECT_EQ(DDSetFieldText(dd, 999, -1, "x"), 1);
    EXPECT_EQ(DDGetFieldWindow(dd, 999, 0), nullptr);
    EXPECT_EQ(DDGetCheck(dd, 999), 0);
    DDTestClose(w, &dd);
}

TEST(DDAccess, ComboBoxKeepsItsItemsAndTextAcrossPages)
{
    HWND w;
    DDHANDLE dd;
    ASSERT_EQ(DDTestDialog(dialog, 0, 400, 300, &w, &dd), 0);
    // Combo 12 is on the shown page One, so its control exists.
    HWND combo = DDGetFieldWindow(dd, 12, 0);
    ASSERT_NE(combo, nullptr);
    SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)"alpha");
    SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)"beta");
    SetWindowTextA(combo, "typed");
    // The check box is set before the page switch so its state can be checked after it.
    DDSetCheck(dd, 13, 1);
    HWND tab = DDFindField(dd, 10)->hwnd;
    // TCM_SETCURSEL does not notify the parent, so each switch below also sends this TCN_SELCHANGE
    // notice to the dialog window.
    NMHDR nm = {tab, 10, (UINT)TCN_SELCHANGE};
    SendMessageA(tab, TCM_SETCURSEL, 1, 0);
    SendMessageA(w, WM_NOTIFY, 10, (LPARAM)&nm);
    // Showing page Two releases the combo's control, yet DDGetFieldText still gives its typed
    // text.
    EXPECT_EQ(DDFindField(dd, 12)->hwnd, nullptr);
    char buf[32];
    DDGetFieldText(dd, 12, buf, sizeof buf);
    EXPECT_STREQ(buf, "typed");
    SendMessageA(tab, TCM_SETCURSEL, 0, 0);
    SendMessageA(w, WM_NOTIFY, 10, (LPARAM)&nm);
    // Back on page One the combo gets a new control, which must carry both added items and the
    // typed text.
    combo = DDFindField(dd, 12)->hwnd;
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
    GetWindowTextA(combo, buf, sizeof buf);
    EXPECT_STREQ(buf, "typed");
    EXPECT_EQ(DDGetCheck(dd, 13), 1);                 /* check boxes are only hidden */
    DDTestClose(w, &dd);
}

// What the message box sink last received, for the tests to compare.
static std::string boxText, boxCaption;
// Once installed with UtilSetMessageBoxSink, no box is shown: this records the text and caption
// and answers IDOK.
static int sink(HWND, const char *text, const char *caption, UINT)
{
    boxText = text;
    boxCaption = caption;
    return IDOK;
}

TEST(DDAccess, MandatoryFieldsNameTheMissingValue)
{
    HWND w;
    DDHANDLE dd;
    ASSERT_EQ(DDTestDialog(dialog, 0, 400, 300, &w, &dd), 0);
    HWND edit = DDGetFieldWindow(dd, 11, 0);
    // Only spaces and a tab, which the check treats as no value.
    SetWindowTextA(edit, "  \t ");
    char buf[32];
    UtilSetMessageBoxSink(sink);
    // Fails with 0, names the label in quotes in the box and moves the focus to the edit.
    EXPECT_EQ(DDCheckMandatory(dd, 11, sizeof buf, buf, 0, "Queue name"), 0);
    EXPECT_EQ(boxText, "Please enter a value for 'Queue name'");
    EXPECT_EQ(boxCaption, "Parameter error");
    EXPECT_EQ(GetFocus(), edit);
    /* with a message field the text goes there instead */
    boxText.clear();
    // Giving field 22 as the message field puts the text there and shows no box.
    EXPECT_EQ(DDCheckMandatory(dd, 11, sizeof buf, buf, 22, "Queue name"), 0);
    EXPECT_TRUE(boxText.empty());
    char msg[80];
    DDGetFieldText(dd, 22, msg, sizeof msg);
    EXPECT_STREQ(msg, "Please enter a value for 'Queue name'");
    SetWindowTextA(edit, "Q1  ");
    // Trailing spaces are cut, so "Q1  " comes back in buf as "Q1" and the check passes.
    EXPECT_EQ(DDCheckMandatory(dd, 11, sizeof buf, buf, 0, "Queue name"), 1);
    EXPECT_STREQ(buf, "Q1");
    SetWindowTextA(edit, "");
    // With no label name, the empty field is accepted and the call returns 1.
    EXPECT_EQ(DDCheckMandatory(dd, 11, sizeof buf, buf, 0, nullptr), 1);
    // Removes the sink so later tests get the normal boxes.
    UtilSetMessageBoxSink(nullptr);
    DDTestClose(w, &dd);
}

/* A field in error on a page not shown: its page is brought forward
 * before it gets the focus, so that the focus is in a shown control and
 * the system's mnemonic search, which walks the shown controls from the
 * focus, comes back round to it (from a focus in a hidden control it
 * walked for ever).  A field that stays hidden is not focused. */
TEST(DDAccess, FieldInErrorOnAHiddenPageIsShownWithTheFocus)
{
    HWND w;
    DDHANDLE dd;
    ASSERT_EQ(DDTestDialog(dialog, 0, 400, 300, &w, &dd), 0);
    UtilSetMessageBoxSink(sink);
    ASSERT_EQ(DDGetTabSelection(dd, 10), 0);
    char buf[32];
    // Field 22 is on page Two; failing its check selects index 1 and releases page One's controls.
    EXPECT_EQ(DDCheckMandatory(dd, 22, sizeof buf, buf, 0, "Queue name"), 0);
    EXPECT_EQ(boxText, "Please enter a value for 'Queue name'");
    EXPECT_EQ(DDGetTabSelection(dd, 10), 1);
    EXPECT_EQ(DDFindField(dd, 11)->hwnd, nullptr);          /* page One let go */
    HWND edit = DDFindField(dd, 22)->hwnd;
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(GetFocus(), edit);
    ASSERT_TRUE(IsWindowVisible(edit));
    /* Alt+W, which no control answers: the search ends */
    MSG alt = {edit, WM_SYSCHAR, 'w', 0x20110001};
    // IsDialogMessageA runs the mnemonic search from the focused edit; returning with the focus
    // unchanged shows that the search stopped.
    IsDialogMessageA(w, &alt);
    EXPECT_EQ(GetFocus(), edit);

    /* a field error on page One while page Two is shown */
    HWND first = DDGetFieldWindow(dd, 11, 0);
    ASSERT_FALSE(IsWindowVisible(first));
    // The error for a control on the hidden page One selects index 0 again, releases page Two's
    // field 22, and shows and focuses the control.
    WinFieldError(first, "Please enter a number");
    EXPECT_EQ(boxText, "Please enter a number");
    EXPECT_EQ(DDGetTabSelection(dd, 10), 0);
    EXPECT_EQ(DDFindField(dd, 22)->hwnd, nullptr);
    EXPECT_EQ(GetFocus(), first);
    EXPECT_TRUE(IsWindowVisible(first));

    /* a hidden field keeps its page and gets no focus */
    int id = 13;
    HWND check = DDGetFieldWindow(dd, 13, 0);
    // Hiding check box 13 keeps its control, so DDFocusField gets that same window, returns 0 and
    // leaves the focus on field 11; a null window also gives 0.
    DDShowFields(dd, &id, 1, 0, 0);
    ASSERT_EQ(DDFindField(dd, 13)->hwnd, check);
    EXPECT_EQ(DDFocusField(check), 0);
    EXPECT_EQ(GetFocus(), first);
    EXPECT_EQ(DDFocusField(nullptr), 0);
    UtilSetMessageBoxSink(nullptr);
    DDTestClose(w, &dd);
}

TEST(DDAccess, HeldControlsSurviveHiding)
{
    HWND w;
    DDHANDLE dd;
    ASSERT_EQ(DDTestDialog(dialog, 0, 400, 300, &w, &dd), 0);
    // A last argument of 1 counts a handout, so the field keeps its control even when hidden.
    HWND edit = DDGetFieldWindow(dd, 11, 1);
    int id = 11;
    DDShowFields(dd, &id, 1, 0, 0);
    EXPECT_EQ(DDFindField(dd, 11)->hwnd, edit);
    EXPECT_FALSE(IsWindowVisible(edit));
    DDShowFields(dd, &id, 1, 1, 0);
    EXPECT_TRUE(IsWindowVisible(edit));
    // One release takes handouts to 0, and a second release leaves it at 0, not below.
    DDReleaseField(dd, edit);
    EXPECT_EQ(DDFindField(dd, 11)->handouts, 0u);
    DDReleaseField(dd, edit);
    EXPECT_EQ(DDFindField(dd, 11)->handouts, 0u);
    DDEnableField(dd, 1, 0, 0);
    EXPECT_FALSE(IsWindowEnabled(DDFindField(dd, 1)->hwnd));
    DDTestClose(w, &dd);
}

TEST(DDAccess, BackgroundColoursSkipTypingFields)
{
    // A label, an edit, a button and a list box; only the list box row names WS_BORDER in its
    // style.
    static DDFieldDef t[] = {F(DD_STATIC, 1, "Label", 0, 0), F(DD_EDIT, 2, "", 10, 0),
                             F(DD_BUTTON | DDF_NEWROW, 3, "Press", 1, 0),
                             F(DD_LISTBOX | DDF_NEWROW, 4, nullptr, 0, WS_BORDER | WS_VSCROLL | LBS_NOTIFY), END};
    HWND w;
    DDHANDLE dd;
    ASSERT_EQ(DDTestDialog(t, 0, 300, 200, &w, &dd), 0);
    // Static, because the fields keep the addresses of these variables, not copies, and use them
    // while the dialog lives.
    static COLORREF text = RGB(0, 0, 200), back = RGB(200, 255, 200);
    static HBRUSH brush = CreateSolidBrush(back);
    // With DD_BACKGROUND the brush goes to the label, the button and the dialog's root, while the
    // edit and the list box get none.
    DDSetFieldColours(dd, DD_BACKGROUND, 0, 0, 0, &text, &back, &brush);
    EXPECT_EQ(DDFindField(dd, 1)->brush, &brush);
    EXPECT_EQ(DDFindField(dd, 3)->brush, &brush);
    EXPECT_EQ(dd->root.brush, &brush);
    EXPECT_EQ(DDFindField(dd, 2)->brush, nullptr);
    EXPECT_EQ(DDFindField(dd, 4)->brush, nullptr);
    HWND label = DDGetFieldWindow(dd, 1, 0);
    HDC dc = GetDC(label);
    // The dialog answers the label's colour message with the brush and sets the text colour on the
    // given device context.
    EXPECT_EQ(SendMessageA(w, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)label), (LRESULT)brush);
    EXPECT_EQ(GetTextColor(dc), text);
    ReleaseDC(label, dc);
    HWND edit = DDGetFieldWindow(dd, 2, 0);
    // The edit has no brush, so the call returns null.
    EXPECT_EQ(DDCtlColour(w, WM_CTLCOLOREDIT, nullptr, edit), nullptr);
    /* a style mask narrows the choice */
    static HBRUSH other = CreateSolidBrush(RGB(1, 2, 3));
    // A flag of 0 with the WS_BORDER mask picks only the list box, whose row style has WS_BORDER;
    // the edit still has no brush.
    DDSetFieldColours(dd, 0, 0, WS_BORDER, 0, nullptr, nullptr, &other);
    EXPECT_EQ(DDFindField(dd, 4)->brush, &other);
    EXPECT_EQ(DDFindField(dd, 2)->brush, nullptr);
    DDTestClose(w, &dd);
}

TEST(DDAccess, LargerFontMakesRowsAndListItemsTaller)
{
    // The list box row fills its trailing slots by hand; after the font change its cy must be 5
    // times the new ch.
    static DDFieldDef t[] = {F(DD_EDIT, 1, "", 10, 0), {DD_LISTBOX | DDF_NEWROW, 2, nullptr, 0, nullptr, 0, 10, 5, 0, 5, 0}, END};
    HWND w;
    DDHANDLE dd;
    ASSERT_EQ(DDTestDialog(t, 0, 400, 400, &w, &dd), 0);
    int ch = dd->ch;
    RECT small = DDTestRect(dd, 1);
    int item = (int)SendMessageA(DDGetFieldWindow(dd, 2, 0), LB_GETITEMHEIGHT, 0, 0);
    // A negative height asks for a character height in pixels, here twice the current ch.
    HFONT big = CreateFontA(-2 * ch, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    DDSetFont(dd, big);
    EXPECT_GT(dd->ch, ch);
    RECT large = DDTestRect(dd, 1);
    EXPECT_GT(large.bottom - large.top, small.bottom - small.top);
    EXPECT_GT(SendMessageA(DDGetFieldWindow(dd, 2, 0), LB_GETITEMHEIGHT, 0, 0), item);
    EXPECT_EQ(DDFindField(dd, 2)->cy, 5 * dd->ch);
    DDTestClose(w, &dd);
    // The font is deleted only after the dialog that used it is gone.
    DeleteObject(big);
}

TEST(DDAccess, ClearedEditStaysEmptyWhileHidden)
{
    HWND w;
    DDHANDLE dd;
    ASSERT_EQ(DDTestDialog(dialog, 0, 400, 300, &w, &dd), 0);
    // Taken with 0, so hiding the field releases its control.
    HWND edit = DDGetFieldWindow(dd, 11, 0);
    char buf[32];
    GetWindowTextA(edit, buf, sizeof buf);
    EXPECT_STREQ(buf, "initial");
    SetWindowTextA(edit, "");
    int id = 11;
    DDShowFields(dd, &id, 1, 0, 0);
    EXPECT_EQ(DDFindField(dd, 11)->hwnd, nullptr);
    strcpy(buf, "x");
    // A cleared text is saved as empty: the call returns 0 and writes an empty string, whereas a
    // field with no saved value leaves the buffer as it was.
    EXPECT_EQ(DDGetFieldText(dd, 11, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    DDShowFields(dd, &id, 1, 1, 0);
    GetWindowTextA(DDFindField(dd, 11)->hwnd, buf, sizeof buf);
    EXPECT_STREQ(buf, "");                      /* not the row's "initial" again */
    DDTestClose(w, &dd);
}

/* the enabled state set while a field has no control is the one its
 * re-created control shows, both ways */
TEST(DDAccess, EnablingWhileHiddenHoldsWhenShownAgain)
{
    HWND w;
    DDHANDLE dd;
    ASSERT_EQ(DDTestDialog(dialog, 0, 400, 300, &w, &dd), 0);
    HWND tab = DDGetFieldWindow(dd, 10, 0);
    NMHDR nm = {tab, 10, (UINT)TCN_SELCHANGE};
    // Switches to the given page, notifies the dialog and pumps messages so the switch is finished
    // before the next check.
    auto page = [&](int index) {
        SendMessageA(tab, TCM_SETCURSEL, index, 0);
        SendMessageA(w, WM_NOTIFY, 10, (LPARAM)&nm);
        DDTestPump();
    };
    ASSERT_NE(DDFindField(dd, 11)->hwnd, nullptr);
    // Disabled while the control exists; page Two then releases it.
    DDEnableField(dd, 11, 0, 0);
    page(1);
    ASSERT_EQ(DDFindField(dd, 11)->hwnd, nullptr);
    // Enabled while the field has no control, so the re-created control must be enabled.
    DDEnableField(dd, 11, 1, 0);
    page(0);
    HWND edit = DDFindField(dd, 11)->hwnd;
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(IsWindowEnabled(edit));
    page(1);
    // And the other way: disabled while released, so the control comes back disabled.
    DDEnableField(dd, 11, 0, 0);
    page(0);
    edit = DDFindField(dd, 11)->hwnd;
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(IsWindowEnabled(edit));
    DDTestClose(w, &dd);
}
