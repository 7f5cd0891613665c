/* Two steps of the fault run: a message put through the put dialog
 * under syncpoint while a batched Move All of a few thousand messages
 * runs in the frame's message list, on the same queue manager (neither
 * loses nor doubles anything of the other); and the location's queue
 * list cut off by one fault in the program's MQ calls, which comes whole
 * again without the user. */
#include "road.h"
#include "mqsim.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <thread>

/* The few thousand messages that the broken move left on
 * E2E.TARGET1 moved back to E2E.MANY (Move All, Commit in Batches) while
 * a message typed into the put dialog, under syncpoint, is put to
 * E2E.TARGET2: Put is pressed once messages have reached E2E.MANY.  The
 * move ends with every message on E2E.MANY in order, E2E.TARGET1 empty;
 * the put with one message more on E2E.TARGET2, as typed. */
void PutDuringMove(Road *r)
{
    const char *step = "put during move";
    std::vector<E2EMsg> many = r->queues[RQ_TARGET1], before = r->queues[RQ_TARGET2];
    if (many.size() < 1000 || !r->queues[RQ_MANY].empty()) {
        Fail(r, step, "the broken move did not leave the few thousand messages on E2E.TARGET1");
        return;
    }
    const char *typed = "Put through the put dialog while a move runs";
    HWND put = RoadPutFill(r, step, {"E2E.TARGET2", typed, "Persistent", "1", true, nullptr});
    if (!put)
        return;
    /* out of the way of the drop from the list on the tree */
    SetWindowPos(put, nullptr, 1150, 640, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    OpenFromTree(r, step, "E2E.TARGET1", 100);
    RoadBatches(r, true);
    std::atomic<bool> ended{false}, during{false};
    std::atomic<int> waited{0};
    std::thread presser([&] {
        ULONGLONG start = GetTickCount64();
        E2EUntil(120000, [&] { return ended || Depth("E2E.MANY") > 0; });
        waited = (int)(GetTickCount64() - start);
        during = !ended;
        Press(put, IDOK);
    });
    RoadSaid said;
    ULONGLONG began = GetTickCount64();
    bool moved = RoadMoveRows(r, step, "E2E.TARGET1", {}, "E2E.MANY", &said, 300000, nullptr);
    ended = true;
    presser.join();
    fprintf(stderr, "e2e: %s: the move took %.1f s; Put pressed %s it (after %d ms)\n", step,
            (GetTickCount64() - began) / 1000.0, during ? "during" : "after", waited.load());
    std::string putSaid = RoadPutResult(put, 60000);
    E2EShot(put, "fault-04-put-during-move");
    E2EShot(r->frame, "fault-04-moved");
    PostMessageA(put, WM_CLOSE, 0, 0);
    RoadBatches(r, false);
    if (!moved)
        Fail(r, step, "the move did not end: \"" + said.status + "\"");
    else if (!RoadSaidHas(said, std::to_string(many.size()) + " messages moved"))
        Fail(r, step, "the program said \"" + said.status + "\" of the move");
    if (putSaid.compare(0, 17, "1 message put in ") != 0)
        Fail(r, step, "the put dialog says \"" + putSaid + "\"");

    std::vector<E2EMsg> after;
    if (E2EQueue("E2EQM", "E2E.TARGET2", &after))
        Fail(r, step, "E2E.TARGET2 cannot be browsed");
    /* one difference, the new message: "new <MsgId>" */
    std::string diff = E2ESameMessages(before, after);
    const E2EMsg *fresh = nullptr;
    for (const E2EMsg &m : after)
        if (diff == "new " + m.msgId + "\n")
            fresh = &m;
    if (!fresh)
        Fail(r, step, "E2E.TARGET2 holds other than before and the one message put:\n" + diff);
    else if (fresh->digest != E2EDigest(typed, strlen(typed)))
        Fail(r, step, "the message put holds other data than typed");
    r->queues[RQ_MANY] = many;
    r->queues[RQ_TARGET1].clear();
    RoadHolds(r, step, "E2E.MANY", many, 0, many.size());
    const char *touched[] = {"E2E.TARGET1", "E2E.TARGET2"};
    CheckQueues(r, step, touched, 2);
}

/* A local queue defined by a command put to the command queue, as
 * another administrator defines one while the program runs (its server
 * answers in the program): false when the command cannot be put. */
static bool DefineQueue(const char *name)
{
    MQHCONN hc;
    MQLONG cc, rc;
    if (E2EConnect("E2EQM", &hc))
        return false;
    /* the header, the name (a string parameter of 48 characters), the type */
    const size_t nameAt = sizeof(MQCFH), typeAt = nameAt + offsetof(MQCFST, String) + 48;
    uint8_t cmd[typeAt + sizeof(MQCFIN)];
    MQCFH head = {MQCFH_DEFAULT};
    head.Command = MQCMD_CREATE_Q;
    head.ParameterCount = 2;
    MQCFST qname = {MQCFST_DEFAULT};
    qname.StrucLength = (MQLONG)(typeAt - nameAt);
    qname.Parameter = MQCA_Q_NAME;
    qname.StringLength = 48;
    MQCFIN type = {MQCFIN_DEFAULT};
    type.Parameter = MQIA_Q_TYPE;
    type.Value = MQQT_LOCAL;
    memcpy(cmd, &head, sizeof head);
    memcpy(cmd + nameAt, &qname, offsetof(MQCFST, String));
    memset(cmd + nameAt + offsetof(MQCFST, String), ' ', 48);
    memcpy(cmd + nameAt + offsetof(MQCFST, String), name, strlen(name));
    memcpy(cmd + typeAt, &type, sizeof type);
    MQOD od = {MQOD_DEFAULT};
    memcpy(od.ObjectName, "SYSTEM.ADMIN.COMMAND.QUEUE", 26);
    MQMD md = {MQMD_DEFAULT};
    memcpy(md.Format, MQFMT_ADMIN, 8);
    MQPMO pmo = {MQPMO_DEFAULT};
    pmo.Options = MQPMO_NO_SYNCPOINT;
    MQPUT1(hc, &od, &md, &pmo, (MQLONG)sizeof cmd, cmd, &cc, &rc);
    MQDISC(&hc, &cc, &rc);
    return cc != MQCC_FAILED;
}

/* The location's queue list asked again (its Refresh) with one fault
 * armed in the program's own MQ calls: the reply get after the first
 * reply breaks its connection, the put of the list's first request
 * breaks its connection, or the command server stops before that
 * request (and starts again once the program has told it).  The panel
 * says the list was not loaded; then, with nothing done by the user,
 * within 150 s of the fault the error is gone from the panel (the
 * location, "auto", connected again, the list asked again and come
 * whole) and the tree holds every queue of the road, and (after a broken
 * connection) the queue defined while the list was not loaded, which
 * only a list asked again brings.  Last, the message list's read (a
 * request put to the program's own reply queue) fails, and so does the
 * next call, the MQDISC that ends the put side: the location's next
 * Refresh brings a queue defined since, and the message list reads its
 * queue again. */
void ListAfterFaults(Road *r)
{
    const char *step = "queue list after a fault";
    const struct {
        const char *what, *verb;
        MQLONG nth, reason;
        const char *defined;     /* a queue defined once the list was not loaded */
        MQLONG count = 1;        /* calls that fail */
        bool read = false;       /* struck by the message list's read; the list never told not loaded */
    } faults[] = {
        { "a reply get that breaks its connection", "MQGET", 1, MQRC_CONNECTION_BROKEN, "E2E.AFTER.GET" },
        { "a command put that breaks its connection", "MQPUT", 2, MQRC_CONNECTION_BROKEN, "E2E.AFTER.PUT" },
        { "a command server that stops", MQSIM_COMMAND_SERVER, 2, MQSIM_CMDSERVER_STOPPED, nullptr },
        { "a read's put to the own reply queue that fails, and the MQDISC after it", "*", 1,
          MQRC_UNEXPECTED_ERROR, "E2E.AFTER.READ", 2, true },
    };
    auto told = [r] { return Status(r).find(" not loaded: ") != std::string::npos; };
    for (const auto &f : faults) {
        ClickLine(Tree(r), 8);                       /* the location's line */
        HWND status = E2EFindChild(Panel(r), "Edit", 11);
        SendMessageA(status, WM_SETTEXT, 0, (LPARAM) "");
        const int rows = (int)r->queues[RQ_TEXT].size();
        if (f.read && OpenFromTree(r, step, "E2E.TEXT", rows) != rows)
            continue;
        MQLONG rc = MQSimFaultInOwner((PMQCHAR)f.verb, (PMQCHAR) "E2EQM", f.nth, f.count, f.reason, 0);
        if (rc) {
            Fail(r, step, std::string(f.what) + ": the fault cannot be armed, reason " + std::to_string(rc));
            continue;
        }
        ULONGLONG armed = GetTickCount64();
        std::string said;
        if (f.read) {
            RefreshList(r);                          /* its put fails first */
            said = DialogStatus(MessageListDialog(r->frame));
            ClickLine(Tree(r), 8);
        }
        if (f.read && !DefineQueue(f.defined))
            Fail(r, step, std::string(f.what) + ": " + f.defined + " cannot be defined");
        E2ECommand(r->frame, 508);                   /* the location's Refresh */
        if (!f.read && !E2EUntil(90000, told, 200)) {
            Fail(r, step, std::string(f.what) + ": the panel says \"" + Status(r) + "\"");
            continue;
        }
        if (!f.read)
            said = Status(r);
        if (f.defined && !f.read && !DefineQueue(f.defined))
            Fail(r, step, std::string(f.what) + ": " + f.defined + " cannot be defined");
        if (f.reason == MQSIM_CMDSERVER_STOPPED)
            MQSimFaultInOwner((PMQCHAR)f.verb, (PMQCHAR) "E2EQM", 1, 0, f.reason, 0);
        int left = 150000 - (int)(GetTickCount64() - armed);
        if (!E2EUntil(left > 0 ? left : 0, [&] { return !told(); }, 200))
            Fail(r, step, std::string(f.what) + ": still \"" + Status(r) + "\" 150 s after the fault");
        std::string missing;
        if (!TreeShowsRoad(r, 30000, &missing))
            Fail(r, step, std::string(f.what) + ": queues missing from the tree: " + missing);
        if (f.defined && !E2EUntil(30000, [&] {
                ScanTree(r);
                return LineOf(r, f.defined) != nullptr;
            }, 200))
            Fail(r, step, std::string(f.what) + ": the tree has no line of " + f.defined +
                              ", defined while the list was not loaded");
        if (f.read && OpenFromTree(r, step, "E2E.TEXT", rows) != rows)
            Fail(r, step, std::string(f.what) + ": the message list is not read again: \"" +
                              DialogStatus(MessageListDialog(r->frame)) + "\"");
        fprintf(stderr, "e2e: %s: %s: \"%s\", the list whole %.1f s after the fault\n", step, f.what,
                said.c_str(), (GetTickCount64() - armed) / 1000.0);
    }
    E2EShot(r->frame, "fault-05-list-after-faults");
    CheckQueues(r, step, nullptr, 0);
}
