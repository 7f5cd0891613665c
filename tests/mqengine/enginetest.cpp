/* Test harness of the MQ engine: the stand-in bound behind a recording
 * table (natively the linked core, under Wine the stand-in DLL), the
 * scaled clock, the main window's part and the set-up of each test. */
#include "enginetest.h"
#include "harness/scratch.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <thread>

#include "cs.h"
#include "mqsim.h"
#include "prfdata.h"
#include "progress.h"
#include "pwcache.h"
#include "wirelibs.h"

#ifdef _WIN32
#include <windows.h>
#endif

// Every MQI call the engine makes through the recording table lands here. Tests read it only
// through All, Of and Count, which wait for matching calls that are still inside StandIn.
Recorder Rec;
// Holds what the engine sends to the main window through testPort. It also holds the answers that
// PortMessageIn gives back for prompts, credentials and asks.
MainWindowPlay Main;
// Engine time as the engine sees it, through testClock. Tests scale it, freeze it, step it by hand
// and count the sleeps and waits the engine asks for.
TestClock Clock;
// The entry table bound to the library in MQSIM_DIR. The recorder forwards to it, while Own,
// Depth, Put and BreakConnection call it directly so that their calls are never recorded.
MQIEntryTable StandIn;

// Set once by BindStandIn: looked up in the loaded DLL on Windows, or taken from the linked
// functions otherwise.
static MQSimRunMqsc_FN runMqsc;
static MQSimShutdown_FN shutdownSim;
static MQSimFaultAt_FN faultAt;
static MQSimFault_FN fault;

// On Windows both copies of the environment are set. _putenv_s updates only the C runtime's copy,
// while code in a loaded DLL may read the process block through GetEnvironmentVariable.
static void SetEnv(const char *name, const char *value)
{
#ifdef _WIN32
    _putenv_s(name, value);
    SetEnvironmentVariableA(name, value);
#else
    setenv(name, value, 1);
#endif
}

/* ---- the stand-in ---- */

static void BindStandIn(void)
{
#ifdef _WIN32
    // Must come before LoadMQLibrary, so that the loader finds the mqm.dll in MQSIM_DIR.
    SetEnv("MQM_DLL_PATH", MQSIM_DIR);
    ASSERT_EQ(LoadMQLibrary("mqm.dll", &StandIn), 0);
    void *module = nullptr;
    char error[300];
    // The MQSim exports are not part of the MQI entry table, so the same DLL is loaded again
    // through CSLoadLibrary to get a module handle to look them up in. On failure the loader's
    // text is added to the assertion.
    ASSERT_EQ(CSLoadLibrary("mqm.dll", MQSIM_DIR, error, sizeof error, &module), 0) << error;
    runMqsc = (MQSimRunMqsc_FN)CSGetProcAddress(module, "MQSimRunMqsc");
    shutdownSim = (MQSimShutdown_FN)CSGetProcAddress(module, "MQSimShutdown");
    faultAt = (MQSimFaultAt_FN)CSGetProcAddress(module, "MQSimFaultAt");
    fault = (MQSimFault_FN)CSGetProcAddress(module, "MQSimFault");
#else
    // Natively the table is filled from the functions linked into the test binary.
    MQLinkedTable(&StandIn);
    StandIn.MQSTAT = MQSTAT;                 /* for BreakConnection only */
    runMqsc = MQSimRunMqsc;
    shutdownSim = MQSimShutdown;
    faultAt = MQSimFaultAt;
    fault = MQSimFault;
#endif
}

/* ---- the recording table ---- */

static std::map<std::pair<MQHCONN, MQHOBJ>, std::string> openNames;
// connNames, with openNames above, names each handle so that calls carrying no object name can
// still be recorded and matched by queue manager or queue. MQDISC, MQCMIT and MQBACK are named by
// connection; MQCLOSE, MQGET, MQPUT, MQINQ and MQSET are named by object handle.
static std::map<MQHCONN, std::string> connNames;

// Turns a blank-padded fixed-width MQ field into a string. strnlen stops at a NUL or at size, then
// trailing spaces are dropped. "QM1" padded with 45 blanks gives "QM1", and an all-blank field
// gives an empty string.
static std::string Field(const char *field, size_t size)
{
    size_t n = strnlen(field, size);
    while (n && field[n - 1] == ' ')
        n--;
    return std::string(field, n);
}

// Faults, hooks and letGo are reset so that a new hold waits again. openNames and connNames are
// left alone, so calls on handles opened before a Clear are still named.
void Recorder::Clear()
{
    std::lock_guard<std::mutex> g(lock);
    calls.clear();
    faults.clear();
    onInq = nullptr;
    onCall = nullptr;
    letGo = false;
}

/* The calls placed before the read that match, once those among them
 * still in the stand-in have returned (the bound only ends a wait for a
 * call that never returns).  Calls placed after the read began are left
 * out: a steady stream of them would keep it waiting. */
static std::vector<MQCall> Taken(const std::function<bool(const MQCall &)> &match)
{
    // sequence is read under the lock, so the read is bounded by the calls numbered so far.
    std::unique_lock<std::mutex> g(Rec.lock);
    uint64_t last = Rec.sequence;
    // True once no matching call numbered at or below last is still inside StandIn. The table is
    // in increasing seq order, so the scan can stop at the first later call.
    auto back = [&match, last] {
        for (const MQCall &c : Rec.calls) {
            if (c.seq > last)
                break;
            if (c.inCall && match(c))
                return false;
        }
        return true;
    };
    // wait_for releases Rec.lock while waiting, so calls can return and notify. After 20 real
    // seconds the test fails, but the read still goes on with what is there.
    EXPECT_TRUE(Rec.returned.wait_for(g, std::chrono::milliseconds(20000), back))
        << "a call recorded never returned from the stand-in";
    std::vector<MQCall> out;
    for (const MQCall &c : Rec.calls) {
        if (c.seq > last)
            break;
        if (match(c))
            out.push_back(c);
    }
    return out;
}

std::vector<MQCall> Recorder::All()
{
    return Taken([](const MQCall &) { return true; });
}

// An empty object matches every object of the verb.
std::vector<MQCall> Recorder::Of(const std::string &verb, const std::string &object)
{
    return Taken([&verb, &object](const MQCall &c) {
        return c.verb == verb && (object.empty() || c.object == object);
    });
}

size_t Recorder::Count(const std::string &verb, const std::string &object)
{
    return Of(verb, object).size();
}

// count is how many calls the fault fires on; a count of 0 or less never erases it, so it fires on
// every call. skip is how many matching calls pass untouched first: Fail("MQCMIT", "QMB", r, 1, 1)
// fails only the second commit on QMB.
void Recorder::Fail(const std::string &verb, const std::string &object, MQLONG reason, int count, int skip)
{
    std::lock_guard<std::mutex> g(lock);
    faults.push_back({verb, object, reason, count, skip, false, nullptr});
}

// Reason 0 with count 1: the first matching call after skip waits until `until` holds or letGo is
// set, then goes on to StandIn normally.
void Recorder::Hold(const std::string &verb, const std::string &object, std::function<bool()> until, int skip)
{
    std::lock_guard<std::mutex> g(lock);
    faults.push_back({verb, object, 0, 1, skip, false, std::move(until)});
}

// Fires once, after skip, by breaking the connection inside StandIn instead of faking a reason.
void Recorder::Break(const std::string &verb, const std::string &object, int skip)
{
    std::lock_guard<std::mutex> g(lock);
    faults.push_back({verb, object, MQRC_CONNECTION_BROKEN, 1, skip, true, nullptr});
}

// Empty when the pair was not opened through RecOPEN, for example a handle from OpenOwn.
static std::string ObjectOf(MQHCONN h, MQHOBJ o)
{
    std::lock_guard<std::mutex> g(Rec.lock);
    auto it = openNames.find({h, o});
    return it == openNames.end() ? std::string() : it->second;
}

/* Breaks connection h in the stand-in through its own fault, armed for
 * MQSTAT: the engine never calls it, so no other thread's call can take
 * the fault first. */
static void BreakConnection(MQHCONN h)
{
    // Serialises breaks. A second BreakConnection must not arm or take the MQSTAT fault while the
    // first is using it.
    static std::mutex one;
    std::lock_guard<std::mutex> g(one);
    // Armed with nth 1 and count 1, so the MQSTAT just below is the one that meets it.
    StandInFaultAt("MQSTAT", nullptr, 1, 1, MQRC_CONNECTION_BROKEN);
    MQSTS sts = {MQSTS_DEFAULT};
    MQLONG cc, rc;
    // Goes to StandIn directly, so the break itself is neither recorded nor faulted by the
    // recorder.
    StandIn.MQSTAT(h, MQSTAT_TYPE_ASYNC_ERROR, &sts, &cc, &rc);
}

/* An injected fault of the call on connection h, or 0; its hold is
 * served first.  Every matching fault still skipping counts the call; the
 * first other one fires.  A fault that breaks the connection does so and
 * answers 0: the call goes on and meets the broken connection. */
static MQLONG Injected(const std::string &verb, const std::string &object, MQHCONN h)
{
    // The scan runs under Rec.lock, but any hold happens after the lock is released. A held call
    // otherwise blocks every other recorded call, including the one its `until` may be waiting
    // for.
    MQLONG reason = 0;
    std::function<bool()> until;
    bool breaks = false;
    {
        std::lock_guard<std::mutex> g(Rec.lock);
        bool fired = false;
        for (size_t i = 0; i < Rec.faults.size(); i++) {
            MQFault &f = Rec.faults[i];
            if (f.verb != verb || (!f.object.empty() && f.object != object))
                continue;
            // Skips are spent by every matching fault, even after an earlier fault has fired on
            // this call. Two faults with skip 1 on the same verb both let the first call pass.
            if (f.skip > 0) {
                f.skip--;
                continue;
            }
            // Only one fault fires per call. Later matches are still scanned so that their skips
            // keep counting.
            if (fired)
                continue;
            fired = true;
            reason = f.reason;
            until = f.until;
            breaks = f.breaks;
            // Erasing and stepping i back keeps the scan on the element that moved into slot i.
            if (f.count > 0 && --f.count == 0)
                Rec.faults.erase(Rec.faults.begin() + (long)i--);
        }
    }
    // The wait runs before Enter, so a held call is not yet in the table and Rec's reads never
    // wait on it.
    if (until) {
        EXPECT_TRUE(WaitFor([&until] { return until() || Rec.letGo; }))
            << verb << " " << object << " held for an event that never came";
    }
    // Returns 0 so that the real call runs and meets the broken connection, giving StandIn's own
    // failure.
    if (breaks) {
        BreakConnection(h);
        return 0;
    }
    return reason;
}

/* Places the call in the table as the stand-in is about to have it. */
static void Enter(MQCall &c)
{
    // inCall marks the call as one Taken must wait for until Keep clears it.
    c.thread = CSGetThreadId();
    c.inCall = true;
    std::lock_guard<std::mutex> g(Rec.lock);
    // seq is given out under the same lock that appends, so the table stays in increasing seq
    // order; the lower_bound in Keep relies on this.
    c.seq = ++Rec.sequence;
    Rec.calls.push_back(c);
}

/* The call's results, in its place (one cleared meanwhile is not kept
 * again), or the call placed now when it was not entered. */
static void Keep(MQCall &c)
{
    // RecGET sets tick before its call, so a get keeps the time it began; every other call is
    // stamped at return.
    if (!c.tick)
        c.tick = MQETick();
    c.thread = CSGetThreadId();
    bool entered = c.inCall;
    c.inCall = false;
    std::function<void(const MQCall &)> after;
    {
        std::lock_guard<std::mutex> g(Rec.lock);
        // Calls that skipped Enter, such as a get that waits, are placed only now with a fresh
        // seq. A reader never waits on a get blocked for a message.
        if (!entered) {
            c.seq = ++Rec.sequence;
            Rec.calls.push_back(c);
        } else {
            // Binary search by seq. If Clear emptied the table meanwhile, nothing matches and the
            // result is dropped.
            auto at = std::lower_bound(Rec.calls.begin(), Rec.calls.end(), c.seq,
                                       [](const MQCall &k, uint64_t seq) { return k.seq < seq; });
            if (at != Rec.calls.end() && at->seq == c.seq)
                *at = c;
        }
        // onCall is copied under the lock and run after it is released, so the hook can use Rec's
        // reads without deadlocking.
        after = Rec.onCall;
    }
    // Wakes any Taken waiting for in-call entries to return.
    Rec.returned.notify_all();
    if (after)
        after(c);
}

// The call reports failure without reaching StandIn, so its outputs other than cc and rc are left
// as the caller set them.
static void Fake(PMQLONG cc, PMQLONG rc, MQLONG reason)
{
    *cc = MQCC_FAILED;
    *rc = reason;
}

// Exit arrays exist only from MQCD version 4. Names are ExitNameLength apart and trimmed, while
// user data is kept unpadded at ExitDataLength. With two exits and a name length of 128, the names
// are read at offsets 0 and 128.
static void CopyExits(MQCall &c, const MQCD *cd)
{
    for (MQLONG i = 0; cd->Version >= 4 && i < cd->MsgExitsDefined; i++) {
        if (cd->MsgExitPtr)
            c.msgExits.push_back(Field((const char *)cd->MsgExitPtr + i * cd->ExitNameLength, cd->ExitNameLength));
        if (cd->MsgUserDataPtr)
            c.msgUserData.push_back(std::string((const char *)cd->MsgUserDataPtr + i * cd->ExitDataLength,
                                                cd->ExitDataLength));
    }
}

// The MQCNO and the structures it points to are copied at the call, so tests can inspect them
// after the engine has released its own. Fields are read only from the MQCNO version that defines
// them: SSL configuration from 4, security parameters from 5, the CCDT URL from 6.
static void MQENTRY RecCONNX(PMQCHAR name, PMQVOID options, PMQHCONN h, PMQLONG cc, PMQLONG rc)
{
    MQCall c;
    c.verb = "MQCONNX";
    c.object = Field(name, 48);
    const MQCNO *cno = (const MQCNO *)options;
    if (cno) {
        c.cno = *cno;
        c.options = cno->Options;
        if (cno->ClientConnPtr) {
            c.hasCd = true;
            c.cd = *(const MQCD *)cno->ClientConnPtr;
            CopyExits(c, &c.cd);
        }
        if (cno->Version >= 5 && cno->SecurityParmsPtr) {
            c.hasCsp = true;
            c.csp = *cno->SecurityParmsPtr;
            c.cspUser.assign((const char *)c.csp.CSPUserIdPtr, (size_t)c.csp.CSPUserIdLength);
            c.cspPassword.assign((const char *)c.csp.CSPPasswordPtr, (size_t)c.csp.CSPPasswordLength);
        }
        if (cno->Version >= 4 && cno->SSLConfigPtr) {
            c.hasSco = true;
            c.sco = *cno->SSLConfigPtr;
        }
        if (cno->Version >= 6 && cno->CCDTUrlPtr)
            c.ccdtUrl.assign(cno->CCDTUrlPtr, (size_t)cno->CCDTUrlLength);
    }
    // No connection exists yet, so a Break fault here would hand BreakConnection an unusable
    // handle.
    MQLONG reason = Injected(c.verb, c.object, MQHC_UNUSABLE_HCONN);
    Enter(c);
    if (reason)
        Fake(cc, rc, reason);
    else
        StandIn.MQCONNX(name, options, h, cc, rc);
    // Read after either path. After a faked failure, *h is whatever the caller passed in.
    c.hconn = *h;
    c.cc = *cc;
    c.rc = *rc;
    // Any result other than failure, warnings included, names the new handle for later calls.
    if (*cc != MQCC_FAILED) {
        std::lock_guard<std::mutex> g(Rec.lock);
        connNames[*h] = c.object;
    }
    Keep(c);
}

/* The queue manager a connection was made to. */
static std::string ConnName(MQHCONN h)
{
    std::lock_guard<std::mutex> g(Rec.lock);
    auto it = connNames.find(h);
    return it == connNames.end() ? std::string() : it->second;
}

// The name and handle are captured before the call, because MQDISC resets *h. The connNames entry
// is kept, so later recorded calls on the old handle still carry the name.
static void MQENTRY RecDISC(PMQHCONN h, PMQLONG cc, PMQLONG rc)
{
    MQCall c;
    c.verb = "MQDISC";
    c.hconn = *h;
    c.object = ConnName(*h);
    MQLONG reason = Injected(c.verb, c.object, *h);
    Enter(c);
    if (reason)
        Fake(cc, rc, reason);
    else
        StandIn.MQDISC(h, cc, rc);
    c.cc = *cc;
    c.rc = *rc;
    Keep(c);
}

// Queue manager objects are recorded as "qmgr". Other objects use their trimmed ObjectName, and an
// object string is read only from MQOD version 4.
static void MQENTRY RecOPEN(MQHCONN h, PMQVOID odp, MQLONG options, PMQHOBJ o, PMQLONG cc, PMQLONG rc)
{
    MQCall c;
    c.verb = "MQOPEN";
    c.hconn = h;
    c.options = options;
    MQOD *od = (MQOD *)odp;
    c.od = *od;
    c.object = od->ObjectType == MQOT_Q_MGR ? std::string("qmgr") : Field(od->ObjectName, 48);
    if (od->Version >= 4 && od->ObjectString.VSPtr)
        c.objectString.assign((const char *)od->ObjectString.VSPtr, (size_t)od->ObjectString.VSLength);
    MQLONG reason = Injected(c.verb, c.object, h);
    Enter(c);
    if (reason)
        Fake(cc, rc, reason);
    else
        StandIn.MQOPEN(h, odp, options, o, cc, rc);
    c.hobj = *o;
    c.cc = *cc;
    c.rc = *rc;
    if (*cc != MQCC_FAILED) {
        std::string name = od->ObjectType == MQOT_Q_MGR ? "qmgr" : Field(od->ObjectName, 48);
        std::lock_guard<std::mutex> g(Rec.lock);
        openNames[{h, *o}] = name;
    }
    Keep(c);
}

// The name is taken before the call, because MQCLOSE resets *o.
static void MQENTRY RecCLOSE(MQHCONN h, PMQHOBJ o, MQLONG options, PMQLONG cc, PMQLONG rc)
{
    MQCall c;
    c.verb = "MQCLOSE";
    c.hconn = h;
    c.hobj = *o;
    c.object = ObjectOf(h, *o);
    c.options = options;
    MQLONG reason = Injected(c.verb, c.object, h);
    Enter(c);
    if (reason)
        Fake(cc, rc, reason);
    else
        StandIn.MQCLOSE(h, o, options, cc, rc);
    c.cc = *cc;
    c.rc = *rc;
    Keep(c);
}

static void MQENTRY RecGET(MQHCONN h, MQHOBJ o, PMQVOID md, PMQVOID gmo, MQLONG length, PMQVOID buffer,
                           PMQLONG dataLength, PMQLONG cc, PMQLONG rc)
{
    MQCall c;
    c.verb = "MQGET";
    c.hconn = h;
    c.hobj = o;
    c.object = ObjectOf(h, o);
    c.length = length;
    c.options = ((MQGMO *)gmo)->Options;
    c.waitInterval = ((MQGMO *)gmo)->WaitInterval;
    // Stamped before the call, so a waiting get is timed from its start rather than from when a
    // message arrived.
    c.tick = MQETick();
    MQLONG reason = Injected(c.verb, c.object, h);
    // A get that waits a nonzero interval is left out of the table until it returns, so reads made
    // meanwhile do not block on it.
    if (!(c.options & MQGMO_WAIT) || !c.waitInterval)
        Enter(c);
    if (reason)
        Fake(cc, rc, reason);
    else
        StandIn.MQGET(h, o, md, gmo, length, buffer, dataLength, cc, rc);
    c.cc = *cc;
    c.rc = *rc;
    // Zero on a faked failure, since StandIn never wrote the length or the buffer.
    c.dataLength = reason ? 0 : *dataLength;
    c.md = *(MQMD *)md;
    Keep(c);
}

static void MQENTRY RecPUT(MQHCONN h, MQHOBJ o, PMQVOID md, PMQVOID pmo, MQLONG length, PMQVOID buffer,
                           PMQLONG cc, PMQLONG rc)
{
    MQCall c;
    c.verb = "MQPUT";
    c.hconn = h;
    c.hobj = o;
    c.object = ObjectOf(h, o);
    c.length = length;
    c.pmo = *(MQPMO *)pmo;
    c.options = c.pmo.Options;
    // At most 4096 bytes are kept: a 10000-byte message is recorded as its first 4096.
    if (buffer && length > 0)
        c.data.assign((const char *)buffer, (size_t)(length < 4096 ? length : 4096));
    MQLONG reason = Injected(c.verb, c.object, h);
    Enter(c);
    if (reason)
        Fake(cc, rc, reason);
    else
        StandIn.MQPUT(h, o, md, pmo, length, buffer, cc, rc);
    // Copied after the call, so the record holds what MQPUT filled in, such as the message id.
    c.md = *(MQMD *)md;
    c.cc = *cc;
    c.rc = *rc;
    Keep(c);
}

/* MQINQ and MQSET share their parameters; an MQSET keeps its first
 * value, an MQINQ that worked passes its values to Rec.onInq. */
static void Attributes(const char *verb, MQINQ_FN call, MQHCONN h, MQHOBJ o, MQLONG count,
                       PMQLONG selectors, MQLONG intCount, PMQLONG ints, MQLONG charLength,
                       PMQCHAR chars, PMQLONG cc, PMQLONG rc)
{
    MQCall c;
    c.verb = verb;
    c.hconn = h;
    c.hobj = o;
    c.object = ObjectOf(h, o);
    // MQINQ and MQSET are told apart by the function passed in. For an MQSET, options records the
    // first integer value being set.
    bool set = call == StandIn.MQSET;
    c.options = set && intCount > 0 ? ints[0] : 0;
    MQLONG reason = Injected(c.verb, c.object, h);
    Enter(c);
    if (reason)
        Fake(cc, rc, reason);
    else
        call(h, o, count, selectors, intCount, ints, charLength, chars, cc, rc);
    // Runs on the engine's thread before Keep, with the engine's own arrays, so the hook sees the
    // values that were just returned before the engine reads them.
    if (!set && *cc != MQCC_FAILED && Rec.onInq)
        Rec.onInq(count, selectors, intCount, ints);
    c.cc = *cc;
    c.rc = *rc;
    Keep(c);
}

static void MQENTRY RecINQ(MQHCONN h, MQHOBJ o, MQLONG count, PMQLONG selectors, MQLONG intCount,
                           PMQLONG ints, MQLONG charLength, PMQCHAR chars, PMQLONG cc, PMQLONG rc)
{
    Attributes("MQINQ", StandIn.MQINQ, h, o, count, selectors, intCount, ints, charLength, chars, cc, rc);
}

static void MQENTRY RecSET(MQHCONN h, MQHOBJ o, MQLONG count, PMQLONG selectors, MQLONG intCount,
                           PMQLONG ints, MQLONG charLength, PMQCHAR chars, PMQLONG cc, PMQLONG rc)
{
    Attributes("MQSET", StandIn.MQSET, h, o, count, selectors, intCount, ints, charLength, chars, cc, rc);
}

/* MQCMIT and MQBACK: recorded under the connection's queue manager. */
static void Settle(const char *verb, MQHCONN h, PMQLONG cc, PMQLONG rc, MQBACK_FN call)
{
    // MQCMIT and MQBACK carry only a connection, so they are named by its queue manager;
    // CommitOrder in the tests relies on this.
    MQCall c;
    c.verb = verb;
    c.hconn = h;
    c.object = ConnName(h);
    MQLONG reason = Injected(c.verb, c.object, h);
    Enter(c);
    if (reason)
        Fake(cc, rc, reason);
    else
        call(h, cc, rc);
    c.cc = *cc;
    c.rc = *rc;
    Keep(c);
}

static void MQENTRY RecCMIT(MQHCONN h, PMQLONG cc, PMQLONG rc)
{
    Settle("MQCMIT", h, cc, rc, StandIn.MQCMIT);
}

static void MQENTRY RecBACK(MQHCONN h, PMQLONG cc, PMQLONG rc)
{
    Settle("MQBACK", h, cc, rc, StandIn.MQBACK);
}

// Ten verbs are wrapped and the rest of StandIn goes straight through. Client and server tables
// both get the same table, so calls are recorded whichever binding a location uses. It is run at
// every SetUp.
static void InstallRecorder(void)
{
    MQIEntryTable t = StandIn;
    t.MQCONNX = RecCONNX;
    t.MQDISC = RecDISC;
    t.MQOPEN = RecOPEN;
    t.MQCLOSE = RecCLOSE;
    t.MQGET = RecGET;
    t.MQPUT = RecPUT;
    t.MQINQ = RecINQ;
    t.MQSET = RecSET;
    t.MQCMIT = RecCMIT;
    t.MQBACK = RecBACK;
    MQClientTable = t;
    MQServerTable = t;
}

/* ---- the clock ---- */

static uint64_t RealMs(void)
{
    using namespace std::chrono;
    // Milliseconds of real time since the first call.
    static const steady_clock::time_point start = steady_clock::now();
    return (uint64_t)duration_cast<milliseconds>(steady_clock::now() - start).count();
}

static void RealSleep(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Wall-clock seconds at the first SetUp. ClockTime adds engine seconds to it.
static int64_t startTime;

// Engine ms are base plus real ms since `since`, times scale. At scale 100, 50 real ms add 5000
// engine ms.
uint64_t TestClock::Running()
{
    std::lock_guard<std::mutex> g(lock);
    return base + (RealMs() - since) * scale;
}

// Folds the time run so far into base before the scale changes, so the tick neither jumps nor goes
// back.
void TestClock::SetScale(uint32_t n)
{
    std::lock_guard<std::mutex> g(lock);
    uint64_t now = RealMs();
    base += (now - since) * scale;
    since = now;
    scale = n;
}

// offsetMs is updated without the lock. The lock is taken before notify so that a sleeper between
// its predicate check and its wait cannot miss the move.
void TestClock::Advance(int64_t ms)
{
    offsetMs += ms;
    std::lock_guard<std::mutex> g(lock);
    moved.notify_all();
}

// From here the tick stands at frozenAt and moves only by Advance.
void TestClock::Freeze()
{
    frozenAt = Running();
    frozen = true;
}

// Frozen, and ClockSleep blocks until Advance reaches each sleep's end.
void TestClock::Manual()
{
    Freeze();
    manual = true;
}

void TestClock::Hold()
{
    held = true;
}

// Releases held waits whether or not the clock is frozen. A frozen clock resumes from frozenAt,
// with since set to now, so it does not jump by the real time spent frozen.
void TestClock::Thaw()
{
    std::lock_guard<std::mutex> g(lock);
    held = false;
    moved.notify_all();
    if (!frozen)
        return;
    base = frozenAt;
    since = RealMs();
    manual = false;
    frozen = false;
}

/* Notes a sleep or wait the engine asked for. */
static void NoteAsked(uint32_t ms, bool wait)
{
    // Counted by kind and length for Sleeps and Waits. recent keeps the last 1000 requests with
    // their thread for WaitsOf.
    std::lock_guard<std::mutex> g(Clock.lock);
    Clock.asked[{wait, ms}]++;
    Clock.recent.push_back({CSGetThreadId(), ms, wait});
    if (Clock.recent.size() > 1000)
        Clock.recent.pop_front();
}

static size_t CountAsked(uint32_t ms, bool wait)
{
    std::lock_guard<std::mutex> g(Clock.lock);
    auto it = Clock.asked.find({wait, ms});
    return it == Clock.asked.end() ? 0 : it->second;
}

size_t TestClock::Sleeps(uint32_t ms)
{
    return CountAsked(ms, false);
}

size_t TestClock::Waits(uint32_t ms)
{
    return CountAsked(ms, true);
}

std::vector<uint32_t> TestClock::WaitsOf(uint32_t thread)
{
    std::lock_guard<std::mutex> g(lock);
    std::vector<uint32_t> out;
    for (const Asked &a : recent)
        if (a.wait && a.thread == thread)
            out.push_back(a.ms);
    return out;
}

/* A test's own clock: scale 100, the tick going on from where it
 * stands, nothing asked yet. */
void TestClock::Reset()
{
    // Thaw comes first, so no test starts frozen or manual.
    Thaw();
    SetScale(100);
    std::lock_guard<std::mutex> g(lock);
    // The offset is moved into base in one exchange, so engine time never runs backwards between
    // tests.
    base += (uint64_t)offsetMs.exchange(0);
    asked.clear();
    recent.clear();
}

static uint64_t ClockTick(void *)
{
    // A frozen clock reads frozenAt, so only Advance moves a frozen or manual tick.
    uint64_t base = Clock.frozen ? Clock.frozenAt.load() : Clock.Running();
    return base + (uint64_t)Clock.offsetMs.load();
}

static int64_t ClockTime(void *ctx)
{
    return startTime + (int64_t)(ClockTick(ctx) / 1000);
}

// Frozen but not manual, a sleep passes at once by advancing the clock its length. Otherwise it
// sleeps ms*1000/scale µs, so 250 ms at scale 100 is 2500 µs, and a length that scales to 0 µs
// only yields.
static void ClockSleep(void *, uint32_t ms)
{
    if (Clock.manual) {
        /* its end reckoned before it is counted as asked: the test moves
           the clock once it sees the sleep asked, and a move made before
           the end was reckoned would lengthen the sleep by itself */
        uint64_t end = ClockTick(nullptr) + ms;
        NoteAsked(ms, false);
        std::unique_lock<std::mutex> g(Clock.lock);
        // Also ends when manual is cleared, so Thaw in TearDown frees every manual sleeper.
        Clock.moved.wait(g, [end] { return !Clock.manual || ClockTick(nullptr) >= end; });
        return;
    }
    NoteAsked(ms, false);
    if (Clock.frozen) {
        Clock.Advance(ms);
        return;
    }
    /* a sleep lasts at least its engine time, however coarse the host's
     * sleeps are */
    uint64_t before = ClockTick(nullptr);
    uint64_t micros = (uint64_t)ms * 1000 / Clock.scale;
    if (micros)
        std::this_thread::sleep_for(std::chrono::microseconds(micros));
    else
        std::this_thread::yield();
    uint64_t slept = ClockTick(nullptr) - before;
    // Tops up a short host sleep. If a 250 ms sleep moved the tick by 240, the clock advances 10.
    if (slept < ms)
        Clock.Advance((int64_t)(ms - slept));
}

// Returns the real ms the engine should wait: 300000 at scale 1000 gives 300. Any nonzero wait is
// at least 1 ms, while 0 stays 0. A held clock blocks here until Thaw.
static uint32_t ClockWait(void *, uint32_t ms)
{
    NoteAsked(ms, true);
    if (Clock.held) {
        std::unique_lock<std::mutex> g(Clock.lock);
        Clock.moved.wait(g, [] { return !Clock.held; });
    }
    if (!ms)
        return 0;
    uint32_t real = ms / Clock.scale;
    return real ? real : 1;
}

// The first field is the context handed to each function; these functions ignore it.
static const MQECLOCK testClock = { nullptr, ClockTime, ClockTick, ClockSleep, ClockWait };

bool WaitFor(std::function<bool()> done, uint32_t realMs)
{
    // Polls every 2 real ms. After the deadline done is checked once more, so a condition met in
    // the last interval still counts.
    uint64_t until = RealMs() + realMs;
    while (!done()) {
        if (RealMs() > until)
            return done();
        RealSleep(2);
    }
    return true;
}

/* ---- the main window ---- */

void MainWindowPlay::Clear()
{
    // Defaults for each test: FM_PUT_CONNECTED starts the get thread, credential prompts are
    // filled, and an FM_ASK is answered 1.
    std::lock_guard<std::mutex> g(lock);
    messages.clear();
    errors.clear();
    credentialRequests.clear();
    startGetThread = true;
    fillCredentials = true;
    user.clear();
    password.clear();
    keyPassword.clear();
    answer = 1;
}

// A null location matches any. A location matches only a message whose recorded lParam is that
// QMS; text messages have lParam cleared and credential requests carry their location.
size_t MainWindowPlay::Count(uint32_t message, QMS *location)
{
    std::lock_guard<std::mutex> g(lock);
    size_t n = 0;
    for (const PortMessage &m : messages)
        if (m.message == message && (!location || m.lParam == location))
            n++;
    return n;
}

std::vector<std::string> MainWindowPlay::Texts(uint32_t message)
{
    std::lock_guard<std::mutex> g(lock);
    std::vector<std::string> out;
    for (const PortMessage &m : messages)
        if (m.message == message)
            out.push_back(m.text);
    return out;
}

std::vector<void *> MainWindowPlay::Windows(uint32_t message)
{
    std::lock_guard<std::mutex> g(lock);
    std::vector<void *> out;
    for (const PortMessage &m : messages)
        if (m.message == message)
            out.push_back(m.window);
    return out;
}

std::vector<std::string> MainWindowPlay::ErrorTexts(QMS *location)
{
    std::lock_guard<std::mutex> g(lock);
    std::vector<std::string> out;
    for (const PortError &e : errors)
        if (!location || e.location == location)
            out.push_back(e.text);
    return out;
}

// Taken from CSGetMem with the given tag, so the engine can free it with CSFreeMem like its own
// strings.
static char *Dup(const std::string &s, const char *tag)
{
    char *b = (char *)CSGetMem(s.size() + 1, tag);
    memcpy(b, s.c_str(), s.size() + 1);
    return b;
}

/* The prompt's answer: the credentials, or nothing. */
static void AnswerCredentials(CREDREQUEST *ask)
{
    // Filled under the credential cache lock. Old values are freed before new ones are set, and
    // the key-database password is cut to its field by snprintf. With fillCredentials off, nothing
    // is filled and only the pending flag is cleared.
    int held = 0;
    QMS *r = ask->location;
    PWCLock(&held);
    if (Main.fillCredentials) {
        if (ask->needUser) {
            CSFreeMemAndClear(&r->userId);
            CSFreeMemAndClear(&r->password);
            r->userId = Dup(Main.user, "USR");
            r->password = Dup(Main.password, "PWD");
        }
        if (ask->needKdb && r->kdbEntry)
            snprintf(((KDBS *)r->kdbEntry)->password, sizeof ((KDBS *)nullptr)->password, "%s",
                     Main.keyPassword.c_str());
    }
    // Cleared last, atomically, so the engine thread waiting on the flag sees the values stored
    // above.
    std::atomic_ref<uint8_t>(r->credentialsPending).store(0);
    PWCUnlock(&held);
}

/* A message is recorded before the main window's part is played: what
 * that part sets going (an answer, a credential, a get thread) can be
 * seen by a test, which then reads the message. */
static int PortMessageIn(void *, void *window, uint32_t message, uintptr_t, void *lParam, int send)
{
    // Text messages are copied and freed here, and their lParam cleared since it no longer points
    // anywhere. A credential request is copied and freed and recorded by its location. An FM_ASK
    // is not freed: the engine waits on it.
    PortMessage m = { message, window, lParam, "", send };
    CREDREQUEST ask = {};
    switch (message) {
    case FM_TEXT:
    case FM_TALK:
        m.text = (const char *)lParam;
        CSFreeMem(lParam);
        m.lParam = nullptr;
        break;
    case CRED_MSG_REQUEST:
        ask = *(CREDREQUEST *)lParam;
        CSFreeMem(lParam);
        m.lParam = ask.location;
        break;
    case FM_ASK:
        m.text = ((MQEASK *)lParam)->text;
        break;
    }
    {
        std::lock_guard<std::mutex> g(Main.lock);
        Main.messages.push_back(m);
        if (message == CRED_MSG_REQUEST)
            Main.credentialRequests.push_back(ask);
    }
    switch (message) {
    case CRED_MSG_REQUEST:
        AnswerCredentials(&ask);
        break;
    case FM_ASK:
        // The answer is stored before done, so an engine thread that sees done reads the answer
        // set here.
        std::atomic_ref<int32_t>(((MQEASK *)lParam)->answer).store(Main.answer);
        std::atomic_ref<int32_t>(((MQEASK *)lParam)->done).store(1);
        break;
    case FM_PUT_CONNECTED:
        // lParam is the location whose put side connected. Tests turn this off when they start the
        // get side themselves.
        if (Main.startGetThread)
            StartGetThread((QMS *)lParam);
        break;
    }
    return 1;
}

// A null text is recorded as empty.
static void PortErrorIn(void *, void *, QMS *location, uint32_t flags, const char *text)
{
    std::lock_guard<std::mutex> g(Main.lock);
    Main.errors.push_back({location, flags, text ? text : ""});
}

static const MQEPORT testPort = { nullptr, PortMessageIn, PortErrorIn };

void RecordPort(void)
{
    MQESetPort(&testPort);
}

/* ---- the agent ---- */

AgentLog Agent;

void AgentLog::Clear()
{
    std::lock_guard<std::mutex> g(lock);
    replies.clear();
    commands.clear();
    onCommand = nullptr;
}

size_t AgentLog::Replies()
{
    std::lock_guard<std::mutex> g(lock);
    return replies.size();
}

size_t AgentLog::Commands()
{
    std::lock_guard<std::mutex> g(lock);
    return commands.size();
}

// Copies the message data into a string (empty when data is null) and stamps it with the calling
// thread and engine tick.
static AgentCall Note(QMS *r, MQHCONN h, MQMD *md, void *data, int32_t length)
{
    AgentCall c = { r, h, *md, std::string(data ? (const char *)data : "", data ? (size_t)length : 0),
                    CSGetThreadId(), MQETick() };
    return c;
}

// Recorded, then handed to AnalyseCommand, so the engine's own handling still runs.
static int RecordReply(QMS *r, int32_t *stop, MQHCONN h, MQMD *md, void *data, int32_t length)
{
    {
        std::lock_guard<std::mutex> g(Agent.lock);
        Agent.replies.push_back(Note(r, h, md, data, length));
    }
    return AnalyseCommand(r, stop, h, md, data, length);
}

// onCommand runs on the message thread before ProcessCommand, inside that command's connection and
// unit of work, so tests can act there.
static int RecordCommand(QMS *r, int32_t *stop, MQHCONN h, MQMD *md, void *data, int32_t length)
{
    AgentCall c = Note(r, h, md, data, length);
    {
        std::lock_guard<std::mutex> g(Agent.lock);
        Agent.commands.push_back(c);
    }
    if (Agent.onCommand)
        Agent.onCommand(c);
    return ProcessCommand(r, stop, h, md, data, length);
}

// Only hooks installed here are recorded; MQEResetHooks in SetUp and TearDown removes them.
void RecordAgent(void)
{
    MQEHooks.analyse = RecordReply;
    MQEHooks.process = RecordCommand;
}

/* ---- the fixture ---- */

void EngineTest::SetUp()
{
    // StandIn is bound and startTime fixed once per process; the rest runs for every test.
    static bool bound = false;
    if (!bound) {
        BindStandIn();
        bound = true;
        startTime = (int64_t)time(nullptr);
    }
    InstallRecorder();
    PrfSetDefaults();
    Rec.Clear();
    Main.Clear();
    Agent.Clear();
    // The clock is reset before the engine is pointed at it, so no engine tick is read from an old
    // scale or offset.
    Clock.Reset();
    MQESetClock(&testClock);
    MQESetPort(&testPort);
    MQEResetHooks();
    WireLibraries();             /* the program's loads, dumps, editor and exports */
    // Each test gets its own scratch folder, named to the library through RAVOLT_MQSIM_HOME and
    // removed in TearDown.
    home = ScratchFolder("engine");
    ASSERT_FALSE(home.empty());
    SetEnv("RAVOLT_MQSIM_HOME", home.c_str());
}

// Acts only when the program state shows the worker running. It posts a TRK_END request of that
// worker's kind, then gives it 10 real seconds to clear its bit.
static void StopWorker(uint32_t flag, uint32_t bit)
{
    if (!(MQEProgramState() & bit))
        return;
    ThreadRequest stop = {};
    stop.kind = TRK_END;
    PostThreadRequest(nullptr, nullptr, flag | TRF_KIND, &stop, nullptr, nullptr, 0);
    WaitFor([bit] { return !(MQEProgramState() & bit); }, 10000);
}

// Threads are stopped before MQEShutdown and before their locations are deleted. The library is
// shut down only after the engine is done with it.
void EngineTest::TearDown()
{
    Clock.Thaw();                /* no engine thread sleeps on a stopped clock */
    Rec.letGo = true;            /* nor waits in a held call */
    Main.startGetThread = false;
    for (QMS *r : locations)
        Stop(r);
    StopWorker(TRF_ANALYSER, PS_ANALYSER);
    StopWorker(TRF_MESSAGE, PS_MESSAGE);
    // Any engine wait still to come during shutdown lasts a thousandth of its length.
    Clock.SetScale(1000);
    MQEShutdown();
    for (QMS *r : locations)
        LocDelete(&LocTree, r, nullptr);
    LocFlushFreed();
    PWCResetState();             /* no key-database password outlives a test */
    locations.clear();
    // Connections made by Own are closed directly, bypassing the recorder.
    for (MQHCONN h : own) {
        MQLONG cc, rc;
        StandIn.MQDISC(&h, &cc, &rc);
    }
    own.clear();
    ProgLock();
    while (ProgList)
        ProgRemove(ProgList);
    ProgUnlock();
    shutdownSim();
    MQESetPort(nullptr);
    MQEResetHooks();
    ScratchRemove(home);
}

// Output goes into a 1 MiB buffer cut at its NUL. Pass ok as false when a failure is expected, to
// skip the assertion.
std::string EngineTest::Mqsc(const char *qmgr, const char *text, bool ok)
{
    std::string out(1 << 20, '\0');
    MQLONG failed = runMqsc((PMQCHAR)qmgr, (PMQCHAR)text, (MQLONG)out.size(), &out[0]);
    out.resize(strlen(out.c_str()));
    if (ok) {
        EXPECT_EQ(failed, 0) << out;
    }
    return out;
}

// secondName is TEST followed by the index in locations, so each location of a test gets a
// distinct one. Every location created is kept so that TearDown stops and deletes it.
QMS *EngineTest::Location(const char *qm, uint32_t flags, int retry, int disconnect)
{
    QMS t;
    InitLocationDefaults(&t);
    snprintf(t.qmName, sizeof t.qmName, "%s", qm);
    snprintf(t.secondName, sizeof t.secondName, "TEST%zu", locations.size());
    t.flags |= flags;
    t.retryInterval = retry;
    t.disconnectInterval = disconnect;
    QMS *r = LocCreate(&LocTree, &t, 0);
    EXPECT_NE(r, nullptr);
    locations.push_back(r);
    return r;
}

void EngineTest::Connect(QMS *r)
{
    ASSERT_EQ(StartPutThread(r), 0);
    bool single = (r->flags & LF_SINGLE) != 0;
    // Ready once the put side is set up and no longer starting, and, unless LF_SINGLE is set, the
    // get side is set up too.
    ASSERT_TRUE(WaitFor([r, single] {
        /* the put side's start ends after its notices to the main window */
        return (MQEState(&r->putThread) & (TS_SETUP | TS_STARTING)) == TS_SETUP &&
               (single || (MQEState(&r->getThread) & TS_SETUP));
    })) << "put state " << MQEState(&r->putThread) << " get state " << MQEState(&r->getThread);
}

void EngineTest::Stop(QMS *r)
{
    // Up to three rounds. The get thread is ended first, a get thread left without a running put
    // thread has its connection closed under it, and the put thread is ended only once the get
    // thread is gone.
    for (int round = 0; round < 3; round++) {
        if (MQEState(&r->getThread)) {
            EndGetThread(r);
            WaitFor([r] { return !MQEState(&r->getThread); }, 5000);
        }
        if (MQEState(&r->getThread) && !(MQEState(&r->putThread) & TS_RUNNING)) {
            /* a get thread left without its put thread: its connection goes */
            MQHCONN h = std::atomic_ref<MQHCONN>(r->getThread.hConn).load();
            MQLONG cc, rc;
            StandIn.MQDISC(&h, &cc, &rc);
            WaitFor([r] { return !MQEState(&r->getThread); }, 5000);
        }
        if (MQEState(&r->putThread) && !MQEState(&r->getThread)) {
            MQESetState(&r->putThread, 0, TS_ENDREQ);
            EndPutThread(r, 0);
            WaitFor([r] { return !MQEState(&r->putThread); }, 5000);
        }
        if (!MQEState(&r->putThread) && !MQEState(&r->getThread))
            return;
    }
    ADD_FAILURE() << "threads of " << r->qmName << " did not end: put " << MQEState(&r->putThread)
                  << " get " << MQEState(&r->getThread);
}

// The name is blank-padded to 48 as MQCONNX expects. The call goes to StandIn directly, so it is
// not recorded, and the handle is kept for TearDown to close.
MQHCONN EngineTest::Own(const char *qm)
{
    char name[48];
    memset(name, ' ', sizeof name);
    memcpy(name, qm, strlen(qm));
    MQCNO cno = {MQCNO_DEFAULT};
    MQHCONN h = MQHC_UNUSABLE_HCONN;
    MQLONG cc, rc;
    StandIn.MQCONNX(name, &cno, &h, &cc, &rc);
    EXPECT_EQ(rc, 0);
    own.push_back(h);
    return h;
}

int32_t PutRequestsWaiting(QMS *r)
{
    // The location's request count is read under CSLOCK_MEMORY.
    CSLockGlobal(CSLOCK_MEMORY);
    int32_t n = MQELocOf(r)->requests.count;
    CSUnlockGlobal(CSLOCK_MEMORY);
    return n;
}

MQHOBJ OpenOwn(MQHCONN h, const char *queue, MQLONG options)
{
    MQOD od = {MQOD_DEFAULT};
    memset(od.ObjectName, ' ', 48);
    memcpy(od.ObjectName, queue, strlen(queue));
    MQHOBJ o = MQHO_UNUSABLE_HOBJ;
    MQLONG cc, rc;
    StandIn.MQOPEN(h, &od, options, &o, &cc, &rc);
    EXPECT_EQ(rc, 0) << queue;
    return o;
}

// Returns -1 when the inquiry fails, since depth starts there. Each call opens a fresh connection,
// which is closed only in TearDown.
MQLONG EngineTest::Depth(const char *qm, const char *queue)
{
    MQHCONN h = Own(qm);
    MQHOBJ o = OpenOwn(h, queue, MQOO_INQUIRE);
    MQLONG selector = MQIA_CURRENT_Q_DEPTH, depth = -1, cc, rc;
    StandIn.MQINQ(h, o, 1, &selector, 1, &depth, 0, nullptr, &cc, &rc);
    StandIn.MQCLOSE(h, &o, MQCO_NONE, &cc, &rc);
    return depth;
}

void EngineTest::Put(const char *qm, const char *queue, const std::string &data, MQMD *md)
{
    MQHCONN h = Own(qm);
    MQHOBJ o = OpenOwn(h, queue, MQOO_OUTPUT);
    MQMD dflt = {MQMD_DEFAULT};
    MQPMO pmo = {MQPMO_DEFAULT};
    // Put without syncpoint, so the message is on the queue as soon as MQPUT returns. A null md
    // uses the default descriptor.
    pmo.Options = MQPMO_NO_SYNCPOINT;
    MQLONG cc, rc;
    StandIn.MQPUT(h, o, md ? md : &dflt, &pmo, (MQLONG)data.size(), (PMQVOID)data.data(), &cc, &rc);
    EXPECT_EQ(rc, 0);
    StandIn.MQCLOSE(h, &o, MQCO_NONE, &cc, &rc);
}

void ShutdownStandIn(void)
{
    shutdownSim();
}

void StandInFaultAt(const char *verb, const char *qmgr, MQLONG nth, MQLONG count, MQLONG reason)
{
    faultAt((PMQCHAR)verb, (PMQCHAR)qmgr, nth, count, reason);
}

void StandInFault(const char *verb, MQLONG count, MQLONG reason, MQLONG delayMs)
{
    fault((PMQCHAR)verb, count, reason, delayMs);
}

// Only an MQCFH with Command set and default counts, so it carries no parameters.
std::vector<uint8_t> PcfCommand(int32_t command)
{
    MQCFH h = {MQCFH_DEFAULT};
    h.Command = command;
    std::vector<uint8_t> out(sizeof h);
    memcpy(out.data(), &h, sizeof h);
    return out;
}

void *Block(const void *data, size_t length)
{
    // Taken from CSGetMem so the engine can free it as its own. A zero length still allocates one
    // byte.
    void *b = CSGetMem(length ? length : 1, "TESTBLOCK");
    if (length)
        memcpy(b, data, length);
    return b;
}

// Field's trimming, for tests reading blank-padded MQ fields.
std::string Trim(const char *field, size_t size)
{
    return Field(field, size);
}
