// The frame every device driver runs, shown on the CSB driver: the link
// records by link state, the schemas announced at link start, the kept
// undelivered record, the send guard and the error reports.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/minibar/MinibarDrivers.h"
#include "drivers/pbx/PbxDrivers.h"
#include "drivers/pos/PosDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/UserSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Actions as the controller hands them on, with their schema named.
const QString GuestIn =
    QStringLiteral(R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="101" GuestNum="1" GuestName="A"/>)");

class FrameTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("CSB"), RegisterPbxDrivers); }
    QStringList receivedRoots() const
    {
        QStringList roots;
        static const QRegularExpression root(QStringLiteral("^<(\\w+)"));
        for (const QString &xml : sink.received)
            roots.append(root.match(WithoutSchemaRef(xml)).captured(1));
        return roots;
    }
};

TEST_F(FrameTest, InitReportsTheDriverAndItsVersion)
{
    FakeDriverHost other;
    ObjPropertyCol again;
    again.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
    again.set(QStringLiteral("ObjForm"), Variant::object(&other));
    ASSERT_TRUE(driver->Init(again));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Init ParseCSBClass (V2.5) --> done")));
    // The declared defaults are there for the driver to read.
    EXPECT_EQ(ReadConf(typePath(), QStringLiteral("CSB_SwapMode")), QStringLiteral("2"));
}

TEST_F(FrameTest, LinkStartAnnouncesTheDescriptionAndEverySchemaThenLinkAlive)
{
    host.linkState = LinkStartReq;
    EXPECT_TRUE(send(QStringLiteral(R"(<LinkStart Date="260105" Time="120000"/>)")).isEmpty());
    const QStringList roots = receivedRoots();
    ASSERT_EQ(roots.size(), 1 + 8 + 3 + 1);
    EXPECT_EQ(roots.first(), QStringLiteral("LinkDescription"));
    EXPECT_EQ(roots.last(), QStringLiteral("LinkAlive"));
    const QString description = ActionText(sink.received.first());
    EXPECT_TRUE(description.contains(QStringLiteral(R"(FktLogo="CSB" InterfaceFamily="PB")"))) << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral(R"(VerNum="2.5")")));
    // Outgoing schemas first, then incoming, each in the table's order.
    EXPECT_TRUE(sink.received.at(1).contains(QStringLiteral("GuestInSchema_O")));
    EXPECT_TRUE(sink.received.at(1).contains(QStringLiteral(R"(<AttributeType name="RoomNum" required="yes"/>)")));
    EXPECT_TRUE(sink.received.at(8).contains(QStringLiteral("DataThroughSchema_O")));
    EXPECT_TRUE(sink.received.at(9).contains(QStringLiteral("DataResyncSchema_I")));
    EXPECT_TRUE(sink.received.at(11).contains(QStringLiteral("PostSimpleSchema_I")));

    // Started, alive or asked to: a LinkStart is ignored.
    for (qint16 state : {qint16(LinkStart), qint16(LinkAliveReq), qint16(LinkAlive)}) {
        host.linkState = state;
        send(QStringLiteral("<LinkStart/>"));
        EXPECT_TRUE(sink.received.isEmpty()) << state;
    }
}

TEST_F(FrameTest, LinkAliveAndLinkEndAreAnsweredByTheLinkState)
{
    struct Case
    {
        const char *record;
        qint16 state;
        const char *answer;
    };
    const Case cases[] = {
        {"<LinkAlive/>", LinkAlive, nullptr},     {"<LinkAlive/>", LinkStart, nullptr},
        {"<LinkAlive/>", LinkCommOn, "LinkStart"}, {"<LinkAlive/>", LinkStartReq, "LinkStart"},
        {"<LinkEnd/>", LinkEndReq, "LinkEnd"},     {"<LinkEnd/>", LinkAlive, nullptr},
    };
    for (const Case &c : cases) {
        host.linkState = c.state;
        send(QString::fromUtf8(c.record));
        EXPECT_EQ(receivedRoots(), c.answer ? QStringList{QLatin1String(c.answer)} : QStringList())
            << c.record << " in " << c.state;
    }
}

TEST_F(FrameTest, AnUndeliveredActionIsKeptOnceAndResentBeforeTheLinkIsAlive)
{
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 8;
    qint32 result = 0;
    send(GuestIn, &result);
    EXPECT_EQ(result & 8, 8);
    QString kept;
    ASSERT_TRUE(GetLinkProtRec(QStringLiteral("QOR1"), kept));
    EXPECT_EQ(kept, GuestIn);
    // A second undelivered action does not replace the first.
    send(QStringLiteral(R"(<GuestOut xmlns="x-schema:GuestOutSchema_O" RoomNum="102"/>)"));
    GetLinkProtRec(QStringLiteral("QOR1"), kept);
    EXPECT_EQ(kept, GuestIn);
    // An action without a handler keeps nothing.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    send(QStringLiteral(R"(<PostAnswer AnswerStat="OK"/>)"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));

    // Delivered at the next link start, before LinkAlive, and then dropped.
    send(GuestIn);
    sink.sendResultBits = 0;
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral(R"(R101\I\NA_Mr._EN_0__00001\)")});
    EXPECT_EQ(receivedRoots().last(), QStringLiteral("LinkAlive"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

TEST_F(FrameTest, AKeptRecordThatStillFailsHoldsTheLinkStartUntilTheLinkFalls)
{
    ClearLinkProtRec(QStringLiteral("QOR1"));
    SaveLinkProtRec(QStringLiteral("QOR1"), GuestIn);
    sink.sendResultBits = 8;
    host.reInitOnExpEnq = 1;
    host.linkState = LinkStartReq;
    // The framing keeps failing; after some passes the link falls.
    std::unique_ptr<Timer> fall = loop.createTimer();
    fall->setTickHandler([this] { host.linkState = LinkCommOff; });
    fall->setInterval(3500);
    fall->setEnabled(true);
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    EXPECT_GE(sent.size(), 3);
    EXPECT_NE(receivedRoots().last(), QStringLiteral("LinkAlive"));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    ClearLinkProtRec(QStringLiteral("QOR1"));
}

TEST_F(FrameTest, OnceARecordIsNotDeliveredTheRestOfTheSendIsDroppedWhenTheFramingRestarts)
{
    const QString barred = QStringLiteral(R"(<GuestIn RoomNum="101" GuestNum="1" GuestName="A" ClassofService="0"/>)");
    sink.sendResultBits = 4;
    EXPECT_EQ(send(barred).size(), 2) << "without the restart both records go";
    host.reInitOnExpEnq = 1;
    EXPECT_EQ(send(barred).size(), 1);
    ClearLinkProtRec(QStringLiteral("QOR1"));
}

TEST_F(FrameTest, ABrokenDocumentIsReportedAndFailsTheSend)
{
    for (const char *xml : {"", "<GuestIn", "not xml"}) {
        qint32 result = 0;
        EXPECT_TRUE(send(QString::fromUtf8(xml), &result).isEmpty()) << xml;
        EXPECT_EQ(result & 0x40, 0x40) << xml;
        ASSERT_EQ(sink.errors.size(), 1u) << xml;
        EXPECT_EQ(sink.errors[0].number, Xml_Parse);
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseCSBClass/Send/")));
        EXPECT_TRUE(sink.errors[0].descr.startsWith(QStringLiteral("Invalid or empty moXmlOut:")));
        EXPECT_EQ(sink.errors[0].msgBox, -1);
    }
}

TEST_F(FrameTest, AnInLineSchemaIsOnlyWarnedAbout)
{
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("InLineSchema"), false, QStringLiteral("Y"));
    XmlDocClass out, in;
    out.Init(QStringLiteral("N"), true);
    in.Init(QStringLiteral("N"), true);
    driver->SetSchemaCache(&out, &in);
    EXPECT_EQ(out.SchemaItemNum(), 8);
    EXPECT_EQ(in.SchemaItemNum(), 3);
    ASSERT_EQ(sink.mon.size(), 1u);
    EXPECT_TRUE(sink.mon[0].value.toString().startsWith(
        QStringLiteral("ParseCSBClass SetSchemaCache-->Error: InLineSchema not allowed (set InLineSchema=\"N\" in ")));
}

TEST_F(FrameTest, TheMonitorTextIsTheFirstElementUnchanged)
{
    EXPECT_EQ(driver->GetMonMask(Variant::array({Variant(QStringLiteral("R101\\O\\")), Variant(QStringLiteral("x"))})),
              QStringLiteral("R101\\O\\"));
    EXPECT_EQ(driver->GetMonMask(Variant(QStringLiteral("R1\\"))), QStringLiteral("R1\\"));
}

// The frame's number readers, seen from a driver.
struct NumberReader : DeviceDriverClass
{
    using DeviceDriverClass::flagNumber;
    using DeviceDriverClass::numericWhole;
    using DeviceDriverClass::ValueIs;
    using DeviceDriverClass::WholeValue;
};

// A numeric setting of the PMS (a time-out) is numeric text by the regional
// settings, rounded halves to even; text that is no number gives nothing and
// a number beyond 32 bits is the overflow error.
TEST(DriverNumbers, NumericTextIsReadByTheRegionalSettings)
{
    const struct
    {
        const char *text;
        const char *decimalSeparator;
        std::optional<qint32> whole;
        bool overflow = false;
    } cases[] = {
        {"12.5", ".", 12},
        {"13.5", ".", 14},
        {" 60 ", ".", 60},
        {"60,5", ",", 60},
        {"61,5", ",", 62},
        {"1,000", ".", 1000},
        {"-2.5", ".", -2},
        {"2147483647", ".", 2147483647},
        {"-2147483648", ".", -2147483647 - 1},
        {"x", ".", std::nullopt},
        {"", ".", std::nullopt},
        {"12 s", ".", std::nullopt},
        {"2147483647.5", ".", std::nullopt, true},
        {"-2147483649", ".", std::nullopt, true},
        {"1e10", ".", std::nullopt, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const DecimalSeparatorScope separator(c.decimalSeparator);
        const QString text = QString::fromLatin1(c.text);
        if (c.overflow) {
            try {
                NumberReader::numericWhole(text);
                ADD_FAILURE() << "no overflow";
            } catch (const RaisedError &e) {
                EXPECT_EQ(e.number(), qint32(System_Overflow));
            }
        } else {
            EXPECT_EQ(NumberReader::numericWhole(text), c.whole);
        }
    }
}

// A whole value of the PMS (a request type) is numeric text without its
// leading "*", rounded halves to even; whole digits keep every 64-bit digit,
// text that is no number is an error naming the attribute and a number
// beyond 64 bits the overflow error.
TEST(DriverNumbers, AWholeValueIsNumericText)
{
    const struct
    {
        const char *text;
        const char *decimalSeparator;
        qint64 whole;
        qint32 error = 0;
    } cases[] = {
        {"12", ".", 12},
        {"*12", ".", 12},
        {" 7 ", ".", 7},
        {"1.0", ".", 1},
        {"2.5", ".", 2},
        {"3.5", ".", 4},
        {"1e3", ".", 1000},
        {"2,5", ",", 2},
        {"-2.5", ".", -2},
        {"9223372036854775807", ".", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", ".", std::numeric_limits<qint64>::min()},
        {"1e19", ".", 0, qint32(System_Overflow)},
        {"x", ".", 0, qint32(Parse_Global)},
        {"1..2", ".", 0, qint32(Parse_Global)},
        {"", ".", 0, qint32(Parse_Global)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const DecimalSeparatorScope separator(c.decimalSeparator);
        const QString text = QString::fromLatin1(c.text);
        if (!c.error) {
            EXPECT_EQ(NumberReader::WholeValue(QStringLiteral("RequestType"), text), c.whole);
            continue;
        }
        try {
            NumberReader::WholeValue(QStringLiteral("RequestType"), text);
            ADD_FAILURE() << "no error";
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), c.error);
            if (c.error == qint32(Parse_Global))
                EXPECT_TRUE(e.description().contains(QStringLiteral("RequestType")));
        }
    }
}

// A flag is the number it reads as, no rounding and no width; a leading "*"
// is no part of it.
TEST(DriverNumbers, AFlagIsTheNumberItReads)
{
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        const DecimalSeparatorScope separator(f.decimalSeparator);
        EXPECT_EQ(NumberReader::flagNumber(QString::fromLatin1(f.text), QStringLiteral("Flag")), f.number);
        EXPECT_EQ(NumberReader::flagNumber(QLatin1Char('*') + QString::fromLatin1(f.text), QStringLiteral("Flag")),
                  f.number);
    }
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        try {
            NumberReader::flagNumber(QString::fromLatin1(text), QStringLiteral("ClassofService"));
            ADD_FAILURE() << "no error";
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), qint32(Parse_Global));
            EXPECT_TRUE(e.description().contains(QStringLiteral("ClassofService")));
        }
    }
}

// Whether a value is a number: read by the regional settings, compared as
// it stands, and text that is no number is none.
TEST(DriverNumbers, AValueIsTheNumberItReads)
{
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        const DecimalSeparatorScope separator(f.decimalSeparator);
        for (const qint32 number : {0, 1, 2}) {
            EXPECT_EQ(NumberReader::ValueIs(QString::fromLatin1(f.text), number), f.number == number) << number;
            EXPECT_EQ(NumberReader::ValueIs(QLatin1Char('*') + QString::fromLatin1(f.text), number), f.number == number)
                << number;
        }
    }
    for (const char *text : NoNumberTexts())
        EXPECT_FALSE(NumberReader::ValueIs(QString::fromLatin1(text), 0)) << text;
    EXPECT_FALSE(NumberReader::ValueIs(QString(), 0));
}

// A driver without parking that probes its device at link start.
class ProbingDriver : public DeviceDriverClass
{
public:
    ProbingDriver() : DeviceDriverClass(profile(), table(), nullptr) {}

protected:
    bool sendAction(const QString &, qint32 &) override { return false; }
    void receiveRecord(const QString &) override {}
    QString linkStartProbe() const override { return QStringLiteral("PROBE"); }

private:
    static DriverProfile profile()
    {
        DriverProfile p;
        p.className = QStringLiteral("ProbingDriver");
        p.version = QStringLiteral("1.0");
        p.interfaceFamily = QStringLiteral("PB");
        p.keepUndelivered = false;
        return p;
    }
    static const DriverTable &table()
    {
        static const char rows[] = "schema\tRoomEquipmentSchema_O\tRoomNum*\n";
        static const DriverTable t(QStringLiteral("Probe"), rows, sizeof rows - 1);
        return t;
    }
};

TEST_F(FrameTest, ADriverWithoutParkingReportsTheLinkAliveOnceItsProbeWentThrough)
{
    ProbingDriver probing;
    probing.SetParseEvt(&sink);
    ASSERT_TRUE(probing.Init(col));
    host.linkState = LinkStartReq;
    host.reInitOnExpEnq = 1;
    // The first two probes are not delivered: the loop tries again.
    int failures = 2;
    sink.sendResultBits = 4;
    std::unique_ptr<Timer> answer = loop.createTimer();
    answer->setTickHandler([&] {
        if (--failures == 0)
            sink.sendResultBits = 0;
    });
    answer->setInterval(900);
    answer->setEnabled(true);
    sink.clear();
    qint32 result = 0;
    probing.Send(QStringLiteral("<LinkStart/>"), result);
    EXPECT_EQ(sink.sent, QStringList(3, QStringLiteral("PROBE")));
    EXPECT_EQ(receivedRoots().last(), QStringLiteral("LinkAlive"));
    // With the setting that restarts always a failed probe ends the start.
    host.reInitOnExpEnq = 2;
    sink.sendResultBits = 4;
    sink.clear();
    probing.Send(QStringLiteral("<LinkStart/>"), result);
    EXPECT_EQ(sink.sent, QStringList{QStringLiteral("PROBE")});
    EXPECT_NE(receivedRoots().last(), QStringLiteral("LinkAlive"));
    probing.SetParseEvt(nullptr);
}

// A field width read from the configuration pads every record to it: up to
// 32767 characters the driver starts, a wider or a negative one fails Init
// with the invalid-value error naming the item, at once and without
// building a record of that width.
class FieldWidthTest : public DriverRig
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settings.isValid());
        SetSettingsFolder(settings.path());
    }
    void TearDown() override
    {
        ClearLinkProtRec(QStringLiteral("QOR1"));
        SetSettingsFolder(QString());
    }
    QTemporaryDir settings;
};

TEST_F(FieldWidthTest, AWidthBeyondAFieldFailsInitWithTheItemNamed)
{
    const struct
    {
        const char *type;
        void (*registerDrivers)(DriverFactory &);
        const char *key;
    } cases[] = {
        {"ROB", RegisterMinibarDrivers, "_RoomNum_Length"},      {"HXQ", RegisterMinibarDrivers, "_RoomNum_Length"},
        {"F96", RegisterPbxDrivers, "_RoomNum_Length"},          {"SLB", RegisterPbxDrivers, "_NameFieldLength"},
        {"SLV", RegisterPbxDrivers, "_NameFieldLength"},         {"FCS", RegisterPbxDrivers, "_DID_Length"},
        {"N24", RegisterPbxDrivers, "_MinibarDataLength"},       {"VXCPOS", RegisterPosDrivers, "_BilldisplayAmountLength"},
        {"VXCPOS", RegisterPosDrivers, "_RegisterIdLen"},
    };
    for (const auto &c : cases) {
        const QString type = QLatin1String(c.type);
        const QString key = QLatin1String(c.key);
        SCOPED_TRACE((type + key).toStdString());
        driver.reset();
        start(type, c.registerDrivers);
        if (HasFatalFailure())
            return;
        setOption(key, QStringLiteral("32767"));
        reinit();
        for (const char *width : {"32768", "2147483647", "-1"}) {
            SCOPED_TRACE(width);
            setOption(key, QLatin1String(width));
            sink.clear();
            EXPECT_FALSE(driver->Init(col));
            ASSERT_FALSE(sink.errors.empty());
            EXPECT_EQ(sink.errors.front().number, Config_InvValue);
            EXPECT_TRUE(sink.errors.front().descr.contains(type + key)) << sink.errors.front().descr.toStdString();
        }
        ClearLinkProtRec(QStringLiteral("QOR1"));
    }
}

} // namespace
