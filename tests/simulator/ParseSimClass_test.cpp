// The simulated partner's link records, schema sets, injected and automatic
// records, on virtual time.
#include "monitor/MonLineTags.h"
#include "simulator/SimDriverStage.h"

#include "core/DateTimeFormat.h"
#include "core/DayCode.h"
#include "core/QorErrorModule.h"
#include "actions/PaymentSchemas.h"

#include <QVersionNumber>

#include <memory>

using namespace qor;
using namespace qortest;

namespace {


TEST_F(SimDriverTest, DeviceSideAnswersLinkStartWithDescriptionSchemasAndAlive)
{
    start(QStringLiteral("QOR1"));
    send(linkRecord(QStringLiteral("LinkStart")));
    XmlDocClass out;
    XmlDocClass in;
    out.Init(QStringLiteral("N"), true);
    in.Init(QStringLiteral("N"), true);
    SetStdSchemaCache(out, in);
    const qsizetype schemas = in.SchemaItemNum() + out.SchemaItemNum();
    const QStringList roots = sink.roots();
    ASSERT_EQ(roots.size(), schemas + 2);
    EXPECT_EQ(roots.first(), QStringLiteral("LinkDescription"));
    EXPECT_EQ(roots.last(), QStringLiteral("LinkAlive"));
    EXPECT_EQ(roots.count(QStringLiteral("Schema")), schemas);
    const QString description = sink.received.first();
    EXPECT_EQ(RootAttrNames(description),
              (QStringList{QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("InterfaceFamily"),
                           QStringLiteral("VerNum"), QStringLiteral("FktLogo"), QStringLiteral("RequestType")}));
    EXPECT_EQ(RootAttr(description, QStringLiteral("VerNum")), QStringLiteral("1.14"));
    EXPECT_EQ(RootAttr(description, QStringLiteral("FktLogo")), QStringLiteral("SIM"));
    EXPECT_EQ(RootAttr(description, QStringLiteral("RequestType")), QStringLiteral("4023"));
    // The in-document's schemas come first, then the out-document's.
    EXPECT_TRUE(sink.received.at(1).contains(in.GetSchemaName(0)));
    EXPECT_TRUE(sink.received.at(1 + in.SchemaItemNum()).contains(out.GetSchemaName(0)));
    EXPECT_EQ(sink.monOf(MonRecSend).size(), roots.size());
}

TEST_F(SimDriverTest, KovaDayCodeTypesAnnounceTheDayCode)
{
    set(typePath(QStringLiteral("QOR1")), QStringLiteral("SimFktLogo"), QStringLiteral("KOVA_ZPR"));
    start(QStringLiteral("QOR1"));
    send(linkRecord(QStringLiteral("LinkStart")));
    ASSERT_FALSE(sink.received.isEmpty());
    EXPECT_EQ(RootAttr(sink.received.first(), QStringLiteral("DefRef0")), MakeDayCode(GetDateYymmdd()));
    EXPECT_EQ(RootAttr(sink.received.first(), QStringLiteral("FktLogo")), QStringLiteral("KOVA_ZPR"));
}

TEST_F(SimDriverTest, LinkRecordsAreAnsweredByTheLinkState)
{
    struct Case
    {
        const char *obj;
        const char *record;
        qint32 state;
        QStringList answer;
    };
    const QStringList alive{QStringLiteral("LinkAlive")};
    const QStringList none;
    const Case cases[] = {
        {"QOR1", "LinkStart", 0, alive},
        {"PMS1", "LinkStart", 0, alive},
        {"PMS1", "LinkStart", -3, {QStringLiteral("LinkStart")}},
        {"PMS1", "LinkAlive", -1, alive},
        {"PMS1", "LinkAlive", 0, none},
        {"QOR1", "LinkAlive", -1, none},
        {"PMS1", "LinkEnd", -5, {QStringLiteral("LinkEnd")}},
        {"PMS1", "LinkEnd", 0, none},
        {"QOR1", "LinkEnd", -5, {QStringLiteral("LinkEnd")}},
        {"QOR1", "LinkEnd", -4, none},
        {"QOR1", "LinkEnd", 0, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.obj) + " " + c.record + " " + std::to_string(c.state));
        start(QString::fromLatin1(c.obj), c.state);
        EXPECT_EQ(send(linkRecord(QString::fromLatin1(c.record))), 0);
        EXPECT_EQ(sink.roots(), c.answer);
        ASSERT_EQ(sink.sent.size(), 1);
        EXPECT_TRUE(sink.sent.first().contains(QString::fromLatin1(c.record)));
    }
}

// The link controller is found in the collection once and kept: another
// controller put there, a change of the state and the end of the controller
// found before all show at the next record.
TEST_F(SimDriverTest, TheLinkStateIsThatOfTheControllerInTheCollectionNow)
{
    const QStringList alive{QStringLiteral("LinkAlive")};
    const QStringList start_{QStringLiteral("LinkStart")};
    const auto answerToLinkStart = [this] {
        sink.clear();
        send(linkRecord(QStringLiteral("LinkStart")));
        return sink.roots();
    };
    start(QStringLiteral("PMS1"), 0);
    EXPECT_EQ(answerToLinkStart(), alive);
    linkState(-3);
    EXPECT_EQ(answerToLinkStart(), start_);

    auto other = std::make_unique<FakeDriverHost>();
    other->linkState = 0;
    col.set(QStringLiteral("ObjForm"), Variant::object(other.get()));
    EXPECT_EQ(answerToLinkStart(), alive);
    // Gone while the collection still names it: no controller, CommOff.
    other.reset();
    EXPECT_EQ(answerToLinkStart(), start_);
    col.set(QStringLiteral("ObjForm"), Variant::object(&form));
    linkState(1);
    EXPECT_EQ(answerToLinkStart(), alive);
    col.remove(QStringLiteral("ObjForm"));
    EXPECT_EQ(answerToLinkStart(), start_);
}

TEST_F(SimDriverTest, LinkPmsConfCarriesWhatTheDescriptionAsksFor)
{
    start(QStringLiteral("PMS1"));
    send(linkRecord(QStringLiteral("LinkDescription"), {{QStringLiteral("RequestType"), QStringLiteral("4023")}}));
    ASSERT_EQ(sink.roots(), QStringList{QStringLiteral("LinkPmsConf")});
    const QString conf = sink.received.first();
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(QOR_VERSION_TEXT));
    const QMap<QString, QString> expected = {
        {QStringLiteral("RoomPayMethod"), QStringLiteral("116")},
        {QStringLiteral("DefRef1"), QStringLiteral("90|90")},
        {QStringLiteral("DefRef2"), QStringLiteral("8.6.0.0")},
        {QStringLiteral("DefRef3"), QStringLiteral("8.%1.%2.%3")
                                        .arg(version.majorVersion())
                                        .arg(version.minorVersion())
                                        .arg(version.microVersion())},
        {QStringLiteral("DefRef4"), QStringLiteral("1.14")},
        {QStringLiteral("DefRef7"), QStringLiteral("101=Logis|201=Food|301=Beverage")},
        {QStringLiteral("DefRef8"), QStringLiteral("1101=Cola|1102=Cola Light|1201=Beer|1301=Mars")},
        {QStringLiteral("DefRef9"), QStringLiteral("PosGfnInPI:0|PmsPrnConf:0")},
        {QStringLiteral("DefRef10"), QStringLiteral("QOR5 PMS Simulation")},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(RootAttr(conf, it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(RootAttr(conf, QStringLiteral("PathId")), QStringLiteral("<absent>"));
    EXPECT_EQ(RootAttrNames(conf),
              (QStringList{QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("RoomPayMethod"),
                           QStringLiteral("DefRef1"), QStringLiteral("DefRef2"), QStringLiteral("DefRef3"),
                           QStringLiteral("DefRef4"), QStringLiteral("DefRef7"), QStringLiteral("DefRef8"),
                           QStringLiteral("DefRef9"), QStringLiteral("DefRef10")}));
}

TEST_F(SimDriverTest, RoutingTableFollowsTheFamilyAndThePathId)
{
    struct Case
    {
        const char *family;
        const char *pathId;
        const char *expectedPath;
        const char *attr;
        const char *value;
    };
    const Case cases[] = {
        {"PO", "", "3", "DefRef6", "301,|316,"},
        {"PB", "", "3", "DefRef5", "301...309|311...319"},
        {"PO", "7", "7", "DefRef6", "301,|316,"},
        {"PB", "0", "3", "DefRef5", "301...309|311...319"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.family) + "/" + c.pathId);
        set(GetSimAttrPath(), QStringLiteral("PathId"), QString::fromLatin1(c.pathId));
        start(QStringLiteral("PMS3"));
        send(linkRecord(QStringLiteral("LinkDescription"), {{QStringLiteral("RequestType"), QStringLiteral("64")},
                                                            {QStringLiteral("InterfaceFamily"),
                                                             QString::fromLatin1(c.family)}}));
        ASSERT_EQ(sink.received.size(), 1);
        EXPECT_EQ(RootAttr(sink.received.first(), QStringLiteral("PathId")), QString::fromLatin1(c.expectedPath));
        EXPECT_EQ(RootAttr(sink.received.first(), QString::fromLatin1(c.attr)), QString::fromLatin1(c.value));
    }
}

TEST_F(SimDriverTest, ADescriptionWithoutRequestTypeGetsNoConfButLeavesItsFamily)
{
    start(QStringLiteral("PMS3"));
    for (const char *requestType : {"0", "", "abc"}) {
        SCOPED_TRACE(requestType);
        send(linkRecord(QStringLiteral("LinkDescription"),
                        {{QStringLiteral("RequestType"), QString::fromLatin1(requestType)},
                         {QStringLiteral("InterfaceFamily"), QStringLiteral("PO")}}));
        EXPECT_TRUE(sink.received.isEmpty());
    }
    send(linkRecord(QStringLiteral("LinkDescription"), {{QStringLiteral("RequestType"), QStringLiteral("64")}}));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(RootAttr(sink.received.first(), QStringLiteral("DefRef6")), QStringLiteral("301,|316,"));
}

TEST_F(SimDriverTest, AutomaticRecordsFollowTheIntervalAndWrapAround)
{
    set(typePath(QStringLiteral("PMS1")), QStringLiteral("AutoSimMode"), QStringLiteral("1000"));
    start(QStringLiteral("PMS1"), 0);
    send(linkRecord(QStringLiteral("LinkAlive")));
    const QString timerName = QStringLiteral("timPMS1Sim");
    ASSERT_NE(form.findControl(timerName), nullptr);
    loop.advance(999);
    EXPECT_TRUE(sink.received.isEmpty());
    loop.advance(1);
    ASSERT_EQ(sink.received.size(), 1);
    const qint32 schemas = driver.XmlIn()->SchemaItemNum();
    ASSERT_GT(schemas, 1);
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("x-schema:") + driver.XmlIn()->GetSchemaName(0)));
    // The next intervals lie between 95 % and just under 105 %.
    QList<qint64> times{loop.monotonicMs()};
    sink.onReceived = [&](XmlDocClass *) { times.append(loop.monotonicMs()); };
    while (sink.received.size() < schemas + 1)
        loop.advance(10);
    for (qsizetype i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 950);
        EXPECT_LE(times[i] - times[i - 1], 1049);
    }
    sink.onReceived = nullptr;
    // After the last schema the first comes again.
    EXPECT_TRUE(sink.received.last().contains(QStringLiteral("x-schema:") + driver.XmlIn()->GetSchemaName(0)));

    linkState(-5);
    send(linkRecord(QStringLiteral("LinkEnd")));
    EXPECT_EQ(form.findControl(timerName), nullptr);
    const qsizetype afterEnd = sink.received.size();
    loop.advance(5000);
    EXPECT_EQ(sink.received.size(), afterEnd);

    // The position survives LinkEnd: the next start goes on after it.
    linkState(0);
    send(linkRecord(QStringLiteral("LinkAlive")));
    loop.advance(1000);
    ASSERT_EQ(sink.received.size(), afterEnd + 1);
    EXPECT_TRUE(sink.received.last().contains(QStringLiteral("x-schema:") + driver.XmlIn()->GetSchemaName(1)));
}

// An interval near the timer's 32 bits: the next one, rounded down, never
// passes the longest the timer holds.
TEST_F(SimDriverTest, AnIntervalBeyondTheTimersRangeTakesTheLongest)
{
    constexpr qint64 longest = 2147483647;
    set(typePath(QStringLiteral("PMS1")), QStringLiteral("AutoSimMode"), QString::number(longest));
    start(QStringLiteral("PMS1"), 0);
    send(linkRecord(QStringLiteral("LinkAlive")));
    QList<qint64> times;
    sink.onReceived = [&](XmlDocClass *) { times.append(loop.monotonicMs()); };
    const qint64 begin = loop.monotonicMs();
    for (int tick = 0; tick < 8; ++tick)
        loop.advance(longest);
    sink.onReceived = nullptr;
    ASSERT_EQ(times.size(), 8);
    EXPECT_EQ(times[0] - begin, longest);
    for (qsizetype i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], longest * 95 / 100);
        EXPECT_LE(times[i] - times[i - 1], longest);
    }
}

TEST_F(SimDriverTest, NoAutomaticRecordsWithoutAnInterval)
{
    for (const char *mode : {"0", "", "off"}) {
        SCOPED_TRACE(mode);
        set(typePath(QStringLiteral("QOR1")), QStringLiteral("AutoSimMode"), QString::fromLatin1(mode));
        start(QStringLiteral("QOR1"), 0);
        send(linkRecord(QStringLiteral("LinkAlive")));
        EXPECT_EQ(form.findControl(QStringLiteral("timQOR1Sim")), nullptr);
        loop.advance(70000);
        EXPECT_TRUE(sink.received.isEmpty());
    }
}

TEST_F(SimDriverTest, AnEmptiedEditWindowSuppressesTheSimulatedRecord)
{
    ScriptedEditor editor;
    editor.answer = [](const QString &) { return QString(); };
    install(&editor);
    set(typePath(QStringLiteral("PMS1")), QStringLiteral("EditPopUp"), QStringLiteral("Y"));
    start(QStringLiteral("PMS1"), 0);
    send(linkRecord(QStringLiteral("LinkStart")));
    EXPECT_EQ(editor.shown.size(), 1);
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(SimDriverTest, TheEditWindowChangesTheRecordThatGoesUp)
{
    ScriptedEditor editor;
    editor.answer = [](const QString &text) {
        return QString(text).replace(QStringLiteral("<LinkAlive"), QStringLiteral("<LinkAlive DefRef1=\"edited\""));
    };
    install(&editor);
    set(typePath(QStringLiteral("PMS1")), QStringLiteral("EditPopUp"), QStringLiteral("Y"));
    start(QStringLiteral("PMS1"), 0);
    send(linkRecord(QStringLiteral("LinkStart")));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(RootAttr(sink.received.first(), QStringLiteral("DefRef1")), QStringLiteral("edited"));
}

// EditPopUp is kept between records: switching it in the configuration of
// a running link shows at the next record.
TEST_F(SimDriverTest, TheEditWindowFollowsEditPopUpOfTheRunningLink)
{
    ScriptedEditor editor;
    install(&editor);
    start(QStringLiteral("PMS1"));
    const char *const switches[] = {"N", "Y", "Y", "N", "Y"};
    qsizetype shown = 0;
    for (const char *value : switches) {
        SCOPED_TRACE(value);
        set(typePath(QStringLiteral("PMS1")), QStringLiteral("EditPopUp"), QString::fromLatin1(value));
        driver.Received(action(QStringLiteral("GuestInSchema_O")));
        if (*value == 'Y')
            ++shown;
        EXPECT_EQ(editor.shown.size(), shown);
    }
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(SimDriverTest, ReceivedShowsOnlyOrdinaryRecordsInTheEditWindow)
{
    ScriptedEditor editor;
    install(&editor);
    set(typePath(QStringLiteral("PMS1")), QStringLiteral("EditPopUp"), QStringLiteral("Y"));
    start(QStringLiteral("PMS1"));
    driver.Received(linkRecord(QStringLiteral("LinkAlive")));
    driver.Received(QStringLiteral("<Schema name=\"XSchema_I\"/>"));
    EXPECT_TRUE(editor.shown.isEmpty());
    EXPECT_EQ(sink.received.size(), 2);
    driver.Received(action(QStringLiteral("GuestInSchema_O")));
    EXPECT_EQ(editor.shown.size(), 1);
    EXPECT_EQ(sink.received.size(), 3);
    editor.answer = [](const QString &) { return QString(); };
    driver.Received(action(QStringLiteral("GuestInSchema_O")));
    EXPECT_EQ(sink.received.size(), 3);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseSimClass/Received"));
}

TEST_F(SimDriverTest, ATextThatDoesNotParseIsNeitherPassedDownNorAnswered)
{
    start(QStringLiteral("PMS1"));
    EXPECT_EQ(send(QStringLiteral("<LinkStart")) & 0x40, 0x40);
    EXPECT_TRUE(sink.sent.isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseSimClass/Send/")));
    driver.Received(QStringLiteral("<GuestIn"));
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_EQ(sink.errors.size(), 2u);
}

TEST_F(SimDriverTest, InjectedRecordsGoDownOrUp)
{
    start(QStringLiteral("QOR1"), 0);
    qint16 first = 1;
    driver.WriteSimRec(first);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent.first().contains(QStringLiteral("x-schema:") + driver.XmlOut()->GetSchemaName(0)));
    sink.clear();
    driver.ReadSimRec(first);
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("x-schema:") + driver.XmlIn()->GetSchemaName(0)));
    EXPECT_TRUE(sink.sent.isEmpty());
    qint16 beyond = qint16(driver.XmlIn()->SchemaItemNum() + 1);
    driver.ReadSimRec(beyond);
    EXPECT_EQ(sink.received.size(), 1);
}

TEST_F(SimDriverTest, PaymentTypesUseThePaymentSchemaSet)
{
    struct Case
    {
        const char *fktLogo;
        bool payment;
    };
    for (const Case &c : {Case{"SIM_EFT", true}, Case{"SIM", false}}) {
        SCOPED_TRACE(c.fktLogo);
        ConfFile typed(SimConfig(QString::fromLatin1(c.fktLogo)));
        ParseSimClass sim;
        RecordingDriverSink rec;
        ObjPropertyCol objCol;
        objCol.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
        sim.SetParseEvt(&rec);
        ASSERT_TRUE(sim.Init(objCol));
        WriteConf(typePath(QStringLiteral("QOR1"), QString::fromLatin1(c.fktLogo)), QStringLiteral("SimFktLogo"),
                  false, QString());
        ParseSimClass emptyType;
        emptyType.SetParseEvt(&rec);
        ASSERT_TRUE(emptyType.Init(objCol));
        for (ParseSimClass *driver : {&sim, &emptyType}) {
            rec.mon.clear();
            XmlDocClass out;
            XmlDocClass in;
            out.Init(QStringLiteral("N"), true);
            in.Init(QStringLiteral("N"), true);
            driver->SetSchemaCache(&out, &in);
            XmlDocClass expectOut;
            XmlDocClass expectIn;
            expectOut.Init(QStringLiteral("N"), true);
            expectIn.Init(QStringLiteral("N"), true);
            if (c.payment)
                SetEftSchemaCache(expectOut, expectIn);
            else
                SetStdSchemaCache(expectOut, expectIn);
            EXPECT_EQ(out.SchemaItemNum(), expectOut.SchemaItemNum());
            EXPECT_EQ(in.SchemaItemNum(), expectIn.SchemaItemNum());
            EXPECT_EQ(out.GetSchemaNum(QStringLiteral("GuestInSchema_O")) >= 0, !c.payment);
            EXPECT_TRUE(rec.monOf(MonMessLvl3).contains(
                QStringLiteral("SetSchemaCache: get the Schemas via GetServSchemaDef (maximum Schema definition)")));
        }
    }
}

TEST_F(SimDriverTest, InitFailsOnAMissingOption)
{
    WriteConf(typePath(QStringLiteral("QOR1")), QStringLiteral("LdReqType"), false, QStringLiteral("many"));
    col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
    driver.SetParseEvt(&sink);
    EXPECT_FALSE(driver.Init(col));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.actions.first(), QStringLiteral("Init unsuccessful!"));
    EXPECT_EQ(sink.errors[0].msgBox, 50);
}

TEST_F(SimDriverTest, MonitorMaskTakesTheFirstElementWithCardDataMasked)
{
    start(QStringLiteral("PMS1"));
    EXPECT_EQ(driver.GetMonMask(Variant::array({Variant(QStringLiteral("<LinkAlive/>")), Variant(QStringLiteral("x"))})),
              QStringLiteral("<LinkAlive/>"));
    const QString card = action(QStringLiteral("CcSettlSchema_O"), {{QStringLiteral("CreditcardNum"),
                                                                     QStringLiteral("4012888888881881")}});
    EXPECT_FALSE(driver.GetMonMask(Variant::array({Variant(card)})).contains(QStringLiteral("4012888888881881")));
}

} // namespace
