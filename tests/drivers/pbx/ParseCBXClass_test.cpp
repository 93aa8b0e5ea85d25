// The CBX driver on the rig: actions to packed-decimal records with the
// running sequence digit, the switch's room, minibar, call and link records
// (unpacked) to actions and queued acknowledgements, and the keep-alive
// record through the send queue.
#include "drivers/common/DriverRig.h"

#include "core/RecordFields.h"
#include "drivers/pbx/ParseCBXClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// One character per byte, which is how the driver's packed records are held.
QString Bytes(std::initializer_list<int> codes)
{
    QString text;
    for (int c : codes)
        text.append(QChar(c));
    return text;
}

class CbxTest : public DriverRig
{
protected:
    // Each test has to call this before it touches the driver, as this fixture has no SetUp that
    // starts one. The option name must keep its spelling, since it is the key given to the driver.
    void startLength(const char *length)
    {
        start(QStringLiteral("CBX"), RegisterPbxDrivers, QStringLiteral("CBX_RoomNumLenght=\"%1\"").arg(length));
    }
    // The digit texts of the records sent.
    QStringList sendDigits(const char *xml, qint32 *result = nullptr)
    {
        QStringList digits;
        for (const QString &record : send(OutDoc(xml), result))
            digits.append(UnpackDigits(record, 0));
        return digits;
    }
    QStringList receiveDigits(const QString &digits) { return receive(PackDigits(digits, 0)); }
    // The cast holds only after startLength has created the CBX driver. It gives access to
    // collections(), which the minibar test needs.
    ParseCBXClass &cbx() { return static_cast<ParseCBXClass &>(*driver); }
};

TEST_F(CbxTest, ActionsBecomePackedRecordsWithTheSequenceDigit)
{
    startLength("4");
    EXPECT_EQ(send(OutDoc(R"(<GuestIn RoomNum="123"/>)")), QStringList{Bytes({0x16, 0xA1, 0x23, 0xA1, 0xFF})});
    struct Case
    {
        const char *action;
        QStringList digits; // "0" unpacks from 0xA, "?" from 0xF
    };
    // The third digit counts on through the table, and actions without a record use none of it. A
    // sharer's check-out sends nothing unless it is a swap. Class of service and message lamp go
    // out as separate records with a digit each, 3 and 4 in the first case. Values with a leading
    // "*" are left out, so the case with two of them sends nothing.
    const Case cases[] = {
        {R"(<GuestOut RoomNum="123"/>)", {"16122301??"}},
        {R"(<GuestOut RoomNum="123" GuestShareflag="Y"/>)", {}},
        {R"(<GuestOut RoomNum="123" GuestShareflag="Y" SwapFlag="Y"/>)", {"16222301??"}},
        {R"(<RoomEquipment RoomNum="123" ClassofService="0" MessageLightstatus="1"/>)", {"1531230101????", "13412301"}},
        {R"(<RoomEquipment RoomNum="123" ClassofService="2" MessageLightstatus="0"/>)", {"1551230100????", "13622301"}},
        {R"(<RoomEquipment RoomNum="123" ClassofService="*1" MessageLightstatus="*1"/>)", {}},
        {R"(<DataresyncStart/>)", {"7073??"}},
        {R"(<DataThrough Cryptogram="SendDbSwapEnd"/>)", {"7084??"}},
        {R"(<DataThrough Cryptogram="SendAliveRecord"/>)", {"709???"}},
        // After 9 the digit starts again at 0; a pass-through record takes it.
        {R"(<DataThrough Cryptogram="1159230100"/>)", {"1109230100"}},
        {R"(<PostAnswer RoomNum="123"/>)", {}},
    };
    for (const Case &c : cases) {
        QStringList expected;
        // UnpackDigits returns the filling nibble as 0x0f, so the "?" of the table is turned into
        // that character before comparing.
        for (const QString &d : c.digits)
            expected.append(QString(d).replace(u'?', QChar(0x0f)));
        EXPECT_EQ(sendDigits(c.action), expected) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(CbxTest, EightDigitRoomsAndFailures)
{
    startLength("8");
    // With eight places room 1234 becomes 00001234 and goes out as 34120000. The received record
    // is turned back the same way and its leading zeros are dropped.
    EXPECT_EQ(sendDigits(R"(<GuestIn RoomNum="1234"/>)"),
              QStringList{QStringLiteral("160134120000??").replace(u'?', QChar(0x0f))});
    EXPECT_EQ(receiveDigits(QStringLiteral("110234120000000000")),
              ActionTexts({R"(<RoomEquipment RoomNum="1234" RoomStatus="2"/>)"}));
    qint32 result = 0;
    // A lamp status of "X" fails on its own: the class of service record still goes out, and the
    // failure shows as bit 0x40 of the result.
    EXPECT_EQ(sendDigits(R"(<RoomEquipment RoomNum="1" ClassofService="0" MessageLightstatus="X"/>)", &result).size(),
              1);
    EXPECT_EQ(result & 0x40, 0x40);
    // Two characters have no third place for the sequence digit. The pass-through is refused with
    // the same bit and nothing is sent.
    EXPECT_TRUE(send(OutDoc(R"(<DataThrough Cryptogram="12"/>)"), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
}

TEST_F(CbxTest, RoomStatusIsRaisedAndAcknowledgedThroughTheQueue)
{
    startLength("4");
    // Type 11, the switch's sequence digit 5, status 2, room 0123 as 2301.
    EXPECT_EQ(receiveDigits(QStringLiteral("11522301000000")),
              ActionTexts({R"(<RoomEquipment RoomNum="123" RoomStatus="2"/>)"}));
    // The acknowledgement repeats the record with 9 in place of the status digit. It is queued
    // with the switch's sequence digit 5 still in it.
    ASSERT_EQ(queued(), QStringList{QStringLiteral("11592301000000")});
    EXPECT_EQ(host.queued.back().priority, 0);
    // Type 12 carries the room after a first field of L digits.
    host.queued.clear();
    // The 9999 fills the first field of four digits, and the room is read from the closing 2301.
    EXPECT_EQ(receiveDigits(QStringLiteral("125399990000002301")),
              ActionTexts({R"(<RoomEquipment RoomNum="123" RoomStatus="3"/>)"}));
    EXPECT_EQ(queued(), QStringList{QStringLiteral("125999990000002301")});
    // Its acknowledgement goes with our sequence digit.
    const QStringList sent = send(host.queued.back().record);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(UnpackDigits(sent[0], 0), QStringLiteral("120999990000002301"));
}

TEST_F(CbxTest, MinibarPostingsAreCollectedPerRoom)
{
    startLength("4");
    // The data: 16 digits with their pairs reversed; user 4711, then groups
    // article (2), "0", count.
    const auto part = [](char f, const char *room, const char *data) {
        return QStringLiteral("191") + QChar::fromLatin1(f) + QLatin1String(room)
               + ReverseChunks(QString::fromLatin1(data).leftJustified(16, u'?'), 2);
    };
    // Holds user 4711 and one group, article 12 and count 3. The other eight digits are filling.
    EXPECT_TRUE(receiveDigits(part('0', "2301", "47111203")).isEmpty());
    EXPECT_TRUE(receiveDigits(part('3', "2301", "2501")).isEmpty());
    // A continuation for a room without an open collection is dropped and does not open one, so
    // the count below stays 1.
    EXPECT_TRUE(receiveDigits(part('3', "0201", "9901")).isEmpty()) << "no collection for room 102";
    EXPECT_EQ(cbx().collections(), 1);
    // Closing raises what was collected. The articles 25 and 33 came in later parts, behind the
    // filling of the first, and so are not posted.
    const QStringList postings = receiveDigits(part('7', "2301", "3302"));
    const auto posting = [](const char *article, const char *count) {
        return ActionText(
            QStringLiteral(
                R"(<PostSimple RoomNum="123" PostType="M" Date="260105" Time="120000" UserID="4711" MinibarArticle="%1" MinibarArtNum="%2"/>)")
                .arg(QLatin1String(article), QLatin1String(count)));
    };
    // The filling of the first record ends the groups there.
    EXPECT_EQ(postings, QStringList{posting("12", "3")});
    // The acknowledgement is cut to eight digits, the head with 9 in the fourth place and the
    // room. Its priority is 2, where a room status has 0.
    EXPECT_EQ(queued().last(), QStringLiteral("19192301"));
    EXPECT_EQ(host.queued.back().priority, 2);
    EXPECT_EQ(cbx().collections(), 0);

    // F drops a collection; a group whose third character is not "0" ends.
    EXPECT_TRUE(receiveDigits(part('0', "2301", "4711")).isEmpty());
    EXPECT_TRUE(receiveDigits(part('F', "2301", "")).isEmpty());
    EXPECT_EQ(cbx().collections(), 0);
    // A closing part without an open collection is posted from its own data. After 12 0 3 comes 55
    // 1, whose third digit is not "0", so the reading stops after one article.
    EXPECT_EQ(receiveDigits(part('7', "2301", "47111203551?")), QStringList{posting("12", "3")});
    EXPECT_EQ(queued().last(), QStringLiteral("19192301"));
    EXPECT_TRUE(receiveDigits(part('8', "2301", "47111203")).isEmpty());
}

TEST_F(CbxTest, CallChargesAndTheSwitchsLinkRecord)
{
    startLength("4");
    // Room 2301, number 0049301234 in reversed pairs, minute 58, hour 23,
    // then eight digits whose reversed pairs give units 00012 and minutes.
    const auto call = [](const char *minutes) {
        const QString counts = QStringLiteral("00012") + QLatin1String(minutes);
        return QStringLiteral("2400") + QStringLiteral("2301") + ReverseChunks(QStringLiteral("0049301234"), 2)
               + QStringLiteral("5823") + ReverseChunks(counts, 2);
    };
    // 23:58 plus two minutes ends exactly at midnight, 1438 + 2 = 1440, and the call keeps the
    // clock's date. One minute more passes midnight, so the next call is dated the day before. The
    // rig's clock stands at 12:00 in both cases and does not decide it.
    EXPECT_EQ(
        receiveDigits(call("002")),
        ActionTexts(
            {R"(<PostSimple RoomNum="123" DialedDigits="0049301234" Time="235800" Duration="000200" Date="260105" MeterPulse="12" PostType="T"/>)"}));
    EXPECT_EQ(
        receiveDigits(call("003")),
        ActionTexts(
            {R"(<PostSimple RoomNum="123" DialedDigits="0049301234" Time="235800" Duration="000300" Date="260104" MeterPulse="12" PostType="T"/>)"}));
    EXPECT_TRUE(host.queued.empty()) << "calls are not acknowledged";

    host.linkState = LinkAlive;
    // The link record is 70, a sequence digit and filling. It raises LinkAlive while the start is
    // requested and nothing when the link is already alive.
    EXPECT_TRUE(receiveDigits(QStringLiteral("700\x0f\x0f\x0f")).isEmpty());
    host.linkState = LinkStartReq;
    const QStringList alive = receiveDigits(QStringLiteral("700\x0f\x0f\x0f"));
    ASSERT_EQ(alive.size(), 1);
    EXPECT_TRUE(alive[0].startsWith(QStringLiteral("<LinkAlive")));
    // Type 13 is taken without a word beyond the received line, whereas type 21 below is reported
    // as not supported.
    EXPECT_TRUE(receiveDigits(QStringLiteral("1300")).isEmpty());
    EXPECT_TRUE(sink.mon.size() == 1) << "only the received line";
    EXPECT_TRUE(receiveDigits(QStringLiteral("2100")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Recordtype not supported: \"21\"")));
}

TEST_F(CbxTest, TheKeepAliveGoesThroughTheQueueOnceTheLinkStarted)
{
    startLength("4");
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    // Starting the link sends no record directly; the keep-alive has to come through the queue.
    EXPECT_TRUE(sink.sent.isEmpty());
    // The link is alive only once the switch's own link record comes.
    EXPECT_TRUE(sink.received.last().contains(QStringLiteral("DataResyncSchema_I")));
    loop.advance(1000);
    ASSERT_EQ(queued(), QStringList{QStringLiteral("SendAliveRecord")});
    EXPECT_EQ(host.queued.back().priority, 4);
    // The first keep-alive is queued after one second, the second ten seconds after it, at 11 s
    // and not at 10 s.
    loop.advance(9000);
    EXPECT_EQ(host.queued.size(), 1u);
    loop.advance(1000);
    EXPECT_EQ(host.queued.size(), 2u);
    // With the communication off, the record due at 21 s is not queued.
    host.linkState = LinkCommOff;
    loop.advance(10000);
    EXPECT_EQ(host.queued.size(), 2u);
}

} // namespace
