/* The owner's side of the local channel: a process that has loaded a
 * queue manager serves it to other processes.  One listening socket per
 * process; each accepted socket is one connection, served by a thread of
 * its own that makes the MQI calls asked for on it.  Faults armed in this
 * process never strike the calls it serves.  A socket that closes
 * without a disconnect ends its connection with its work backed out, as
 * a broken client channel does. */
#include "simchannel.h"
#include "simcall.h"
#include "mqsim.h"

#include <random>
#include <set>

/* Never destroyed: serving threads may run while the process ends. */
static std::mutex &ServeLock = *new std::mutex;
// Stays -1 until the first successful SimChannelPublish, after which this one listening socket
// serves every queue manager the process publishes; it is never closed here.
static SimSocket Listener = -1;
static int Port;
// Set once with the listener and written into every channel file; Serve refuses any connection
// whose first frame does not carry exactly this text.
static std::string &Key = *new std::string;
// Consulted by ServeConn only at connect time, so withdrawing a name refuses new connects but
// leaves connections already made running.
static std::set<std::string> &Served = *new std::set<std::string>;   /* queue managers published */
// Listen inserts a socket before its thread starts and Serve erases it before closing it, so
// SimChannelEndServed only shuts down sockets still open.
static std::set<SimSocket> &Sockets = *new std::set<SimSocket>;      /* connections being served */

/* ---- frames and the channel file ---------------------------------------- */

bool SimFrameSend(SimSocket s, SimFrame *f)
{
    // The first four bytes are reserved for the length, which counts only the payload after them:
    // a 12-byte vector goes out with length 8, copied in host byte order.
    uint32_t n = (uint32_t)(f->data.size() - 4);
    memcpy(&f->data[0], &n, 4);
    return SimHostSendAll(s, f->data.data(), f->data.size());
}

/* Bytes asked of the socket at once: a small frame arrives whole in one
 * receive (the peer sends nothing more until it is answered). */
static const size_t RecvChunk = 16 * 1024;

bool SimFrameRecv(SimSocket s, SimFrame *f)
{
    // One receive may bring the length and part or all of the body; pos starts at 4 so the Get
    // calls skip the length.
    f->data.resize(RecvChunk);
    f->pos = 4;
    f->bad = false;
    size_t have = 0;
    // A short first read can bring fewer than four bytes; keep reading until the length is whole,
    // and treat a close or error (k <= 0) as the end of the connection.
    while (have < 4) {
        long k = SimHostRecvSome(s, &f->data[have], RecvChunk - have);
        if (k <= 0)
            return false;
        have += (size_t)k;
    }
    uint32_t n;
    memcpy(&n, f->data.data(), 4);
    // Besides frames over SimChannelMaxFrame, reject a first read that already holds more than
    // this frame: with n = 10 and have = 20 the peer sent a second frame unanswered.
    if (n > SimChannelMaxFrame || have > 4 + (size_t)n)
        return false;
    // Bytes already read stay in place; resizing to 4 + n leaves SimHostRecvAll only the missing
    // tail, which is zero bytes when the first read got everything.
    f->data.resize(4 + (size_t)n);
    return SimHostRecvAll(s, &f->data[have], 4 + (size_t)n - have);
}

bool SimChannelRead(const std::string &dir, int *port, std::string *key)
{
    // The file holds "port key" as written by SimChannelPublish; a missing or malformed file
    // returns false and leaves *key untouched.
    FILE *f = fopen((dir + "/channel").c_str(), "rb");
    if (!f)
        return false;
    char k[65];
    // %64s caps the key at 64 characters, so k needs 65 bytes for the terminator.
    bool ok = fscanf(f, "%d %64s", port, k) == 2;
    fclose(f);
    if (ok)
        *key = k;
    return ok;
}

static std::string NewKey(void)
{
    std::random_device rd;
    char buf[33];
    // Four 32-bit values from random_device, eight hex digits each, give a 32-character key; buf
    // has one more byte for the terminator.
    snprintf(buf, sizeof buf, "%08x%08x%08x%08x", rd(), rd(), rd(), rd());
    return buf;
}

/* ---- one request each --------------------------------------------------- */

/* A connection being served. */
struct ServedConn {
    // MQHC_UNUSABLE_HCONN until ServeConn connects; Serve's cleanup backs out and disconnects only
    // while it holds another value.
    MQHCONN hc;
    // Grows to the largest length a get has asked for and is never shrunk, so repeated gets reuse
    // one allocation.
    std::vector<char> buf;    /* the get buffer, kept between gets */
};

/* Points an object descriptor's strings at the frame's copies; its
 * pointers into the client's memory are cleared. */
static void FixOd(MQOD *od, const std::string &obj, const std::string &sel)
{
    // The raw MQOD arrived with the client's addresses, so record pointers and offsets are zeroed;
    // obj and sel must outlive the MQI call, which they do as locals of the callers.
    od->ObjectRecPtr = od->ResponseRecPtr = nullptr;
    od->ObjectRecOffset = od->ResponseRecOffset = 0;
    // An empty string becomes a null pointer with length zero.
    od->ObjectString.VSPtr = obj.empty() ? nullptr : (MQPTR)obj.data();
    od->ObjectString.VSOffset = 0;
    od->ObjectString.VSLength = (MQLONG)obj.size();
    od->SelectionString.VSPtr = sel.empty() ? nullptr : (MQPTR)sel.data();
    od->SelectionString.VSOffset = 0;
    od->SelectionString.VSLength = (MQLONG)sel.size();
    // A zero buffer size means no resolved object name is returned to the client.
    od->ResObjectString.VSPtr = nullptr;
    od->ResObjectString.VSOffset = 0;
    od->ResObjectString.VSBufSize = 0;
}

static void FixPmo(MQPMO *pmo)
{
    // Like FixOd, drops the client's put-message and response record pointers, which mean nothing
    // in this process.
    pmo->PutMsgRecPtr = pmo->ResponseRecPtr = nullptr;
    pmo->PutMsgRecOffset = pmo->ResponseRecOffset = 0;
}

static void Result(SimFrame *r, MQLONG cc, MQLONG rc)
{
    // Every reply begins with the completion code and reason; the other fields each handler adds
    // follow in a fixed order the client must read back.
    r->Put32(cc);
    r->Put32(rc);
}

static void ServeConn(ServedConn *sc, SimFrame *f, SimFrame *r)
{
    // The fields are read in the order the client wrote them: name, application, user, password,
    // then options, the security flag and the authentication type.
    std::string name = f->GetString(), appl = f->GetString(), user = f->GetString(), pwd = f->GetString();
    MQLONG options = f->Get32(), csp = f->Get32(), auth = f->Get32();
    // The reply when the name is not published here, or when this connection already holds a
    // handle.
    MQLONG cc = MQCC_FAILED, rc = MQRC_Q_MGR_NOT_AVAILABLE;
    bool served;
    {
        std::lock_guard<std::mutex> lk(ServeLock);
        served = Served.count(name) != 0;
    }
    // One handle per connection: a second connect on the same socket gets the default failure.
    if (served && sc->hc == MQHC_UNUSABLE_HCONN) {
        char qm[48];
        SimPad(qm, sizeof qm, name);
        MQCNO cno = {MQCNO_DEFAULT};
        MQCSP sp = {MQCSP_DEFAULT};
        cno.Version = MQCNO_VERSION_7;
        // The client's options are passed on with the MQCNO_HANDLE_SHARE_NO_BLOCK bit cleared.
        cno.Options = options & ~MQCNO_HANDLE_SHARE_NO_BLOCK;
        SimPad(cno.ApplName, sizeof cno.ApplName, appl);
        // A nonzero csp means the client sent credentials; the pointers refer to the local
        // strings, which live until MQCONNX returns.
        if (csp) {
            sp.AuthenticationType = auth;
            sp.CSPUserIdPtr = (MQPTR)user.data();
            sp.CSPUserIdLength = (MQLONG)user.size();
            sp.CSPPasswordPtr = (MQPTR)pwd.data();
            sp.CSPPasswordLength = (MQLONG)pwd.size();
            cno.SecurityParmsPtr = &sp;
        }
        MQCONNX(qm, &cno, &sc->hc, &cc, &rc);
    }
    Result(r, cc, rc);
}

static void ServeDisc(ServedConn *sc, SimFrame *, SimFrame *r)
{
    MQLONG cc, rc;
    // The handle is passed by address so the call can reset it; Serve's cleanup runs only while it
    // differs from MQHC_UNUSABLE_HCONN.
    MQDISC(&sc->hc, &cc, &rc);
    Result(r, cc, rc);
}

static void ServeOpen(ServedConn *sc, SimFrame *f, SimFrame *r)
{
    MQOD od;
    // The descriptor is copied raw from the frame, so FixOd must repoint its strings before the
    // open.
    f->GetStruct(&od);
    std::string obj = f->GetString(), sel = f->GetString();
    MQLONG options = f->Get32();
    FixOd(&od, obj, sel);
    MQHOBJ ho = MQHO_UNUSABLE_HOBJ;
    MQLONG cc, rc;
    MQOPEN(sc->hc, &od, options, &ho, &cc, &rc);
    Result(r, cc, rc);
    // Reply order: cc, rc, object handle, then the descriptor as the open left it.
    r->Put32(ho);
    r->PutStruct(od);
}

static void ServeClose(ServedConn *sc, SimFrame *f, SimFrame *r)
{
    MQHOBJ ho = f->Get32();
    MQLONG options = f->Get32(), cc, rc;
    // The close takes the handle by address, and the possibly changed value is sent back after the
    // result.
    MQCLOSE(sc->hc, &ho, options, &cc, &rc);
    Result(r, cc, rc);
    r->Put32(ho);
}

static void ServeGet(ServedConn *sc, SimFrame *f, SimFrame *r)
{
    MQHOBJ ho = f->Get32();
    MQMD md;
    MQGMO gmo;
    f->GetStruct(&md);
    f->GetStruct(&gmo);
    MQLONG bufLen = f->Get32();
    // A negative length passes through unchanged; one past the limit is clamped to 4096 bytes
    // under SimChannelMaxFrame, the rest of the reply having to fit in that margin.
    if (bufLen < 0 || (uint32_t)bufLen > SimChannelMaxFrame - 4096)
        bufLen = bufLen < 0 ? bufLen : (MQLONG)(SimChannelMaxFrame - 4096);
    if (bufLen > 0 && sc->buf.size() < (size_t)bufLen)
        sc->buf.resize((size_t)bufLen);
    MQLONG len = 0, cc, rc;
    // A zero or negative length passes a null buffer.
    MQGET(sc->hc, ho, &md, &gmo, bufLen, bufLen > 0 ? sc->buf.data() : nullptr, &len, &cc, &rc);
    Result(r, cc, rc);
    r->Put32(len);
    r->PutStruct(md);
    r->PutStruct(gmo);
    // len is the whole message length and can exceed bufLen when truncated: with bufLen 100 and a
    // 250-byte message, len is 250 and 100 bytes are sent; a negative result sends none.
    MQLONG n = len < bufLen ? len : bufLen;
    r->PutBytes(sc->buf.data(), n > 0 ? (size_t)n : 0);
}

static void ServePut(ServedConn *sc, SimFrame *f, SimFrame *r)
{
    MQHOBJ ho = f->Get32();
    MQMD md;
    MQPMO pmo;
    f->GetStruct(&md);
    f->GetStruct(&pmo);
    size_t n;
    // The message data is read in place from the request frame, which stays alive through the put.
    const char *data = f->GetBytes(&n);
    FixPmo(&pmo);
    MQLONG cc, rc;
    MQPUT(sc->hc, ho, &md, &pmo, (MQLONG)n, (PMQVOID)data, &cc, &rc);
    Result(r, cc, rc);
    // The descriptor and options go back because the put may fill fields in them.
    r->PutStruct(md);
    r->PutStruct(pmo);
}

static void ServePut1(ServedConn *sc, SimFrame *f, SimFrame *r)
{
    MQOD od;
    MQMD md;
    MQPMO pmo;
    f->GetStruct(&od);
    std::string obj = f->GetString(), sel = f->GetString();
    f->GetStruct(&md);
    f->GetStruct(&pmo);
    size_t n;
    const char *data = f->GetBytes(&n);
    FixOd(&od, obj, sel);
    FixPmo(&pmo);
    MQLONG cc, rc;
    MQPUT1(sc->hc, &od, &md, &pmo, (MQLONG)n, (PMQVOID)data, &cc, &rc);
    Result(r, cc, rc);
    r->PutStruct(od);
    r->PutStruct(md);
    r->PutStruct(pmo);
}

static void ServeInq(ServedConn *sc, SimFrame *f, SimFrame *r)
{
    MQHOBJ ho = f->Get32();
    size_t nsel;
    const char *sel = f->GetBytes(&nsel);
    MQLONG intCount = f->Get32(), charLen = f->Get32();
    // Counts outside 0..4096 integers or 0..1 MiB of characters mark the frame bad, so nothing is
    // answered and Serve drops the connection.
    if (intCount < 0 || intCount > 4096 || charLen < 0 || charLen > 1 << 20)
        f->bad = true;
    if (f->bad)
        return;
    // One extra element keeps each vector non-empty, so data() is valid even for zero counts.
    std::vector<MQLONG> sels(nsel / 4 + 1), ints((size_t)intCount + 1);
    // Only whole four-byte selectors count: nsel = 10 gives two selectors and copies eight bytes.
    memcpy(sels.data(), sel, nsel / 4 * 4);
    // The character buffer starts as blanks of the requested length and is returned whole.
    std::string chars((size_t)charLen, ' ');
    MQLONG cc, rc;
    MQINQ(sc->hc, ho, (MQLONG)(nsel / 4), sels.data(), intCount, ints.data(), charLen, &chars[0], &cc, &rc);
    Result(r, cc, rc);
    r->PutBytes(ints.data(), (size_t)intCount * 4);
    r->PutString(chars);
}

static void ServeSet(ServedConn *sc, SimFrame *f, SimFrame *r)
{
    MQHOBJ ho = f->Get32();
    size_t nsel, nint, nchar;
    const char *sel = f->GetBytes(&nsel);
    const char *ints = f->GetBytes(&nint);
    const char *chars = f->GetBytes(&nchar);
    // The same +1 as ServeInq, and trailing bytes short of a whole MQLONG are ignored.
    std::vector<MQLONG> s(nsel / 4 + 1), i(nint / 4 + 1);
    memcpy(s.data(), sel, nsel / 4 * 4);
    memcpy(i.data(), ints, nint / 4 * 4);
    // The characters are copied into a std::string to give the call a writable buffer.
    std::string c(chars, nchar);
    MQLONG cc, rc;
    MQSET(sc->hc, ho, (MQLONG)(nsel / 4), s.data(), (MQLONG)(nint / 4), i.data(), (MQLONG)nchar, &c[0], &cc, &rc);
    Result(r, cc, rc);
}

static void ServeCmit(ServedConn *sc, SimFrame *, SimFrame *r)
{
    MQLONG cc, rc;
    MQCMIT(sc->hc, &cc, &rc);
    Result(r, cc, rc);
}

static void ServeBack(ServedConn *sc, SimFrame *, SimFrame *r)
{
    MQLONG cc, rc;
    MQBACK(sc->hc, &cc, &rc);
    Result(r, cc, rc);
}

/* A fault armed by another process, for this process's own calls. */
static void ServeFault(ServedConn *, SimFrame *f, SimFrame *r)
{
    std::string verb = f->GetString(), qmgr = f->GetString();
    MQLONG nth = f->Get32(), count = f->Get32(), reason = f->Get32(), delay = f->Get32();
    // nth arrives 1-based and is armed 0-based; a verb of 16 characters or more, or a short frame,
    // is ignored, yet the reply reports success either way.
    if (!f->bad && verb.size() < 16)
        SimFaultArm(verb.c_str(), qmgr, nth - 1, count, reason, delay);
    Result(r, MQCC_OK, 0);
}

// Serve indexes this table directly by op code, so entries must stay in op-number order.
static void (*const Handlers[SIMCH_OP_COUNT])(ServedConn *, SimFrame *, SimFrame *) = {
    nullptr, ServeConn, ServeDisc, ServeOpen, ServeClose, ServeGet, ServePut, ServePut1,
    ServeInq, ServeSet, ServeCmit, ServeBack, ServeFault,
};

/* ---- the threads ---------------------------------------------------------- */

static void Serve(SimSocket s)
{
    // Marks this thread so faults armed in the process skip the calls it makes on behalf of
    // clients.
    SimFaultExemptThread();
    ServedConn sc = {MQHC_UNUSABLE_HCONN, {}};
    SimFrame f, r;
    // The first frame must be a hello carrying Key; f.bad is checked last so a short frame also
    // fails.
    bool ok = SimFrameRecv(s, &f) && f.Get32() == SIMCH_HELLO && f.GetString() == Key && !f.bad;
    r.Put32(ok ? 0 : MQRC_NOT_AUTHORIZED);
    // The answer is sent even on refusal, then the loop is skipped and the socket closed.
    ok = SimFrameSend(s, &r) && ok;
    while (ok && SimFrameRecv(s, &f)) {
        MQLONG op = f.Get32();
        // A short frame or an op outside the table ends the connection without an answer.
        if (f.bad || op <= SIMCH_HELLO || op >= SIMCH_OP_COUNT)
            break;
        r.Reset();
        Handlers[op](&sc, &f, &r);
        // A handler that read past the end of its request leaves f.bad set, and the connection is
        // dropped instead of answered.
        if (f.bad || !SimFrameSend(s, &r))
            break;
    }
    if (sc.hc != MQHC_UNUSABLE_HCONN) {      /* the client went away */
        MQLONG cc, rc;
        // MQBACK comes before MQDISC so the client's unit of work ends backed out before the
        // handle is dropped.
        MQBACK(sc.hc, &cc, &rc);
        MQDISC(&sc.hc, &cc, &rc);
    }
    {
        std::lock_guard<std::mutex> lk(ServeLock);
        // Erased under the lock before the close, so SimChannelEndServed never shuts down a socket
        // number already given back.
        Sockets.erase(s);
    }
    SimHostCloseSocket(s);
}

static void Listen(SimSocket l)
{
    for (;;) {
        // A failed accept waits 50 ms and retries; the loop, and so this thread, never ends.
        SimSocket s = SimHostAccept(l);
        if (s == -1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        // The insert happens under the lock before the thread starts, so Serve's erase always
        // comes after it.
        std::lock_guard<std::mutex> lk(ServeLock);
        Sockets.insert(s);
        std::thread(Serve, s).detach();
    }
}

/* ---- publishing ------------------------------------------------------------- */

void SimChannelPublish(SimQMgr *q)
{
    std::lock_guard<std::mutex> lk(ServeLock);
    // The first publish creates the listener, the key and the accept thread; later publishes reuse
    // the same port and key. If listening fails nothing is published and a later call tries again.
    if (Listener == -1) {
        Listener = SimHostListen(&Port);
        if (Listener == -1)
            return;
        Key = NewKey();
        SimHostPinModule();
        std::thread(Listen, Listener).detach();
    }
    // The file is written under a temporary name and then replaces channel, so SimChannelRead
    // never sees half a file.
    std::string tmp = q->dir + "/channel.new";
    FILE *f = fopen(tmp.c_str(), "wb");
    if (!f)
        return;
    fprintf(f, "%d %s\n", Port, Key.c_str());
    if (fclose(f) == 0 && SimHostReplace(tmp, q->dir + "/channel") == 0)
        Served.insert(q->name);
}

void SimChannelWithdraw(SimQMgr *q)
{
    std::lock_guard<std::mutex> lk(ServeLock);
    // The file is removed only for a name that was published.
    if (Served.erase(q->name))
        SimHostRemove(q->dir + "/channel");
}

void SimChannelEndServed(void)
{
    std::lock_guard<std::mutex> lk(ServeLock);
    // Each shutdown makes that connection's receive fail, so its thread backs out, disconnects,
    // erases and closes the socket itself; the listener stays open.
    for (SimSocket s : Sockets)
        SimHostShutdownSocket(s);
}
