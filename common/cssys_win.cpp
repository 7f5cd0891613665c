/* Host layer, Windows half: threads ids, debugger, registry, libraries,
 * processes, names and minidumps. */
#include "cssys.h"
#include "cstrace.h"

#include <windows.h>
#include <dbghelp.h>

#include <cstdio>
#include <cstring>

uint32_t CSSysThreadId(void)
{
    return GetCurrentThreadId();
}

/* The hooks of the slots, by slot: fiber storage hands its callback the
 * value alone. */
#define CSSYS_SLOTS 8
// Indexed by the number CSSysSlotNew hands out; SlotEnded<N> reads entry N when a fiber or thread
// that holds a non-null value in slot N ends.
static CSSYSTHREADEND SlotEnds[CSSYS_SLOTS];
// Maps a slot number to the index FlsAlloc gave it, so CSSysSlotGet and CSSysSlotSet take the
// small numbers 0 to 7 instead of system indices.
static DWORD SlotIndex[CSSYS_SLOTS];
// Counts the slot numbers handed out; it is raised atomically, so two threads asking at once get
// different numbers.
static LONG SlotCount;

// There is one instantiation per slot because the fiber-storage callback receives only the value:
// the template parameter carries which slot ended. A null value, or a slot created without a hook,
// does nothing.
template <int N> static VOID WINAPI SlotEnded(PVOID value)
{
    if (value && SlotEnds[N])
        SlotEnds[N](value);
}

static PFLS_CALLBACK_FUNCTION SlotHook(int n)
{
    // The table is built from the eight instantiations; n must be below CSSYS_SLOTS, and
    // CSSysSlotNew checks that before calling.
    static const PFLS_CALLBACK_FUNCTION hooks[CSSYS_SLOTS] = {
        SlotEnded<0>, SlotEnded<1>, SlotEnded<2>, SlotEnded<3>,
        SlotEnded<4>, SlotEnded<5>, SlotEnded<6>, SlotEnded<7>,
    };
    return hooks[n];
}

int CSSysSlotNew(CSSYSTHREADEND atEnd)
{
    // The increment returns the new count, so the first caller gets 0 and the eighth gets 7; a
    // ninth gets 8 and is refused.
    LONG n = InterlockedIncrement(&SlotCount) - 1;
    if (n >= CSSYS_SLOTS)
        return -1;
    // The hook is stored before FlsAlloc registers the callback, so SlotEnded<n> finds it as soon
    // as the slot exists.
    SlotEnds[n] = atEnd;
    DWORD index = FlsAlloc(SlotHook((int)n));
    if (index == FLS_OUT_OF_INDEXES)
        return -1;
    SlotIndex[n] = index;
    return (int)n;
}

void *CSSysSlotGet(int slot)
{
    if (slot < 0)
        return nullptr;
    // The caller's last error is saved and restored around the read, so reading a slot on an error
    // path leaves the code it is about to report unchanged.
    DWORD error = GetLastError();
    void *value = FlsGetValue(SlotIndex[slot]);
    SetLastError(error);
    return value;
}

void CSSysSlotSet(int slot, void *value)
{
    if (slot >= 0)
        FlsSetValue(SlotIndex[slot], value);
}

uint32_t CSSysLastError(void)
{
    return GetLastError();
}

void CSSysSetLastError(uint32_t code)
{
    SetLastError(code);
}

int CSSysDebuggerPresent(void)
{
    return IsDebuggerPresent() ? 1 : 0;
}

void CSSysDebugBreak(void)
{
    DebugBreak();
}

const char *CSSysTrapFolder(void)
{
    return "c:\\temp";
}

// 1 when the Wine registry key opens for reading, otherwise 0; the key is closed at once because
// only its presence counts.
int CSSysWineKey(void)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wine", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    RegCloseKey(key);
    return 1;
}

// Returns 0 with the module in *module, or the system error; on failure *module is left as it was.
int CSSysLoadLibrary(const char *path, void **module)
{
    HMODULE h = LoadLibraryA(path);
    if (!h)
        return (int)GetLastError();
    *module = (void *)h;
    return 0;
}

void *CSSysGetProc(void *module, const char *name)
{
    return (void *)GetProcAddress((HMODULE)module, name);
}

void CSSysErrorText(int code, char *out, size_t size)
{
    // A zero-sized buffer has no room even for the terminating NUL.
    if (size == 0)
        return;
    out[0] = 0;
    // The size offered is capped at 0xFFFF, so a 100000-byte buffer is offered as 65535.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             (DWORD)code, 0, out, (DWORD)(size > 0xFFFF ? 0xFFFF : size), nullptr);
    // With no system text for the code, code 12345 gives "Error 12345".
    if (n == 0)
        snprintf(out, size, "Error %d", code);
    size_t len = strlen(out);
    // System messages end in a line break; trailing CR, LF and spaces are stripped, so "Access is
    // denied.\r\n" becomes "Access is denied.".
    while (len > 0 && (out[len - 1] == '\n' || out[len - 1] == '\r' || out[len - 1] == ' '))
        out[--len] = 0;
}

int CSSysStartProcess(const char *program, const char *line, int hidden, void **process)
{
    STARTUPINFOA si;
    PROCESS_INFORMATION pi;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    if (hidden) {
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_HIDE;
    }
    /* CreateProcess may write into the command line: give it a copy. */
    size_t n = strlen(line) + 1;
    char *copy = (char *)malloc(n);
    if (!copy)
        return ERROR_NOT_ENOUGH_MEMORY;
    memcpy(copy, line, n);
    BOOL ok = CreateProcessA(program, copy, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    // The error is read before free, which could overwrite the last error.
    DWORD rc = ok ? 0 : GetLastError();
    free(copy);
    if (!ok)
        return (int)rc;
    // The thread handle is not needed and is closed at once; only the process handle goes back,
    // for CSSysWaitProcess and CSSysCloseProcess.
    CloseHandle(pi.hThread);
    *process = (void *)pi.hProcess;
    return 0;
}

int CSSysWaitProcess(void *process, uint32_t timeout)
{
    // The results match CSWaitResult: 0 when the process ended, 2 on timeout, -1 on failure.
    switch (WaitForSingleObject((HANDLE)process, timeout)) {
    case WAIT_OBJECT_0: return 0;
    case WAIT_TIMEOUT: return 2;
    default: return -1;
    }
}

void CSSysCloseProcess(void *process)
{
    CloseHandle((HANDLE)process);
}

int CSSysComputerName(char *out, size_t size)
{
    DWORD n = (DWORD)size;
    return GetComputerNameA(out, &n) ? 1 : 0;
}

int CSSysUserName(char *out, size_t size)
{
    DWORD n = (DWORD)size;
    return GetUserNameA(out, &n) ? 1 : 0;
}

int CSSysProgramFile(char *out, size_t size)
{
    DWORD n = GetModuleFileNameA(nullptr, out, (DWORD)size);
    // A result equal to size means the path was cut to fit, so success needs n strictly below
    // size: with size 10, a 12-character path gives n = 10 and 0.
    return n > 0 && n < size;
}

/* The dump handler: runs first for every exception, never handles one.
 * A thread's slot is set while it writes a dump (a fault inside the
 * writing gets none). */
static int dumpingSlot = -1;

static LONG CALLBACK DumpHandler(EXCEPTION_POINTERS *info)
{
    // A non-null slot means this thread is already writing a dump, so a fault raised by the
    // writing does not start a second dump inside the first.
    if (!CSSysSlotGet(dumpingSlot) && CSDumpWanted(info->ExceptionRecord->ExceptionCode)) {
        CSSysSlotSet(dumpingSlot, (void *)1);
        CSWriteDumpForException(info);
        CSSysSlotSet(dumpingSlot, nullptr);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

int CSSysInstallDumpHandler(void)
{
    // Keeps the registration; later calls return 0 without adding another handler.
    static PVOID installed;
    if (!installed) {
        if (dumpingSlot < 0)
            dumpingSlot = CSSysSlotNew(nullptr);
        // First argument 1 puts the handler at the front of the vectored chain, ahead of
        // frame-based handlers.
        installed = AddVectoredExceptionHandler(1, DumpHandler);
    }
    return installed ? 0 : (int)GetLastError();
}

int CSSysWriteDump(const char *file, void *exceptionInfo, int mode)
{
    // Share mode 0 with CREATE_ALWAYS truncates any existing file and keeps others from opening it
    // while the dump is written.
    HANDLE h = CreateFileA(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return (int)GetLastError();
    MINIDUMP_EXCEPTION_INFORMATION mei;
    mei.ThreadId = GetCurrentThreadId();
    mei.ExceptionPointers = (EXCEPTION_POINTERS *)exceptionInfo;
    mei.ClientPointers = FALSE;
    // Mode 1 asks for full memory; any other mode gives a normal minidump.
    MINIDUMP_TYPE type = mode == 1 ? MiniDumpWithFullMemory : MiniDumpNormal;
    // Without exception info the dump has no exception record; ClientPointers is FALSE because the
    // pointers belong to this process.
    BOOL ok = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), h, type,
                                exceptionInfo ? &mei : nullptr, nullptr, nullptr);
    DWORD rc = ok ? 0 : GetLastError();
    CloseHandle(h);
    return (int)rc;
}
