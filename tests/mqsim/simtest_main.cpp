/* Test helpers and main(): the executable also serves as the child
 * process of the persistence tests ("--child MODE HOME"). */
#include "simtest.h"
#include "simcall.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Set in main from argv[0] (on Windows, replaced by the module's file name), so children re-run
// this same executable and SimTestExeDir finds its folder.
static std::string ExePath;

// Returns the process handle on Windows or the pid elsewhere, and -1 when the start fails. The
// child's four-argument command line sends main straight to SimChildMain.
intptr_t SimTestStartChild(const char *mode, const std::string &home)
{
#ifdef _WIN32
    std::string cmd = "\"" + ExePath + "\" --child " + mode + " \"" + home + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    CloseHandle(pi.hThread);
    return (intptr_t)pi.hProcess;
#else
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        execl(ExePath.c_str(), ExePath.c_str(), "--child", mode, home.c_str(), (char *)nullptr);
        // Reached only when execl fails. _exit leaves the forked copy without running the parent's
        // exit handlers, and 127 is the code the parent then sees.
        _exit(127);
    }
    return pid;
#endif
}

// A -1 from a failed start passes through as -1. On Windows the handle is closed here, so each
// child can be waited for only once.
int SimTestWaitChild(intptr_t child)
{
    if (child == -1)
        return -1;
#ifdef _WIN32
    WaitForSingleObject((HANDLE)child, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess((HANDLE)child, &code);
    CloseHandle((HANDLE)child);
    return (int)code;
#else
    int status = 0;
    waitpid((pid_t)child, &status, 0);
    // A child killed by a signal maps to 100 plus its number, so SIGKILL (9) gives 109, apart from
    // the small codes of a normal exit.
    if (WIFSIGNALED(status))
        return 100 + WTERMSIG(status);
    return WEXITSTATUS(status);
#endif
}

int SimTestRunChild(const char *mode, const std::string &home)
{
    return SimTestWaitChild(SimTestStartChild(mode, home));
}

bool SimTestPoll(const std::function<bool()> &done, int ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // done is checked before the deadline, so a condition already true succeeds even with ms
        // 0, and the wait sleeps 2 ms between tries.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool SimTestWaitFile(const std::string &path, int ms)
{
    return SimTestPoll([&] {
        FILE *f = fopen(path.c_str(), "rb");
        if (f)
            fclose(f);
        return f != nullptr;
    }, ms);
}

/* Whether another thread holds the connection's call lock (it is inside
 * a verb on it); SimLock held.  Only tried: the lock is taken before
 * SimLock by the verbs. */
static bool CallHeld(SimConn *c)
{
    if (!c->call.try_lock())
        return true;
    c->call.unlock();
    return false;
}

/* Whether the connection has the queue open for input. */
static bool OpenForInput(const SimConn *c, const char *queue)
{
    for (const auto &hv : c->handles) {
        const SimHandle *x = hv.second;
        // A handle counts only when its target has that name and its options hold at least one
        // input bit.
        if (x->target && x->target->name == queue && (x->options & SimInputOptions))
            return true;
    }
    return false;
}

bool SimTestInputCallInProgress(const char *queue)
{
    std::lock_guard<std::mutex> lk(SimLock);
    for (const auto &kv : SimConns)
        if (OpenForInput(kv.second, queue) && CallHeld(kv.second))
            return true;
    return false;
}

bool SimTestWaitInputCall(const char *queue, const std::atomic<bool> *ended)
{
    bool seen = false;
    // The assignment keeps the last answer, so false is returned when *ended (if given) or the
    // poll's time ran out before a call was seen.
    SimTestPoll([&] { return (seen = SimTestInputCallInProgress(queue)) || (ended && *ended); });
    return seen;
}

uint64_t SimTestDispatchPasses(MQHCONN h)
{
    std::lock_guard<std::mutex> lk(SimLock);
    auto it = SimConns.find(h);
    // An unknown handle gives 0, the same as a connection with no passes yet.
    return it == SimConns.end() ? 0 : it->second->dispatchPasses;
}

int64_t SimTestClockMs(void)
{
    return SimNowMs();
}

void SimTestWaitExpired(int64_t putDoneMs, MQLONG tenths)
{
    // The wait is in tenths of a second, so 50 tenths after a put done at 1000 ms polls until the
    // clock reaches 6000.
    SimTestPoll([&] { return SimNowMs() >= putDoneMs + (int64_t)tenths * 100; });
}

void SimTestTouch(const std::string &path)
{
    if (FILE *f = fopen(path.c_str(), "wb"))
        fclose(f);
}

void Sim::SetUp()
{
    home = SimTestHome();
}

void Sim::TearDown()
{
    // Called with "*" and zeros before the shutdown, and the home folder is removed only after the
    // shutdown.
    MQSimFault((PMQCHAR) "*", 0, 0, 0);
    MQSimShutdown();
    ScratchRemove(home);
}

std::string Sim::Mqsc(const char *qmgr, const char *text, bool ok)
{
    // The buffer is a zero-filled megabyte; the resize cuts it at the first NUL, leaving just the
    // text written.
    std::string out(1 << 20, '\0');
    MQLONG failed = MQSimRunMqsc((PMQCHAR)qmgr, (PMQCHAR)text, (MQLONG)out.size(), &out[0]);
    out.resize(strlen(out.c_str()));
    if (ok) {
        // The count is checked only when ok is set, and the output goes with the failure.
        EXPECT_EQ(failed, 0) << out;
    }
    return out;
}

MQHCONN Sim::Connect(const char *qmgr, MQLONG expectReason, MQCNO *cno)
{
    char name[48];
    FILL(name, qmgr);
    MQCNO dflt = {MQCNO_DEFAULT};
    MQHCONN h;
    MQLONG cc, rc;
    MQCONNX(name, cno ? cno : &dflt, &h, &cc, &rc);
    // The handle is returned whatever the reason, so a test expecting a failure still gets h.
    EXPECT_EQ(rc, expectReason);
    return h;
}

MQHOBJ Sim::Open(MQHCONN h, const char *name, MQLONG options, MQLONG expectReason, MQOD *od)
{
    MQOD dflt = {MQOD_DEFAULT};
    // A caller's od is used as given: name then serves only in the failure message.
    if (!od) {
        od = &dflt;
        FILL(od->ObjectName, name);
    }
    MQHOBJ o;
    MQLONG cc, rc;
    MQOPEN(h, od, options, &o, &cc, &rc);
    EXPECT_EQ(rc, expectReason) << name;
    return o;
}

void Sim::Close(MQHCONN h, MQHOBJ o, MQLONG options)
{
    MQLONG cc, rc;
    MQCLOSE(h, &o, options, &cc, &rc);
    EXPECT_EQ(rc, 0);
}

MQLONG Sim::Put(MQHCONN h, MQHOBJ o, const std::string &data, MQMD *md, MQLONG pmoOptions, MQPMO *pmo)
{
    MQMD dmd = {MQMD_DEFAULT};
    MQPMO dpmo = {MQPMO_DEFAULT};
    if (!pmo) {
        pmo = &dpmo;
        // pmoOptions apply only to the default PMO. The reason is returned unchecked.
        pmo->Options = pmoOptions;
    }
    MQLONG cc, rc;
    MQPUT(h, o, md ? md : &dmd, pmo, (MQLONG)data.size(), (PMQVOID)data.data(), &cc, &rc);
    return rc;
}

MQLONG Sim::Get(MQHCONN h, MQHOBJ o, std::string *data, MQLONG options, MQMD *md, MQGMO *gmo, MQLONG bufLen)
{
    MQMD dmd = {MQMD_DEFAULT};
    MQGMO dgmo = {MQGMO_DEFAULT};
    if (!gmo) {
        gmo = &dgmo;
        gmo->Options = options;
    }
    /* left unfilled: the buffer is often a megabyte for a short reply */
    std::unique_ptr<char[]> buf(new char[bufLen > 0 ? (size_t)bufLen : 1]);
    MQLONG len = 0, cc, rc;
    MQGET(h, o, md ? md : &dmd, gmo, bufLen, buf.get(), &len, &cc, &rc);
    if (data)
        data->assign(buf.get(), (size_t)(len < 0 ? 0 : len < bufLen ? len : bufLen));
    return rc;
}

MQLONG Sim::Depth(MQHCONN h, const char *queue)
{
    MQHOBJ o = Open(h, queue, MQOO_INQUIRE);
    // depth starts at -1, so a failed inquiry returns -1 as well as failing the expectation.
    MQLONG sel = MQIA_CURRENT_Q_DEPTH, depth = -1, cc, rc;
    MQINQ(h, o, 1, &sel, 1, &depth, 0, nullptr, &cc, &rc);
    EXPECT_EQ(rc, 0);
    Close(h, o);
    return depth;
}

int SimChildMain(const char *mode, const char *home);

int main(int argc, char **argv)
{
    ExePath = argv[0];
#ifdef _WIN32
    char buf[MAX_PATH];
    if (GetModuleFileNameA(nullptr, buf, sizeof buf))
        ExePath = buf;
#endif
    // Exactly "--child MODE HOME" selects child mode, which never starts GoogleTest.
    if (argc == 4 && strcmp(argv[1], "--child") == 0)
        return SimChildMain(argv[2], argv[3]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

std::string Trim(const char *field, size_t size)
{
    size_t n = 0;
    // Stops at the first blank or NUL, so "AB CD   " gives "AB".
    while (n < size && field[n] && field[n] != ' ')
        n++;
    return std::string(field, n);
}

std::string SimTestExeDir(void)
{
    size_t slash = ExePath.find_last_of("/\\");
    // Keeps the trailing separator, giving "./" when the path has none.
    return slash == std::string::npos ? std::string("./") : ExePath.substr(0, slash + 1);
}

std::string SimTestRun(const std::string &cmd, int *rc)
{
#ifdef _WIN32
    FILE *p = _popen(("\"" + cmd + "\"").c_str(), "rb");
#else
    FILE *p = popen(cmd.c_str(), "r");
#endif
    std::string out;
    // An unopened pipe gives an empty output and rc -1.
    if (!p) {
        *rc = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    // Reads until fread returns 0, so all output is kept before the exit status is taken.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
#ifdef _WIN32
    *rc = _pclose(p);
#else
    *rc = pclose(p);
#endif
    return out;
}
