// The interface server's rows in IMSQ, ISCH and IACT on both backends: the
// published channel, duplicate ports, the rewritten schema rows with their
// link key, and the stored requests taken over in order, each at most once.
#include "CommDbsRig.h"
#include "RecordingDriverEvents.h"

#include "actions/ActionViews.h"
#include "core/CryptKeys.h"
#include "core/SystemInfo.h"
#include "core/HostInfo.h"
#include "layers/ParseMainClass.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrQueueTables.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

using namespace qor;
using namespace qor::test;

namespace {

// Builds a small XDR schema for a test. The element takes the schema's name without its last eight
// characters, so RoomEquipmentSchema_O declares the element RoomEquipment; a name must therefore
// end in a suffix of that length, such as Schema_O.
QString Schema(const QString &name, const QStringList &attrs)
{
    QString text = QStringLiteral("<Schema name=\"%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                  "<ElementType name=\"%2\" model=\"closed\">")
                       .arg(name, name.left(name.size() - 8));
    // Each attribute needs two parts: the AttributeType declares it and the attribute element puts
    // it on the enclosing ElementType. The name goes in unescaped.
    for (const QString &attr : attrs)
        text += QStringLiteral("<AttributeType name=\"%1\"/><attribute type=\"%1\"/>").arg(attr);
    return text + QStringLiteral("</ElementType></Schema>");
}

// Stands in for the configuration editor of the main window.
class EditorStub : public QObject
{
    Q_OBJECT
public:
    QStringList opened;
public slots:
    // Keeps the path and the caption, joined by a bar, so that a test can check the caption by the
    // end of the entry without knowing the whole path. The unnamed arguments are not recorded.
    void OpenConfNode(const QString &path, bool, qint32, bool, const QString &caption)
    {
        opened.append(path + u'|' + caption);
    }
};

// Fixture for interface 1, configured as PMS1. The code under test writes through the rig's
// connection, the driver passes its errors on to the recorder, and the tests read the tables back
// with column().
class SvrQueueTablesTest : public CommDbsTest
{
protected:
    void SetUp() override
    {
        CommDbsTest::SetUp();
        // A skip or a fatal failure in the base SetUp leaves just that function, so it has to be
        // asked for here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(up());
        driver.SetParseEvt(&events);
        // Every test starts without a TCP port, which makes the published channel a message queue
        // with port 0.
        setPort(QString(), QStringLiteral("Y"));
    }
    void TearDown() override
    {
        // The recorder is declared after the driver and so is destroyed before it; the driver must
        // let go of the pointer first. TearDown also runs after a skipped SetUp, where this
        // changes nothing.
        driver.SetParseEvt(nullptr);
        CommDbsTest::TearDown();
    }

    // Changes the configuration alone. The row in IMSQ follows with the next writeImsq().
    void setPort(const QString &port, const QString &dns)
    {
        const QString node = GetCommPath(ConfObjRef(QStringLiteral("PMS1"))) + QStringLiteral("/DBS");
        WriteConf(node, QStringLiteral("MsqTcpPort"), false, port);
        WriteConf(node, QStringLiteral("MsqTcpDns"), false, dns);
    }

    // The assertion ends this helper, not the calling test: after a failed statement the test is
    // marked as failed but runs on.
    void exec(const QString &sql)
    {
        qint32 result = 0;
        ASSERT_TRUE(comm.Send(sql, result)) << sql.toStdString();
    }

    // Collects one column over all rows. The statement must name its column V, because the value
    // is read by that name.
    QStringList column(const QString &sql)
    {
        QStringList values;
        EXPECT_TRUE(comm.Query(sql)) << sql.toStdString();
        if (comm.RecCount(0) == 0)
            return values;
        // The first record is already current after the query, so it is read before moving on; the
        // empty result has been dealt with above.
        do
            values.append(comm.ReadField(Variant(QStringLiteral("V"))).toString());
        while (comm.NextRec());
        return values;
    }

    // Starts from a new Channel on each call, so what a test sees in it comes from this call and
    // not from an earlier one.
    SvrQueueTables::Channel writeImsq()
    {
        SvrQueueTables::Channel channel;
        SvrQueueTables::WriteImsq(comm, 1, QStringLiteral("PMS1"), channel, driver, &editor, 77);
        return channel;
    }

    ParseMainClass driver;
    RecordingDriverEvents events;
    EditorStub editor;
};

TEST_P(SvrQueueTablesTest, TheChannelIsInsertedOnceAndUpdatedAfter)
{
    const QString computer = GetClientName(true);
    SvrQueueTables::Channel channel = writeImsq();
    EXPECT_EQ(channel.port, 0);
    // The channel carries the full queue path while the table keeps the bare SERV1_ name with the
    // computer, as the next check shows.
    EXPECT_EQ(channel.name, computer + QStringLiteral("\\private$\\QOR_SERV1_") + computer);
    EXPECT_EQ(column(QStringLiteral("SELECT IMSQ_MQ_NAME V FROM IMSQ WHERE IMSQ_ICFG_ID = 1")),
              QStringList{QStringLiteral("SERV1_") + computer});

    // A TCP channel on its default listens on loopback: that is where the
    // workstations must look for it.
    setPort(QStringLiteral("5501"), QStringLiteral("Y"));
    channel = writeImsq();
    EXPECT_EQ(channel.port, 5501);
    EXPECT_EQ(channel.name, QStringLiteral("127.0.0.1"));
    // This query has no WHERE, so a single value also proves that the second call changed the
    // existing row instead of adding one.
    EXPECT_EQ(column(QStringLiteral("SELECT IMSQ_MQ_NAME V FROM IMSQ")), QStringList{QStringLiteral("127.0.0.1")});
    // Listening everywhere, the name option decides.
    WriteConf(GetCommPath(ConfObjRef(QStringLiteral("PMS1"))), QStringLiteral("ListenAddress"), false,
              QStringLiteral("0.0.0.0"));
    channel = writeImsq();
    EXPECT_EQ(channel.name, GetHostName(QString()));
    EXPECT_EQ(column(QStringLiteral("SELECT IMSQ_PORT V FROM IMSQ")), QStringList{QStringLiteral("5501")});

    // An address index past the last falls back to the first address.
    setPort(QStringLiteral("0"), QStringLiteral("9"));
    channel = writeImsq();
    EXPECT_EQ(channel.port, 0);
    EXPECT_EQ(channel.name, computer + QStringLiteral("\\private$\\QOR_") + GetLocalIpAddr(0));
    EXPECT_TRUE(events.errors.empty());
}

// Interface 2 is active and interface 3 is not. Their ports are set so that each call of
// writeImsq() meets one situation: a shared port 0, a port shared with the inactive interface, and
// at last one shared with the active interface.
TEST_P(SvrQueueTablesTest, AnotherActiveInterfaceOnTheSamePortIsReported)
{
    exec(QStringLiteral("INSERT INTO ICFG (ICFG_ID, ICFG_XCED_ID, ICFG_LONGDESC, ICFG_HOTEL_ID, ICFG_ACTIVE) "
                        "VALUES (2, 1, 'Telephone', '1', 1)"));
    exec(QStringLiteral("INSERT INTO ICFG (ICFG_ID, ICFG_XCED_ID, ICFG_LONGDESC, ICFG_HOTEL_ID, ICFG_ACTIVE) "
                        "VALUES (3, 1, 'Old PBX', '1', 0)"));
    exec(QStringLiteral("INSERT INTO IMSQ (IMSQ_ID, IMSQ_ICFG_ID, IMSQ_MQ_NAME, IMSQ_PC_QOR, IMSQ_PORT) "
                        "VALUES (900, 2, 'SERV2_X', 'X', 0)"));
    exec(QStringLiteral("INSERT INTO IMSQ (IMSQ_ID, IMSQ_ICFG_ID, IMSQ_MQ_NAME, IMSQ_PC_QOR, IMSQ_PORT) "
                        "VALUES (901, 3, 'h', 'X', 5600)"));

    // Message-queue servers all publish port 0: no clash.
    writeImsq();
    EXPECT_TRUE(events.errors.empty());
    // An inactive interface on the same port is no clash either.
    setPort(QStringLiteral("5600"), QStringLiteral("N"));
    writeImsq();
    EXPECT_TRUE(events.errors.empty());

    // Now the active interface 2 has port 5600 as well, the port configured for interface 1 above.
    exec(QStringLiteral("UPDATE IMSQ SET IMSQ_PORT = 5600 WHERE IMSQ_ICFG_ID = 2"));
    writeImsq();
    // Exactly one error: the two earlier calls added none. The assertion must be fatal, since the
    // entries are indexed below.
    ASSERT_EQ(events.errors.size(), 1u);
    // The code has its top bit set, so it is written unsigned and converted to the signed type in
    // which the error is recorded.
    EXPECT_EQ(events.errors[0].number, qint32(0x80040052u));
    EXPECT_EQ(events.errors[0].source, QStringLiteral("ParseSvrClass/CheckIMSQ"));
    EXPECT_EQ(events.errors[0].descr, QStringLiteral("Found duplicates in IMSQ_PORT for: \"Telephone\""));
    EXPECT_EQ(events.actions[0],
              QStringLiteral("Please check the \"PMS1/Physical Layer/DBS/MsqTcpPort\" configuration!"));
    ASSERT_EQ(editor.opened.size(), 1);
    EXPECT_TRUE(editor.opened[0].endsWith(
        QStringLiteral("|Found duplicates in IMSQ_PORT, check the \"MsqTcpPort\" configuration!")));
}

TEST_P(SvrQueueTablesTest, SchemaRowsAreRewrittenWithTheLogicsAdditionsMarked)
{
    XmlDocClass linkDesc, xmlOut, xmlIn, busiOut, busiIn;
    for (XmlDocClass *doc : {&linkDesc, &xmlOut, &xmlIn, &busiOut, &busiIn})
        doc->Init(QStringLiteral("N"), true);
    linkDesc.CreateXml(QStringLiteral("LinkDescription"));
    xmlIn.AddSchemaCache(Schema(QStringLiteral("RoomEquipmentSchema_O"),
                                {QStringLiteral("RoomNum"), QStringLiteral("MessageLightstatus")}));
    SvrInterfaceConfig config;
    config.mvCmdMsg = Variant(qint32(3));
    qint32 resync = 0;
    CryptKeyPair keys;

    // The second run must replace the rows of the first. If it added to them, the names below
    // would appear twice.
    for (int run = 0; run < 2; ++run)
        SvrQueueTables::WriteIsch(comm, 1, linkDesc, xmlOut, xmlIn, busiOut, busiIn, config, resync, keys, driver);
    EXPECT_EQ(
        column(QStringLiteral("SELECT ISCH_NAME V FROM ISCH WHERE ISCH_ICFG_ID = 1 ORDER BY ISCH_ID")),
        (QStringList{"LinkDescription", "RoomEquipmentSchema_O", "NightauditStartSchema_O", "NightauditEndSchema_O"}));
    // Same order as the names above: index 0 is the link description, 1 the schema given by the
    // test, 2 and 3 the night audit schemas, which the test did not supply.
    const QStringList data = column(QStringLiteral("SELECT ISCH_DATA V FROM ISCH ORDER BY ISCH_ID"));
    ASSERT_EQ(data.size(), 4);
    EXPECT_FALSE(data[1].startsWith(QStringLiteral("<!--")));
    EXPECT_TRUE(data[2].startsWith(QStringLiteral("<!--SchemaAddByQorLogic-->\r\n<Schema")));
    // No card data: no key and no Cryptogram.
    EXPECT_FALSE(data[0].contains(QStringLiteral("Cryptogram")));
    EXPECT_TRUE(keys.PubKey.KeyText.isEmpty());

    // The per-object room views follow the schemas.
    EXPECT_TRUE(comm.Query(QStringLiteral("SELECT * FROM Y6_QOR_RE_GUEST_1 WHERE 1 = 0")));
    // The condition 1 = 0 returns no rows, but the result still has its columns, so the schema's
    // attribute can be looked for in an empty view.
    EXPECT_TRUE(comm.FieldExist(Variant(QStringLiteral("MESSAGELIGHTSTATUS"))));
    EXPECT_TRUE(events.errors.empty());
}

TEST_P(SvrQueueTablesTest, CardDataGetsAFreshOaepKeyOfFullLength)
{
    XmlDocClass linkDesc, xmlOut, xmlIn, busiOut, busiIn;
    for (XmlDocClass *doc : {&linkDesc, &xmlOut, &xmlIn, &busiOut, &busiIn})
        doc->Init(QStringLiteral("N"), true);
    linkDesc.CreateXml(QStringLiteral("LinkDescription"));
    linkDesc.AddSchemaCache(
        Schema(QStringLiteral("CcAuthorSchema_O"), {QStringLiteral("CreditcardNum"), QStringLiteral("TotalAmount")}));
    // Precondition of the test: the credit card attribute has to count as card data, otherwise no
    // key would be expected at all.
    ASSERT_NE(GetCardDataMask(linkDesc), 0);
    SvrInterfaceConfig config;
    qint32 resync = 0;
    CryptKeyPair keys;
    SvrQueueTables::WriteIsch(comm, 1, linkDesc, xmlOut, xmlIn, busiOut, busiIn, config, resync, keys, driver);
    // A copy is needed because the second WriteIsch below writes its new key into the same pair.
    const CryptKeyPair first = keys;
    EXPECT_EQ(keys.PubKey.PadMode, CryptPad_Oaep);
    linkDesc.SelectRootElement();
    const QString published = linkDesc.GetAttrNameVal(QStringLiteral("Cryptogram")).toString();
    // Tag 6 writes the Base64 form under the tag that reads back as 5.
    EXPECT_EQ(GetCryptTagId(Variant(published)), 5);
    // What a workstation enciphers with the public key opens with ours.
    const QString sealed = RsaEncryptText(QStringLiteral("session"), keys.PubKey, 0, CryptPad_Oaep);
    EXPECT_EQ(RsaDecryptText(sealed, keys.PrivKey, CryptPad_Oaep), QStringLiteral("session"));
    // 256 bytes are 2048 bits.
    EXPECT_GE(GetCryptKeyBytes(keys.PubKey).size(), 256);

    SvrQueueTables::WriteIsch(comm, 1, linkDesc, xmlOut, xmlIn, busiOut, busiIn, config, resync, keys, driver);
    // The pair handed in was already filled, and still a new key was made: each call replaces the
    // key instead of keeping it.
    EXPECT_NE(keys.PubKey.KeyText, first.PubKey.KeyText);
}

class IactTest : public SvrQueueTablesTest
{
protected:
    // Stores a request for interface 1. The texts go into the SQL literal as they are, so they
    // must not contain a single quote. Date and data are filled in by one arg() call, so a percent
    // sign with a digit in the date is not taken for the next placeholder.
    void store(int id, int prior, const QString &date, const QString &data)
    {
        exec(QStringLiteral("INSERT INTO IACT (IACT_ID, IACT_ICFG_ID, IACT_PRIOR, IACT_DATE, IACT_DATA) VALUES "
                            "(%1, 1, %2, TO_DATE('%3', 'YYYY-MM-DD HH24:MI:SS'), '%4')")
                 .arg(id)
                 .arg(prior)
                 .arg(date, data));
    }
    // Returns the number of requests handed over. Their texts are appended to handed, which is not
    // cleared between calls.
    int getIact(const std::function<bool()> &alive)
    {
        return SvrQueueTables::GetIact(
            comm, 1, [this](const QString &text) { handed.append(text); }, alive, driver);
    }
    QStringList handed;
};

TEST_P(IactTest, StoredRequestsRunInPriorityAndDateOrderAndAreTaken)
{
    store(1, 2, QStringLiteral("2026-01-01 10:00:00"), QStringLiteral("<A/>"));
    store(2, 1, QStringLiteral("2026-01-02 10:00:00"), QStringLiteral("<B/>"));
    store(3, 1, QStringLiteral("2026-01-01 09:00:00"), QStringLiteral("<C/>"));
    // Priority 0 would put this row first if the interface were ignored. It belongs to interface
    // 9, so it is neither run nor removed.
    exec(QStringLiteral("INSERT INTO IACT (IACT_ID, IACT_ICFG_ID, IACT_PRIOR, IACT_DATA) VALUES (4, 9, 0, '<X/>')"));
    EXPECT_EQ(getIact([] { return true; }), 3);
    // Priority comes before date: C and B share priority 1 and C is a day older, while A with
    // priority 2 runs last although it is older than B.
    EXPECT_EQ(handed, (QStringList{"<C/>", "<B/>", "<A/>"}));
    EXPECT_EQ(column(QStringLiteral("SELECT IACT_ID V FROM IACT")), QStringList{QStringLiteral("4")});
    EXPECT_TRUE(events.errors.empty());
    handed.clear();
    EXPECT_EQ(getIact([] { return true; }), 0);
}

TEST_P(IactTest, ARequestThatEndsTheLinkLeavesTheLaterOnesStored)
{
    store(1, 1, QStringLiteral("2026-01-01 10:00:00"), QStringLiteral("<A/>"));
    store(2, 2, QStringLiteral("2026-01-01 10:00:00"), QStringLiteral("<B/>"));
    store(3, 3, QStringLiteral("2026-01-01 10:00:00"), QStringLiteral("<C/>"));
    int calls = 0;
    // The link is asked for after a request has run, not before. After A the counter is 1 and the
    // link lives; after B it is 2 and the loop ends, which gives two requests. Asked beforehand,
    // it would have let just A through.
    EXPECT_EQ(getIact([&calls] { return ++calls < 2; }), 2);
    EXPECT_EQ(handed, (QStringList{"<A/>", "<B/>"}));
    // The request that ended the link ran and is gone; the one after waits.
    EXPECT_EQ(column(QStringLiteral("SELECT IACT_ID V FROM IACT")), QStringList{QStringLiteral("3")});
}

TEST_P(IactTest, ARowThatCannotBeTakenDoesNotRun)
{
    // A table that refuses every DELETE: the stored rows behind a view that
    // no database can write through.
    exec(QStringLiteral("CREATE TABLE IACT_STORE (IACT_ID INTEGER, IACT_ICFG_ID INTEGER, IACT_PRIOR INTEGER, "
                        "IACT_DATE TIMESTAMP, IACT_DATA VARCHAR(200))"));
    exec(QStringLiteral("INSERT INTO IACT_STORE VALUES (7, 1, 1, NULL, '<A/>')"));
    // The table has to go first, because the view takes over its name.
    exec(QStringLiteral("DROP TABLE IACT"));
    exec(QStringLiteral("CREATE VIEW IACT AS SELECT DISTINCT IACT_ID, IACT_ICFG_ID, IACT_PRIOR, IACT_DATE, IACT_DATA "
                        "FROM IACT_STORE"));
    // The row can be read but not deleted, so it counts as not taken and its text is not handed
    // over. A request that ran and stayed stored would run again on the next call.
    EXPECT_EQ(getIact([] { return true; }), 0);
    EXPECT_TRUE(handed.isEmpty());
    ASSERT_FALSE(events.errors.empty());
    // The error names the row's id, and the row is still there afterwards.
    EXPECT_TRUE(events.errors.back().descr.contains(QStringLiteral("IACT_ID=7")));
    EXPECT_EQ(column(QStringLiteral("SELECT IACT_ID V FROM IACT")), QStringList{QStringLiteral("7")});
}

INSTANTIATE_TEST_SUITE_P(Backends, SvrQueueTablesTest, BothBackends(), BackendNamer());
// The derived fixture is a suite of its own and needs its own instantiation; it does not repeat
// the tests of its base class.
INSTANTIATE_TEST_SUITE_P(Backends, IactTest, BothBackends(), BackendNamer());

} // namespace

#include "SvrQueueTables_test.moc"
