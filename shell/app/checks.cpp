/* The timer's check of the open command dialogs (command-server
 * time-outs, silent queue managers, due refreshes and exports): what the
 * check asks of a dialog's window; of the MQSC consoles' commands that
 * no reply answered; and of the program's own commands (refreshes,
 * downloads) that no reply answered for a minute. */
#include "shell.h"
#include "shellint.h"
#include "shellwork.h"

#include "csdate.h"
#include "locstore.h"
#include "export.h"
#include "mqsc.h"
#include "pcflistwin.h"
#include "pcfwin.h"

static HWND window_of(DialogWords *d)
{
    return d && d->window ? PCFWnd(d->window) : nullptr;
}

/* Rows that lost their replies are rebuilt, keeping the selection. */
static void rebuild(void *, DialogWords *d)
{
    if (window_of(d))
        PCFUpdateList(d, 0, nullptr, 1, 0, nullptr);
}

static void auto_export(void *, DialogWords *d)
{
    ExpAutoExport(d, 0);
}

/* The dialog's open "Auto Refresh Rate" window shows the new times. */
static void times_changed(void *, DialogWords *d)
{
    if (HWND w = PCFWnd(d->popups[PCF_POPUP_AUTOREFRESH]))
        PostMessageA(w, UM_REFRESH_TIMES, 0, 0);
}

/* "No response from Command Server" is shown on a visible window. */
static void show(void *, DialogWords *d)
{
    HWND w = window_of(d);
    if (w && !IsWindowVisible(w) && !(GetWindowLongA(w, GWL_STYLE) & WS_CHILD))
        ShowWindow(w, SW_SHOWNA);
}

/* A list its queue manager left unanswered no longer says it waits. */
static void title(void *, DialogWords *d)
{
    PCFDialogTitle(d, nullptr);
}

/* A program command without a reply for this long ends as unanswered:
 * what it was to bring is asked again (the location timer, a reconnect). */
#define SILENT_COMMAND_SECONDS 60

void ShellCheckDialogs(void)
{
    static const PCFCHECKHOOKS hooks = { nullptr, nullptr, rebuild, auto_export, times_changed, show, title };
    int64_t now = Shell.now ? Shell.now : CSGetCurrentTime();
    PCFCheckResponses(now, &hooks);
    MQSCConsolesUnanswered(now);
    CmdSilentEnded(LocNow(), SILENT_COMMAND_SECONDS);
}

/* A dialog of the location whose refresh could not be sent, or whose
 * replies went with its connection, is asked again at the next tick; so
 * is one of a location whose requests go through this location's
 * connection (the location its use-connection-of name finds). */
struct CONNECTED {
    QMS *location;
    int carries;                 /* the location that name finds */
};

static int ask_again(DialogWords *d, void *context)
{
    const CONNECTED *c = (const CONNECTED *)context;
    QMS *q = d->first.location;
    int through = q && q->viaQm[0] && c->carries && !strncmp(q->viaQm, c->location->qmName, QMS_NAME);
    if (d->refreshLost && (q == c->location || through)) {
        d->refreshLost = 0;
        d->stateFlags |= DF_STALE;
    }
    return 0;
}

void ShellAskLostDialogs(QMS *r)
{
    CONNECTED c = { r, LocFind(r->qmName) == r };      /* found before the dialogs' lock is taken */
    PCFForEachDialog(ask_again, &c);
}
