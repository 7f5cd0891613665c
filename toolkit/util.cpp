/* Shared window services: display layout, size combo boxes, the viewer
 * list, the cross, rotated text and transparent bitmaps, message boxes
 * and error reports from any thread. */
#include "tkutil.h"
#include "tkpriv.h"
#include "cslock.h"
#include "dd.h"
#include <cmath>

TkHostSettings tkHost;
// Copied by value from TkSetHooks and zero until then, so each member test below
// (repaintAllWindows, bitmapName) simply fails and the call is skipped.
static TKHOOKS hooks;

void TkSetHooks(const TKHOOKS *h)
{
    // A null table clears every hook instead of keeping the last ones.
    if (h)
        hooks = *h;
    else
        memset(&hooks, 0, sizeof hooks);
}

const TKHOOKS *TkHooks(void)
{
    return &hooks;
}
static TkMessageBoxSink box_sink;
static TkDisplaySource display_source;
// Cached layout; a monitors count of 0 marks it as not yet read.
static DisplayLayout layout;

void UtilSetMessageBoxSink(TkMessageBoxSink sink)
{
    box_sink = sink;
}

void UtilSetDisplaySource(TkDisplaySource source)
{
    display_source = source;
}

const DisplayLayout *UtilDisplayLayout(void)
{
    // Read lazily on first use; if the source fails, the layout stays zero and every later call
    // tries again.
    if (layout.monitors == 0)
        UtilCheckMonitors();
    return &layout;
}

/* the layout as the system reports it */
static int system_layout(DisplayLayout *d)
{
    RECT wa = {0, 0, 0, 0};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0);
    // An all-zero work area falls back to the primary screen's full size.
    if (wa.right == 0 && wa.bottom == 0)
        wa = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    d->monitors = GetSystemMetrics(SM_CMONITORS);
    // One monitor: the desktop is the work area. Two or more: it is the virtual screen bounding
    // them all, which can start at negative coordinates.
    if (d->monitors < 2) {
        d->desktop = {wa.left, wa.top, wa.right, wa.bottom};
    } else {
        int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
        d->desktop = {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    }
    struct Walk { DisplayLayout *d; int n; } walk = {d, 0};
    // Only the first three monitor rectangles are stored, though n keeps counting; the count
    // itself comes from SM_CMONITORS, not from this walk.
    EnumDisplayMonitors(NULL, NULL, [](HMONITOR, HDC, LPRECT rc, LPARAM lp) -> BOOL {
        Walk *w = (Walk *)lp;
        if (w->n < 3)
            w->d->monitor[w->n] = {rc->left, rc->top, rc->right, rc->bottom};
        w->n++;
        return TRUE;
    }, (LPARAM)&walk);
    /* the first monitor (the primary one) is kept as its work area: what
       the task bar leaves, where dialogs fit and windows are tiled */
    d->monitor[0] = {wa.left, wa.top, wa.right, wa.bottom};
    return 1;
}

/* whether two layouts differ in count or any rectangle */
static int layout_differs(const DisplayLayout *a, const DisplayLayout *b)
{
    // A bytewise compare of the whole struct, which works because each layout starts from a zeroed
    // struct (see the memset below), so unused slots and padding match.
    return memcmp(a, b, sizeof *a) != 0;
}

void UtilCheckMonitors(void)
{
    DisplayLayout old = layout, now;
    // Zeroing matters: a source that fills fewer slots leaves the rest zero rather than stale, so
    // layout_differs compares only real changes.
    memset(&now, 0, sizeof now);
    // On failure the old layout and the placement latches stay as they were.
    if (!(display_source ? display_source(&now) : system_layout(&now)))
        return;
    layout = now;
    tkHost.placementLatch = 0;
    tkHost.placementOverride = 0;
    // A repaint needs all of these: an earlier layout (so not the first read), a real change,
    // checks not switched off, and an installed hook.
    if (old.monitors && layout_differs(&old, &layout) && !tkHost.monitorChecksOff &&
        hooks.repaintAllWindows)
        hooks.repaintAllWindows(hooks.context, 2);
}

void UtilFillSizeComboWindow(HWND combo, int id)
{
    // Fields 384, 387 and 390 get all four entries; 393 gets only the first three.
    static const char *const sizes[] = {"small", "medium", "large", "z/OS"};
    char kept[201];
    if (!combo)
        return;
    // The edit text is saved and put back so refilling keeps what was typed or chosen; text longer
    // than 200 characters comes back cut short.
    GetWindowTextA(combo, kept, sizeof kept);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    if (id == 384 || id == 387 || id == 390 || id == 393)
        for (int i = 0; i < (id == 393 ? 3 : 4); i++)
            SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)sizes[i]);
    if (hooks.bitmapName)
        for (int i = 0; const char *name = hooks.bitmapName(hooks.context, i); i++)
            SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)name);
    SetWindowTextA(combo, kept);
}

void UtilFillSizeCombo(DDHANDLE dialog, int id)
{
    // A null dialog gives a null window, which returns at once.
    UtilFillSizeComboWindow(dialog ? DDGetFieldWindow(dialog, id, 0) : NULL, id);
}

void UtilUnlinkWindow(void *entry)
{
    if (!tkHost.viewerList)
        return;
    // Walks the link slots, not the entries, so removing the head works like removing any other
    // entry: with head→A→B, removing A stores B in the head slot. An entry not in the list leaves
    // it unchanged.
    for (void **slot = tkHost.viewerList; *slot; slot = (void **)*slot)
        if (*slot == entry) {
            *slot = *(void **)entry;
            return;
        }
}

void DrawCross(HDC dc, const RECT *rc)
{
    MoveToEx(dc, rc->left, rc->top, NULL);
    LineTo(dc, rc->right, rc->bottom);
    MoveToEx(dc, rc->right, rc->top, NULL);
    LineTo(dc, rc->left, rc->bottom);
}

int DrawRotatedText(HDC dc, const char *text, int length, const RECT *rc, UINT format, int angle)
{
    // Degrees to radians: 90 gives about 1.5708.
    double rad = angle * 2 * 3.1415926 / 360;
    int oldMode = SetGraphicsMode(dc, GM_ADVANCED);
    XFORM xf;
    xf.eM11 = (FLOAT)cos(rad);
    xf.eM12 = (FLOAT)-sin(rad);
    xf.eM21 = (FLOAT)sin(rad);
    xf.eM22 = (FLOAT)cos(rad);
    // The text is laid out in a fixed 1000 by 100 box centred on the origin and moved to rc's
    // centre, so it turns about that centre and format aligns it within the box, not within rc.
    xf.eDx = (FLOAT)(rc->left + (rc->right - rc->left) * 0.5f);
    xf.eDy = (FLOAT)(rc->top + (rc->bottom - rc->top) * 0.5f);
    SetWorldTransform(dc, &xf);
    RECT r = {-500, -50, 500, 50};
    int result = DrawTextA(dc, text, length, &r, format);
    // The transform is reset first, because the mode cannot go back to GM_COMPATIBLE while a
    // non-identity world transform is set.
    ModifyWorldTransform(dc, NULL, MWT_IDENTITY);
    SetGraphicsMode(dc, oldMode);
    return result;
}

int DrawTransparentBitmap(HDC dest, int x, int y, int cx, int cy, HDC src, int sx, int sy,
                          int scx, int scy, COLORREF transparent)
{
    // Returns 0 without drawing when either size is empty.
    if (cx < 1 || cy < 1 || scx < 1 || scy < 1)
        return 0;
    HDC screen = GetDC(NULL);
    HDC dc[4] = {CreateCompatibleDC(screen), CreateCompatibleDC(screen),
                 CreateCompatibleDC(screen), CreateCompatibleDC(screen)};
    HBITMAP colour = CreateCompatibleBitmap(screen, scx, scy);
    HBITMAP mask = CreateBitmap(scx, scy, 1, 1, NULL);
    HBITMAP bigMask = CreateCompatibleBitmap(screen, cx, cy);
    HBITMAP bigColour = CreateCompatibleBitmap(screen, cx, cy);
    ReleaseDC(NULL, screen);
    // If any object failed, nothing is drawn, but everything that was created is still freed, and
    // 0 is returned.
    int ok = dc[0] && dc[1] && dc[2] && dc[3] && colour && mask && bigMask && bigColour;
    if (ok) {
        HGDIOBJ old[4] = {SelectObject(dc[0], colour), SelectObject(dc[1], mask),
                          SelectObject(dc[2], bigMask), SelectObject(dc[3], bigColour)};
        BitBlt(dc[0], 0, 0, scx, scy, src, sx, sy, SRCCOPY);
        /* mask: white exactly where the source has the transparent colour */
        SetBkColor(dc[0], transparent);
        BitBlt(dc[1], 0, 0, scx, scy, dc[0], 0, 0, SRCCOPY);
        /* blacken those pixels in the colour copy */
        SetBkColor(dc[0], RGB(0, 0, 0));
        SetTextColor(dc[0], RGB(255, 255, 255));
        // When monochrome is copied to colour, 1 bits take the background colour and 0 bits the
        // text colour: transparent pixels AND with black, the others with white.
        BitBlt(dc[0], 0, 0, scx, scy, dc[1], 0, 0, SRCAND);
        /* stretch both to the destination size */
        SetStretchBltMode(dc[2], COLORONCOLOR);
        SetStretchBltMode(dc[3], COLORONCOLOR);
        // Here the same rule makes the stretched mask white where the image is transparent and
        // black elsewhere.
        SetBkColor(dc[2], RGB(255, 255, 255));
        SetTextColor(dc[2], RGB(0, 0, 0));
        StretchBlt(dc[2], 0, 0, cx, cy, dc[1], 0, 0, scx, scy, SRCCOPY);
        StretchBlt(dc[3], 0, 0, cx, cy, dc[0], 0, 0, scx, scy, SRCCOPY);
        // The AND keeps the destination under transparent pixels and blacks out the rest of the
        // image area.
        BitBlt(dest, x, y, cx, cy, dc[2], 0, 0, SRCAND);
        // The OR paints the image into the blackened area; transparent pixels are black in
        // bigColour, so they leave the destination unchanged.
        BitBlt(dest, x, y, cx, cy, dc[3], 0, 0, SRCPAINT);
        // Put the old objects back so no bitmap is still selected when it is deleted.
        for (int i = 0; i < 4; i++)
            SelectObject(dc[i], old[i]);
    }
    for (HDC d : dc)
        if (d) DeleteDC(d);
    HBITMAP bms[4] = {colour, mask, bigMask, bigColour};
    for (HBITMAP b : bms)
        if (b) DeleteObject(b);
    return ok;
}

int UtilMessageBox(HWND owner, const char *text, const char *caption, UINT type)
{
    // Batch mode shows no box and always answers IDYES, even for an OK/Cancel type, where IDOK
    // might be expected.
    if (tkHost.batch) {
        if (tkHost.logFile) {
            char line[1200];
            UtilLogLine(line, sizeof line, caption, text);
            fputs(line, tkHost.logFile);
            fflush(tkHost.logFile);
        }
        return IDYES;
    }
    // Outside batch mode, an installed sink takes the place of the real box.
    if (box_sink)
        return box_sink(owner, text, caption, type);
    return MessageBoxA(owner, text, caption, type);
}

static CSMUTEX mainLock;               /* the main window as posts read it */

static void main_lock(void)
{
    // A function-local static creates the lock exactly once, even with racing first callers.
    static const int created = CSCreateLock(&mainLock);
    (void)created;
    // The lock is recursive, so a thread that already holds it can take it again.
    CSLockRecursive(&mainLock, CS_WAIT_FOREVER);
}

void UtilSetMainWindow(HWND window)
{
    main_lock();
    tkHost.mainWindow = window;
    CSUnlockRecursive(&mainLock);
}

/* Only the post is made under the lock: it never waits for the window's
 * thread. */
int UtilPostMain(UINT message, WPARAM wp, LPARAM lp)
{
    main_lock();
    HWND main = tkHost.mainWindow;
    // 0 when there is no main window or the post fails.
    int posted = main && PostMessageA(main, message, wp, lp);
    CSUnlockRecursive(&mainLock);
    return posted;
}

void UtilPostErrorEx(HWND owner, void *location, uint32_t flags, const char *text)
{
    if (!tkHost.mainWindow)
        return;     /* nobody to report to (a null window would post to this thread) */
    size_t len = text ? strlen(text) : 0;
    // Exact size: the header up to text, plus the text and its ending zero; "abc" takes offsetof +
    // 4 bytes.
    ZORVAERROR *e = (ZORVAERROR *)CSGetMem(offsetof(ZORVAERROR, text) + len + 1, "ZORVAERROR");
    if (!e)
        return;
    e->owner = (uint64_t)(uintptr_t)owner;
    e->location = (uint64_t)(uintptr_t)location;
    e->flags = flags;
    // A null text is stored as an empty string.
    memcpy(e->text, text ? text : "", len + 1);
    // The receiver owns the block only once it is posted; otherwise it is freed here.
    if (!UtilPostMain(FRM_OPERROR, 0, (LPARAM)e))
        CSFreeMem(e);
}

void UtilPostError(void *location, uint32_t flags, const char *text)
{
    UtilPostErrorEx(NULL, location, flags, text);
}
