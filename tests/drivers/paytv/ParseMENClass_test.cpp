// The M.E.N. video driver on the rig: its option, the schemas of a link
// start, every action to the video system, every record from it, the
// answers it puts into its own send road, the kept undelivered check-in
// and the error paths.
#include "drivers/common/DriverRig.h"

#include "drivers/paytv/ParseMENClass.h"
#include "drivers/paytv/PayTvDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Fills with blanks on the right and, because of the true, also cuts: with width 5, "101" gives
// "101  " and "1234567" gives "12345". Without the cut an overlong value would push the later
// fields out of place.
QString Pad(const QString &text, qint32 width)
{
    return text.leftJustified(width, u' ', true);
}

class MenTest : public DriverRig
{
protected:
    // Builds a fresh driver, so a test can call this again for each row of a table. The old driver
    // goes first, and the kept record of QOR1 is cleared so that an undelivered document from an
    // earlier run cannot turn up at the next link start.
    void startMen(const QString &typeAttrs = QString())
    {
        driver.reset();
        start(QStringLiteral("MEN"), RegisterPayTvDrivers, typeAttrs);
        ClearLinkProtRec(QStringLiteral("QOR1"));
    }
    void TearDown() override { ClearLinkProtRec(QStringLiteral("QOR1")); }
    // The cast is unchecked and holds only after startMen has put a MEN driver in place.
    ParseMENClass &men() { return static_cast<ParseMENClass &>(*driver); }
};

TEST_F(MenTest, TheBillMultiplierFallsBackToTheCurrencyDecimals)
{
    // A value that reads as a number other than zero is taken as it stands, even 0.1. Zero, empty
    // and non-numeric text end at 100, the factor for two decimals.
    const struct
    {
        const char *value;
        double multiply;
    } cases[] = {{"10", 10.0}, {"1", 1.0}, {"0.1", 0.1}, {"0", 100.0}, {"", 100.0}, {"abc", 100.0}};
    for (const auto &c : cases) {
        startMen(QStringLiteral("BillViewMultiply=\"%1\"").arg(QLatin1String(c.value)));
        EXPECT_DOUBLE_EQ(men().billViewMultiply(), c.multiply) << c.value;
    }
    // A missing item differs from an empty one: there is no fallback, Init returns false and the
    // first error carries message box 50.
    startMen();
    DeleteConf(typePath(), QStringLiteral("BillViewMultiply"));
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors[0].msgBox, 50);
}

TEST_F(MenTest, ALinkStartDescribesTheLinkAndDeclaresItsSchemasInOrder)
{
    startMen();
    // The state must be set before the send, since the test expects the link description and
    // schemas for a link that is waiting for its start.
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    ASSERT_FALSE(sink.received.isEmpty());
    for (const char *part : {"InterfaceFamily=\"VI\"", "VerNum=\"1.4\"", "FktLogo=\"MEN\""})
        EXPECT_TRUE(sink.received[0].contains(QLatin1String(part))) << part;
    // Collects the schema names in the order they arrive and skips documents without one, so the
    // comparison below fails on a wrong order as well as on a missing or extra name.
    QStringList names;
    static const QRegularExpression name(QStringLiteral("<Schema name=\"(\\w+)\""));
    for (const QString &xml : sink.received)
        if (const QRegularExpressionMatch m = name.match(xml); m.hasMatch())
            names.append(m.captured(1));
    EXPECT_EQ(names, (QStringList{"GuestInSchema_O", "GuestdataChangeSchema_O", "GuestOutSchema_O",
                                  "RoomEquipmentSchema_O", "PostAnswerSchema_O", "DataThroughSchema_O",
                                  "DataResyncSchema_I", "RoomEquipmentSchema_I", "PostSimpleSchema_I"}));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
}

struct SendCase
{
    const char *xml;
    QStringList records;
};

// The check-in record from the room to the end.
QString CheckIn(const QString &room, const QString &name, const QString &tail)
{
    // The fixed parts are 2 + 5 + 36 + 36 + 4 = 83 characters, and the tails used below have 17,
    // which makes the 100 that the test checks.
    return QStringLiteral("10") + Pad(room, 5) + QString(36, u' ') + Pad(name, 36) + tail + QString(4, u' ');
}

TEST_F(MenTest, EachActionBecomesItsRecords)
{
    // The tail holds the departure, two right flags, the last four digits of the guest number
    // (1234567 gives 4567, 12 gives 0012), a digit, a Y or N and the first letter of the language.
    // In these rows the digit is 1 where the second right is Y, and the letter is Y only for a
    // plain check-in, not for a share, a swap or a data change. A departure that is too short,
    // 2601, becomes 31.12.10, and the formatted name wins over the plain one.
    const SendCase cases[] = {
        {R"(<GuestIn RoomNum="101" GuestNum="12" GuestName="Smith" GuestDeparture="260131"/>)",
         {CheckIn("101", "Smith", "31.01.26YY00121Y ")}},
        {R"(<GuestIn RoomNum="1234567" GuestNum="1234567" GuestName="Smith" GuestFormattedname="Mr. John Smith of a very long family name" GuestDeparture="2601" VideoRight="1" Tvright="1" GuestLanguage="DE"/>)",
         {CheckIn("12345", "Mr. John Smith of a very long family", "31.12.10YN45670YD")}},
        {R"(<GuestIn RoomNum="101" GuestNum="1" GuestDeparture="260131" VideoRight="*2" Tvright="3" GuestShareflag="Y"/>)",
         {CheckIn("101", " ", "31.01.26YY00011N ")}},
        {R"(<GuestIn RoomNum="101" GuestNum="1" GuestDeparture="260131" VideoRight="0" Tvright="0" SwapFlag="Y"/>)",
         {CheckIn("101", " ", "31.01.26NN00010N ")}},
        {R"(<GuestdataChange RoomNum="101" GuestNum="1" GuestName="Smith" GuestDeparture="260131"/>)",
         {CheckIn("101", "Smith", "31.01.26YY00011N ")}},
        {R"(<GuestOut RoomNum="101"/>)", {QStringLiteral("11101  ")}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="N" SwapFlag="N"/>)", {QStringLiteral("11101  ")}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<GuestOut RoomNum="101" SwapFlag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" Tvright="0" MessageLightstatus="1"/>)",
         {QStringLiteral("20101  99"), QStringLiteral("40101  ")}},
        {R"(<RoomEquipment RoomNum="101" Tvright="1" MessageLightstatus="0"/>)",
         {QStringLiteral("20101  "), QStringLiteral("44101  99")}},
        {R"(<RoomEquipment RoomNum="101" Tvright="3"/>)", {QStringLiteral("23101  ")}},
        {R"(<RoomEquipment RoomNum="101" Tvright="*2" MessageLightstatus="*1"/>)", {}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
        {R"(<DataThrough Cryptogram="02050126120000"/>)", {QStringLiteral("02050126120000")}},
    };
    // A row with no records means that nothing may be sent and that no error may be raised either,
    // as for the check-out of a sharing guest.
    for (const SendCase &c : cases) {
        startMen();
        const QStringList sent = send(OutDoc(c.xml));
        EXPECT_EQ(sent, c.records) << c.xml;
        for (const QString &r : sent) {
            if (r.startsWith(QStringLiteral("10"))) {
                EXPECT_EQ(r.size(), 100) << c.xml;
            }
        }
        EXPECT_TRUE(sink.errors.empty()) << c.xml;
    }
}

struct ReceiveCase
{
    const char *record;
    std::vector<const char *> actions;
};

TEST_F(MenTest, EachRecordOfTheSystemBecomesItsAction)
{
    // In the 30 record the room takes 5 characters, date and time 8 each and the clear text 5,
    // then the charge follows: 000017.90 becomes 1790. Blank date and time give the rig's clock,
    // 260105 and 120000, and room 00101 loses its zeros. The 37 record has four more characters
    // before the article, which are skipped.
    const ReceiveCase cases[] = {
        {"30101  28.01.9710:21:01-0001000017.900",
         {R"(<PostSimple RoomNum="101" Date="970128" Time="102101" ClearText="-0001" TotalAmount="1790" PostType="C"/>)"}},
        {"3000101                -0001000000.00",
         {R"(<PostSimple RoomNum="101" Date="260105" Time="120000" ClearText="-0001" TotalAmount="0" PostType="C"/>)"}},
        {"30101  28.01.9710:21:01",
         {R"(<PostSimple RoomNum="101" Date="970128" Time="102101" TotalAmount="0" PostType="C"/>)"}},
        {"36101  28.01.9710:21:01COLA    000002.50Cola 0.3l",
         {R"(<PostSimple RoomNum="101" Date="970128" Time="102101" MinibarArticle="COLA" MinibarArtNum="1" TotalAmount="250" ClearText="Cola 0.3l" PostType="C"/>)"}},
        {"37101  28.01.9710:21:01xxxxWATER   000001.20Water",
         {R"(<PostSimple RoomNum="101" Date="970128" Time="102101" MinibarArticle="WATER" MinibarArtNum="1" TotalAmount="120" ClearText="Water" PostType="C"/>)"}},
        {"90101  28.01.9710:21:0101", {R"(<RoomEquipment RoomNum="101" RoomStatus="1"/>)"}},
        {"90101  28.01.9710:21:0100", {R"(<RoomEquipment RoomNum="101" RoomStatus="0"/>)"}},
        {"9100101                004205", {R"(<RoomEquipment RoomNum="101" UserID="0042" RoomStatus="5"/>)"}},
        {"60", {R"(<DataResync Date="260105" Time="120000" RequestType="40"/>)"}},
        {"02050126120000", {}},
        {"45", {}},
        {"", {}},
    };
    for (const ReceiveCase &c : cases) {
        startMen();
        // Drops what the start may have queued, so that the check at the end of the loop sees only
        // entries caused by this record.
        host.queued.clear();
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
        EXPECT_TRUE(host.queued.empty()) << c.record;
    }
}

TEST_F(MenTest, ABrokenDateOrAChargeWithoutPointIsPostedWithAWarning)
{
    startMen();
    // The bad date is replaced while the good time stays. The warning shows the date already
    // turned to year, month, day, so ab.cd.ef reads efcdab. A charge without a point is taken as
    // whole hundredths: 0000017 gives 17, not 1700.
    EXPECT_EQ(receive(QStringLiteral("30101  ab.cd.ef10:21:01-00010000017")),
              ActionTexts({R"(<PostSimple RoomNum="101" Date="260105" Time="102101" ClearText="-0001" TotalAmount="17" PostType="C"/>)"}));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error in date: \"efcdab\", using system date")));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseMENClass/GetCharge/ decimal point not found0000017")));
    // The record ends right after the date, so the time is empty and gets its own warning.
    receive(QStringLiteral("30101  28.01.97"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error in time: \"\", using system time")));
    EXPECT_TRUE(receive(QStringLiteral("99")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Unexpected record.")));
}

TEST_F(MenTest, TheDriverAnswersDateBillAndCheckoutRequestsItself)
{
    // The bill answer is the same with a multiplier of 100 because its amount is zero. Room 00101
    // is answered as 101, padded to five.
    const struct
    {
        const char *typeAttrs;
        const char *record;
        const char *answer;
    } cases[] = {{"", "01", "0205.01.2612:00:00"},
                 {"", "52101", "58101  N"},
                 {"", "5200101", "58101  N"},
                 {"", "50101", "56101  05.01.26000000.00"},
                 {"BillViewMultiply=\"100\"", "50101", "56101  05.01.26000000.00"}};
    for (const auto &c : cases) {
        startMen(QString::fromLatin1(c.typeAttrs));
        host.queued.clear();
        EXPECT_TRUE(receive(QString::fromLatin1(c.record)).isEmpty()) << c.record;
        EXPECT_EQ(queued(), QStringList{QString::fromLatin1(c.answer)}) << c.record;
        // Stops here if the queue is empty, since the lines below index its first entry.
        ASSERT_EQ(host.queued.size(), 1u);
        EXPECT_EQ(host.queued[0].priority, 4);
        EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Write to send queue: ") + QLatin1String(c.answer)));
        // The queued entry must survive the way out: passed back through the driver's send, it has
        // to yield the bare answer record again.
        EXPECT_EQ(send(host.queued[0].record), QStringList{QString::fromLatin1(c.answer)});
    }
}

TEST_F(MenTest, AnUndeliveredCheckOutIsKeptButARoomMoveIsNot)
{
    startMen();
    // Makes the sends that follow count as undelivered. The room move comes first, while nothing
    // is kept yet, so the check after it can only pass if the move itself stored nothing.
    sink.sendResultBits = 4;
    send(OutDoc(R"(<GuestOut RoomNum="101" SwapFlag="Y"/>)"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    const QString checkOut = OutDoc(R"(<GuestOut RoomNum="101"/>)");
    send(checkOut);
    QString kept;
    // What is kept is the whole action document, not the finished record, so it can run through
    // the driver again later.
    ASSERT_TRUE(GetLinkProtRec(QStringLiteral("QOR1"), kept));
    EXPECT_EQ(kept, checkOut);

    sink.sendResultBits = 0;
    // With delivery working again, the link start sends the kept check-out as its only record and
    // then removes it, so it does not go out a second time.
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("11101  ")});
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));

    // A document cut off in its first tag sends nothing, sets bit 0x40 in the result and is
    // reported once.
    qint32 result = 0;
    EXPECT_TRUE(send(QStringLiteral("<GuestIn"), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseMENClass/Send/")));
}

} // namespace
