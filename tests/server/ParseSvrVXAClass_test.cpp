// The VXA posting link driven through its sink on virtual time: records it
// writes, answers it reads, the payment-method check and the request store.
#include "pmslink/LinkDriverFixture.h"
#include "support/FakeDriverHost.h"

#include "core/ControlHost.h"
#include "core/QorErrorModule.h"
#include "server/ParseSvrVXAClass.h"
#include "xml/XmlConfigModule.h"

#include <limits>

using namespace qor;
using namespace qortest;

namespace {

// Ends the header of a record; the two-character record type and the data follow it.
const QChar Stx(0x02);
// Type 0 followed by 16 blanks, 18 characters in all, without workstation header or STX. The same
// text serves as the ping sent and as its answer.
const QString Ping = QStringLiteral(" 0") + QString(16, u' ');

// Builds the configuration with the link's attributes on the inner PARSE node. The list holds the
// defaults for whatever the test does not give itself, so a test names just the attributes it is
// about.
QString Config(const QString &attrs = QString())
{
    const QString all
        = WithDefaultAttrs(attrs, {"PollTimer=\"180\"", "PathId=\"1\"", "SalesItemizerNum=\"16\"",
                                   "PostInfoLength=\"16\"", "GuestNotFoundMess=\"\"", "ChargeFormat=\"#0.00\"",
                                   "ChargeSeparator=\".\"", "RoomPaymethod=\"\"", "CcPaymethod=\"\""});
    return QStringLiteral("<QOR5><PMS1><PARSE FktLogo=\"PROTEL\" XmlPackEmptyAttr=\"Y\" XmlDecl=\"N\">"
                          "<PROTEL %1/></PARSE><COMM Layer1=\"TCP\"/></PMS1><QOR1/><GENERAL/></QOR5>")
        .arg(all);
}

// The namespace has to be the schema name that start() registers, because the outgoing record is
// matched to its schema by it. Inquiry follows the same rule.
QString Posting(const QString &attrs)
{
    return QStringLiteral("<PostRequest xmlns=\"x-schema:PostRequestSchema_I\" %1/>").arg(attrs);
}

QString Inquiry(const QString &attrs)
{
    return QStringLiteral("<PostInquiry xmlns=\"x-schema:PostInquirySchema_I\" %1/>").arg(attrs);
}

// An answer of the PMS: workstation header, system name, STX, type, data.
QString Answer(const QString &ws, const QString &type, const QString &data)
{
    // The workstation is padded on the left to two characters, so 1 becomes a blank and 1. A
    // longer number is not cut here; tests pass the two characters as they stand on the wire.
    return ws.rightJustified(2, u' ') + QStringLiteral("PMS             ") + Stx + type + data;
}

class VxaTest : public LinkDriverTest<ParseSvrVXAClass>
{
protected:
    // Brings the driver to an alive link with empty recordings. It may be called again in one
    // test, as the table of formats does, and then reads the new configuration into the same
    // driver.
    void start(const QString &attrs = QString(), const QString &itemFormat = QStringLiteral("GuestName\" \"RoomNum"))
    {
        conf = std::make_unique<ConfFile>(Config(attrs));
        // The item format contains double quotes, which would end the attribute if it were pasted
        // into the XML text above, so it is written through the configuration functions.
        WriteConf(QStringLiteral("./QOR5/PMS1/PARSE/PROTEL"), QStringLiteral("PostListItemFormat"), false, itemFormat);
        col.set(QStringLiteral("ObjName"), QStringLiteral("PMS1"));
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        // Init runs in state -3, before the link is alive; the state is set to 0, alive, once the
        // set-up is done.
        host.linkState = qint16(-3);
        driver.SetParseEvt(&sink);
        ASSERT_TRUE(driver.Init(col));
        driver.SetSchemaCache(driver.XmlOut(), driver.XmlIn());
        // The device side's schemas of the two requests offer more than
        // the built-in ones.
        QStringList posting = {QStringLiteral("WSNum"),         QStringLiteral("PostInformation"),
                               QStringLiteral("GuestName"),     QStringLiteral("PostListItemNum"),
                               QStringLiteral("PaymentMethod"), QStringLiteral("SalesOutlet"),
                               QStringLiteral("TotalAmount"),   QStringLiteral("CheckNum"),
                               QStringLiteral("Covers"),        QStringLiteral("Tip"),
                               QStringLiteral("Discount1")};
        for (int i = 1; i <= 20; ++i)
            posting.append(QStringLiteral("Subtotal%1").arg(i));
        // Added after SetSchemaCache so that these two schemas join the cache the driver was just
        // given.
        driver.XmlOut()->AddSchemaCache(
            qortest::XdrSchema(QStringLiteral("PostRequestSchema_I"), QStringLiteral("PostRequest"), posting));
        driver.XmlOut()->AddSchemaCache(
            qortest::XdrSchema(QStringLiteral("PostInquirySchema_I"), QStringLiteral("PostInquiry"),
                               {QStringLiteral("WSNum"), QStringLiteral("PostInformation"), QStringLiteral("PostNum"),
                                QStringLiteral("SalesOutlet"), QStringLiteral("PaymentMethod")}));
        // Errors of the set-up are reported here with their text, before the lists are cleared.
        // Afterwards a test can count errors and records from zero.
        for (const ErrorLine &e : sink.errors)
            ADD_FAILURE() << (e.source + QStringLiteral(": ") + e.descr).toStdString();
        host.linkState = qint16(0);
        sink.sent.clear();
        sink.received.clear();
        sink.errors.clear();
    }
    // Reads an attribute from the newest record handed up; there has to be one, since last() needs
    // a non-empty list. The word boundary keeps a name from matching the tail of a longer one. The
    // first match counts, and a missing attribute gives the same empty text as an empty one.
    QString lastReceivedAttr(const QString &name) const
    {
        const QString xml = sink.received.last();
        const QRegularExpression re(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(name));
        return re.match(xml).captured(1);
    }

    // Every error the driver reported, for the failure message.
    std::string errorText() const
    {
        QString text;
        for (const ErrorLine &e : sink.errors)
            text += e.source + QStringLiteral(": ") + e.descr + QLatin1Char('\n');
        return text.toStdString();
    }

    qortest::FakeDriverHost host;
};

TEST_F(VxaTest, InitReadsDivisorAndItemFormat)
{
    // The divisor is ten to the power of the zeros after the point: #0.000 gives 1000, while
    // #0.00## gives 100 because the # places do not count. No decimals, or an empty format, gives
    // 1. The last row takes the default #0.00. The separator is the text between the quotes, and
    // the order of the two names sets roomFirst.
    const struct
    {
        const char *attrs;
        const char *format;
        int divisor;
        const char *separator;
        bool roomFirst;
    } cases[] = {
        {"ChargeFormat=\"#0.000\"", "GuestName\" \"RoomNum", 1000, " ", false},
        {"ChargeFormat=\"#0\"", "GuestName\" \"RoomNum", 1, " ", false},
        {"ChargeFormat=\"\"", "GuestName\" \"RoomNum", 1, " ", false},
        {"ChargeFormat=\"#0.00##\"", "GuestName\"/\"RoomNum", 100, "/", false},
        {"", "RoomNum\"/\"GuestName", 100, "/", true},
    };
    for (const auto &c : cases) {
        // The sink is renewed for each row so that nothing recorded for one format is taken for
        // the next.
        sink = RecordingParseSink();
        start(QLatin1String(c.attrs), QLatin1String(c.format));
        EXPECT_EQ(driver.amountDivisor(), c.divisor) << c.attrs;
        EXPECT_EQ(driver.postListItemSeparator(), QLatin1String(c.separator)) << c.attrs;
        EXPECT_EQ(driver.roomNumBeforeName(), c.roomFirst) << c.attrs;
    }
    EXPECT_EQ(col.value(QStringLiteral("PmsHotelId")).toString(), QStringLiteral("PROTEL PMS1"));
}

TEST_F(VxaTest, InitFailsOnAFormatWithTooManyDecimals)
{
    // The set-up is written out because start() demands that Init succeeds. Five decimals are
    // refused, where the table above passes with three.
    conf = std::make_unique<ConfFile>(Config(QStringLiteral("ChargeFormat=\"#0.00000\"")));
    col.set(QStringLiteral("ObjName"), QStringLiteral("PMS1"));
    col.set(QStringLiteral("ObjForm"), Variant::object(&host));
    WriteConf(QStringLiteral("./QOR5/PMS1/PARSE/PROTEL"), QStringLiteral("PostListItemFormat"), false,
              QStringLiteral("GuestName"));
    driver.SetParseEvt(&sink);
    EXPECT_FALSE(driver.Init(col));
    ASSERT_EQ(sink.errors.size(), 1u);
    // The failure is to be shown to the user as a message box, and its source names the method in
    // which it arose.
    EXPECT_EQ(sink.errors[0].msgBox, 50);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseSvrVXAClass/Init/")));
}

TEST_F(VxaTest, LinkRecordsSendThePingAndItsAnswerStartsThePoll)
{
    start();
    // Back to the state before alive, since start() leaves the link alive and a ping answer would
    // then be dropped.
    host.linkState = qint16(-3);
    send(QStringLiteral("<LinkDescription Date=\"261219\" Time=\"080000\" RequestType=\"0\"/>"));
    ASSERT_TRUE(sink.errors.empty()) << errorText();
    send(QStringLiteral("<LinkStart Date=\"261219\" Time=\"080000\"/>"));
    // The list holds a single ping after both records, which shows that the LinkDescription with
    // RequestType 0 sent nothing.
    ASSERT_EQ(sentRecords(), QStringList{Ping}) << errorText();
    driver.Received(Ping);
    ASSERT_EQ(receivedRoots(), QStringList{QStringLiteral("LinkAlive")});
    ASSERT_TRUE(driver.pollTimer()->isEnabled());
    // The interval is the PollTimer value taken as milliseconds, so 1000 ticks make a poll every
    // 180 seconds of virtual time.
    EXPECT_EQ(driver.pollTimer()->interval(), 180);

    // Alive: a ping answer is dropped, and a poll goes out every 1000 ticks.
    host.linkState = qint16(0);
    driver.Received(Ping);
    EXPECT_EQ(sink.received.size(), 1);
    sink.sent.clear();
    // 999 ticks are one short of a poll; the next 180 milliseconds bring the thousandth.
    loop.advance(180 * 999);
    EXPECT_TRUE(sink.sent.empty());
    loop.advance(180);
    // The poll takes the controller's send road and comes back into Send.
    ASSERT_EQ(host.queued.size(), 1u);
    // The fake host just keeps the queued record, so the test plays the controller and passes it
    // to Send, from where it reaches the line.
    send(host.queued.back().record);
    EXPECT_EQ(sentRecords(), QStringList{Ping});

    // Not alive: ticks change nothing.
    host.linkState = qint16(-1);
    // The time that follows would be enough for two polls. An unchanged tick count shows that the
    // counter itself stands still, not merely that no poll was queued.
    const int ticks = driver.pollTickCount();
    loop.advance(180 * 2000);
    EXPECT_EQ(driver.pollTickCount(), ticks);
    EXPECT_EQ(host.queued.size(), 1u);
}

TEST_F(VxaTest, UnknownRecordsAreRefused)
{
    start();
    // The third record has the shape of an inquiry answer but letters where the workstation number
    // belongs. Each case must give one error of its own and hand nothing up.
    const QString cases[] = {
        QString(22, u'x'),                                                    // long, no "0"
        Answer(QStringLiteral("1"), QStringLiteral(" 0"), QString(30, u'x')), // full record of type 0
        QStringLiteral("AB") + QString(16, u' ') + Stx + QStringLiteral(" 1") + QString(16, u'x'),
    };
    for (const QString &record : cases) {
        sink.errors.clear();
        driver.Received(record);
        ASSERT_EQ(sink.errors.size(), 1u) << record.toStdString();
        EXPECT_EQ(sink.errors[0].number, Parse_InvRecType);
    }
    EXPECT_TRUE(sink.received.isEmpty());
}

TEST_F(VxaTest, InquiryRecordAndPostListAnswerCarryTheRequest)
{
    start();
    send(Inquiry(QStringLiteral("WSNum=\"123\" PostInformation=\"101\" PostNum=\"7\" SalesOutlet=\"2\"")));
    ASSERT_EQ(sink.sent.size(), 1u) << errorText();
    // Workstation 123 goes out as its last two digits, 23. The room is padded on the right to the
    // 16 characters of PostInfoLength and the PostNum on the left to four.
    const QString expected = QStringLiteral("23Morvane         ") + Stx + QStringLiteral(" 1 ")
                             + QStringLiteral("101").leftJustified(16) + QStringLiteral("   7");
    EXPECT_EQ(sink.sent[0].record, expected);

    // 40 data characters: two entries, the last 8 ignored.
    const QString data = QStringLiteral("Jon Doe      101") + QStringLiteral("Ann Lee      102") + QString(8, u'z');
    // An entry takes 16 characters: twelve for the name, one for the separator and three for the
    // room here. The blanks that pad the name are kept.
    driver.Received(Answer(QStringLiteral("23"), QStringLiteral(" 1"), data));
    ASSERT_EQ(receivedRoots(), QStringList{QStringLiteral("PostList")});
    const QString xml = sink.received.last();
    EXPECT_EQ(xml.count(QStringLiteral("<PostListItem")), 2) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("RoomNum=\"101\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("GuestName=\"Jon Doe     \""))) << xml.toStdString();
    // The sales outlet is not in the PMS's record. It comes from the stored inquiry of workstation
    // 23, which the answer then removes from the store.
    EXPECT_EQ(lastReceivedAttr(QStringLiteral("SalesOutlet")), QStringLiteral("2"));
    EXPECT_EQ(driver.pendingRequests(), 0);
}

TEST_F(VxaTest, PostingRecordLayoutAndSums)
{
    // With four itemizers the fourth field collects Subtotal4 and those above it: 100 + 50 + 25 is
    // 175, written as 1.75.
    start(QStringLiteral("SalesItemizerNum=\"4\""));
    send(Posting(QStringLiteral("WSNum=\"5\" PostInformation=\"101\" GuestName=\"Doe\" PostListItemNum=\"1\" "
                                "PaymentMethod=\"16\" TotalAmount=\"1234\" Subtotal4=\"100\" Subtotal5=\"50\" "
                                "Subtotal20=\"25\" CheckNum=\"42\"")));
    ASSERT_EQ(sink.sent.size(), 1u) << sink.errors.size();
    const QString record = sink.sent[0].record;
    // 19 + 3 + 16 + 4 + 16 + 1 + 26 + 3 + 10 + 4 * 10 + 30 + 4 * 10 + 10
    EXPECT_EQ(record.size(), 218);
    EXPECT_TRUE(record.startsWith(QStringLiteral(" 5Morvane"))) << record.toStdString();
    // The parts before the first amount add up to 88. The total fills 88 to 97, three subtotals of
    // ten characters follow, and the fourth starts at 128.
    const int amounts = 19 + 3 + 16 + 4 + 16 + 1 + 26 + 3;
    EXPECT_EQ(record.mid(amounts, 10), QStringLiteral("     12.34"));
    EXPECT_EQ(record.mid(amounts + 10 + 30, 10), QStringLiteral("      1.75"));
}

TEST_F(VxaTest, AmountsThatDoNotFitOrHaveNoFieldAreRefused)
{
    start();
    // Amounts are whole hundredths here. Each of these is refused with an answer of status UR made
    // by the driver itself, and nothing reaches the line.
    const char *cases[] = {
        "TotalAmount=\"123456789012\"",    // 1234567890.12 has more than nine digits
        "TotalAmount=\"100\" Tip=\"200\"", // no field for a tip
        // A tip beyond 64 bits is still a tip, never one of 0.
        "TotalAmount=\"100\" Tip=\"1e19\"",
        // A total beyond 64 bits has more than nine digits too.
        "TotalAmount=\"1e19\"",
    };
    for (const char *amounts : cases) {
        sink.sent.clear();
        sink.received.clear();
        send(Posting(QStringLiteral("WSNum=\"%1\" PostInformation=\"101\" PostListItemNum=\"1\" %2")
                         .arg(QString::number(sink.errors.size() + 1), QLatin1String(amounts))));
        EXPECT_TRUE(sink.sent.empty()) << amounts;
        ASSERT_EQ(receivedRoots(), QStringList{QStringLiteral("PostAnswer")}) << amounts;
        EXPECT_EQ(lastReceivedAttr(QStringLiteral("AnswerStat")), QStringLiteral("UR")) << amounts;
    }
    // A refused posting must not stay in the store, where a later answer could be matched to it.
    EXPECT_EQ(driver.pendingRequests(), 0);
}

// Amounts are added as 32-bit integers: a sum that passes 32 bits on the
// way, or an amount beyond them, is the overflow error of the posting and
// nothing goes out, never a sum worked out wider; a single amount beyond 32
// bits with nothing added is refused as too long for its field, never sent
// as what is left of it after wrapping round.
TEST_F(VxaTest, AmountsAreAddedAsThirtyTwoBitIntegers)
{
    start(QStringLiteral("SalesItemizerNum=\"4\""));
    // Offset of the fourth subtotal: 88 characters before the amounts, ten for the total and
    // thirty for the first three subtotals, which is 128.
    const int subtotal4 = 19 + 3 + 16 + 4 + 16 + 1 + 26 + 3 + 10 + 3 * 10;
    // The order of adding matters. 2147483647 - 2147483647 + 100 stays in range and gives 1.00,
    // while 2147483647 + 2147483647 - 4294967194 is also 100 but leaves the range at the second
    // step and fails. In the second row -2147483548 - 100 is exactly the lowest 32-bit value,
    // which is still allowed, and the end result is -1, written as -0.01.
    const struct
    {
        const char *amounts;
        const char *field;  // null: not sent
        bool overflow;      // the overflow error, else refused with "UR"
    } cases[] = {
        {"Subtotal4=\"2147483647\" Subtotal5=\"-2147483647\" Subtotal6=\"100\"", "      1.00", false},
        // The smallest 32-bit sum on the way.
        {"Subtotal4=\"-2147483548\" Subtotal5=\"-100\" Subtotal6=\"2147483647\"", "     -0.01", false},
        // 2^32 + 100 hundredths; wrapped round 32 bits it would be 1.00.
        {"Subtotal4=\"4294967396\"", nullptr, false},
        {"Subtotal4=\"2147483647\" Subtotal5=\"2147483647\" Subtotal6=\"-4294967194\"", nullptr, true},
        {"Subtotal4=\"2147483647\" Subtotal5=\"1\"", nullptr, true},
        {"Subtotal4=\"100\" Subtotal5=\"2147483648\"", nullptr, true},
        {"Subtotal4=\"4294967396\" Subtotal5=\"-4294967296\"", nullptr, true},
        // A first amount beyond 64 bits is a number beyond 32 bits, never
        // one that counts as 0 beside the amount added to it.
        {"Subtotal4=\"1e19\" Subtotal5=\"100\"", nullptr, true},
        {"Subtotal4=\"-1e19\" Subtotal5=\"100\"", nullptr, true},
        {"Subtotal4=\"9.3e18\" Subtotal5=\"100\"", nullptr, true},
    };
    int ws = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amounts);
        sink.sent.clear();
        sink.received.clear();
        sink.errors.clear();
        // Each case gets a workstation of its own, so a request still waiting from an earlier case
        // cannot play a part.
        send(Posting(QStringLiteral("WSNum=\"%1\" PostInformation=\"101\" PostListItemNum=\"1\" %2")
                         .arg(QString::number(++ws), QLatin1String(c.amounts))));
        if (c.field) {
            ASSERT_EQ(sink.sent.size(), 1u) << errorText();
            EXPECT_EQ(sink.sent[0].record.mid(subtotal4, 10), QLatin1String(c.field));
            continue;
        }
        // The text after the check is evaluated just when the check fails, so reading the first
        // sent record is valid there.
        EXPECT_TRUE(sink.sent.empty()) << sink.sent[0].record.toStdString();
        if (c.overflow) {
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
            EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseSvrVXAClass/XmlToVXA/")))
                << sink.errors[0].source.toStdString();
            // An overflow is reported as an error alone. Unlike a refusal it hands no PostAnswer
            // up to the device side.
            EXPECT_TRUE(receivedRoots().isEmpty());
        } else {
            ASSERT_EQ(receivedRoots(), QStringList{QStringLiteral("PostAnswer")});
            EXPECT_EQ(lastReceivedAttr(QStringLiteral("AnswerStat")), QStringLiteral("UR"));
        }
    }
}

// The smallest amount of 64 bits in a charge format without decimals has
// more digits than a field holds; its digits are found without a negation
// that has no place in 64 bits.
TEST_F(VxaTest, TheSmallestAmountOfSixtyFourBitsDoesNotFitAField)
{
    start(QStringLiteral("ChargeFormat=\"#0\""));
    // A divisor of 1 means the number is written as it is, so the digits counted are those of the
    // amount itself.
    ASSERT_EQ(driver.amountDivisor(), 1);
    QString text;
    EXPECT_FALSE(driver.FormatPostAmount(std::numeric_limits<qint64>::min(), text));
    // Nine digits and a minus sign fill the ten characters of a field exactly, so this is the
    // longest text that still fits.
    EXPECT_TRUE(driver.FormatPostAmount(-123456789, text));
    EXPECT_EQ(text, QStringLiteral("-123456789"));
}

TEST_F(VxaTest, PaymentMethodsAndOutlets)
{
    // Entries are separated by a bar, with the payment method before the comma and its sales
    // outlets after it. Method 16 passes with outlet 2 and fails with outlet 3, and 101 is not
    // listed at all. A missing outlet or a missing payment method is not held against the posting.
    start(QStringLiteral("RoomPaymethod=\"16,1:2|116,1:2\""));
    const struct
    {
        const char *attrs;
        bool goesOut;
    } cases[] = {
        {"PaymentMethod=\"16\" SalesOutlet=\"2\"", true},
        {"PaymentMethod=\"16\" SalesOutlet=\"3\"", false},
        {"PaymentMethod=\"16\"", true},
        {"PaymentMethod=\"101\"", false},
        {"", true},
    };
    int ws = 1;
    for (const auto &c : cases) {
        sink.sent.clear();
        sink.received.clear();
        send(Posting(QStringLiteral("WSNum=\"%1\" PostInformation=\"101\" PostListItemNum=\"1\" %2")
                         .arg(ws++)
                         .arg(QLatin1String(c.attrs))));
        EXPECT_EQ(sink.sent.size(), c.goesOut ? 1u : 0u) << c.attrs;
        if (!c.goesOut) {
            // The driver gives this answer itself, with status IA in place of the UR used for
            // requests that cannot be written.
            EXPECT_EQ(lastReceivedAttr(QStringLiteral("AnswerStat")), QStringLiteral("IA"));
            EXPECT_EQ(lastReceivedAttr(QStringLiteral("ClearText")), QStringLiteral("Invalid account"));
        }
    }
}

TEST_F(VxaTest, PostListItemNumMustBeOneToNine)
{
    start();
    // One below the range, one above it and a text that is not a number; all three are treated
    // alike, with no fallback to the first item.
    for (const char *item : {"0", "10", "x"}) {
        sink.received.clear();
        send(Posting(
            QStringLiteral("WSNum=\"1\" PostInformation=\"101\" PostListItemNum=\"%1\"").arg(QLatin1String(item))));
        EXPECT_TRUE(sink.sent.empty()) << item;
        EXPECT_EQ(lastReceivedAttr(QStringLiteral("AnswerStat")), QStringLiteral("UR")) << item;
    }
}

// The store is keyed by the two characters on the wire, not by the full workstation number. 105
// and 205 both become 05, while 5 becomes a blank and 5, so the four postings leave two entries.
TEST_F(VxaTest, RequestStoreKeepsOnePerWorkstationAndExpires)
{
    start();
    send(Posting(QStringLiteral("WSNum=\"105\" PostInformation=\"101\" PostListItemNum=\"1\" CheckNum=\"1\"")));
    ASSERT_EQ(sink.sent.size(), 1u) << errorText();
    // Workstation 5 is told apart on the wire (" 5" against "05").
    send(Posting(QStringLiteral("WSNum=\"5\" PostInformation=\"101\" PostListItemNum=\"1\"")));
    EXPECT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(driver.pendingRequests(), 2);
    // Workstation 205 is named "05" on the wire as 105 is: its request goes
    // out and takes the place of the one still waiting, as does a second
    // posting of workstation 105.
    send(Posting(QStringLiteral("WSNum=\"205\" PostInformation=\"102\" PostListItemNum=\"1\"")));
    send(Posting(QStringLiteral("WSNum=\"105\" PostInformation=\"103\" PostListItemNum=\"1\"")));
    EXPECT_EQ(sink.sent.size(), 4u);
    EXPECT_TRUE(sink.received.empty()) << "nothing is refused";
    EXPECT_EQ(driver.pendingRequests(), 2);

    // The answer takes the request of "05" and frees its entry.
    driver.Received(Answer(QStringLiteral("05"), QStringLiteral(" 2"), QStringLiteral("Doe Jon      101")));
    ASSERT_EQ(receivedRoots(), QStringList{QStringLiteral("PostAnswer")});
    EXPECT_EQ(lastReceivedAttr(QStringLiteral("AnswerStat")), QStringLiteral("OK"));
    EXPECT_EQ(lastReceivedAttr(QStringLiteral("RoomNum")), QStringLiteral("101"));
    // The entry of workstation 5 is the one left; it is the one that has to expire below.
    EXPECT_EQ(driver.pendingRequests(), 1);

    // Unanswered, a request expires: the store stays bounded.
    loop.advance(int(ParseSvrVXAClass::RequestTimeOutMs) + 1);
    send(Posting(QStringLiteral("WSNum=\"205\" PostInformation=\"104\" PostListItemNum=\"1\"")));
    EXPECT_EQ(sink.sent.size(), 5u);
    EXPECT_EQ(driver.pendingRequests(), 1);
}

TEST_F(VxaTest, PostingAnswersAndTheLearntGuestNotFoundText)
{
    start();
    const QString path = QStringLiteral("./QOR5/PMS1/PARSE/PROTEL");
    // The first character of the data decides the outcome: a question mark means the request could
    // not be processed. No request is waiting in this test, and the answer is handed up all the
    // same.
    driver.Received(Answer(QStringLiteral("1"), QStringLiteral(" 2"), QStringLiteral("?") + QString(17, u' ')));
    EXPECT_EQ(lastReceivedAttr(QStringLiteral("AnswerStat")), QStringLiteral("UR"));
    EXPECT_EQ(lastReceivedAttr(QStringLiteral("ClearText")), QStringLiteral("Unprocessible request, no retry"));

    // A slash marks a refusal with a text. The driver keeps that text without the slash and the
    // blanks that pad it, and the check on the configuration shows that it lives in the driver
    // alone.
    driver.Received(Answer(QStringLiteral("1"), QStringLiteral(" 2"), QStringLiteral("/Room unoccupied  ")));
    EXPECT_EQ(lastReceivedAttr(QStringLiteral("AnswerStat")), QStringLiteral("NG"));
    EXPECT_EQ(driver.guestNotFoundMess(), QStringLiteral("Room unoccupied"));
    // Never written into the configuration.
    EXPECT_EQ(ReadConf(path, QStringLiteral("GuestNotFoundMess")), QString());

    // This is an inquiry answer, normally a list of guests. Its data equals the text learnt above
    // apart from the padding, so it is read as a refusal and goes up as a PostAnswer. The clear
    // text keeps the blank.
    driver.Received(Answer(QStringLiteral("1"), QStringLiteral(" 1"), QStringLiteral("Room unoccupied ")));
    EXPECT_EQ(receivedRoots().last(), QStringLiteral("PostAnswer"));
    EXPECT_EQ(lastReceivedAttr(QStringLiteral("ClearText")), QStringLiteral("Room unoccupied "));
}

TEST_F(VxaTest, LinkDescriptionAnswersWithTheConfiguration)
{
    start(QStringLiteral("RoomPaymethod=\"16,1:2|116,1:2\" CcPaymethod=\"101\" PathId=\"2\""));
    // The description is loaded into the driver's own document as well as sent, so the two agree
    // on the request type.
    driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription RequestType=\"1121\"/>"));
    send(QStringLiteral("<LinkDescription Date=\"261219\" Time=\"080000\" RequestType=\"1121\"/>"));
    ASSERT_EQ(receivedRoots(), QStringList{QStringLiteral("LinkPmsConf")});
    // The payment methods are reduced to their numbers here, 16 and 116, whereas DefRef6 below
    // carries the full room entries followed by the card method 101.
    EXPECT_EQ(lastReceivedAttr(QStringLiteral("RoomPayMethod")), QStringLiteral("16,116"));
    EXPECT_EQ(lastReceivedAttr(QStringLiteral("DefRef4")), QStringLiteral("1.1"));
    EXPECT_EQ(lastReceivedAttr(QStringLiteral("PathId")), QStringLiteral("2"));
    EXPECT_EQ(lastReceivedAttr(QStringLiteral("DefRef6")), QStringLiteral("16,1:2|116,1:2|101"));
    EXPECT_EQ(lastReceivedAttr(QStringLiteral("DefRef9")), QStringLiteral("PosGfnInPI:1|PmsPrnConf:0"));
    // The answer is made from the configuration alone, so the PMS is not asked.
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(VxaTest, UnsupportedRequestsAreAnsweredNotEnabled)
{
    start();
    // A request type that has an answer record is refused through it, with status NF.
    send(QStringLiteral("<GuestBillRequest xmlns=\"x-schema:GuestBillRequestSchema_I\" RoomNum=\"101\"/>"));
    EXPECT_TRUE(sink.sent.empty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(RootOf(sink.received.last()), QStringLiteral("GuestBillBalance"));
    EXPECT_EQ(lastReceivedAttr(QStringLiteral("AnswerStat")), QStringLiteral("NF"));
    sink.errors.clear();
    // The cancel request is refused in another way: it ends in an error, not in an answer record.
    send(QStringLiteral("<CancelRequest WSNum=\"1\"/>"));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_NotSupported);
}

} // namespace

namespace {

// The simulation entries of the object window: an inquiry of the device
// side, offered with its simulation values, goes out as its VXA record; on
// the receive side the user puts the PMS's record in place of the sample,
// which shows as received and is read as the PMS's; Cancel does neither.
TEST_F(VxaTest, TheSimulationEntriesSendTheRequestAndReadTheRecordInPlaceOfTheSample)
{
    start();
    // The entries are numbered from 1 and the schema numbers from 0, hence the added 1. A schema
    // number of -1 would give 0 and stop the test at the checks below.
    const qint16 inquiry = qint16(driver.XmlOut()->GetSchemaNum(QStringLiteral("PostInquirySchema_I")) + 1);
    const qint16 postList = qint16(driver.XmlIn()->GetSchemaNum(QStringLiteral("PostListSchema_O")) + 1);
    ASSERT_GT(inquiry, 0);
    ASSERT_GT(postList, 0);
    // Takes the place of the entry window: it notes the text offered in shown and returns what
    // edit makes of it. It is not passed to the driver, so it just has to exist while the entries
    // are used.
    ScriptedRecordEntry form;
    // Fills in the attributes that are offered empty with the values of the inquiry test above, so
    // the same record must result. An attribute that is missing or already has a value is left
    // unchanged.
    form.edit = [](const QString &text) {
        QString edited = text;
        return edited.replace(QStringLiteral("WSNum=\"\""), QStringLiteral("WSNum=\"123\""))
            .replace(QStringLiteral("PostInformation=\"\""), QStringLiteral("PostInformation=\"101\""))
            .replace(QStringLiteral("PostNum=\"\""), QStringLiteral("PostNum=\"7\""))
            .replace(QStringLiteral("SalesOutlet=\"\""), QStringLiteral("SalesOutlet=\"2\""));
    };
    qint16 number = inquiry;
    driver.WriteSimRec(number);
    ASSERT_EQ(form.shown.size(), 1);
    ASSERT_EQ(sink.sent.size(), 1u) << errorText();
    EXPECT_EQ(sink.sent[0].record, QStringLiteral("23Morvane         ") + Stx + QStringLiteral(" 1 ")
                                       + QStringLiteral("101").leftJustified(16) + QStringLiteral("   7"));

    const QString answer
        = Answer(QStringLiteral("23"), QStringLiteral(" 1"),
                 QStringLiteral("Jon Doe      101") + QStringLiteral("Ann Lee      102") + QString(8, u'z'));
    // The sample is thrown away and the PMS's record returned in its place. The lambda refers to
    // answer, which therefore has to outlive this use.
    form.edit = [&answer](const QString &) { return answer; };
    sink.mon.clear();
    number = postList;
    driver.ReadSimRec(number);
    ASSERT_EQ(form.shown.size(), 2);
    EXPECT_TRUE(form.shown[1].startsWith(QStringLiteral("<PostList"))) << form.shown[1].toStdString();
    // The monitor may carry other lines as well, so the test looks for one of type 8 with exactly
    // the entered record.
    bool shown = false;
    for (const MonLine &line : sink.mon)
        shown = shown || (line.type == 8 && line.value.toString() == answer);
    EXPECT_TRUE(shown) << "the record shows as the PMS's";
    ASSERT_EQ(receivedRoots(), QStringList{QStringLiteral("PostList")}) << errorText();
    // The simulated answer carries no outlet. The 2 comes from the inquiry sent in the first half,
    // which was still waiting for workstation 23, so the two halves cannot change places.
    EXPECT_EQ(lastReceivedAttr(QStringLiteral("SalesOutlet")), QStringLiteral("2"));
    EXPECT_EQ(driver.pendingRequests(), 0);

    // An empty text stands for Cancel.
    form.edit = [](const QString &) { return QString(); };
    sink.sent.clear();
    sink.received.clear();
    sink.mon.clear();
    for (bool outgoing : {false, true}) {
        number = outgoing ? inquiry : postList;
        outgoing ? driver.WriteSimRec(number) : driver.ReadSimRec(number);
    }
    // Two more texts were offered, which shows that both entries did open and that it was the
    // cancelling that kept anything from being sent, read or shown.
    EXPECT_EQ(form.shown.size(), 4);
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_TRUE(sink.received.isEmpty());
    for (const MonLine &line : sink.mon)
        EXPECT_NE(line.type, 8);
}

} // namespace
