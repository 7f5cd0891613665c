/* Window utilities: error boxes, fonts and metrics, drawing primitives,
 * value-table combo boxes, sounds, posted texts and tree-wide fonts. */
#include "tkwin.h"
#include "tkutil.h"
#include "tkpriv.h"
#include "dd.h"
#include "prfdata.h"
#include <cstdio>
#include <ctime>
#include <mmsystem.h>
#include <commdlg.h>

// Shows error and information boxes, builds and measures the program's fonts, draws bevels and
// arrows, fills combo boxes from value tables, plays paced sounds, posts text to the main window
// and sets a font over a whole window tree. The shared winFonts state holds the main and small
// fonts with their metrics. WinCreateFonts creates both fonts and then calls WinMeasureFont, so
// the widths stay in step with the fonts. The sound functions share one gate, one clock hook and
// one player hook, and WinSetSoundHooks replaces the hooks and clears the gate.
WinFontState winFonts;
static SoundGate sound_gate;
static WinClock sound_clock;
static WinSoundPlayer sound_player;

// Returns nonzero only when the user presses Cancel, so okCancel callers can stop. The window
// argument is ignored, and the box has no owner.
int WinOpErrorEx(HWND, const char *text, int okCancel)
{
    // The last error is read first, before any other call can overwrite it.
    DWORD code = GetLastError();
    char *sys = NULL;
    char box[500];
    // FormatMessage allocates the system text itself, so it is released with LocalFree below. If
    // the code has no text, sys stays NULL.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                   FORMAT_MESSAGE_IGNORE_INSERTS, NULL, code,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPSTR)&sys, 0, NULL);
    WinOpErrorText(box, sizeof box, text, (long)code, sys);
    int r = UtilMessageBox(NULL, box, "Operational Error",
                           MB_ICONEXCLAMATION | (okCancel ? MB_OKCANCEL : MB_OK));
    if (sys)
        LocalFree(sys);
    return r == IDCANCEL;
}

int WinOpError(const char *text)
{
    return WinOpErrorEx(NULL, text, 0);
}

// error picks both the icon and the title. The result is nonzero only for Cancel.
int WinNoteBox(HWND owner, int error, int okCancel, const char *text)
{
    UINT type = (error ? MB_ICONEXCLAMATION : MB_ICONINFORMATION) | (okCancel ? MB_OKCANCEL : MB_OK);
    return UtilMessageBox(owner, text, error ? "Operation Error" : "Information", type) == IDCANCEL;
}

void WinNotAvailable(HWND owner, const char *what)
{
    char text[200];
    snprintf(text, sizeof text, "%s is not available in this build", what);
    WinNoteBox(owner, 1, 0, text);
}

// The field gets focus only after the modal box closes.
void WinFieldError(HWND field, const char *text)
{
    UtilMessageBox(NULL, text, "Field error", MB_ICONEXCLAMATION | MB_OK);
    DDFocusField(field);
}

/* a LOGFONT from a description */
static void logfont_from(const FontDesc *d, LOGFONTA *lf, int32_t height)
{
    memset(lf, 0, sizeof *lf);
    lf->lfHeight = height;
    // Any style text containing "Bold" gives weight 700, so "Bold Italic" sets both weight and
    // italic.
    lf->lfWeight = strstr(d->style, "Bold") ? 700 : 400;
    lf->lfItalic = strstr(d->style, "Italic") != NULL;
    lf->lfUnderline = d->underline;
    lf->lfStrikeOut = d->strikeout;
    // The host's OEM setting overrides the charset stored in the description.
    lf->lfCharSet = tkHost.oemCharset ? OEM_CHARSET : (BYTE)d->charset;
    lstrcpynA(lf->lfFaceName, d->face, LF_FACESIZE);
}

/* a font's metrics, measured in a window's device context (null: the screen) */
static void font_metrics(HWND hwnd, HFONT font, TEXTMETRICA *tm)
{
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextMetricsA(dc, tm);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
}

/* whether a font is fixed-pitch (TMPF_FIXED_PITCH clear) */
static uint32_t measure_fixed(HFONT font)
{
    TEXTMETRICA tm;
    font_metrics(NULL, font, &tm);
    // In GDI a set TMPF_FIXED_PITCH bit means variable pitch, so a clear bit returns 1.
    return (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) ? 0 : 1;
}

int WinCreateFontFromDesc(FontDesc *d, HFONT *font)
{
    LOGFONTA lf;
    // The old font is deleted before the new one is made. On failure *font is left NULL rather
    // than pointing at a deleted object.
    if (*font)
        DeleteObject(*font);
    logfont_from(d, &lf, d->height);
    *font = CreateFontIndirectA(&lf);
    if (*font)
        d->fixedPitch = measure_fixed(*font);
    return *font != NULL;
}

int WinCreateFonts(void)
{
    LOGFONTA lf;
    // The small font is only rebuilt after the main font succeeds.
    if (!WinCreateFontFromDesc(&winFonts.mainDesc, &winFonts.mainFont))
        return 0;
    if (winFonts.smallFont)
        DeleteObject(winFonts.smallFont);
    // The small font is four fifths of the main height, less 0.5, truncated toward zero: height
    // -15 gives -12.5 and then -12, and height 20 gives 15.5 and then 15.
    logfont_from(&winFonts.mainDesc, &lf, (int32_t)(winFonts.mainDesc.height * 4.0 / 5 - 0.5));
    winFonts.smallFont = CreateFontIndirectA(&lf);
    WinMeasureFont();
    return 1;
}

/* text width of a short piece on a DC */
static int piece_width(HDC dc, const char *t)
{
    return WinTextWidth(dc, t, -1);
}

void WinMeasureFont(void)
{
    HDC dc = GetDC(tkHost.mainWindow);
    if (!dc)
        return;
    HFONT small = winFonts.smallFont ? winFonts.smallFont : winFonts.mainFont;
    // The small font is measured first: the small font if one exists, else the main font, else the
    // stock GUI font.
    HGDIOBJ old = SelectObject(dc, small ? small : GetStockObject(DEFAULT_GUI_FONT));
    WinGetTextSize(dc, &winFonts.smallCharWidth, &winFonts.smallLineHeight);
    // With no main font, the main metrics come from whatever font the previous step selected.
    if (winFonts.mainFont)
        SelectObject(dc, winFonts.mainFont);
    WinGetTextSize(dc, &winFonts.mainCharWidth, &winFonts.mainLineHeight);
    winFonts.widestDigit = 0;
    for (int i = 0; i < 10; i++) {
        char d[2] = {(char)('0' + i), 0};
        winFonts.digitWidth[i] = piece_width(dc, d);
        if (winFonts.digitWidth[i] > winFonts.widestDigit)
            winFonts.widestDigit = winFonts.digitWidth[i];
    }
    // This is the difference between "99" drawn whole and two separate 9s. For example, 13 - 2*7
    // gives -1.
    winFonts.width99Less = piece_width(dc, "99") - 2 * winFonts.digitWidth[9];
    // This cuts the separator to at most four characters before it is measured.
    winFonts.separator[4] = 0;
    winFonts.separatorWidth = piece_width(dc, winFonts.separator);
    winFonts.dashWidth = piece_width(dc, "-");
    SelectObject(dc, old);
    ReleaseDC(tkHost.mainWindow, dc);
}

/* whether a face with a height can be made */
static int try_face(FontDesc *d, const char *face, int32_t height)
{
    LOGFONTA lf;
    // The face and height are written into d even when creation fails, so the last face tried
    // stays in d.
    lstrcpynA(d->face, face, sizeof d->face);
    d->height = height;
    logfont_from(d, &lf, height);
    HFONT f = CreateFontIndirectA(&lf);
    if (!f)
        return 0;
    DeleteObject(f);
    return 1;
}

void WinDefaultFont(FontDesc *d)
{
    memset(d, 0, sizeof *d);
    strcpy(d->style, "Regular");
    NONCLIENTMETRICSA ncm;
    ncm.cbSize = sizeof ncm;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0) &&
        ncm.lfMessageFont.lfFaceName[0]) {
        lstrcpynA(d->face, ncm.lfMessageFont.lfFaceName, sizeof d->face);
        d->height = ncm.lfMessageFont.lfHeight;
        d->charset = ncm.lfMessageFont.lfCharSet;
        return;
    }
    HDC dc = GetDC(NULL);
    // This is 8 points in pixels: at 96 dpi, MulDiv(8, 96, 72) rounds 10.67 to 11, so the height
    // is -11 (character height).
    int32_t h = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
    d->size = 8;
    if (!try_face(d, "Tahoma", h) && !try_face(d, "Arial", h)) {
        TEXTMETRICA tm;
        // When neither Tahoma nor Arial can be made, the screen DC's current face is used, and its
        // height falls back to 10.
        GetTextFaceA(dc, sizeof d->face, d->face);
        d->height = GetTextMetricsA(dc, &tm) && tm.tmHeight ? tm.tmHeight : 10;
    }
    ReleaseDC(NULL, dc);
}

int WinChooseFont(HWND owner, int effects, int fixedOnly, FontDesc *d, HFONT *font)
{
    LOGFONTA lf;
    logfont_from(d, &lf, d->height);
    CHOOSEFONTA cf;
    memset(&cf, 0, sizeof cf);
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = owner;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_FORCEFONTEXIST | CF_NOVERTFONTS;
    if (fixedOnly)
        cf.Flags |= CF_FIXEDPITCHONLY;
    if (effects) {
        cf.Flags |= CF_EFFECTS;
        cf.rgbColors = d->colour;
    }
    // Cancel or failure leaves d unchanged.
    if (!ChooseFontA(&cf))
        return 0;
    d->height = lf.lfHeight;
    // iPointSize is in tenths of a point, so 95 becomes 9.
    d->size = cf.iPointSize / 10;
    lstrcpynA(d->face, lf.lfFaceName, sizeof d->face);
    d->charset = lf.lfCharSet;
    snprintf(d->style, sizeof d->style, "%s", lf.lfWeight >= 700 ? (lf.lfItalic ? "Bold Italic" : "Bold")
                                                 : (lf.lfItalic ? "Italic" : "Regular"));
    // Colour, underline and strikeout are only taken back when effects were offered.
    if (effects) {
        d->colour = cf.rgbColors;
        d->underline = lf.lfUnderline;
        d->strikeout = lf.lfStrikeOut;
    }
    if (font)
        WinCreateFontFromDesc(d, font);
    return 1;
}

void WinGetTextSize(HDC dc, int *cw, int *lh)
{
    TEXTMETRICA tm;
    if (!GetTextMetricsA(dc, &tm)) {
        *cw = *lh = 0;
        return;
    }
    *cw = tm.tmAveCharWidth;
    *lh = tm.tmAscent + tm.tmDescent;
}

void WinGetCharSize(HWND hwnd, HFONT font, int *cw, int *lh)
{
    HDC dc = GetDC(hwnd);
    *cw = *lh = 0;
    if (!dc)
        return;
    // With no font given, the DC's current font is measured.
    HGDIOBJ old = font ? SelectObject(dc, font) : NULL;
    WinGetTextSize(dc, cw, lh);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
}

int WinTextWidth(HDC dc, const char *text, int length)
{
    // A negative length means a null-terminated string. An empty or null string is 0 without
    // calling DrawText.
    if (!text || length == 0 || (length < 0 && !*text))
        return 0;
    // The large rectangle keeps DT_CALCRECT from wrapping or clipping. Only its right edge moves
    // to the text's width.
    RECT rc = {0, 0, 50000, 50000};
    if (!DrawTextA(dc, text, length, &rc, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE)) {
        WinOpError("WinDrawText failed");
        return 0;
    }
    return rc.right - rc.left;
}

void WinDrawEdges(HDC dc, const RECT *rc, HPEN light, HPEN dark)
{
    // The light pen draws the top and left edges and the dark pen the right and bottom, which
    // gives a raised bevel. LineTo leaves out its end point, so each corner is drawn once.
    HGDIOBJ old = SelectObject(dc, light);
    MoveToEx(dc, rc->right - 1, rc->top, NULL);
    LineTo(dc, rc->left, rc->top);
    LineTo(dc, rc->left, rc->bottom);
    SelectObject(dc, dark);
    MoveToEx(dc, rc->right - 1, rc->top, NULL);
    LineTo(dc, rc->right - 1, rc->bottom - 1);
    LineTo(dc, rc->left - 1, rc->bottom - 1);
    SelectObject(dc, old);
}

void WinDrawArrow(HDC dc, HPEN first, HPEN second, int filled, COLORREF fill, int dir,
                  POINT c, SIZE size)
{
    // The half sizes use integer division: a 9 by 9 size gives w = h = 4.
    int w = size.cx / 2, h = size.cy / 2;
    POINT p[4];
    int n = 3;
    // The default points right. 2 points left, 3 up, 4 down, 5 is a rectangle and 6 a diamond.
    switch (dir) {
    case 2: p[0] = {c.x + w, c.y - h}; p[1] = {c.x + w, c.y + h}; p[2] = {c.x - w, c.y}; break;
    case 3: p[0] = {c.x, c.y - h}; p[1] = {c.x + w, c.y + h}; p[2] = {c.x - w, c.y + h}; break;
    case 4: p[0] = {c.x + w, c.y - h}; p[1] = {c.x, c.y + h}; p[2] = {c.x - w, c.y - h}; break;
    case 5:
        p[0] = {c.x + w, c.y - h}; p[1] = {c.x + w, c.y + h};
        p[2] = {c.x - w, c.y + h}; p[3] = {c.x - w, c.y - h}; n = 4; break;
    case 6:
        p[0] = {c.x, c.y - h}; p[1] = {c.x + w, c.y}; p[2] = {c.x, c.y + h}; p[3] = {c.x - w, c.y};
        n = 4; break;
    default: p[0] = {c.x - w, c.y - h}; p[1] = {c.x + w, c.y}; p[2] = {c.x - w, c.y + h}; break;
    }
    HGDIOBJ oldPen = SelectObject(dc, first);
    if (filled) {
        HBRUSH b = CreateSolidBrush(fill);
        HGDIOBJ ob = SelectObject(dc, b);
        // The fill uses the null pen, so the outline comes only from the edge loop below.
        HGDIOBJ np = SelectObject(dc, GetStockObject(NULL_PEN));
        Polygon(dc, p, n);
        SelectObject(dc, np);
        SelectObject(dc, ob);
        DeleteObject(b);
    }
    /* the first edges with the first pen, the rest with the second */
    int firstEdges = n == 4 ? 2 : 1;
    for (int i = 0; i < n; i++) {
        SelectObject(dc, i < firstEdges ? first : second);
        MoveToEx(dc, p[i].x, p[i].y, NULL);
        LineTo(dc, p[(i + 1) % n].x, p[(i + 1) % n].y);
    }
    SelectObject(dc, oldPen);
}

void WinComboFill(HWND combo, const WinValueRow *t, int64_t value)
{
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    // The table ends at a null or empty name. The row index is used as the item index, and when
    // several rows match the value the last one stays selected.
    for (int i = 0; t && t[i].name && t[i].name[0]; i++) {
        SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)t[i].name);
        if (t[i].value == value)
            SendMessageA(combo, CB_SETCURSEL, i, 0);
    }
}

const WinValueRow *WinComboGetSel(HWND combo, const WinValueRow *t)
{
    LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    // CB_ERR is negative, so no selection gives NULL.
    if (sel < 0 || !t)
        return NULL;
    // A selection past the table's end gives NULL.
    for (LRESULT i = 0; t[i].name && t[i].name[0]; i++)
        if (i == sel)
            return &t[i];
    return NULL;
}

void WinSetSoundHooks(WinClock clock, WinSoundPlayer player)
{
    sound_clock = clock;
    sound_player = player;
    // The gate is cleared so that pacing starts over under the new clock.
    memset(&sound_gate, 0, sizeof sound_gate);
}

/* play through the hook or the system */
static void play(int kind, const char *name)
{
    // Kind 0 is a beep, 1 a sound alias and 2 a file. The system sounds play asynchronously.
    if (sound_player)
        sound_player(kind, name);
    else if (kind == 0)
        MessageBeep(MB_ICONEXCLAMATION);
    else
        PlaySoundA(name, NULL, (kind == 1 ? SND_ALIAS : SND_FILENAME) | SND_ASYNC);
}

void WinPlaySound(const char *name, int alert, int force)
{
    // "none" is silence even when forced.
    if (!name || strcmp(name, "none") == 0)
        return;
    // Time comes from the clock hook if one is set, otherwise seconds from time().
    int64_t now = sound_clock ? sound_clock() : (int64_t)time(NULL);
    SoundTimes times;                   /* the profile's "st", as Preferences last stored it */
    // The times are parsed on each call, so changed preferences apply from the next sound.
    SoundParseTimes(Prf.st, &times);
    // force skips the gate, so a forced sound is not held back by recent ones.
    if (!force && !SoundGateAllow(&sound_gate, &times, alert, now))
        return;
    if (strcmp(name, "beep") == 0)
        play(0, name);
    else if (name[0] == '<')
        play(1, name + 1);
    else
        play(2, name);
}

void WinPostText(const char *text, WPARAM word)
{
    if (!tkHost.mainWindow)
        return;
    size_t n = text ? strlen(text) : 0;
    // The text is copied because the post is asynchronous, and the receiver frees the copy. A null
    // text is sent as an empty string.
    char *copy = (char *)CSGetMem(n + 1, "msg");
    if (!copy)
        return;
    memcpy(copy, text ? text : "", n + 1);
    // When the post fails no receiver will see the copy, so it is freed here.
    if (!UtilPostMain(FRM_TEXT, word, (LPARAM)copy))
        CSFreeMem(copy);
}

/* one window of the tree: the font, and the item height of list boxes */
static BOOL CALLBACK WinSetChildFontProc(HWND hwnd, LPARAM lp)
{
    HFONT font = (HFONT)lp;
    SendMessageA(hwnd, WM_SETFONT, (WPARAM)font, TRUE);
    WinFitListBoxToFont(hwnd, font);
    // Returning TRUE keeps the enumeration going.
    return TRUE;
}

void WinFitListBoxToFont(HWND hwnd, HFONT font)
{
    char cls[16];
    // Only list boxes are changed. The name is compared without case.
    if (!GetClassNameA(hwnd, cls, sizeof cls) || lstrcmpiA(cls, "ListBox") != 0)
        return;
    TEXTMETRICA tm;
    font_metrics(hwnd, font, &tm);
    // Item height is ascent plus descent of the new font measured in the list's own DC.
    SendMessageA(hwnd, LB_SETITEMHEIGHT, 0, MAKELPARAM(tm.tmAscent + tm.tmDescent, 0));
}

void WinSetChildFonts(HWND hwnd, HFONT font)
{
    // The root window is done first, because EnumChildWindows covers only its descendants (at
    // every depth).
    WinSetChildFontProc(hwnd, (LPARAM)font);
    EnumChildWindows(hwnd, WinSetChildFontProc, (LPARAM)font);
}

void WinInvalidate(HWND hwnd)
{
    // A null window is ignored. The background is erased on repaint.
    if (hwnd)
        InvalidateRect(hwnd, NULL, TRUE);
}
