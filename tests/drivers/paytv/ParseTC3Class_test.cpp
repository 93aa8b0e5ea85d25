// The Telecenter (TCP/IP version) pay-TV driver on the rig: what it does
// differently from the Telecentre driver on the same records: the check-in
// record with DefRefs, VIP and language, the request flag of the message
// records, its link-end and night-audit records, the resynchronisation of
// one room, its full refusal records and the charges' article numbers.
#include "drivers/common/DriverRig.h"
#include "drivers/paytv/ThreeDigitRig.h"

#include "drivers/paytv/PayTvDrivers.h"
#include "drivers/paytv/ThreeDigitDriver.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class Tc3Test : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("TC3"), RegisterPayTvDrivers); }
    ThreeDigitDriver &tdigit() { return static_cast<ThreeDigitDriver &>(*driver); }
    // Builds a bill answer that carries its own namespace, so it goes to send() without OutDoc.
    // The attributes are inserted as they stand and must be well-formed XML. Each amount becomes
    // one displayed item dated 260104, and an empty list gives a bill without items, as the
    // refusals need it.
    static QString Bill(const char *attrs, const QStringList &amounts)
    {
        QString xml = QStringLiteral("<GuestBillBalance xmlns=\"x-schema:GuestBillBalanceSchema_O\" ")
                      + QString::fromUtf8(attrs) + u'>';
        for (const QString &amount : amounts)
            xml += QStringLiteral("<GuestBillItem ItemAmount=\"%1\" ItemdisplayFlag=\"1\" Date=\"260104\"/>")
                       .arg(amount);
        return xml + QStringLiteral("</GuestBillBalance>");
    }
};

TEST_F(Tc3Test, TheCheckInRecordCarriesDefRefsVipAndLanguage)
{
    const QStringList sent = send(OutDoc(
        R"(<GuestIn RoomNum="101" GuestNum="99" GuestName="Smith" GuestDeparture="260110" GuestVip="1" GuestLanguage="DE" DefRef1="A1" DefRef2="B2" DefRef3="C3" DefRef4="D4" DefRef5="E5" GuestShareflag="Y"/>)"));
    ASSERT_EQ(sent.size(), 1);
    // Four blocks of a flag and 30 characters, 4 x 31 = 124. The length checked below is then 3
    // for the code, 16 for room and guest, 40 for the name, 16 for two dates, 124, 10, 2 flags, 20
    // for DefRef1 to DefRef3 with VIP and language, and twice 20 for DefRef4 and DefRef5: 271.
    const QString blocks = QStringLiteral("1") + B(30) + u'0' + B(30) + u'0' + B(30) + u'0' + B(30);
    const QString expected = QStringLiteral("100") + RoomGuest + Pad(QStringLiteral("Smith"), 40) + Today8
                             + QStringLiteral("20260110") + blocks + B(10) + QStringLiteral("1") + QStringLiteral("0")
                             + QStringLiteral("A1 B2 C3      1  DE ") + Pad(QStringLiteral("D4"), 20)
                             + Pad(QStringLiteral("E5"), 20);
    EXPECT_EQ(sent[0], expected);
    EXPECT_EQ(sent[0].size(), 271);
}

struct CheckinCase
{
    const char *xml;
    int length;
    int defRef1At; // 1-based position of DefRef1
    const char *vipLang;
};

// A plain check-in is a 100 record of 271 characters. With SwapFlag, or as GuestdataChange, it
// becomes a 101 record that lacks one character before DefRef1, so DefRef1 and all after it move
// from position 212 to 211. The VIP code 77 and the language xx have no translation here and come
// out as 0 and EN, the same as when the attributes are missing.
TEST_F(Tc3Test, ANameChangeHasNoShareFlagAndTranslationsFallBack)
{
    const CheckinCase cases[] = {
        {R"(<GuestIn RoomNum="101" GuestNum="99" DefRef1="X"/>)", 271, 212, "0  EN "},
        {R"(<GuestIn RoomNum="101" GuestNum="99" DefRef1="X" SwapFlag="Y"/>)", 270, 211, "0  EN "},
        {R"(<GuestdataChange RoomNum="101" GuestNum="99" DefRef1="X" GuestVip="77" GuestLanguage="xx"/>)", 270, 211,
         "0  EN "},
        {R"(<GuestdataChange RoomNum="101" GuestNum="99" DefRef1="X" GuestVip="1" GuestLanguage="DE"/>)", 270, 211,
         "1  DE "},
    };
    for (const CheckinCase &c : cases) {
        const QStringList sent = send(OutDoc(c.xml));
        ASSERT_EQ(sent.size(), 1) << c.xml;
        EXPECT_EQ(sent[0].size(), c.length) << c.xml;
        EXPECT_EQ(sent[0].left(3), c.length == 271 ? QStringLiteral("100") : QStringLiteral("101")) << c.xml;
        EXPECT_EQ(sent[0].mid(c.defRef1At - 1, 3), QStringLiteral("X  ")) << c.xml;
        EXPECT_EQ(sent[0].mid(c.defRef1At - 1 + 14, 6), QLatin1String(c.vipLang)) << c.xml;
    }
    // A VIP item "DISABLED" passes the code through, cut to three.
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE/VIP"), QStringLiteral("VIP_ABCD"), false, QStringLiteral("DISABLED"));
    // The driver is not started again after the entry is written, so the translation must be
    // looked up when the record is made.
    const QStringList sent = send(OutDoc(R"(<GuestIn RoomNum="101" GuestNum="99" GuestVip="ABCD"/>)"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].mid(225, 3), QStringLiteral("ABC"));
}

TEST_F(Tc3Test, EquipmentRecordsAlwaysTakeTheShortForm)
{
    // The attributes hold parallel lists split by a bar. Of the two entries just the first, E1
    // with pool 1 and status 2, yields a 103 record after the guest record; the exact count of two
    // guards against another for E2.
    const QStringList sent = send(OutDoc(
        R"(<GuestIn RoomNum="101" GuestNum="99" SwapFlag="Y" EquipmentPoolId="1|2" EquipmentStatus="2|4" EquipmentNumber="E1|E2"/>)"));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("101")));
    EXPECT_EQ(sent[1], QStringLiteral("103") + RoomGuest + Pad(QStringLiteral("E1"), 10));
}

struct SendCase
{
    const char *xml;
    QStringList records;
};

TEST_F(Tc3Test, MessagesCarryTheRequestFlag)
{
    // The expected flags fit a test of the bit with value 4 in RequestType: 12 is 8 + 4 and gives
    // Y, 4 gives Y, 8 gives N, and a missing attribute leaves a blank. The text follows its length
    // in three digits, 002 for Hi and 000 for none. A deletion without date and time takes the
    // current ones, while an hour alone, 09, is filled up to 090000.
    const SendCase cases[] = {
        {R"(<GuestMess RoomNum="101" GuestNum="99" MessageId="5" Date="260104" Time="0930" RequestType="12" MessageText="Hi"/>)",
         {QStringLiteral("200") + RoomGuest + QStringLiteral("5       20260104") + QStringLiteral("09:30Y") + B(40)
          + QStringLiteral("002Hi")}},
        {R"(<GuestMess RoomNum="101" GuestNum="99" MessageId="5" Date="260104" Time="0930" RequestType="8" MessageText="Hi"/>)",
         {QStringLiteral("200") + RoomGuest + QStringLiteral("5       20260104") + QStringLiteral("09:30N") + B(40)
          + QStringLiteral("002Hi")}},
        {R"(<GuestMess RoomNum="101" GuestNum="99" MessageId="5" Date="260104" Time="0930"/>)",
         {QStringLiteral("200") + RoomGuest + QStringLiteral("5       20260104") + QStringLiteral("09:30 ") + B(40)
          + QStringLiteral("000")}},
        {R"(<GuestMessDelete RoomNum="101" GuestNum="99" MessageId="5" RequestType="4"/>)",
         {QStringLiteral("203") + RoomGuest + QStringLiteral("5       D") + Today8 + Now6 + u'Y'}},
        {R"(<GuestMessDelete RoomNum="101" GuestNum="99" MessageId="5" Date="260104" Time="09"/>)",
         {QStringLiteral("203") + RoomGuest + QStringLiteral("5       D20260104090000 ")}},
        {R"(<NightauditEnd Date="260105"/>)", {QStringLiteral("001") + Today8 + Now6 + Today8}},
        {R"(<GuestRemoteChko RoomNum="101" GuestNum="99" AnswerStat="NG" ClearText="Open bills"/>)",
         {QStringLiteral("999") + RoomGuest + QStringLiteral("102") + Pad(QStringLiteral("Open bills"), 40)}},
    };
    for (const SendCase &c : cases) {
        EXPECT_EQ(send(OutDoc(c.xml)), c.records) << c.xml;
        EXPECT_TRUE(sink.errors.empty()) << c.xml;
    }
    // The length field has three digits, so a text of 1200 characters is cut to 999. The field's
    // offset is 3 + 16 + 8 for the message number + 8 for the date + 6 for time and flag + 40 =
    // 81, and the text starts three further on.
    QStringList sent = send(OutDoc(
        QStringLiteral("<GuestMess RoomNum=\"101\" GuestNum=\"99\" MessageText=\"%1\"/>").arg(QString(1200, u'x'))));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].mid(81, 3), QStringLiteral("999"));
    EXPECT_EQ(sent[0].mid(84), QString(999, u'x'));
    EXPECT_EQ(sent[0].size(), 84 + 999);
    // A request type that is no number is a numbered error, not a guess.
    sent = send(OutDoc(R"(<GuestMess RoomNum="101" GuestNum="99" RequestType="x"/>)"));
    EXPECT_TRUE(sent.isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_Global);
}

TEST_F(Tc3Test, EveryLinkEndIsToldToTheSystem)
{
    // The 004 record goes out in all four states, but a document in sink.received is expected just
    // for LinkEndReq. The zero for the state after it shows that each send starts with an empty
    // list.
    for (const qint16 state : {LinkAlive, LinkStart, LinkEndReq, LinkCommOff}) {
        host.linkState = state;
        EXPECT_EQ(send(QStringLiteral("<LinkEnd/>")), QStringList{QStringLiteral("004")}) << state;
        EXPECT_EQ(sink.received.size(), state == LinkEndReq ? 1 : 0) << state;
    }
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("003")});
    ASSERT_EQ(sink.received.size(), 1 + 17 + 1);
    EXPECT_TRUE(ActionText(sink.received[0]).contains(QStringLiteral("RequestType=\"256\"")));
    EXPECT_TRUE(ActionText(sink.received[0]).contains(QStringLiteral("VerNum=\"1.6\"")));
    host.linkState = LinkAlive;
    EXPECT_EQ(send(QStringLiteral("<LinkAlive/>")), QStringList{QStringLiteral("001") + Today8 + Now6 + Today8});
}

struct ReceiveCase
{
    const char *record;
    std::vector<const char *> actions;
    bool swap; // the department codes start again
};

TEST_F(Tc3Test, AResynchronisationForOneRoomOrAllAndTheRecordsReadDifferently)
{
    host.linkState = LinkAlive;
    send(QStringLiteral(R"(<LinkPmsConf DefRef7="1=A"/>)"));
    // Lets what the configuration set going run out before the table starts. The loop below uses
    // the same step to end a swap: the one-room case after the two full ones expects
    // dcSwapRunning() to be false again.
    loop.advance(500);
    // No room, or a room field of eight zeros, asks for all rooms: the action has no RoomNum, and
    // the department codes start again. A real room adds RoomNum and starts no swap, and what
    // follows its eight-character field is ignored. In the 520 records the digits 010012 split
    // into MinibarArtNum 1 and MinibarArticle 12; 010000 keeps the article as 0 rather than
    // leaving it out.
    const ReceiveCase cases[] = {
        {"002", {R"(<DataResync Date="260105" RequestType="296" Time="120000"/>)"}, true},
        {"00200000000", {R"(<DataResync Date="260105" RequestType="296" Time="120000"/>)"}, true},
        {"002101     trailing",
         {R"(<DataResync Date="260105" RequestType="296" RoomNum="101" Time="120000"/>)"},
         false},
        {"510101     015555", {}, false},
        {"520101     99      010012Movie                    20251231235959",
         {R"(<PostSimple ClearText="Movie" Date="251231" MinibarArtNum="1" MinibarArticle="12" PostType="M" RoomNum="101" Time="235959"/>)"},
         false},
        {"520101     99      010000Movie                    20251231235959",
         {R"(<PostSimple ClearText="Movie" Date="251231" MinibarArtNum="1" MinibarArticle="0" PostType="M" RoomNum="101" Time="235959"/>)"},
         false},
        {"202101     99      566     20060330111929",
         {R"(<GuestMessDelete Date="060330" GuestNum="99" MessageId="566" RoomNum="101" Time="111929"/>)"},
         false},
    };
    for (const ReceiveCase &c : cases) {
        host.queued.clear();
        loop.setWallClock(QDateTime(QDate(2026, 1, 5), QTime(12, 0, 0)));
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_EQ(tdigit().dcSwapRunning(), c.swap) << c.record;
        loop.advance(500);
        EXPECT_EQ(queued().size(), c.swap ? 1 : 0) << c.record;
    }
}

TEST_F(Tc3Test, RefusalsAreFullRecordsWithTheRequestCodeAndText)
{
    // A bill answer alone does not say which request it belongs to: a refusal gives code 300 after
    // a 300 record and 102 after a 400 record. The receive() before each send therefore matters,
    // as the driver takes the code from the request it has seen.
    receive(QStringLiteral("300101     99      9"));
    EXPECT_EQ(
        send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="0" AnswerStat="NG" ClearText="No bill")", {})),
        QStringList{QStringLiteral("999") + RoomGuest + QStringLiteral("300") + Pad(QStringLiteral("No bill"), 40)});
    receive(QStringLiteral("300101     99      9"));
    EXPECT_EQ(send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="0")", {QStringLiteral("1234567890.00")})),
              QStringList{QStringLiteral("999") + RoomGuest + QStringLiteral("300")
                          + Pad(QStringLiteral("maximum amount exceeded"), 40)});
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded.")));
    receive(QStringLiteral("400101     99      "));
    EXPECT_EQ(send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="0" AnswerStat="NG" ClearText="Open")", {})),
              QStringList{QStringLiteral("999") + RoomGuest + QStringLiteral("102") + Pad(QStringLiteral("Open"), 40)});

    // Requests that cannot go to the PMS: queued refusals with the code.
    EXPECT_TRUE(receive(QStringLiteral("300        99      9")).isEmpty());
    EXPECT_TRUE(receive(QStringLiteral("400        77      ")).isEmpty());
    // These refusals wait in the host's queue instead of being returned by a send. Here the 400
    // request is refused with its own code 400, not with the 102 used once the PMS has answered.
    // The missing room stays as eight blanks.
    EXPECT_EQ(queued(), (QStringList{QStringLiteral("999") + B(8) + Pad(QStringLiteral("99"), 8) + QStringLiteral("300")
                                         + Pad(QStringLiteral("internal error"), 40),
                                     QStringLiteral("999") + B(8) + Pad(QStringLiteral("77"), 8) + QStringLiteral("400")
                                         + Pad(QStringLiteral("internal error"), 40)}));
    EXPECT_EQ(host.queued[1].priority, 4);
}

TEST_F(Tc3Test, TheBillTotalsEndWithFiveZeros)
{
    receive(QStringLiteral("300101     99      9"));
    const QStringList sent = send(Bill(R"(RoomNum="101" GuestNum="99" BalanceAmount="15.50")",
                                       {QStringLiteral("10.00"), QStringLiteral("5.50")}));
    ASSERT_EQ(sent.size(), 10);
    // The total is right-aligned in 13 characters with two decimals and then gets five zeros:
    // 15.50 becomes 15.5000000. The four 303 records are numbered 1 to 4; i - 5 turns the list
    // indexes 7 to 9 into 2 to 4, all with a zero total.
    EXPECT_EQ(sent[6], QStringLiteral("303") + RoomGuest + QStringLiteral("1        15.5000000"));
    for (int i = 7; i < 10; ++i)
        EXPECT_EQ(sent[i],
                  QStringLiteral("303") + RoomGuest + QString::number(i - 5) + QStringLiteral("         0.0000000"));
}

} // namespace
