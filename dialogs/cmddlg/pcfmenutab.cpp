/* The dialog menu table that every command dialog's menu bar and toolbar
 * start from, which of its rows apply to a definition, the labels of
 * buttons and menu items (choices by view option, put contexts), the
 * show/hide texts, and whether an action row is offered at all. */
#include "cmddlg.h"
#include "../lists/pcflists.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "autdata.h"
#include "mq/capability.h"
#include "cs.h"
#include "mqi.h"

// Rows with id -1 mark a submenu start (flag 0x2, with its label), a submenu end (0x4) or a
// separator (0x8). The remaining bits are tests that PCFButtonApplies reads: for example, 0x1
// needs a list definition, 0x1000 needs the queue manager list flag, and 0x8000 keeps a row from
// ever applying.
const PCFMENUROW PCFDialogMenu[PCFM_ROWS] = {
    { 864, "Commands", 0x8002 },
    { 865, "Dummy", 0x8000 },
    { -1, nullptr, 0x8004 },
    { -1, nullptr, 0x8008 },
    { -1, "Options", 0x2 },
    { 505, "Alter List...", 0x1 },
    { 684, "Split List", 0x1 },
    { 762, "Reset Column Widths", 0x1 },
    { 960, "Remove Column Filters", 0x1 },
    { 616, "Make Filter Default", 0x1 },
    { 748, "Hide System Objects", 0x401 },
    { 696, "Update Predefined Definition", 0x4000 },
    { 504, "Auto Refresh...", 0x10 },
    { 735, "Highlight difference from default", 0x100 },
    { 736, "Display difference from default", 0x100 },
    { 706, "Highlight difference fields", 0x80 },
    { 712, "Display only different fields", 0x80 },
    { -1, nullptr, 0x8 },
    { 796, "Copy to clipboard", 0x1 },
    { 657, "Export...", 0x20 },
    { -1, "Display Objects", 0x82 },
    { 711, "All", 0x80 },
    { 707, "Qmgr A defined only", 0x80 },
    { 708, "Qmgr B defined only", 0x80 },
    { 710, "Matching entries", 0x80 },
    { 709, "Non-matching entries", 0x80 },
    { -1, nullptr, 0x84 },
    { 867, "Use name matching", 0x80 },
    { -1, nullptr, 0x8 },
    { 501, "Show Buttons", 0 },
    { 754, "Show Toolbar", 0 },
    { 502, "Show Fields", 0x800 },
    { 503, "Show Filter", 0x1 },
    { 961, "Show Column Filter", 0x1 },
    { -1, nullptr, 0x8 },
    { 780, "Show Queue Manager List", 0x1000 },
    { 789, "Reset Queue Manager List", 0x1000 },
    { -1, nullptr, 0x4 },
    { -1, "List Titles", 0x3 },
    { 610, "Auto", 0x1 },
    { 611, "Full", 0x1 },
    { 612, "Short", 0x1 },
    { 613, "Field Name", 0x1 },
    { -1, nullptr, 0x5 },
    { -1, nullptr, 0x8 },
    { 832, "Refresh Group", 0x2000 },
    { -1, nullptr, 0x8 },
};

int PCFHasDownloadEntry(const PCFCommandDef *definition)
{
    return GetDownloadEntry(definition) != nullptr;
}

/* One test of the applicability table: the row's bit and whether the
 * definition passes it. */
struct ApplyTest {
    // A row flag; this test runs only when the row has that flag.
    uint32_t bit;
    // Non-zero when the definition meets the flag's condition; extra is the caller's own
    // condition, passed through unchanged.
    int (*passes)(const PCFCommandDef *def, int extra);
};

static int HasList(const PCFCommandDef *d, int) { return d->list != nullptr; }
static int ListOr40(const PCFCommandDef *d, int) { return d->list || (d->flags & 0x40); }
static int Lacks40(const PCFCommandDef *d, int) { return !(d->flags & 0x40); }
static int Lacks100(const PCFCommandDef *d, int) { return !(d->flags & 0x100); }
static int Pair(const PCFCommandDef *d, int) { return (d->flags & PCFD_PAIR) != 0; }
static int NotPair(const PCFCommandDef *d, int) { return !(d->flags & PCFD_PAIR); }
static int Extra(const PCFCommandDef *, int extra) { return extra; }
static int Lacks20(const PCFCommandDef *d, int) { return !(d->flags & 0x20); }

// Every flag a row carries must pass its test. For example, a compare row (0x80) needs a pair
// definition, 0x200 needs a non-pair, and 0x100 takes the caller's extra (the download entry).
static const ApplyTest ApplyTests[] = {
    { 0x1, HasList }, { 0x800, ListOr40 }, { 0x20, Lacks40 }, { 0x40, Lacks100 },
    { 0x80, Pair }, { 0x200, NotPair }, { 0x100, Extra }, { 0x10, Lacks20 },
};

// The tests run in a fixed order, and the 0x4000 row returns partway through. A null definition or
// row never applies.
int PCFButtonApplies(const DialogWords *dialog, const PCFCommandDef *def, int extra,
                     const PCFMENUROW *row)
{
    if (!def || !row)
        return 0;
    uint32_t f = row->flags;
    if ((f & 0x1000) && !(def->flags & PCFD_QMLIST))
        return 0;
    // Show Fields needs a definition whose first field entry has a field.
    if (row->id == 502 && !(def->fields && def->fields[0].field))
        return 0;
    // Refresh Group needs a saved dialog that has a gtype.
    if ((f & 0x2000) && !(dialog && dialog->saved && dialog->saved->gtype))
        return 0;
    // This returns before the table tests, the authority check and the 0x8000 test, so row 696
    // depends only on a list definition and a saved dialog.
    if (f & 0x4000)
        return def->list && dialog && dialog->saved;
    for (const ApplyTest &t : ApplyTests)
        if ((f & t.bit) && !t.passes(def, extra))
            return 0;
    // Hide System Objects (0x401) is withheld from definitions with flag 0x2.
    if ((f & 0x401) == 0x401 && (def->flags & 0x2))
        return 0;
    // Marker rows (id -1) skip the menu authority check.
    if (row->id > 0 && !AutMenuEnabled(row->id))
        return 0;
    // Commands, Dummy and the marker rows flagged 0x8000 report 0 even after passing every test.
    return !(f & 0x8000);
}

/* ---- labels ---- */

const char *PCFContextMenuText(const DialogWords *dialog, uint32_t id)
{
    // Maps the dialog's put context to the labels of Add (941) and Update (946).
    struct Row { uint32_t context; const char *add, *update; };
    static const Row rows[] = {
        { 2048, "Add : (Set All)", "Update : (Set All)" },
        { 32, "Add : (Default)", "Update : (Default)" },
        { 1024, "Add : (Set Identity)", "Update : (Set Identity)" },
        { 512, nullptr, "Update : (Pass All)" },
    };
    if (id != 941 && id != 946)
        return "Unknown";
    // Without a dialog the context is 0, which matches no row, so the label ends in "(Unknown)".
    uint32_t context = dialog ? (id == 941 ? dialog->addContext : dialog->updateContext) : 0;
    for (const Row &r : rows) {
        const char *text = id == 941 ? r.add : r.update;
        // Context 512 has no Add label, so 941 under it falls through to "Add : (Unknown)".
        if (r.context == context && text)
            return text;
    }
    return id == 941 ? "Add : (Unknown)" : "Update : (Unknown)";
}

/* "?mask:first:second": the first text when the mask shares a bit with the
 * view options. */
static const char *ChooseLabel(const DialogWords *dialog, const char *label, char *buffer, size_t size)
{
    // The mask is read as hex. With no hex digits, end stays at label+1, so "?:a:b" gives mask 0
    // and always the second text.
    char *end = nullptr;
    unsigned long mask = strtoul(label + 1, &end, 16);
    // Example: "?40:Hide:Show" gives mask 0x40, first "Hide:Show" and second ":Show". View options
    // with 0x40 yield "Hide" (second minus first is 4 characters); otherwise they yield "Show".
    const char *first = end && *end == ':' ? end + 1 : nullptr;
    const char *second = first ? strchr(first, ':') : nullptr;
    // A label without both colons is returned whole, '?' included.
    if (!second)
        return label;
    if (dialog && (dialog->viewOptions & mask))
        snprintf(buffer, size, "%.*s", (int)(second - first), first);
    else
        snprintf(buffer, size, "%s", second + 1);
    return buffer;
}

// The result is either a static text, the caller's buffer or the action's own text, so it is valid
// only while the buffer and action are. 941 and 946 are tested before '?' labels.
const char *PCFButtonText(const DialogWords *dialog, const PCFActionDef *action, char *buffer, size_t size)
{
    if (!action || !action->text)
        return "";
    if (action->id == 941 || action->id == 946)
        return PCFContextMenuText(dialog, action->id);
    if (action->text[0] == '?')
        return ChooseLabel(dialog, action->text, buffer, size);
    // Only the exact text "&Refresh" of a default action is widened when the dialog shows several
    // queue managers.
    if ((action->flags & PCFA_DEFAULT) && dialog && (dialog->viewOptions & DV_SEVERAL) &&
        strcmp(action->text, "&Refresh") == 0)
        return "&Refresh All";
    return action->text;
}

const char *PCFShowHideText(const DialogWords *d, int32_t id)
{
    // d must not be null; it is dereferenced throughout.
    int list = d->definition && d->definition->list;
    switch (id) {
    case 501: return (d->stateFlags & DF_SHOW_BUTTONS) ? "Hide Buttons" : "Show Buttons";
    case 754: return (d->optionFlags & DO_TOOLBAR) ? "Hide Toolbar" : "Show Toolbar";
    case 502: return (d->stateFlags & DF_SHOW_FIELDS) ? "Hide Fields" : "Show Fields";
    // The filter and column-filter items exist only for list definitions.
    case 503: return !list ? nullptr : (d->stateFlags & DF_SHOW_FILTER) ? "Hide Filter" : "Show Filter";
    case 961:
        // With display flag 0x800000 set this returns "Show Column Filters", and otherwise "Hide
        // Column Filters".
        return !list ? nullptr : (d->displayFlags & 0x800000) ? "Show Column Filters" : "Hide Column Filters";
    case 780:
        if (!d->definition || !(d->definition->flags & PCFD_QMLIST))
            return nullptr;
        return (d->optionFlags & DO_QMLIST) ? "Hide Queue Manager List" : "Show Queue Manager List";
    }
    return nullptr;
}

/* ---- actions offered ---- */

/* The definition of the first list, without menu id, whose first action
 * has the command code (selector variants for a selector definition). */
static const PCFCommandDef *DefinitionForCommand(const PCFCommandDef *def, uint32_t command)
{
    // A candidate must match the PCFD_SELECTOR bit of def. A null def only matches non-selector
    // definitions.
    uint32_t selector = def ? (def->flags & PCFD_SELECTOR) : 0;
    // PCFCommandDefs ends with a null entry.
    for (PCFCommandDef *const *p = PCFCommandDefs; *p; p++) {
        const PCFCommandDef *d = *p;
        if (!d->menuId && d->actions && d->actions[0].id && d->actions[0].command == command &&
            (d->flags & PCFD_SELECTOR) == selector)
            return d;
    }
    return nullptr;
}

// dialog must not be null. An action needs capability support, command permission and menu
// authority.
int PCFActionOffered(const DialogWords *dialog, const PCFActionDef *a)
{
    const uint8_t *caps = PCFDialogCaps(dialog);
    if (!CapTest(dialog->definition, caps, a) || !PCFCommandAllowed((DialogWords *)dialog, a) ||
        !AutMenuEnabled(a->id))
        return 0;
    // Actions 746, 920 and 921 also need the definition found for their command code to allow its
    // action chosen by PCFFindActionFlags(…, 0, 0x4). When there is no such definition or action,
    // the action is still offered.
    if (a->id == 746 || a->id == 920 || a->id == 921) {
        const PCFCommandDef *other = DefinitionForCommand(dialog->definition, a->command);
        const PCFActionDef *o = other ? PCFFindActionFlags(other->actions, 0, 0x4) : nullptr;
        if (o && (!CapTest(other, caps, o) || !PCFCommandAllowed((DialogWords *)dialog, o)))
            return 0;
    }
    return 1;
}

const char PCFNoQmgrText[] = "Please associate this dialog with a Queue Manager before issuing this command";

/* A refusal's text; 1. */
static int Lacks(char *text, size_t size, const char *format, const char *what)
{
    // A null text or zero size still refuses; only the message is dropped. snprintf cuts the
    // message to size.
    if (text && size)
        snprintf(text, size, format, what);
    return 1;
}

/* Every definition but one of flag 0x200 sends to its dialog's queue
 * manager (a pair's two are checked as the pair is sent).  A command built
 * as a selection list (a message list's copy, move and delete) carries the
 * dialog's queue, and acts on the selected rows unless it acts on all the
 * queue's messages; a command built from rows, and one that opens a row's
 * window, needs a row. */
int PCFActionLacks(DialogWords *d, const PCFActionDef *a, const QMS *location, int selected, char *text,
                   size_t size)
{
    // d and its definition must not be null.
    const PCFCommandDef *def = d->definition;
    // Cancel and pair definitions are never refused here.
    if (a->id == PCFID_CANCEL || (def->flags & PCFD_PAIR))
        return 0;
    // Definitions with flag 0x200 may be sent without a queue manager.
    if (!location && !(def->flags & 0x200))
        return Lacks(text, size, "%s", PCFNoQmgrText);
    int selection = (a->flags & 0x40000) != 0;
    PCFFieldEntry *queue = selection ? PCFFindField(d, PCFDialogCaps(d), def->fields, MQCA_Q_NAME) : nullptr;
    char name[64] = "";
    const char *named = queue ? PCFGetValueText(d, MQCA_Q_NAME, name, sizeof name) : nullptr;
    // A queue name that is unreadable or all spaces refuses the action, naming the field's title.
    if (queue && (!named || !named[strspn(named, " ")]))
        return Lacks(text, size, "Please enter a value for '%s'.", queue->field->title);
    // Selection-list commands under DV_ALL_MESSAGES act without selected rows.
    int all = selection && (d->viewOptions & DV_ALL_MESSAGES);
    // In list definitions, actions flagged 0x2 or 0x4 need at least one selected row.
    if (def->list && (a->flags & (0x2 | 0x4)) && selected <= 0 && !all)
        return Lacks(text, size, "%s", "No objects selected.");
    return 0;
}

int32_t PCFButtonWidth(int32_t labelWidth, int32_t charWidth)
{
    // The label gets one character width of padding on each side, with a floor of six widths. With
    // a character width of 8, label 40 gives 56, and label 20 gives 36, raised to 48.
    int32_t w = labelWidth + 2 * charWidth;
    return w > 6 * charWidth ? w : 6 * charWidth;
}
