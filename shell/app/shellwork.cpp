/* The table of handlers through which the shell starts the work of the
 * other parts: filled with every part that is built, the rest left empty
 * (their commands grey, their steps do nothing). */
#include "shellwork.h"

#include <cstddef>

#include "debugwin.h"
#include "edpane.h"
#include "impwnd.h"
#include "pcfwin.h"              /* before locdlgwin.h: its UM_INITDLG is a macro */
#include "locdlgwin.h"
#include "loccache.h"
#include "command.h"
#include "mqengine.h"
#include "progress.h"
#include "prefwin.h"
#include "pwcreds.h"
#include "pwcwin.h"
#include "colours.h"
#include "colourwin.h"
#include "cs.h"
#include "fltwin.h"
#include "pwcache.h"
#include "splash.h"
#include "userfmt.h"
#include "version.h"

// Builds the shell's table of handlers from the functions of the built parts, with small adapters
// where a part's call shape differs from its slot's. A static initialiser fills ShellWork through
// defaults, and ShellWorkDefaults repeats that fill, undoing any entry emptied or replaced since.
// The served table maps menu commands to the offset of the slot each needs. ShellCommandServed
// tests that slot for null, and ShellMissingCommands lists every command whose slot is empty. A
// command not in the table counts as served.
static SHELLWORK defaults(void);
SHELLWORK ShellWork = defaults();

// Both location adapters call RtabOpen. Adding passes no location and the one to copy from, which
// may be null; opening passes the location and nothing to copy.
static HWND add_location(HWND owner, QMS *copyFrom) { return RtabOpen(owner, nullptr, copyFrom); }
static HWND open_location(HWND owner, QMS *location) { return RtabOpen(owner, location, nullptr); }
// These adapters cast the table's untyped pointers and unsigned flags to the types the callees
// take, so the caller must pass the matching kind of block.
static HWND import_local_open(void *list) { return ImportLocalOpenDialog((IMPORTLIST *)list); }
static void version_result(HWND window, void *result) { VerCheckResult(window, (TK47VERSION *)result); }
static int load_formats(HWND owner, uint32_t flags) { return UFLoadFormats(owner, (int)flags); }
// MQEHooks is read at each call rather than when the table is filled, so a change to the hook
// after ShellWorkDefaults is still followed.
static int request_refresh(QMS *location, uint32_t bits, const char *prefix, int force)
{
    return MQEHooks.requestRefresh(location, bits, prefix, force);
}
// Maps a named refresh kind to engine bits through RefreshKindBits, with a null second argument;
// OpenStartupQMgr uses it with REFRESH_KIND_QLIST.
uint32_t ShellRefreshBits(int32_t kind)
{
    return RefreshKindBits(kind, nullptr);
}
// Keeps the header's two refresh bits equal to the engine's RK_ values, so REFRESH_QMGR and
// REFRESH_QUEUES can be passed to the engine unchanged.
static_assert((uint32_t)REFRESH_QMGR == (uint32_t)RK_QMGR && (uint32_t)REFRESH_QUEUES == (uint32_t)RK_QUEUES,
              "the engine's queue-manager and queue-list bits");

static void colour_dialog(HWND owner) { PCFColourDialog(owner); }
static void filter_manager(void) { FltOpenDialog(nullptr); }
// Both pointers must be valid. The result is the in-error count, so zero means no location is in
// error.
static int error_counts(int32_t *seen, int32_t *inError)
{
    *seen = LocCounts.seen;
    *inError = LocCounts.inError;
    return LocCounts.inError;
}
void ShellCheckDialogs(void);

void ShellCacheNews(void *)
{
    // With no preferences window open, nothing is posted; the argument is never read.
    if (HWND p = PrefWindow())
        PostMessageA(p, UM_PREF_CACHE, 0, 0);
}

/* 11354: the credentials a waiting worker asks for; the block is ours. */
static void get_credentials(QMS *location, void *request)
{
    CREDREQUEST *rq = (CREDREQUEST *)request;
    // The request block is freed once PWCGetCredentials returns, so that call must not keep rq.
    PWCGetCredentials(location, (int)rq->needUser, (int)rq->needKdb);
    CSFreeMem(rq);
}
/* The message pane's editor: its menu state from the dialog's browse
 * bits, and the question before its edits are dropped. */
static uint32_t editor_state(DialogWords *pane)
{
    // A negative result means the pane has no editor state, and 0 is returned without even
    // ED_ACTIVE. For example, bits 0x9 give ED_ACTIVE, ED_UNDO and ED_SELECTION, which is 11;
    // browse bit 0x4 is never read.
    int bits = PCFEditorBrowseBits(pane);
    if (bits < 0)
        return 0;
    uint32_t state = ED_ACTIVE;
    state |= (bits & 0x1) ? ED_UNDO : 0;
    state |= (bits & 0x2) ? ED_REDO : 0;
    state |= (bits & 0x8) ? ED_SELECTION : 0;
    state |= pane->repeatMessage ? ED_REPEAT : 0;
    return state;
}

/* The transfer windows (xferwork.cpp). */
void ShellPutDialog(QMS *location, int flags);
void ShellPublishDialog(QMS *location, void *topic, int flags);
void ShellDraskDialog(QMS *location, int flags);

/* The handlers of every part that is built. */
static SHELLWORK defaults(void)
{
    // Zero-initialising leaves every slot not assigned below null, such as runningCount,
    // releaseWaiting and all refreshList entries but index 1. Their commands then read as
    // unserved, and callers that test the slot skip them.
    SHELLWORK w = {};
    w.addLocation = add_location;
    w.openLocation = open_location;
    w.changeLocations = MultiChgOpen;
    w.importCcdt = ImportCCDTDialog;
    w.importLocal = ImportLocalQMgrs;
    w.importExplorer = ImportMQExplorerDialog;
    w.importConfig = ImportConfigDialog;
    w.importLocalOpen = import_local_open;
    w.importMaster = ImportMasterConfig;
    w.preferences = PrefDialog;
    w.colourDialog = colour_dialog;
    w.repaintAllWindows = RepaintAllWindows;
    w.filterManager = filter_manager;
    w.filterRefresh = FltRefreshDialog;
    w.colFilterDeferred = ColFilterDeferred;
    w.colFilterFollow = ColFilterFollow;
    w.colFilterPlace = ColFilterPlace;
    w.cachePassword = PWCSetPassword;
    w.timerTick = LocTimerTick;
    w.freeCache = LocFreeCache;
    w.errorCounts = error_counts;
    w.checkResponses = ShellCheckDialogs;
    w.versionCheck = VerCheckRequest;
    w.versionResult = version_result;
    w.debugWindow = DebugStart;
    w.splashFile = SplashShowFile;
    w.splashShow = SplashShow;
    w.loadFormats = load_formats;
    w.getCredentials = get_credentials;
    w.saveCredentials = PWCSaveCredentials;
    w.forgetCredentials = PWCDeleteCredentials;
    w.progressUpdate = ProgUpdateAll;
    w.requestRefresh = request_refresh;
    w.refreshList[1] = LocRefreshQueueInfo;
    w.putDialog = ShellPutDialog;
    w.publishDialog = ShellPublishDialog;
    w.loadUnloadDialog = ShellDraskDialog;
    w.editorCommand = PCFEditorCommand;
    w.editorState = editor_state;
    w.confirmDiscard = ConfirmDiscardEdits;
    return w;
}

void ShellWorkDefaults(void)
{
    // Reassigns the whole table. ShellStartup calls it before installing hooks and parsing
    // options, so apply_options finds cachePassword filled.
    ShellWork = defaults();
}

/* The handler each menu command needs. */
struct SERVED {
    int32_t id;
    size_t offset;
};
// offsetof gives a slot's byte position inside SHELLWORK, so one array can name slots of different
// function types.
#define ENTRY(field) offsetof(SHELLWORK, field)
// One slot may serve several commands: addLocation serves both adding and copying, and
// editorCommand serves the whole editing group.
static const SERVED served[] = {
    { IDM_ADD_LOCATION, ENTRY(addLocation) }, { IDM_COPY_LOCATION, ENTRY(addLocation) },
    { IDM_OPEN_LOCATION, ENTRY(openLocation) },
    { IDM_CHANGE_LOCATIONS, ENTRY(changeLocations) }, { IDM_IMPORT_CCDT, ENTRY(importCcdt) },
    { IDM_IMPORT_LOCAL, ENTRY(importLocal) }, { IDM_IMPORT_EXPLORER, ENTRY(importExplorer) },
    { IDM_IMPORT_CONFIG, ENTRY(importConfig) }, { IDM_PREFERENCES, ENTRY(preferences) },
    { IDM_COLOURS, ENTRY(colourDialog) }, { IDM_FILTERS, ENTRY(filterManager) },
    { IDM_PUT_MESSAGE, ENTRY(putDialog) }, { IDM_PUBLISH, ENTRY(publishDialog) },
    { IDM_LOAD_UNLOAD, ENTRY(loadUnloadDialog) }, { IDM_UNDO, ENTRY(editorCommand) },
    { IDM_REDO, ENTRY(editorCommand) }, { IDM_COPY, ENTRY(editorCommand) },
    { IDM_CUT, ENTRY(editorCommand) }, { IDM_PASTE, ENTRY(editorCommand) },
    { IDM_PASTE_ALL, ENTRY(editorCommand) }, { IDM_FIND, ENTRY(editorCommand) },
    { IDM_FIND_NEXT, ENTRY(editorCommand) }, { IDM_FIND_PREVIOUS, ENTRY(editorCommand) },
    { IDM_GOTO_PARTNER, ENTRY(editorCommand) }, { IDM_SELECT_ALL, ENTRY(editorCommand) },
    { IDM_CHECK_VERSION, ENTRY(versionCheck) }, { IDM_DEBUG_WINDOW, ENTRY(debugWindow) },
    { IDM_REFRESH, ENTRY(requestRefresh) },
};

int ShellCommandServed(int32_t id)
{
    // The first matching id decides: the slot at its offset is read as a pointer and compared with
    // null, giving 1 or 0. An id absent from the table returns 1, so commands needing no handler
    // are never greyed.
    for (const SERVED &s : served)
        if (s.id == id)
            return *(void **)((char *)&ShellWork + s.offset) != nullptr;
    return 1;
}

int ShellMissingCommands(int32_t *ids, int max)
{
    // Stores unserved ids in table order until max are stored; a max of 0 or less writes nothing.
    // Ids sharing a slot each appear, so an empty editorCommand alone yields eleven ids.
    int n = 0;
    for (const SERVED &s : served)
        if (n < max && !ShellCommandServed(s.id))
            ids[n++] = s.id;
    return n;
}
