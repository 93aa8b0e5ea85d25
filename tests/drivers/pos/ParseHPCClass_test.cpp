// The Hypercom point-of-sale driver on the rig: the terminal's sales, voids
// and refunds as PostRequests, the PMS's answers as 0210 replies, the
// network-management replies through the send road, the refusal of a
// message whose elements do not read whole, and card data kept off the
// monitor.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/HypercomMessage.h"
#include "drivers/pos/PosDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Turns hex digits into a string of bytes. Blanks are only there to group the digits and are
// removed first. Digits that cannot be read give an empty string, so a slip in a test message
// shows up as a failing case.
QString H(const char *digits)
{
    return HypercomMessage::fromHex(QString::fromLatin1(digits).remove(u' ')).value_or(QString());
}

// For the parts of a message that are plain characters, as opposed to the packed digits of H.
QString T(const char *text)
{
    return QString::fromLatin1(text);
}

// A 0200 with the processing code, the amount and the date (MMDD).
QString Sale(const char *code, const char *amount = "000000002500", const char *date = "0715")
{
    // The eight bytes after the type are a bitmap whose highest bit is element 1. Here 70 names
    // elements 2 to 4, 3C names 11 to 14, 04 names 22, 80 names 25, 28 names 35 and 37, and C0
    // names 41 and 42. The values must follow in that order without gaps, and changing one without
    // the bitmap shifts all that come after.
    return H("0200 703C048028C00000") + H("16 4103111111123456") + H(code) + H(amount) + H("000123 101500") + H(date)
           + H("2612 0051 00") + H("36 4103111111123456D2612101000000000000") + T("REF1        ") + T("TERM0001")
           + T("SHOP01         ");
}

// The PostRequest of Sale() with the amount and date given.
QString Request(const char *code, const char *amount, const char *date = "260715", const char *mmdd = "0715")
{
    // PostNum carries what the reply will need: the code, elements 11, 12, 13 and 37, and the last
    // six digits of the account number. The driver gets it back with the PostAnswer. Track2 is the
    // part of element 35 before the D, and padded text such as SHOP01 is trimmed.
    return ActionText(QStringLiteral(R"(<PostRequest CheckNum="REF1" CrossReference0="000123" CrossReference1="0051" )"
                                     R"(CrossReference2="00" Date="%1" PostNum="%2|000123|101500|%4|REF1|123456" )"
                                     R"(PostType="C" RequestType="2" SalesOutlet="SHOP01" Time="101500" )"
                                     R"(TotalAmount="%3" Track2="4103111111123456" WSNum="TERM0001"/>)")
                          .arg(QLatin1String(date), QLatin1String(code), QLatin1String(amount), QLatin1String(mmdd)));
}

// A read terminal message as its type and elements, "0210 3=000000 ...".
QString Shown(const QString &message)
{
    // Uses the driver's own reader, so a reply is compared by its elements and not by its padding.
    // The exact bytes are checked separately in the answer test.
    const std::optional<HypercomMessage::Reading> r = HypercomMessage::read(message);
    if (!r)
        return QStringLiteral("(none)");
    // The type is held as a number whose hex digits are those of the message, so 0x0210 prints as
    // 210 and is padded to 0210.
    QString text = QString::number(r->type, 16).rightJustified(4, u'0');
    for (const HypercomMessage::Element &e : r->elements)
        text += QStringLiteral(" %1=%2").arg(e.number).arg(e.value);
    // A failed reading still lists the elements read before it, followed by the number of the one
    // that failed.
    return r->failed ? text + QStringLiteral(" failed ") + QString::number(r->failed) : text;
}

class HpcTest : public DriverRig
{
protected:
    void SetUp() override
    {
        // Translation is off, so the requests expected here carry no PathId; a test class of its
        // own covers it.
        start(QStringLiteral("HPC"), RegisterPosDrivers, QStringLiteral("HPC_Use_PathId_Translation=\"N\""));
    }
    // The messages the driver put into the send road, read.
    QStringList queuedMessages() const
    {
        QStringList shown;
        for (const QString &message : queued())
            shown.append(Shown(message));
        return shown;
    }
    // A part of the line is enough, for lines whose full text is of no concern to the test.
    bool monShows(const QString &part) const
    {
        for (const MonLine &line : sink.mon)
            if (line.value.toString().contains(part))
                return true;
        return false;
    }
};

struct SaleCase
{
    QString message;
    QString action;   // empty: nothing is raised
    const char *line; // a type-2 line, or nullptr
};

TEST_F(HpcTest, SalesVoidsAndRefundsOfTheTerminalArePosted)
{
    // Codes 200000 and 020000 turn the sign, and a zero amount then reads -0. The rig's date is 5
    // January 2026: 1231 goes back to 2025, yet 0715, which also lies ahead of that date, stays in
    // 2026. So it is not enough for a date to lie ahead. With an empty bitmap there is no
    // processing code, which leaves two blanks in the line.
    const SaleCase cases[] = {
        {Sale("000000"), Request("000000", "2500"), nullptr},
        {Sale("200000"), Request("200000", "-2500"), nullptr},
        {Sale("020000", "000000000000"), Request("020000", "-0"), nullptr},
        {Sale("000000", "000000000000"), Request("000000", "0"), nullptr},
        // December read in January belongs to the year before.
        {Sale("000000", "000000002500", "1231"), Request("000000", "2500", "251231", "1231"), nullptr},
        {Sale("300000"), QString(), "Record 0x0200 with processing code 300000 currently not supported"},
        {Sale("010000"), QString(), "Record 0x0200 with processing code 010000 currently not supported"},
        {H("0200 0000000000000000"), QString(), "Record 0x0200 with processing code  currently not supported"},
        {H("0100 0000000000000000"), QString(), "Record 0x0100 (EFT authorization) currently not supported"},
        {H("0220 0000000000000000"), QString(), "Record 0x0220 (sales completion) currently not supported"},
        {H("0400 0000000000000000"), QString(),
         "Record 0x0400 (void charge) not supported. Record 0x200 should be used for void/reversals"},
        {H("0500 0000000000000000"), QString(), "Record 0x500 currently not supported"},
    };
    for (const SaleCase &c : cases) {
        // Queued messages pile up over several receives, so each case clears them before it looks.
        host.queued.clear();
        const QStringList expected = c.action.isEmpty() ? QStringList() : QStringList{c.action};
        EXPECT_EQ(receive(c.message), expected) << HypercomMessage::hex(c.message).toStdString();
        EXPECT_TRUE(sink.errors.empty());
        EXPECT_TRUE(sink.sent.isEmpty());
        // An accepted sale gets no reply yet. The terminal waits for the PMS's answer, so neither
        // a sent nor a queued message may show up here.
        EXPECT_TRUE(host.queued.empty());
        if (c.line)
            EXPECT_TRUE(sink.hasMon(MonErrMsg, QString::fromLatin1(c.line))) << c.line;
    }
    receive(Sale("000000"));
    EXPECT_TRUE(
        sink.hasMon(MonMessLvl4, QStringLiteral("Processing record type:200 Len:%1").arg(Sale("000000").size())));
    // Fewer than 10 bytes are no message.
    EXPECT_TRUE(receive(H("0200 703C048028C000")).isEmpty());
    // Two bytes of type and eight of bitmap are the least a message can have. Nine bytes are
    // dropped without even a monitor line.
    EXPECT_TRUE(sink.mon.empty());
}

// Also serves the network test below, where the reply is an approval.
struct RefusalCase
{
    QString message;
    const char *reply;
};

TEST_F(HpcTest, AMessageWhoseElementsDoNotReadWholeIsRefused)
{
    const QString sale = Sale("000000");
    // In the first case the length 25 needs 13 bytes, so element 2 would swallow the code and two
    // bytes of the amount; the reply therefore echoes nothing. In the second, elements 37, 41 and
    // 42 take 35 bytes at the end. Cutting 30 leaves 5 of the 12 of element 37, and only the
    // elements before it are echoed. In the third, element 41 has 4 of its 8 characters.
    const RefusalCase cases[] = {
        // The amount would have been read from the account number's bytes.
        {H("0200 7000000000000000") + H("25 4103111111123456") + H("000000 000000002500"), "0210 39=30"},
        // Cut inside element 37: what stood before it names the request.
        {sale.left(sale.size() - 30), "0210 3=000000 11=000123 12=101500 13=0715 39=30"},
        {H("0800 2020010000800000 920000 000007 0001") + T("TERM"), "0810 3=920000 11=000007 24=0001 39=30"},
    };
    for (const RefusalCase &c : cases) {
        host.queued.clear();
        // A refusal raises nothing for the PMS. The driver answers the terminal by itself, with 30
        // in element 39.
        EXPECT_TRUE(receive(c.message).isEmpty());
        EXPECT_EQ(queuedMessages(), QStringList{QString::fromLatin1(c.reply)});
        EXPECT_TRUE(monShows(QStringLiteral(" refused: field "))) << c.reply;
        EXPECT_TRUE(sink.errors.empty());
    }
}

struct AnswerCase
{
    const char *attrs;
    const char *reply; // the 0210 as read
};

TEST_F(HpcTest, ThePmsAnswerBecomesTheTerminalsReply)
{
    // PostNum is split at the bars into elements 3, 11, 12, 13, 37 and 38. Only an exact OK gives
    // 00 in element 39; NG, CO and even a lower-case ok give 51, and element 38 is then left out.
    // Short numbers are filled with zeros from the left, so 1 becomes 000001 and 2 becomes 000002.
    // Empty parts 12 and 13 take the clock's 120000 and 0105.
    const AnswerCase cases[] = {
        {R"(AnswerStat="OK" PostNum="000000|000123|101500|0715|REF1|123456" WSNum="TERM0001")",
         "0210 3=000000 11=000123 12=101500 13=0715 37=REF1 38=123456 39=00 41=TERM0001"},
        // Refused by the PMS: never an approval for the terminal.
        {R"(AnswerStat="NG" ClearText="Guest checked out" PostNum="000000|000123|101500|0715|REF1|123456" WSNum="TERM0001")",
         "0210 3=000000 11=000123 12=101500 13=0715 37=REF1 39=51 41=TERM0001"},
        {R"(AnswerStat="CO" PostNum="200000|000124|101600|0715|REF2|123456" WSNum="TERM0001")",
         "0210 3=200000 11=000124 12=101600 13=0715 37=REF2 39=51 41=TERM0001"},
        {R"(AnswerStat="ok" PostNum="000000|000123|101500|0715|REF1|123456" WSNum="TERM0001")",
         "0210 3=000000 11=000123 12=101500 13=0715 37=REF1 39=51 41=TERM0001"},
        // Nothing to build on: zeros, the current time and date.
        {R"(AnswerStat="OK" PostNum="")", "0210 3=000000 11=000000 12=120000 13=0105 37=0 38= 39=00 41=0"},
        {R"(AnswerStat="OK" PostNum="1|2|||R|12")", "0210 3=000001 11=000002 12=120000 13=0105 37=R 38=12 39=00 41=0"},
    };
    for (const AnswerCase &c : cases) {
        const QStringList sent = send(
            QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" %1/>)").arg(QLatin1String(c.attrs)));
        ASSERT_EQ(sent.size(), 1) << c.attrs;
        EXPECT_EQ(Shown(sent[0]), QString::fromLatin1(c.reply));
        EXPECT_TRUE(sink.errors.empty());
    }
    // Byte for byte: 37 and 41 padded with blanks, 38 right-aligned.
    const QStringList sent = send(QStringLiteral(
        R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" AnswerStat="OK" PostNum="000000|000123|101500|0715|REF1|3456"/>)"));
    ASSERT_EQ(sent.size(), 1);
    // In the bitmap, 20 names element 3, 38 names 11 to 13, 0E names 37 to 39 and 80 names 41. The
    // text is REF1 filled to 12, 3456 set right in 6, the 00 of element 39 and the 0 for the
    // absent WSNum filled to 8.
    EXPECT_EQ(sent[0], H("0210 2038 0000 0E80 0000 000000 000123 101500 0715") + T("REF1          3456000       "));
}

TEST_F(HpcTest, NetworkMessagesAreAnsweredThroughTheSendRoad)
{
    // The first message has no element 24, and its reply gets time and date from the clock. The
    // other two have it, and their replies echo it in place of 12 and 13. The last has no
    // processing code at all and is still answered.
    const RefusalCase cases[] = {
        {H("0800 2020000000000004 920000 000007") + H("0005") + T("HELLO"),
         "0810 3=920000 11=000007 12=120000 13=0105 39=00 62=HELLO"},
        {H("0800 2020010000800000 930000 000008 0001") + T("TERM0001"),
         "0810 3=930000 11=000008 24=0001 39=00 41=TERM0001"},
        {H("0800 0020010000800000 000009 0001") + T("TERM0001"), "0810 11=000009 24=0001 39=00 41=TERM0001"},
    };
    for (const RefusalCase &c : cases) {
        host.queued.clear();
        EXPECT_TRUE(receive(c.message).isEmpty());
        EXPECT_EQ(queuedMessages(), QStringList{QString::fromLatin1(c.reply)});
        ASSERT_EQ(host.queued.size(), 1u);
        EXPECT_EQ(host.queued[0].priority, 0);
    }
    // 62 goes back with its two length bytes.
    host.queued.clear();
    receive(cases[0].message);
    // The 00 in front is element 39. The length 0005 has to be sent again, as the terminal could
    // not tell the size of element 62 without it.
    EXPECT_TRUE(queued().value(0).endsWith(T("00") + H("0005") + T("HELLO")));
    // These codes get no reply, only a line on the monitor.
    for (const char *code : {"910000", "940000", "990000"}) {
        host.queued.clear();
        receive(H("0800 2020010000800000") + H(code) + H("000010 0001") + T("TERM0001"));
        EXPECT_TRUE(host.queued.empty()) << code;
        EXPECT_TRUE(sink.hasMon(
            MonErrMsg,
            QStringLiteral("Record 0x0800 with processing code %1 currently not supported").arg(QLatin1String(code))));
    }
    // The controller brings the reply back as DataThrough: sent unchanged.
    host.queued.clear();
    receive(cases[0].message);
    ASSERT_EQ(host.queued.size(), 1u);
    // Closes the circle: the queued record goes back in as the controller would send it, and the
    // reply must come out with the same elements.
    const QStringList sent = send(WithoutSchemaRef(host.queued[0].record));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(Shown(sent[0]), QString::fromLatin1(cases[0].reply));
}

TEST_F(HpcTest, CardDataNeverShowsInTheClear)
{
    const QString sale = Sale("000000");
    receive(sale);
    ASSERT_FALSE(sink.received.isEmpty());
    // Looks for the first ten digits of the account number, as its last six may be shown. Every
    // line is checked, whatever its level.
    for (const MonLine &line : sink.mon) {
        EXPECT_FALSE(line.value.toString().contains(QStringLiteral("4103111111")))
            << line.value.toString().toStdString();
    }
    EXPECT_TRUE(monShows(QStringLiteral(" Field No:41 Status:True Value: TERM0001")));
    // Only the start of the line is checked: the element is still reported, and the loop above
    // makes sure that its value is not in the clear.
    EXPECT_TRUE(monShows(QStringLiteral(" Field No:2 Status:True Value: ")));
    // The reply context keeps only the digits the reply shows.
    EXPECT_FALSE(sink.received[0].contains(QStringLiteral("4103111111123456|")));
    // The record line of the monitor.
    const QString shown = driver->GetMonMask(Variant::array({Variant(sale), Variant(sale)}));
    // The account number is packed two digits to a byte, so it can only be found in the hex form,
    // not in the text itself.
    EXPECT_FALSE(HypercomMessage::hex(shown).contains(QStringLiteral("4103111111123456")));
    EXPECT_TRUE(shown.contains(QStringLiteral("TERM0001")));
}

TEST_F(HpcTest, ALinkStartAnnouncesThreeSchemasWithoutPathId)
{
    host.linkState = LinkStartReq;
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    ASSERT_EQ(sink.received.size(), 5) << "description, two out, one in, LinkAlive";
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("InterfaceFamily=\"PO\"")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("VerNum=\"1.4\"")));
    EXPECT_TRUE(sink.received.join(u'\n').contains(QStringLiteral("DataThrough")));
    // Only the schema that declares Track2 is of interest. With the translation off it must not
    // offer a PathId, which the requests would then never fill.
    for (const QString &schema : sink.received)
        if (schema.contains(QStringLiteral("Track2")))
            EXPECT_FALSE(schema.contains(QStringLiteral("PathId")));
    EXPECT_TRUE(sink.received[4].startsWith(QStringLiteral("<LinkAlive")));
}

// Stands on the rig directly and not on HpcTest, whose SetUp would start the driver with the
// translation off.
class HpcPathIdTest : public DriverRig
{};

TEST_F(HpcPathIdTest, ThePathIdComesFromTheHotelIdInTheAccountNumber)
{
    // The second text adds the translation table: hotel id 03 leads to 7, and the default is 5.
    start(QStringLiteral("HPC"), RegisterPosDrivers, QStringLiteral("HPC_Use_PathId_Translation=\"Y\""),
          QStringLiteral("<PathId_Translation HPC_PathId_Translation_03=\"7\" HPC_PathId_Translation_Default=\"5\"/>"));
    // Sends the smallest sale that is posted, with just elements 2 and 3, and picks the PathId
    // from the request. "(none)" means that nothing was raised, while an empty result means a
    // request without a PathId.
    const auto pathId = [this](const char *account) {
        const QString message = H("0200 6000000000000000") + H("16") + H(account) + H("000000");
        const QStringList actions = receive(message);
        const QRegularExpression re(QStringLiteral("PathId=\"([^\"]*)\""));
        return actions.isEmpty() ? QStringLiteral("(none)") : re.match(actions[0]).captured(1);
    };
    // The hotel id is the third and fourth digit of the account number: 4103 gives 03 and finds 7,
    // while 4104 gives 04, which has no entry and takes the default.
    EXPECT_EQ(pathId("4103111111123456"), QStringLiteral("7"));
    EXPECT_EQ(pathId("4104111111123456"), QStringLiteral("5"));
    DeleteConf(typePath() + QStringLiteral("/PathId_Translation"), QStringLiteral("HPC_PathId_Translation_Default"));
    // With neither an entry nor a default the PathId falls back to 1. The default is deleted while
    // the driver runs, so the table is read again for the new message.
    EXPECT_EQ(pathId("4104111111123456"), QStringLiteral("1"));
}

} // namespace
