/* Connecting a location: the channel definition and its version, exits
 * and TLS, the connect-options version and its retry, the queue manager
 * name, credentials through the main window, and missing libraries. */
#include "enginetest.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cs.h"
#include "cssys.h"
#include "dialogs.h"
#include "prfdata.h"
#include "pwcache.h"

namespace {

/* A data area of the client-connection definition (or of another one),
 * filled as typed values. */
struct ClientArea {
    PCFCommandDef *def;
    uint8_t *area;
    // The constructor prepares the shared command definitions before PCFNewData allocates a data
    // area laid out by def; the default def is the client-channel definition.
    explicit ClientArea(PCFCommandDef *d = &PCFClientChannelDef) : def(d)
    {
        PCFInitCommandDefs();
        area = PCFNewData(def, "pClCfgData");
    }
    // The area is freed through the same def that allocated it, so each test clears
    // r->clientSettings before the ClientArea goes out of scope and the location keeps no pointer
    // to freed memory.
    ~ClientArea() { PCFFreeData(def, area, 1); }
    void *data() { return area; }
    /* a value as typed; a list field takes one more element */
    void Set(uint32_t id, const char *text)
    {
        // The field is looked up by attribute id in def's own field table; a failed ASSERT_NE here
        // returns from Set only, and the calling test goes on.
        PCFFieldEntry *e = PCFFindField(nullptr, nullptr, def->fields, id);
        ASSERT_NE(e, nullptr) << id;
        char message[200];
        // On failure PCFStoreText writes its reason into message, which gtest prints next to the
        // id.
        EXPECT_EQ(PCFStoreText(def, area, e, text, -1, message, sizeof message), 0) << message;
    }
};

// EXPECT rather than ASSERT, so a failed conversion still returns the partly filled MQCD and the
// checks that follow report what went wrong.
MQCD Convert(QMS *r, MQSCO **sco)
{
    MQCD cd;
    EXPECT_EQ(ConvertDataMQCD(r, &cd, sco), 0);
    return cd;
}

// MQCD character fields are fixed size; Trim over the stated size turns them into strings that
// compare with plain literals.
std::string Text(const char *field, size_t size)
{
    return Trim(field, size);
}

}  // namespace

// Channel name, connection name and heartbeat all fit version 4, so the expected length is 1568;
// later values raise it to 8 and then 11.
TEST_F(EngineTest, ChannelVersionIsTheLowestThatCarriesEveryValue)
{
    QMS *r = Location("QM1", LF_CLIENT);
    ClientArea a;
    r->clientSettings = a.data();
    a.Set(MQCACH_CHANNEL_NAME, "APP.SVRCONN");
    a.Set(MQCACH_CONNECTION_NAME, "host(1414)");
    a.Set(MQIACH_HB_INTERVAL, "30");
    MQSCO *sco = nullptr;
    MQCD cd = Convert(r, &sco);
    EXPECT_EQ(cd.Version, 4);
    EXPECT_EQ(cd.StrucLength, 1568);
    EXPECT_EQ(Text(cd.ChannelName, 20), "APP.SVRCONN");
    EXPECT_EQ(Text(cd.ConnectionName, 264), "host(1414)");
    EXPECT_EQ(cd.HeartbeatInterval, 30);
    // An unset maximum message length still gets a value, 104857600 bytes (100 × 1024 × 1024).
    EXPECT_EQ(cd.MaxMsgLength, 104857600);
    EXPECT_EQ(sco, nullptr);

    MQCD label;
    MQEDefaultMQCD(&label);
    memcpy(label.CertificateLabel, "ibmwebspheremq", 14);
    // ChooseMQCDVersion is called on a default MQCD directly: a certificate label alone is enough
    // to force version 11 and length 1984.
    ChooseMQCDVersion(&label);
    EXPECT_EQ(label.Version, 11);
    EXPECT_EQ(label.StrucLength, 1984);

    /* the last field of version 8 lies past the end the old table gave */
    a.Set(MQIACH_SHARING_CONVERSATIONS, "1");
    cd = Convert(r, &sco);
    EXPECT_EQ(cd.Version, 8);
    EXPECT_EQ(cd.StrucLength, 1888);
    EXPECT_EQ(cd.SharingConversations, 1);

    /* compression lists end with -1; the certificate label has its MQCD
       place */
    a.Set(MQIACH_MSG_COMPRESSION, "ZLIBFAST");
    // A second Set of the same list field appends, so the list becomes ZLIBFAST then RLE.
    a.Set(MQIACH_MSG_COMPRESSION, "RLE");
    a.Set(MQCA_CERT_LABEL, "mylabel");
    cd = Convert(r, &sco);
    EXPECT_EQ(cd.MsgCompList[0], MQCOMPRESS_ZLIBFAST);
    EXPECT_EQ(cd.MsgCompList[1], MQCOMPRESS_RLE);
    EXPECT_EQ(cd.MsgCompList[2], -1);
    // The header compression list was never set and keeps its default first entry.
    EXPECT_EQ(cd.HdrCompList[0], MQCOMPRESS_NONE);
    EXPECT_EQ(Text(cd.CertificateLabel, 64), "mylabel");
    EXPECT_EQ(cd.Version, 11);
    EXPECT_EQ(sco, nullptr);
    r->clientSettings = nullptr;
}

TEST_F(EngineTest, ExitListsGetAUserDataEntryForEveryExit)
{
    QMS *r = Location("QM1", LF_CLIENT);
    ClientArea a;
    r->clientSettings = a.data();
    for (const char *exit : {"EXITA(entry)", "EXITB(entry)", "EXITC(entry)"})
        a.Set(MQCACH_SEND_EXIT_NAME, exit);
    MQSCO *sco = nullptr;
    MQCD cd = Convert(r, &sco);
    ASSERT_EQ(cd.SendExitsDefined, 3);
    ASSERT_NE(cd.SendUserDataPtr, nullptr);
    const char *names = (const char *)cd.SendExitPtr, *data = (const char *)cd.SendUserDataPtr;
    // Exit names are fixed-width entries, so the third exit starts at 2 × ExitNameLength.
    EXPECT_EQ(Text(names + 2 * cd.ExitNameLength, cd.ExitNameLength), "EXITC(entry)");
    // With no user data set, the user-data block still has one blank entry per exit: 3 ×
    // ExitDataLength blanks.
    EXPECT_EQ(std::string(data, 3 * cd.ExitDataLength), std::string(3 * cd.ExitDataLength, ' '));
    EXPECT_EQ(cd.ReceiveExitsDefined, 0);
    EXPECT_EQ(cd.ReceiveExitPtr, nullptr);
    EXPECT_EQ(cd.MsgExitsDefined, 0);
    MQEFreeChannel(&cd, &sco);

    // A single user-data value fills the first exit's entry only; the other two stay blank.
    a.Set(MQCACH_SEND_EXIT_USER_DATA, "first data");
    cd = Convert(r, &sco);
    data = (const char *)cd.SendUserDataPtr;
    EXPECT_EQ(Text(data, cd.ExitDataLength), "first data");
    EXPECT_EQ(std::string(data + cd.ExitDataLength, 2 * cd.ExitDataLength),
              std::string(2 * cd.ExitDataLength, ' '));
    MQEFreeChannel(&cd, &sco);
    EXPECT_EQ(cd.SendExitPtr, nullptr);
    r->clientSettings = nullptr;
}

TEST_F(EngineTest, TlsValuesOfTheChannelDefinition)
{
    QMS *r = Location("QM1", LF_CLIENT);
    ClientArea a;
    r->clientSettings = a.data();
    a.Set(MQCACH_SSL_CIPHER_SPEC, "TLS_RSA_WITH_AES_128_CBC_SHA256");
    a.Set(MQCACH_SSL_PEER_NAME, "CN=QM1,O=Example");
    MQSCO *sco = nullptr;
    MQCD cd = Convert(r, &sco);
    EXPECT_EQ(Text(cd.SSLCipherSpec, 32), "TLS_RSA_WITH_AES_128_CBC_SHA256");
    /* the peer name by pointer and length, the fields after it untouched */
    ASSERT_NE(cd.SSLPeerNamePtr, nullptr);
    EXPECT_EQ(std::string((const char *)cd.SSLPeerNamePtr, (size_t)cd.SSLPeerNameLength), "CN=QM1,O=Example");
    // KeepAliveInterval and LocalAddress keep their defaults, which shows the peer-name copy ran
    // past neither of them.
    EXPECT_EQ(cd.KeepAliveInterval, MQKAI_AUTO);
    EXPECT_EQ(Text(cd.LocalAddress, 48), "");
    // A cipher spec and a peer name raise the version to 7, not to the 11 a certificate label
    // needs.
    EXPECT_EQ(cd.Version, 7);
    EXPECT_EQ(sco, nullptr);                   /* nothing for an MQSCO */
    MQEFreeChannel(&cd, &sco);
    r->clientSettings = nullptr;
}

TEST_F(EngineTest, TlsValuesWithoutAnMqcdPlaceCountOnlyWithACipher)
{
    /* a definition that also holds the key repository, its password
       lookup and an LDAP user, none with an MQCD place */
    PCFInitCommandDefs();
    // The entries are copied up to the one whose field is null; that null entry ends the table.
    std::vector<PCFFieldEntry> fields;
    for (PCFFieldEntry *e = PCFClientChannelDef.fields; e->field; e++)
        fields.push_back(*e);
    auto field = [](uint32_t id, int16_t type, int32_t max) {
        PCFFieldDef f = {};
        f.title = "TLS";
        f.attrId = id;
        f.type = type;
        f.maximum = max;
        return f;
    };
    // Static, so the field pointers stored in the entries below stay valid for as long as def uses
    // them.
    static const PCFFieldDef extra[] = {
        field(MQCA_SSL_KEY_REPOSITORY, PCFT_STRING, 256), field(10297, PCFT_INT, 1),
        field(MQCA_LDAP_USER_NAME, PCFT_STRING, 100), field(MQCACH_SSL_SHORT_PEER_NAME, PCFT_STRING, 256),
    };
    for (const PCFFieldDef &f : extra) {
        PCFFieldEntry e = {};
        e.field = &f;
        e.mqcdOffset = 0xFFFFFFFF;
        fields.push_back(e);
    }
    // An empty entry ends the new table, in the same way the copy loop above relies on.
    fields.push_back(PCFFieldEntry{});
    PCFCommandDef def = PCFClientChannelDef;
    def.fields = fields.data();
    // The copied definition with its longer field table is prepared before ClientArea allocates a
    // data area from it.
    PCFPrepareDef(&def);

    QMS *r = Location("QM1", LF_CLIENT);
    ClientArea a(&def);
    a.Set(MQCA_SSL_KEY_REPOSITORY, "C:\\keys\\client");
    a.Set(MQCA_LDAP_USER_NAME, "cn=ldap");
    a.Set(10297, "1");
    MQSCO *sco = nullptr;
    MQCD cd;
    // The definition is passed to MQEConvertChannel directly, because this area is not the
    // location's clientSettings.
    ASSERT_EQ(MQEConvertChannel(&def, a.area, r, &cd, &sco), 0);
    EXPECT_EQ(sco, nullptr);                   /* no cipher: no TLS */
    // Without a cipher spec none of the TLS values is used: no MQSCO and no key-repository entry
    // on the location.
    EXPECT_EQ(r->kdbEntry, nullptr);

    a.Set(MQCACH_SSL_CIPHER_SPEC, "TLS_RSA_WITH_AES_128_CBC_SHA256");
    a.Set(MQCACH_SSL_SHORT_PEER_NAME, "CN=QM1");
    ASSERT_EQ(MQEConvertChannel(&def, a.area, r, &cd, &sco), 0);
    ASSERT_NE(sco, nullptr);
    EXPECT_EQ(Text(sco->KeyRepository, 256), "C:\\keys\\client");
    ASSERT_NE(r->kdbEntry, nullptr);
    EXPECT_EQ(sco->Version, 6);                /* the location now has TLS settings */
    // The password pointer goes into the location's kdbEntry record, so that record must stay
    // alive while sco is in use.
    EXPECT_EQ(sco->KeyRepoPasswordPtr, ((KDBS *)r->kdbEntry)->password);
    ASSERT_EQ(sco->AuthInfoRecCount, 1);
    EXPECT_EQ(std::string(sco->AuthInfoRecPtr->LDAPUserNamePtr, (size_t)sco->AuthInfoRecPtr->LDAPUserNameLength),
              "cn=ldap");
    EXPECT_EQ(std::string((const char *)cd.SSLPeerNamePtr, (size_t)cd.SSLPeerNameLength), "CN=QM1");
    EXPECT_GE(cd.Version, 7);
    MQEFreeChannel(&cd, &sco);
    // MQEFreeChannel frees the MQSCO and sets the caller's pointer back to null.
    EXPECT_EQ(sco, nullptr);
    r->kdbEntry = nullptr;
}

TEST_F(EngineTest, ConnectNameAndOptions)
{
    Mqsc("QM1", "DEFINE QLOCAL(APP.Q)");
    QMS *plain = Location("QM1");
    QMS *group = Location("QM1", LF_LOGNM);
    QMS *star = Location("*QM1", LF_LOGNM);
    // Three locations: a plain name, a logical name, and a logical name that already starts with
    // '*'; the calls show the logical flag adds one '*' and never a second.
    for (QMS *r : {plain, group, star}) {
        MQHCONN h;
        MQIEntryTable *t;
        MQLONG cc, rc;
        char text[300];
        EXPECT_EQ(ConnectMQ(r, &h, &t, text, sizeof text, &cc, &rc), 0) << text;
        // Locations without LF_CLIENT connect through the server entry table.
        EXPECT_EQ(t, &MQServerTable);
        t->MQDISC(&h, &cc, &rc);
    }
    std::vector<MQCall> calls = Rec.Of("MQCONNX");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].object, "QM1");
    EXPECT_EQ(calls[1].object, "*QM1");
    EXPECT_EQ(calls[2].object, "*QM1");
    EXPECT_EQ(calls[0].cno.Version, MQCNO_VERSION_7);
    EXPECT_EQ(calls[0].cno.Options, MQCNO_HANDLE_SHARE_BLOCK);
    // The application name is a fixed 28-character field, compared after trimming.
    EXPECT_EQ(Trim(calls[0].cno.ApplName, 28), "Vorsk Software Ravolt");
}

TEST_F(EngineTest, CcdtUrlWithCredentialsRetriesWithTheUrlKept)
{
    Mqsc("QM1", "ALTER QMGR CUSTOM('SIMUSER(app) SIMPWD(secret)')");
    QMS *r = Location("QM1", LF_CLIENT | LF_USRP);
    CSStringSet(&r->ccdtUrl, "file:///var/mqm/ccdt.json", 25);
    Main.user = "app";
    Main.password = "secret";
    // Only the first MQCONNX to QM1 fails, as calls[1].rc of 0 confirms, so the engine's retry
    // with a lower connect-options version succeeds.
    Rec.Fail("MQCONNX", "QM1", MQRC_CNO_ERROR);
    MQHCONN h;
    MQIEntryTable *t;
    MQLONG cc, rc;
    char text[300];
    EXPECT_EQ(ConnectMQ(r, &h, &t, text, sizeof text, &cc, &rc), 0) << text;
    // The retry still goes through the client table, and the credentials from the main window are
    // carried on it.
    EXPECT_EQ(t, &MQClientTable);
    std::vector<MQCall> calls = Rec.Of("MQCONNX");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].cno.Version, MQCNO_VERSION_7);
    EXPECT_EQ(calls[0].rc, MQRC_CNO_ERROR);
    EXPECT_GE(calls[1].cno.Version, 6);       /* not 5: the URL needs 6 */
    EXPECT_EQ(calls[1].ccdtUrl, "file:///var/mqm/ccdt.json");
    EXPECT_EQ(calls[1].cspUser, "app");
    EXPECT_EQ(calls[1].csp.AuthenticationType, MQCSP_AUTH_USER_ID_AND_PWD);
    EXPECT_EQ(calls[1].rc, 0);
    t->MQDISC(&h, &cc, &rc);
    // The URL is cleared so that the location does not keep it after this test.
    CSStringSet(&r->ccdtUrl, nullptr, 0);
}

TEST_F(EngineTest, CredentialsComeFromThePromptOrTheConnectionFails)
{
    Mqsc("QM1", "ALTER QMGR CUSTOM('SIMUSER(app) SIMPWD(secret)')");
    QMS *r = Location("QM1", LF_USRP);
    MQHCONN h;
    MQIEntryTable *t;
    MQLONG cc, rc;
    char text[300];

    /* filled by the prompt: connected with them */
    Main.user = "app";
    Main.password = "secret";
    EXPECT_EQ(ConnectMQ(r, &h, &t, text, sizeof text, &cc, &rc), 0);
    // Exactly one credential request reaches the main window per connect, naming this location and
    // asking for a user.
    ASSERT_EQ(Main.credentialRequests.size(), 1u);
    EXPECT_EQ(Main.credentialRequests[0].location, r);
    EXPECT_EQ(Main.credentialRequests[0].needUser, 1u);
    EXPECT_EQ(Rec.Of("MQCONNX").back().cspPassword, "secret");
    EXPECT_EQ(r->credentialsPending, 0);
    t->MQDISC(&h, &cc, &rc);

    /* the prompt left empty: reason 10, no call */
    CSFreeMemAndClear(&r->userId);
    CSFreeMemAndClear(&r->password);
    Main.fillCredentials = false;
    size_t calls = Rec.Count("MQCONNX");
    EXPECT_EQ(ConnectMQ(r, &h, &t, text, sizeof text, &cc, &rc), 10);
    EXPECT_EQ(cc, MQCC_FAILED);
    EXPECT_EQ(Rec.Count("MQCONNX"), calls);

    /* a wrong password: 2035, the location suspended, the remembered
     * password reported refused */
    Main.fillCredentials = true;
    Main.password = "wrong";
    Main.messages.clear();
    // The put-side connect with a wrong password fails with 2035 and sets both the auth-failed
    // state and the unavailable status.
    EXPECT_EQ(InitialiseMQ(r, &r->putThread.hConn, nullptr, nullptr, MQE_PUTSIDE), MQRC_NOT_AUTHORIZED);
    EXPECT_TRUE(r->state & LST2_AUTHFAILED);
    EXPECT_TRUE(r->status & LS_UNAVAILABLE);
    EXPECT_EQ(Main.Count(CRED_MSG_FORGET, r), 1u);
    EXPECT_NE(std::string(r->lastError ? r->lastError : "").find("RC(2035)"), std::string::npos);

    /* nobody to ask: no wait, reason 10 */
    CSFreeMemAndClear(&r->password);
    // With no port, or a port whose function returns 0, there is no one to ask, so ConnectMQ
    // returns 10 at once and leaves credentialsPending clear.
    MQESetPort(nullptr);
    EXPECT_EQ(ConnectMQ(r, &h, &t, text, sizeof text, &cc, &rc), 10);
    EXPECT_EQ(r->credentialsPending, 0);
    static const MQEPORT none = { nullptr, [](void *, void *, uint32_t, uintptr_t, void *, int) { return 0; },
                                  nullptr };
    MQESetPort(&none);
    EXPECT_EQ(ConnectMQ(r, &h, &t, text, sizeof text, &cc, &rc), 10);
    RecordPort();
    Main.password = "wrong";

    /* keeping on after authorisation failures is a preference */
    Clock.Advance(5000);
    // With this preference bit set in Prf.po[2], the same refusal leaves LST2_AUTHFAILED clear.
    Prf.po[2] |= 0x2000;
    EXPECT_EQ(InitialiseMQ(r, &r->putThread.hConn, nullptr, nullptr, MQE_PUTSIDE), MQRC_NOT_AUTHORIZED);
    EXPECT_FALSE(r->state & LST2_AUTHFAILED);

    /* the suspension, a refused authorisation's or the user's Disconnect's,
     * ends with the put side's connection, made or failed for another
     * reason, with no end asked of it; one asked to end while it connected
     * (the Disconnect chosen meanwhile) leaves it */
    CSFreeMemAndClear(&r->password);
    Main.password = "secret";
    Main.startGetThread = false;
    // Four runs: reason 0 or QM not available, each with and without an end request. The flag
    // survives only where an end was requested, e.g. reason 0 with TS_ENDREQ returns 0 and keeps
    // LST2_AUTHFAILED.
    for (MQLONG reason : { 0, MQRC_Q_MGR_NOT_AVAILABLE })
        for (uint16_t end : { (uint16_t)TS_ENDREQ, (uint16_t)0 }) {
            Clock.Advance(5000);
            if (reason)
                Rec.Fail("MQCONNX", "QM1", reason);
            r->state |= LST2_AUTHFAILED;
            // The put thread's TS_ENDREQ bit is set or cleared to match end before the connect.
            MQESetState(&r->putThread, end, TS_ENDREQ);
            EXPECT_EQ(InitialiseMQ(r, &r->putThread.hConn, nullptr, nullptr, MQE_PUTSIDE), reason);
            EXPECT_EQ((r->state & LST2_AUTHFAILED) != 0, end != 0) << reason;
            if (!reason)
                CloseQueueAndReset(r, &r->putThread.hConn, 0, MQE_PUTSIDE);
        }
    // The end request is cleared so that the put thread is left as it was found.
    MQESetState(&r->putThread, 0, TS_ENDREQ);
}

TEST_F(EngineTest, ClientWithoutMqconnxIsRefusedWithItsText)
{
    QMS *r = Location("QM1", LF_CLIENT);
    ClientArea a;
    a.Set(MQCACH_CHANNEL_NAME, "APP.SVRCONN");
    MQIEntryTable saved = MQClientTable;
    MQClientTable.MQCONNX = nullptr;
    MQHCONN h;
    MQIEntryTable *t;
    MQLONG cc, rc;
    char text[300];
    r->clientSettings = a.data();
    EXPECT_EQ(ConnectMQ(r, &h, &t, text, sizeof text, &cc, &rc), MQRC_ENVIRONMENT_ERROR);
    EXPECT_STREQ(text, "The IBM MQ client must support MQCONNX. RC(2012)");
    EXPECT_STREQ(r->lastError, text);
    EXPECT_TRUE(r->status & LS_UNAVAILABLE);
    r->clientSettings = nullptr;
    // With a CCDT URL and no client settings, the refusal text names the URL.
    CSStringSet(&r->ccdtUrl, "http://host/ccdt.json", 21);
    EXPECT_EQ(ConnectMQ(r, &h, &t, text, sizeof text, &cc, &rc), MQRC_ENVIRONMENT_ERROR);
    EXPECT_STREQ(text, "The IBM MQ client must support MQCONNX to use the CCDT URL. RC(2012)");
    CSStringSet(&r->ccdtUrl, nullptr, 0);
    /* a client library that cannot be loaded: the system's reason with the
       message, the end of a name too long to show whole before it */
    MQClientTable = {};
    // The library name is 609 characters long; the message shows "..." and then its last 257
    // characters, that is 248 'p' followed by "/mqic.dll".
    std::string dir(600, 'p'), name = dir + "/mqic.dll";
#ifdef _WIN32
    // The error number the failed load is expected to report on each platform.
    const int tooLong = 206;
    _putenv_s("RAVOLT_MQLIBNAME", name.c_str());
#else
    const int tooLong = ENAMETOOLONG;
    setenv("RAVOLT_MQLIBNAME", name.c_str(), 1);
#endif
    // big is large enough for the whole message, so any shortening comes from ConnectMQ itself.
    char big[600], said[200];
    ConnectMQ(r, &h, &t, big, sizeof big, &cc, &rc);
#ifdef _WIN32
    // The variable and the table are restored before the checks, so later tests see neither
    // change.
    _putenv_s("RAVOLT_MQLIBNAME", "");
#else
    unsetenv("RAVOLT_MQLIBNAME");
#endif
    MQClientTable = saved;
    EXPECT_EQ(rc, MQRC_ENVIRONMENT_ERROR);
    // The expected tail is built from the system's own error text, so the comparison does not
    // depend on its wording; the length check makes sure that text is not empty.
    CSSysErrorText(tooLong, said, sizeof said);
    std::string end = ") on this machine. errno(" + std::to_string(tooLong) + ") " + said;
    EXPECT_GT(strlen(said), 5u);
    EXPECT_EQ(std::string(big), "Can not find IBM MQ client (..." + dir.substr(0, 248) + "/mqic.dll" + end);
}
