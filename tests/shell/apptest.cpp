/* The shell in the test's own process (apptest.h): start-up over the
 * stand-in, the refresh worker, recorded questions and the tree read
 * back. */
#include "apptest.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "cs.h"
#include "cshost.h"
#include "loccache.h"
#include "locstore.h"
#include "mqsim.h"
#include "mqi.h"
#include "mq/mqbind.h"
#include "mq/pcf.h"
#include "pcfwin.h"
#include "cmddlg.h"
#include "command.h"
#include "mqehooks.h"
#include "prfdata.h"
#include "shellint.h"
#include "shellwork.h"

static MQSimRunMqsc_FN runMqsc;
static int (*engineRefresh)(QMS *, uint32_t, const char *, int);
static std::string configDir;
static QMS *demo;
void (*AppWired)(void);

// Sets the value in both the C runtime's copy of the environment and the process's, so code
// reading either getenv or GetEnvironmentVariable sees it, including a DLL loaded afterwards.
static void SetEnv(const char *name, const char *value)
{
    _putenv_s(name, value);
    SetEnvironmentVariableA(name, value);
}

// The text is copied because the call takes a non-const pointer. The reply lands in a static 64
// KiB buffer that is then ignored, so only the return code reaches the caller, and -1 when the
// entry point was never found.
int AppMqsc(const char *qmgr, const std::string &text)
{
    std::string copy = text;
    static char out[65536];
    return runMqsc ? (int)runMqsc((PMQCHAR)qmgr, (PMQCHAR)copy.c_str(), sizeof out, out) : -1;
}

static std::string DemoScript(void)
{
    // Read whole, in binary mode; a missing file gives an empty string, which AppStart still hands
    // to AppMqsc.
    std::ifstream f(std::string(RAVOLT_TOP) + "/scripts/demo.mqsc", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<Question> &Questions(void)
{
    // A function-local static, so it exists on first use and lasts for the process; Answer appends
    // one entry per confirmation asked.
    static std::vector<Question> q;
    return q;
}

// Returned to every confirmation until a test calls AnswerQuestions with another value.
static int answerWith = 1;

void AnswerQuestions(int answer)
{
    // The record is cleared together with the answer, so a test sees only the questions asked
    // after this call.
    answerWith = answer;
    Questions().clear();
}

// Installed as ShellConfirmHook in AppStart. A null verb or name is recorded as an empty string.
static int Answer(HWND, const char *verb, const char *name)
{
    Questions().push_back({verb ? verb : "", name ? name : ""});
    return answerWith;
}

static void WatchRebuilds(void);

/* The engine's clock: the system's, its tick moved on by the test
 * (AppEngineTickOn), so that what the engine times by its tick (the wait
 * before a failed connection is tried again) sees the minutes a test lets
 * pass on the program's clock.  Installed before any engine thread runs,
 * once the wiring has been read as the program leaves it. */
static std::atomic<int64_t> tickOn{0};
static int64_t EngineTime(void *)
{
    // Wall-clock seconds, left as the system gives them; only the tick is moved.
    return (int64_t)time(nullptr);
}
static uint64_t EngineTick(void *)
{
    // With a shift added, e.g. after AppEngineTickOn(300) the tick runs 300000 ms ahead of
    // GetTickCount64.
    return GetTickCount64() + (uint64_t)tickOn.load();
}
static void EngineSleep(void *, uint32_t ms)
{
    Sleep(ms);
}
static uint32_t EngineWait(void *, uint32_t ms)
{
    // Returns the requested time at once, without waiting.
    return ms;
}
// Aggregate initialisation fills MQECLOCK's members in declaration order, so the context and the
// four callbacks must stay in this order.
static const MQECLOCK engineClock = { nullptr, EngineTime, EngineTick, EngineSleep, EngineWait };

void AppEngineTickOn(int64_t seconds)
{
    // Seconds become milliseconds and shifts add up across calls; the atomic lets engine threads
    // read the tick while the test thread moves it.
    tickOn += seconds * 1000;
}

HWND AppStart(void)
{
    // Only the first call starts anything; later calls, including those after a failed first
    // start, return whatever Shell.mainWindow holds.
    static bool started;
    if (started)
        return Shell.mainWindow;
    started = true;
    // Set before CSLoadLibrary below, so the library is found in the MQSim directory.
    SetEnv("MQM_DLL_PATH", MQSIM_DIR);
    // Queue manager data lives under the scratch directory, named to the library through
    // RAVOLT_MQSIM_HOME.
    std::string home = ScratchDir() + "qmgrs";
    CreateDirectoryA(home.c_str(), nullptr);
    SetEnv("RAVOLT_MQSIM_HOME", home.c_str());
    void *module = nullptr;
    char error[300];
    // A zero result means the library loaded; only then is runMqsc resolved, otherwise it stays
    // null.
    if (CSLoadLibrary("mqm.dll", MQSIM_DIR, error, sizeof error, &module) == 0)
        runMqsc = (MQSimRunMqsc_FN)CSGetProcAddress(module, "MQSimRunMqsc");
    // The demo objects are defined before the shell starts, so its first refresh finds them.
    AppMqsc("RAVOLT.DEMO", DemoScript());
    configDir = ScratchDir() + "ravolt.cfg.d\\";
    CreateDirectoryA(configDir.c_str(), nullptr);
    // The -f argument is the directory without its trailing backslash. Both it and argv are static
    // so the pointers stay valid for the rest of the process.
    static std::string dirArg = configDir.substr(0, configDir.size() - 1);
    static char *argv[] = { (char *)"ravolt.exe", (char *)"-f", (char *)dirArg.c_str(), nullptr };
    RecordBoxesAndLinks();
    // The count 3 matches the three entries before argv's null terminator.
    if (!ShellStartup(GetModuleHandleA(nullptr), 3, argv))
        return nullptr;
    Prf.po[2] &= ~0x40000u;                /* no exit question unless a test asks */
    // A zeroed template filled with defaults, then named; LocCreate makes the location from it and
    // returns null on failure.
    QMS t;
    memset(&t, 0, sizeof t);
    InitLocationDefaults(&t);
    strcpy(t.qmName, "RAVOLT.DEMO");
    strcpy(t.locationName, "RAVOLT.DEMO");
    demo = LocCreate(&LocTree, &t, 0);
    if (!demo)
        return nullptr;
    ShellConfirmHook = Answer;
    if (!CreateFrame(nullptr))
        return nullptr;
    if (AppWired)
        AppWired();                        /* the wiring complete, before the test's doubles */
    MQESetClock(&engineClock);             /* before the start-up's second step starts the threads */
    // The shell's own refresh request is kept so AppRefresh can record each call and then forward
    // it.
    engineRefresh = ShellWork.requestRefresh;
    ShellWork.requestRefresh = AppRefresh;
    WatchRebuilds();
    // Waits for the start-up's second step, so callers get a fully started shell.
    PumpUntil([] { return !Shell.startupPending; });
    return Shell.mainWindow;
}

FrameWords *AppMain(void)
{
    // Starts the shell on demand, so a test can call this first.
    AppStart();
    return FrameFirst();
}

QMS *AppDemo(void)
{
    AppStart();
    return demo;
}

std::string AppConfigDir(void)
{
    return configDir;
}

/* ---- messages and objects through the MQI ---- */

typedef void (*MQCONN_FN)(PMQCHAR, PMQHCONN, PMQLONG, PMQLONG);

MqiSession::MqiSession(const char *qmgr)
{
    // Uses the mqm.dll already in the process (loaded by AppStart); when it or any entry point is
    // missing, the constructor returns without connecting.
    HMODULE mqm = GetModuleHandleA("mqm.dll");
    if (!mqm)
        return;
    auto conn = (MQCONN_FN)GetProcAddress(mqm, "MQCONN");
    disc = (MQDISC_FN)GetProcAddress(mqm, "MQDISC");
    open = (MQOPEN_FN)GetProcAddress(mqm, "MQOPEN");
    close = (MQCLOSE_FN)GetProcAddress(mqm, "MQCLOSE");
    put1 = (MQPUT1_FN)GetProcAddress(mqm, "MQPUT1");
    get = (MQGET_FN)GetProcAddress(mqm, "MQGET");
    inq = (MQINQ_FN)GetProcAddress(mqm, "MQINQ");
    if (!conn || !disc || !open || !close || !put1 || !get || !inq)
        return;
    MQCHAR qm[MQ_Q_MGR_NAME_LENGTH];
    // MQCONN wants the name blank-padded to its fixed length.
    Name(qm, qmgr, sizeof qm);
    conn(qm, &h, &cc, &rc);
    // A warning still counts as connected; only MQCC_FAILED does not.
    connected = cc != MQCC_FAILED;
}

MqiSession::~MqiSession()
{
    // The object is closed before the connection is dropped, as the MQI requires.
    if (opened)
        close(h, &o, MQCO_NONE, &cc, &rc);
    if (connected)
        disc(&h, &cc, &rc);
}

void MqiSession::Name(MQCHAR *field, const char *text, size_t size)
{
    // Blank-filled, never terminated: "DEMO" into a 48-byte field gives the four letters and 44
    // spaces. Longer text is cut at size, and null text leaves all blanks.
    memset(field, ' ', size);
    if (text)
        memcpy(field, text, strnlen(text, size));
}

bool MqiSession::Open(const char *queue, MQLONG options)
{
    // A null queue opens the queue manager itself. The descriptor is a member, so after a model
    // queue's open it holds the dynamic queue name the MQI returns.
    od.ObjectType = queue ? MQOT_Q : MQOT_Q_MGR;
    Name(od.ObjectName, queue, sizeof od.ObjectName);
    if (connected)
        open(h, &od, options, &o, &cc, &rc);
    // False when not connected, whatever cc holds.
    opened = connected && cc != MQCC_FAILED;
    return opened;
}

bool AppPut(const char *qmgr, const char *queue, std::initializer_list<const char *> texts)
{
    std::vector<std::string> data;
    for (const char *text : texts)
        data.push_back(text);
    // Each text is put as MQFMT_STRING with the default character set and encoding.
    return AppPutData(qmgr, queue, MQFMT_STRING, data);
}

bool AppPutData(const char *qmgr, const char *queue, const char *format, const std::vector<std::string> &data,
                int32_t ccsid, int32_t encoding, const std::string &msgId)
{
    // One connection for all the messages, released when the session ends.
    MqiSession s(qmgr);
    if (!s.connected)
        return false;
    bool ok = true;
    for (const std::string &bytes : data) {
        MQOD od = { MQOD_DEFAULT };
        MQMD md = { MQMD_DEFAULT };
        MQPMO pmo = { MQPMO_DEFAULT };
        MqiSession::Name(od.ObjectName, queue, sizeof od.ObjectName);
        // Copies MQ_FORMAT_LENGTH bytes, so format must have at least that many, as the MQFMT_
        // constants do.
        memcpy(md.Format, format, MQ_FORMAT_LENGTH);
        // Zero for ccsid or encoding keeps the MQMD default.
        if (ccsid)
            md.CodedCharSetId = ccsid;
        if (encoding)
            md.Encoding = encoding;
        // Up to 24 bytes of msgId; an empty msgId leaves the default message identifier.
        memcpy(md.MsgId, msgId.data(), msgId.size() < 24 ? msgId.size() : 24);
        pmo.Options = MQPMO_NO_SYNCPOINT;
        // MQPUT1 with no syncpoint makes each message visible at once. A failure does not stop the
        // loop: the remaining messages are still put, but the result is false.
        s.put1(s.h, &od, &md, &pmo, (MQLONG)bytes.size(), (PMQVOID)bytes.data(), &s.cc, &s.rc);
        ok = ok && s.cc == MQCC_OK;
    }
    return ok;
}

/* One MQINQ of an object (a queue, or the queue manager without a name):
 * the integer or the text of the selector; false when it cannot be read. */
static bool Inquire(const char *qmgr, const char *queue, MQLONG selector, MQLONG *value, std::string *text)
{
    MqiSession s(qmgr);
    if (!s.Open(queue, MQOO_INQUIRE))
        return false;
    char chars[256] = "";
    MQLONG n = 0;
    // Only one kind is asked for: with text, no integer selectors and a 255-byte character area,
    // leaving room for the terminator; otherwise one integer and no characters.
    s.inq(s.h, s.o, 1, &selector, text ? 0 : 1, &n, text ? (MQLONG)sizeof chars - 1 : 0, chars, &s.cc, &s.rc);
    if (value)
        *value = n;
    if (text) {
        // Trailing blanks trimmed; an all-blank value becomes empty, because npos + 1 wraps to 0.
        std::string t(chars);
        *text = t.substr(0, t.find_last_not_of(' ') + 1);
    }
    // A warning still counts as read.
    return s.cc != MQCC_FAILED;
}

int AppTakeAll(const char *qmgr, const char *queue)
{
    MqiSession s(qmgr);
    // -1 when the queue cannot be opened, so it differs from an empty queue's 0.
    if (!s.Open(queue, MQOO_INPUT_SHARED))
        return -1;
    int taken = 0;
    for (;; taken++) {
        MQMD md = { MQMD_DEFAULT };
        MQGMO gmo = { MQGMO_DEFAULT };
        // A one-byte buffer with ACCEPT_TRUNCATED_MSG removes each message whatever its size,
        // since truncation is only a warning.
        gmo.Options = MQGMO_NO_SYNCPOINT | MQGMO_ACCEPT_TRUNCATED_MSG;
        char byte;
        MQLONG n = 0;
        s.get(s.h, s.o, &md, &gmo, 1, &byte, &n, &s.cc, &s.rc);
        // The first failure, such as no message left, ends the count.
        if (s.cc == MQCC_FAILED)
            break;
    }
    return taken;
}

int QueueDepth(const char *qmgr, const char *queue)
{
    MQLONG depth = -1;
    // -1 when the inquiry fails.
    return Inquire(qmgr, queue, MQIA_CURRENT_Q_DEPTH, &depth, nullptr) ? (int)depth : -1;
}

std::string QueueDesc(const char *qmgr, const char *queue)
{
    std::string t;
    return Inquire(qmgr, queue, MQCA_Q_DESC, nullptr, &t) ? t : "(no queue)";
}

std::string QmgrDesc(const char *qmgr)
{
    std::string t;
    return Inquire(qmgr, nullptr, MQCA_Q_MGR_DESC, nullptr, &t) ? t : "(no queue manager)";
}

/* RESET QUEUE STATISTICS through the command server: the queue's count of
 * messages put since the last reset (which it resets again). */
int QueueEnqueuedSinceReset(const char *qmgr, const char *queue)
{
    MqiSession s(qmgr);
    // Opening the model queue for exclusive input creates a temporary dynamic queue used as the
    // reply queue; the session closes it when it ends.
    if (!s.Open("SYSTEM.DEFAULT.MODEL.QUEUE", MQOO_INPUT_EXCLUSIVE))
        return -1;
    // One static buffer holds the request, then the reply, so concurrent calls would share it.
    alignas(8) static char buffer[4096];
    void *area = buffer;
    MQPP pp;
    MQLONG command = 0, count = -1;
    PCFInitArea(&pp, &area, 0, (int32_t)sizeof buffer, 0, MQCMD_RESET_Q_STATS, &s.cc, &s.rc);
    PCFAddParm(&pp, MQCFT_STRING, MQCA_Q_NAME, queue, -1, 1, &s.cc, &s.rc);
    MQOD od = { MQOD_DEFAULT };
    MqiSession::Name(od.ObjectName, "SYSTEM.ADMIN.COMMAND.QUEUE", sizeof od.ObjectName);
    MQMD md = { MQMD_DEFAULT };
    MQPMO pmo = { MQPMO_DEFAULT };
    md.MsgType = MQMT_REQUEST;
    memcpy(md.Format, MQFMT_ADMIN, MQ_FORMAT_LENGTH);
    memcpy(md.ReplyToQ, s.od.ObjectName, sizeof md.ReplyToQ);     /* the dynamic queue made */
    pmo.Options = MQPMO_NO_SYNCPOINT;
    // The PCF builder's position is the length of the request built so far.
    s.put1(s.h, &od, &md, &pmo, (MQLONG)pp.position, pp.message, &s.cc, &s.rc);
    MQMD rmd = { MQMD_DEFAULT };
    MQGMO gmo = { MQGMO_DEFAULT };
    gmo.Options = MQGMO_WAIT | MQGMO_NO_SYNCPOINT;
    // The reply is waited for up to five seconds.
    gmo.WaitInterval = 5000;
    MQLONG length = 0;
    // The get runs only if the put succeeded; a failure of either returns -1.
    if (s.cc == MQCC_OK)
        s.get(s.h, s.o, &rmd, &gmo, (MQLONG)sizeof buffer, buffer, &length, &s.cc, &s.rc);
    if (s.cc != MQCC_OK)
        return -1;
    PCFInitParse(&pp, buffer, length, &command, &s.cc, &s.rc);
    // Parameters are read until PCFGetNextParm stops returning MQCC_OK. The last MSG_ENQ_COUNT
    // seen wins, and -1 stays when none comes.
    for (MQLONG type, id, len, n; s.cc == MQCC_OK;) {
        void *v = nullptr;
        PCFGetNextParm(&pp, &type, &id, &v, &len, &n, &s.cc, &s.rc);
        if (s.cc == MQCC_OK && type == MQCFT_INTEGER && id == MQIA_MSG_ENQ_COUNT)
            count = *(MQLONG *)v;
    }
    return (int)count;
}

/* ---- the refresh worker ---- */

std::vector<RefreshCall> &Refreshes(void)
{
    static std::vector<RefreshCall> calls;
    return calls;
}

int AppRefresh(QMS *r, uint32_t bits, const char *prefix, int force)
{
    // Every request is recorded, with a null location or prefix stored as an empty string, before
    // being forwarded.
    Refreshes().push_back({r ? r->qmName : "", prefix ? prefix : "", bits});
    // Returns 0 without forwarding when no original was saved.
    return engineRefresh ? engineRefresh(r, bits, prefix, force) : 0;
}

/* The queue list has arrived and nothing is outstanding. */
static bool Settled(QMS *r)
{
    return (r->refreshMarks & RM_QUEUES_DONE) && !(r->refreshMarks & RM_BUSY);
}

bool AppRefreshDone(int ms, QMS *r)
{
    // Without a location, the demo one is waited for.
    if (!r)
        r = demo;
    // The location must settle first, then the whole program; each wait gets the full ms, so the
    // total can reach twice that.
    return PumpUntil([r] { return Settled(r); }, ms) && AppSettled(ms);
}

/* ---- the program at rest ---- */

static MQEFRAMELINK marker;             /* the link of no frame */
// markerBuilt is set on the analyser thread and read while pumping on the test thread, so both
// counters are atomic.
static std::atomic<int> markerBuilt, builds;
static int (*frameBuild)(void *frame);

/* The analyser's rebuild of a frame's lines, counted; the marker's only
 * noted (no frame has its link). */
static int CountedBuild(void *frame)
{
    // The marker never reaches the real build; its arrival only proves that earlier requests were
    // served.
    if (frame == &marker) {
        markerBuilt = 1;
        return 0;
    }
    int rc = frameBuild ? frameBuild(frame) : 0;
    builds++;
    return rc;
}

static void WatchRebuilds(void)
{
    // The original hook is kept and still called for every real frame.
    frameBuild = MQEHooks.qlistBuild;
    MQEHooks.qlistBuild = CountedBuild;
}

/* The analyser has served every request queued so far, and what they
 * posted here is taken: a rebuild of the marker queued behind them (the
 * thread serves its queue in order), waited for. */
static bool AnalyserCaughtUp(int ms)
{
    // With no analyser running there is nothing to wait for.
    if (!(MQEProgramState() & PS_ANALYSER))
        return true;
    ThreadRequest t = {};
    t.kind = TRK_REBUILD;
    // Cleared before posting, so an earlier marker build cannot satisfy this wait.
    markerBuilt = 0;
    // A nonzero result from posting counts as failure.
    if (PostThreadRequest((QMS *)(void *)&marker, nullptr, TRF_ANALYSER | TRF_KIND, &t, nullptr, nullptr, 0))
        return false;
    return PumpUntil([] { return markerBuilt.load() != 0; }, ms);
}

/* Whether a location's connection is up: what it was asked can come. */
static bool Connected(const QMS *r)
{
    // Tests the same state bit AppConnect waits for; a null location is not connected.
    return r && (r->putThread.state & 0x4);
}

/* A command whose reply can come: of a connected location, to its
 * command server (not a broker's query), not a console's record. */
static int Out(const IFCMD *r)
{
    return !r->keep && !r->publish && Connected(r->location);
}

/* One of the program's own commands (a refresh, an inquiry: they are
 * handled by a callback) whose reply can come.  A dialog's commands are
 * waited for by the dialog's own mark: a broker list waits for good
 * where no broker runs. */
static int Answerable(const IFCMD *r)
{
    return r->callback && Out(r);
}

int AppCountCommands(int (*accepts)(const IFCMD *, const void *), const void *context)
{
    // The predicate and its context travel in a struct through IfcmdHoldMatch's void pointer,
    // because a captureless lambda is needed where a plain function pointer is taken.
    struct Count { int (*accepts)(const IFCMD *, const void *); const void *context; int n; } c = {
        accepts, context, 0 };
    IfcmdHoldMatch([](const IFCMD *r, const void *x) {
        Count *k = (Count *)x;
        k->n += k->accepts(r, k->context) != 0;
        return 0;                        /* none held: only counted */
    }, &c);
    return c.n;
}

/* The program's commands still waiting for a reply that can come. */
static int Waiting(void)
{
    return AppCountCommands([](const IFCMD *r, const void *) { return Answerable(r); }, nullptr);
}

int AppCommandsOut(void)
{
    return AppCountCommands([](const IFCMD *r, const void *) { return Out(r); }, nullptr);
}

/* A dialog of a connected location whose request has not been answered. */
static bool DialogWaits(void)
{
    int waits = 0;
    // ORs the test over every dialog, so one waiting dialog is enough.
    PCFForEachDialog([](DialogWords *d, void *found) {
        *(int *)found |= (d->markFlags & DM_REQUEST_SENT) && Connected(d->first.location);
        return 0;
    }, &waits);
    return waits != 0;
}

bool AppSettled(int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Time left before the single deadline shared by every round, clamped at zero so later waits
    // return at once.
    auto left = [&end] {
        auto n = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        return (int)std::max<long long>(n.count(), 0);
    };
    /* rounds until one in which the analyser built nothing and nothing
       was left posted: a reply's handler posts before its record goes,
       and a rebuild asked before the marker is built before it */
    auto late = [](const char *what) {
        fprintf(stderr, "AppSettled: %s (commands waiting %d, a dialog waiting %d, %d rebuilds)\n", what, Waiting(),
                DialogWaits(), builds.load());
        IfcmdHoldMatch([](const IFCMD *r, const void *) {
            if (Answerable(r))
                fprintf(stderr, "  command %u of %s: %u replies\n", r->command, r->location->qmName,
                        r->errorReplies + r->otherReplies);
            return 0;
        }, nullptr);
        return false;
    };
    for (;;) {
        // First, no answerable command and no dialog still waits for its reply.
        if (!PumpUntil([] { return Waiting() == 0 && !DialogWaits(); }, left()))
            return late("replies still to come");
        int before = builds;
        if (!AnalyserCaughtUp(left()))
            return late("the analyser not caught up");
        // Looked at before pumping: a message that was already queued means the round did work, so
        // another round follows.
        bool posted = HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE)) != 0;
        PumpAll();
        // Settled only when a full round saw no queued message, no new rebuild and still nothing
        // waiting.
        if (!posted && builds == before && Waiting() == 0 && !DialogWaits())
            return true;
    }
}

static int64_t ClockNow(void)
{
    return CSGetCurrentTime();
}

void SetClock(int64_t t)
{
    // One time goes to three places: the CS clock, the locations' globals and PCFClock. Zero also
    // resets PCFClock to null.
    CSSetCurrentTime(t);
    LocGlobals.now = t;
    PCFClock = t ? ClockNow : nullptr;
}

bool NextTick(void)
{
    // Waits until the shell's tick counter changes, within PumpUntil's default time.
    int at = Shell.tick;
    return PumpUntil([at] { return Shell.tick != at; });
}

void StandInFault(const char *verb, MQLONG count, MQLONG reason)
{
    // Looked up in the mqm.dll in the process; when it does not export the function, nothing
    // happens.
    auto fault = (MQSimFault_FN)GetProcAddress(GetModuleHandleA("mqm.dll"), "MQSimFault");
    if (fault)
        fault((PMQCHAR)verb, count, reason, 0);
}

void StandInFaultOn(const char *verb, const char *qmgr, const char *object, MQLONG nth, MQLONG count,
                    MQLONG reason)
{
    // The same as StandInFault, narrowed to one queue manager and object and starting at the nth
    // call.
    auto fault = (MQSimFaultOn_FN)GetProcAddress(GetModuleHandleA("mqm.dll"), "MQSimFaultOn");
    if (fault)
        fault((PMQCHAR)verb, (PMQCHAR)qmgr, (PMQCHAR)object, nth, count, reason);
}

std::string LastError(QMS *r)
{
    // Read under the store lock, and copied, so the text stays valid after the lock is released.
    LocLockStore();
    std::string text = r->lastError ? r->lastError : "";
    LocUnlockStore();
    return text;
}

bool AppConnect(QMS *r)
{
    // A null location means the demo one, which also starts the shell.
    if (!r)
        r = AppDemo();
    if (!r)
        return false;
    // The put thread is started only when its connected bit is clear.
    if (!(r->putThread.state & 0x4))
        StartPutThread(r);
    // Up to 20 s for both the connection and a known command level above zero.
    return PumpUntil([r] { return (r->putThread.state & 0x4) && r->commandLevel > 0; }, 20000);
}

QMS *AppLocation(const char *qm)
{
    AppStart();
    QMS t;
    memset(&t, 0, sizeof t);
    InitLocationDefaults(&t);
    // snprintf cuts a name too long for the field, and terminates it.
    snprintf(t.qmName, sizeof t.qmName, "%s", qm);
    snprintf(t.locationName, sizeof t.locationName, "%s", qm);
    return LocCreate(&LocTree, &t, 0);
}

void AppRemoveLocation(QMS *r)
{
    // Any put thread is ended; then both threads are waited for, up to 20 s, before the location
    // is deleted.
    if (r->putThread.state)
        EndPutThread(r, 0);
    PumpUntil([r] { return !((r->putThread.state | r->getThread.state) & QMSTHREAD_RUNNING); }, 20000);
    LocDelete(&LocTree, r, nullptr);
    // Lets the program work off what the deletion caused.
    AppSettled();
}

bool AppNotCome(const char *step)
{
    fprintf(stderr, "not come in time: %s\n", step);
    return false;
}

bool AppDemoExpanded(FrameWords *f)
{
    // Order matters: the line must exist before connecting, and the location must be connected
    // before its line is expanded and its refresh is waited for.
    if (!PumpUntil([f] { return FindLine(f, "RAVOLT.DEMO") != nullptr; }))
        return AppNotCome("the demo location's tree line");
    if (!AppConnect(demo))
        return AppNotCome("the demo location connected, its command level known");
    cntLINE *line = FindLine(f, "RAVOLT.DEMO");
    // Expanded only when the line is not already open.
    if (!(line->flags & CNTL_EXPANDED) && !ExpandLine(f, line))
        return AppNotCome("the demo location's line expanded");
    if (!AppRefreshDone())
        return AppNotCome("the demo location's refresh done");
    if (!PumpUntil([f] { return FindLine(f, "DEMO.REQUEST") != nullptr; }))
        return AppNotCome("the demo queue's tree line");
    return true;
}

/* ---- the tree read back ---- */

static std::string LineText(const cntLINE *l)
{
    // Joins the text items of the line, then strips leading blanks; an all-blank line gives an
    // empty string.
    std::string text;
    for (cntITEM *it = cntFirstItem(l); it; it = cntNextItem(it))
        if (it->type == CNTI_TEXT)
            text += it->text;
    size_t b = text.find_first_not_of(' ');
    return b == std::string::npos ? "" : text.substr(b);
}

static void Walk(cntLINE *l, int depth, bool visible, std::vector<TreeLine> &out)
{
    // Depth-first, each line before its children. With visible set, only expanded lines are
    // descended into; otherwise every child is listed.
    for (; l; l = l->next) {
        QMS *r;
        out.push_back({depth, LineText(l), ShellLineKind(l, &r), l});
        if (!visible || (l->flags & CNTL_EXPANDED))
            Walk(l->child, depth + 1, visible, out);
    }
}

std::vector<TreeLine> TreeLines(FrameWords *f, bool visibleOnly)
{
    std::vector<TreeLine> out;
    if (f && f->lines)
        Walk(f->lines->first, 0, visibleOnly, out);
    return out;
}

cntLINE *FindLine(FrameWords *f, const std::string &text)
{
    for (const TreeLine &l : TreeLines(f))
        if (l.text == text || l.text.rfind(text, 0) == 0)
            return l.line;
    return nullptr;
}

std::vector<std::string> ChildTexts(cntLINE *line)
{
    std::vector<std::string> out;
    for (cntLINE *c = line ? line->child : nullptr; c; c = c->next)
        out.push_back(LineText(c));
    return out;
}

CNTW *TreeRecord(FrameWords *f)
{
    // The tree control's record lives in the window's user data.
    return f && f->tree ? (CNTW *)GetWindowLongPtrA(f->tree, GWLP_USERDATA) : nullptr;
}

bool ExpandLine(FrameWords *f, cntLINE *line)
{
    // A zero reply from the panel means the expansion was refused, and nothing is marked.
    if (!SendMessageA(f->panel, CN_EXPANDING, 0, (LPARAM)line))
        return false;
    line->flags |= CNTL_EXPANDED;
    if (f->lines)
        f->lines->flags |= 1;
    CNTW *rec = TreeRecord(f);
    cntSetFont(f->tree, rec ? rec->font : nullptr);
    return true;
}

FrameWords *AppDemoSelected(void)
{
    FrameWords *f = AppMain();
    if (!AppDemoExpanded(f))
        return nullptr;
    // Sets the selection field directly, without any selection message.
    TreeRecord(f)->selLine = FindLine(f, "RAVOLT.DEMO");
    return f;
}

std::vector<std::string> MenuTexts(HMENU menu)
{
    std::vector<std::string> out;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; i++) {
        char text[200] = "";
        // Read by position; a separator gives an empty string.
        GetMenuStringA(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
        out.push_back(text);
    }
    return out;
}

HMENU WindowsMenu(FrameWords *f)
{
    for (int i = 0, n = GetMenuItemCount(f->menu); i < n; i++) {
        HMENU sub = GetSubMenu(f->menu, i);
        // The first submenu holding command 651; GetMenuState returns -1 when the id is absent.
        if (sub && GetMenuState(sub, 651, MF_BYCOMMAND) != (UINT)-1)
            return sub;
    }
    return nullptr;
}

HWND AppWindow(const char *cls, const std::string &title)
{
    for (HWND w : WindowsOfClass(cls))
        if (GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId() &&
            WindowText(w).find(title) != std::string::npos)
            return w;
    return nullptr;
}

/* ---- list windows ---- */

int RowOf(DialogWords *d, const char *queue)
{
    HWND list = PCFWnd(d->rightList);
    int n = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        PCFROW *row = (PCFROW *)SendMessageA(list, LB_GETITEMDATA, (WPARAM)i, 0);
        int length = 0;
        const char *v = PCFParmText(d, row, nullptr, MQCA_Q_NAME, &length);
        std::string name = v ? std::string(v, (size_t)length) : "";
        // Values are blank-padded, so trailing blanks are trimmed before comparing; -1 when no row
        // matches.
        name.erase(name.find_last_not_of(' ') + 1);
        if (name == queue)
            return i;
    }
    return -1;
}

void SelectRow(DialogWords *d, int index)
{
    HWND list = PCFWnd(d->rightList);
    // A wParam of FALSE with index -1 clears every selection first.
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    SendMessageA(list, LB_SETSEL, TRUE, index);
    // Setting the selection by message sends no LBN_SELCHANGE, so the notification is sent to the
    // dialog by hand, as if from control 1000.
    SendMessageA(PCFWnd(d->window), WM_COMMAND, MAKEWPARAM(1000, LBN_SELCHANGE), (LPARAM)list);
    PumpAll();
}

/* ---- keys and messages through the loop ---- */

void LoopMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    MSG m = {};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    // Goes through the shell's filter, as the message loop does; it is dispatched only when the
    // filter does not take it.
    if (!ShellFilterMessage(&m))
        DispatchMessageA(&m);
}

void LoopKey(HWND hwnd, WPARAM vk, bool ctrl, bool shift, bool alt)
{
    BYTE keys[256], saved[256];
    GetKeyboardState(saved);
    memcpy(keys, saved, sizeof keys);
    // The keyboard state is replaced so that GetKeyState sees the chosen modifiers while the keys
    // are handled; it is restored afterwards.
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_MENU] = alt ? 0x80 : 0;
    SetKeyboardState(keys);
    // Repeat count 1; with Alt, bit 29 marks the context code that WM_SYSKEY messages carry.
    LPARAM down = alt ? (1 << 29) : 0;
    LoopMessage(hwnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, down | 1);
    PumpAll();
    // The key-up adds bits 30 and 31, the previous-state and transition bits.
    LoopMessage(hwnd, alt ? WM_SYSKEYUP : WM_KEYUP, vk, down | 0xC0000001);
    SetKeyboardState(saved);
    PumpAll();
}
