/* The Filter Manager under Xvfb: its list with a local and a shared
 * filter of one name side by side and "[S]" marks, its status texts, the
 * delete and discard questions, 11347 with an unknown name, opening on a
 * dialog's "$name", an error shown at its characters, the buttons local
 * filters enable, and Export Shared with the exportable rule. */
#include "fltwtest.h"
#include "dd.h"
#include "prfdata.h"
#include "harness/scratch.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace fltwtest;
using flttest::Named;

namespace {

// Fixture shared by every test. SetUp gives each test a fresh question recorder, a zeroed saved
// place for the filter window and the same four named filters. TearDown closes the window and
// pumps before clearing the filters. It also drops any activeDialog hook a test installed and
// empties the shared filter file name, so Export starts disabled in the next test.
struct Manager : ::testing::Test {
    static void SetUpTestSuite() { SetUpWindows(); }
    void SetUp() override
    {
        // Asked records each question the manager poses and holds the answer the next one gets;
        // resetting it keeps one test's answers out of the next.
        Asked = Questions();
        // With the saved rectangle zeroed the window opens at its default place; RemembersItsPlace
        // reads these same entries after closing.
        memset(Prf.dialogs[DLG_FILTERS], 0, sizeof Prf.dialogs[DLG_FILTERS]);
        Filters();
    }
    static void Filters(void)
    {
        // The third argument chooses local (true) or shared (false) and the fourth marks it
        // exportable. So DEEP exists twice, listed as "DEEP" and "DEEP$". Export writes two
        // filters: this local DEEP and the shared REMOTE.
        Named("DEEP", "curdepth > 100", true, true);
        Named("LOCALS", "type = local", true, false);
        Named("DEEP", "curdepth > 5000", false, false);
        Named("REMOTE", "type = remote", false, true);
    }
    void TearDown() override
    {
        FltCloseDialog();
        Pump();
        flttest::ClearNamed();
        FLTWINHOOKS hooks = *FltWinHooks();
        hooks.activeDialog = nullptr;
        FltWinSetHooks(&hooks);
        Prf.sffile[0] = 0;
    }
    // Tries a plain dialog child first and falls back to the window DD keeps for that field id.
    HWND Field(int id) { return GetDlgItem(FltManagerWindow(), id) ? GetDlgItem(FltManagerWindow(), id) : Find(id); }
    static HWND Find(int id)
    {
        DDHANDLE dd = DDFindHandle(FltManagerWindow());
        // Null when the manager window has no DD handle, as after it closed.
        return dd ? DDGetFieldWindow(dd, id, 0) : nullptr;
    }
    std::string Status() { return WindowText(Find(FLTC_STATUS)); }
    std::vector<std::string> Entries()
    {
        std::vector<std::string> v;
        HWND lb = Find(FLTC_LIST);
        // Reads entries in list order; the expected vectors show a shared filter listed with a
        // trailing "$", right after a local one of the same name.
        int n = (int)SendMessageA(lb, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            char t[200];
            SendMessageA(lb, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
            v.push_back(t);
        }
        return v;
    }
    void Select(const char *text)
    {
        HWND lb = Find(FLTC_LIST);
        // Setting the selection by message sends no LBN_SELCHANGE, so the notification is sent by
        // hand to make the manager load the entry into its fields.
        int i = (int)SendMessageA(lb, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
        SendMessageA(lb, LB_SETCURSEL, (WPARAM)i, 0);
        SendMessageA(FltManagerWindow(), WM_COMMAND, MAKEWPARAM(FLTC_LIST, LBN_SELCHANGE), (LPARAM)lb);
        Pump();
    }
    void Type(int id, const char *text)
    {
        // Pump lets the manager react to the changed text before the next check; a newly typed
        // name clearing the status relies on it.
        SetWindowTextA(Find(id), text);
        Pump();
    }
    // Ids 1 and 2 are pressed as OK and Cancel in these tests.
    void Press(int id) { Click(Find(id)); }
};

TEST_F(Manager, ListsLocalAndSharedFiltersSideBySide)
{
    /* the filter last shown, which an opening selects again, is gone */
    Named("GONE", "curdepth > 1", true, false);
    // Selecting GONE makes it the filter the next opening reselects; once it is cleared, that
    // opening must show nothing selected rather than fail.
    FltOpenDialog(nullptr);
    Select("GONE");
    FltCloseDialog();
    Pump();
    flttest::ClearNamed();
    Filters();
    FltOpenDialog(nullptr);
    ASSERT_NE(FltManagerWindow(), nullptr);
    EXPECT_EQ(WindowText(FltManagerWindow()), "Filter Manager");
    EXPECT_EQ(Entries(), std::vector<std::string>({ "DEEP", "DEEP$", "LOCALS", "REMOTE$" }));
    /* nothing selected: fields empty, Local ticked */
    EXPECT_EQ(WindowText(Find(FLTC_NAME)), "");
    EXPECT_TRUE(DDGetCheck(DDFindHandle(FltManagerWindow()), FLTC_LOCAL));
    Select("DEEP$");
    EXPECT_EQ(WindowText(Find(FLTC_DEFINITION)), "curdepth > 5000");
    EXPECT_FALSE(DDGetCheck(DDFindHandle(FltManagerWindow()), FLTC_LOCAL));
    /* shared filters are read-only here */
    EXPECT_FALSE(IsWindowEnabled(Find(FLTC_DEFINITION)));
    // Id 1 is OK, which also stores, so it is disabled together with Apply for a shared filter.
    EXPECT_FALSE(IsWindowEnabled(Find(1)));
    EXPECT_FALSE(IsWindowEnabled(Find(FLTC_APPLY)));
    Select("DEEP");
    EXPECT_EQ(WindowText(Find(FLTC_DEFINITION)), "curdepth > 100");
    EXPECT_TRUE(DDGetCheck(DDFindHandle(FltManagerWindow()), FLTC_EXPORTABLE));
    EXPECT_TRUE(IsWindowEnabled(Find(FLTC_DEFINITION)));
    /* Export Shared only with a shared filter file */
    EXPECT_FALSE(IsWindowEnabled(Find(FLTC_EXPORT)));
    Picture(FltManagerWindow(), "filter_manager");
}

TEST_F(Manager, StatusTextsOfOkAndApply)
{
    FltOpenDialog(nullptr);
    // A name of blanks counts as no name.
    Type(FLTC_NAME, "  ");
    Type(FLTC_DEFINITION, "1");
    Press(FLTC_APPLY);
    EXPECT_EQ(Status(), "Please enter a name for this filter");
    Type(FLTC_NAME, "two words");
    EXPECT_EQ(Status(), "");
    Press(FLTC_APPLY);
    EXPECT_EQ(Status(), "Sorry, filter names should not contain blank characters");
    Type(FLTC_NAME, "NEW");
    for (const char *blank : { "", " ", "  " }) {    /* blanks define nothing: refused, not lost later */
        Type(FLTC_DEFINITION, blank);
        Press(FLTC_APPLY);
        EXPECT_EQ(Status(), "Please enter a definition for this filter") << "[" << blank << "]";
        EXPECT_EQ(FltFindFilter("NEW"), nullptr);
    }
    // BAD is defined only after this text is typed, so references are resolved at Apply. The error
    // selection 18..22 covers "$BAD": "type = local &" is 14 characters, CR LF brings it to 16,
    // the two spaces to 18, and "$BAD" ends at 22.
    Type(FLTC_DEFINITION, "type = local &\r\n  $BAD");
    Named("BAD", "curdepth >");
    Press(FLTC_APPLY);
    EXPECT_EQ(Status(), "NEW/BAD:Unexpected operator '> '");
    DWORD s = 0, e = 0;
    SendMessageA(Find(FLTC_DEFINITION), EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    EXPECT_EQ(s, 18u);
    EXPECT_EQ(e, 22u);
    EXPECT_EQ(FltFindFilter("NEW"), nullptr);
    /* a definition naming itself is circular and not stored */
    Type(FLTC_DEFINITION, "$NEW");
    Press(FLTC_APPLY);
    EXPECT_EQ(Status(), "Circular filter dependancy on filter 'NEW'");
    EXPECT_EQ(FltFindFilter("NEW"), nullptr);
    Type(FLTC_DEFINITION, "curdepth > 1");
    Press(FLTC_APPLY);
    EXPECT_EQ(Status(), "Filter definition 'NEW' added");
    EXPECT_STREQ(FltFindFilter("NEW")->text, "curdepth > 1");
    Type(FLTC_DEFINITION, "curdepth > 2");
    Press(FLTC_APPLY);
    EXPECT_EQ(Status(), "Filter definition 'NEW' updated");
    // The four fixture entries plus BAD and NEW.
    EXPECT_EQ(Entries().size(), 6u);
    /* a shared one of the same name stands beside it */
    DDSetCheck(DDFindHandle(FltManagerWindow()), FLTC_LOCAL, 0);
    Press(FLTC_APPLY);
    EXPECT_EQ(Status(), "Filter definition 'NEW' added");
    EXPECT_EQ(Entries(), std::vector<std::string>({ "BAD", "DEEP", "DEEP$", "LOCALS", "NEW", "NEW$", "REMOTE$" }));
    /* OK stores and closes */
    DDSetCheck(DDFindHandle(FltManagerWindow()), FLTC_LOCAL, 1);
    Type(FLTC_NAME, "LAST");
    // OK stores LAST with the definition still in the field, "curdepth > 2", before closing.
    Press(1);
    EXPECT_EQ(FltManagerWindow(), nullptr);
    EXPECT_NE(FltFindFilter("LAST"), nullptr);
}

TEST_F(Manager, DeleteAndDiscardQuestions)
{
    FltOpenDialog(nullptr);
    Press(FLTC_DELETE);
    EXPECT_EQ(Status(), "No filter item selected");
    Select("REMOTE$");
    // Answer 0 refuses the delete, so REMOTE must still exist; the question text is the kind of
    // filter, a bar, then the name.
    Asked.answer = 0;
    Press(FLTC_DELETE);
    EXPECT_EQ(Asked.asked, std::vector<std::string>({ "delete shared filter|REMOTE" }));
    EXPECT_NE(FltFindFilter("REMOTE"), nullptr);
    Asked.answer = 1;
    Select("LOCALS");
    Press(FLTC_DELETE);
    EXPECT_EQ(Asked.asked.back(), "delete local filter|LOCALS");
    EXPECT_EQ(Status(), "Filter 'LOCALS' deleted.");
    EXPECT_EQ(FltFindFilter("LOCALS"), nullptr);
    /* leaving an edited definition (another entry, Cancel, the close box)
       asks first: no keeps the edit shown and the window open, yes drops
       it; neither answer stores it */
    enum { OTHER, CANCEL, CLOSE };
    // Each row gives how the edited DEEP is left, the answer to the question, whether the window
    // should stay open, and the definition then shown (null when closed).
    const struct {
        int how, answer;
        bool open;
        const char *shown;
    } leaves[] = {
        { OTHER, 0, true, "curdepth > 101" }, { OTHER, 1, true, "curdepth > 5000" },
        { CANCEL, 0, true, "curdepth > 101" }, { CANCEL, 1, false, nullptr },
        { CLOSE, 0, true, "curdepth > 101" }, { CLOSE, 1, false, nullptr },
    };
    for (const auto &c : leaves) {
        SCOPED_TRACE(std::to_string(c.how) + " answered " + std::to_string(c.answer));
        // A row whose "yes" closed the window reopens it for the next row.
        if (!FltManagerWindow())
            FltOpenDialog(nullptr);
        Select("DEEP");
        Type(FLTC_DEFINITION, "curdepth > 101");
        Asked.asked.clear();
        Asked.answer = c.answer;
        if (c.how == OTHER)
            Select("DEEP$");
        else if (c.how == CANCEL)
            Press(2);
        else
            SendMessageA(FltManagerWindow(), WM_CLOSE, 0, 0);
        Pump();
        EXPECT_EQ(Asked.asked, std::vector<std::string>(
                                   { "!The filter content has changed are you sure you want to continue without saving?" }));
        EXPECT_EQ(FltManagerWindow() != nullptr, c.open);
        if (c.shown) {
            EXPECT_EQ(WindowText(Find(FLTC_DEFINITION)), c.shown);
            // After "no" the selection stays on DEEP with the edit kept; after "yes" it moves to
            // DEEP$ and shows that filter's own text.
            EXPECT_EQ(Entries()[(size_t)SendMessageA(Find(FLTC_LIST), LB_GETCURSEL, 0, 0)],
                      c.answer ? "DEEP$" : "DEEP");
        }
        // In every row the stored local DEEP keeps its original definition.
        EXPECT_STREQ(FltFindFilter("DEEP")->text, "curdepth > 100");
    }
}

TEST_F(Manager, SelectingByName)
{
    FltOpenDialog(nullptr);
    // UM_FLT_SELECT takes the name in lParam; an unknown name fills only the name field and
    // empties the definition.
    SendMessageA(FltManagerWindow(), UM_FLT_SELECT, 0, (LPARAM) "NOSUCH");
    EXPECT_EQ(Status(), "Filter definition 'NOSUCH' not found");
    EXPECT_EQ(WindowText(Find(FLTC_NAME)), "NOSUCH");
    EXPECT_EQ(WindowText(Find(FLTC_DEFINITION)), "");
    SendMessageA(FltManagerWindow(), UM_FLT_SELECT, 0, (LPARAM) "REMOTE");
    EXPECT_EQ(WindowText(Find(FLTC_DEFINITION)), "type = remote");
    FltCloseDialog();
    /* the remembered filter is selected again */
    EXPECT_EQ(FltOpenDialog(nullptr), 1);
    EXPECT_EQ(WindowText(Find(FLTC_NAME)), "REMOTE");
    FltCloseDialog();
    /* a dialog whose filter is a reference opens the manager on it */
    TestDialog dialog;
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWN, 0, 0, 100, 100, dialog.frame, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    // The blanks around the reference and its "$" are dropped when the manager opens on it.
    SetWindowTextA(combo, " $LOCALS ");
    dialog.d()->filterWindow = combo;
    // Static because the hook is a captureless lambda that cannot capture the dialog; it reads the
    // pointer through this variable.
    static DialogWords *active;
    active = dialog.d();
    FLTWINHOOKS hooks = *FltWinHooks();
    hooks.activeDialog = [](void *) { return active; };
    FltWinSetHooks(&hooks);
    FltOpenDialog(nullptr);
    EXPECT_EQ(WindowText(Find(FLTC_NAME)), "LOCALS");
    EXPECT_EQ(WindowText(Find(FLTC_DEFINITION)), "type = local");
    /* an error in a named filter: selected at its characters */
    FltShowError("DEEP", 9, 10);
    DWORD s = 0, e = 0;
    SendMessageA(Find(FLTC_DEFINITION), EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    EXPECT_EQ(WindowText(Find(FLTC_DEFINITION)), "curdepth > 100");
    EXPECT_EQ(s, 9u);
    EXPECT_EQ(e, 10u);
    EXPECT_EQ(GetFocus(), Find(FLTC_DEFINITION));
}

TEST_F(Manager, ExportShared)
{
    std::string file = ScratchPath("fm-export.txt");
    // Naming a shared filter file is what enables Export Shared.
    snprintf(Prf.sffile, sizeof Prf.sffile, "%s", file.c_str());
    FltOpenDialog(nullptr);
    EXPECT_TRUE(IsWindowEnabled(Find(FLTC_EXPORT)));
    Press(FLTC_EXPORT);
    // Two filters are written: local DEEP and shared REMOTE, the ones made with the fourth
    // argument true.
    EXPECT_EQ(Status(), "2 filters exported to '" + file + "'");
    std::ifstream f(file, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    f.close();
    EXPECT_NE(text.str().find("v =\"curdepth > 100\""), std::string::npos);
    EXPECT_EQ(text.str().find("type = local"), std::string::npos);
    EXPECT_NE(text.str().find("type = remote"), std::string::npos);
    std::filesystem::remove(file);
    FltCloseDialog();
    // exportDisabled disables Export even with a file name set; it is reset so later tests see it
    // off.
    FltPrefs.exportDisabled = 1;
    FltOpenDialog(nullptr);
    EXPECT_FALSE(IsWindowEnabled(Find(FLTC_EXPORT)));
    FltPrefs.exportDisabled = 0;
}

TEST_F(Manager, RemembersItsPlace)
{
    FltOpenDialog(nullptr);
    SetWindowPos(FltManagerWindow(), nullptr, 200, 150, 700, 520, SWP_NOZORDER);   /* above its minimum */
    FltCloseDialog();
    // Entry 0 holds the left edge and entry 2 the width; the next opening restores both, giving
    // left 200 and height 520.
    EXPECT_EQ(Prf.dialogs[DLG_FILTERS][0], 200);
    EXPECT_EQ(Prf.dialogs[DLG_FILTERS][2], 700);
    FltOpenDialog(nullptr);
    RECT r;
    GetWindowRect(FltManagerWindow(), &r);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 520);
}

}  // namespace
