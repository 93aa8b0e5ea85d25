// The NHC guest-messaging driver on the rig: every action to its records on
// the two channels, every record of the message system to its actions or
// its own answers, the acknowledgement waits and heartbeat supervision on
// the virtual clock, the link records, and message texts masked on the
// monitor.
#include "drivers/common/DriverRig.h"

#include "core/EventLoop.h"
#include "core/Timer.h"
#include "drivers/messaging/MessagingDrivers.h"
#include "drivers/messaging/ParseNHCClass.h"
#include "layers/KeptLinkRecords.h"
#include "xml/XmlConfigModule.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The argument order differs from BuildPacket so that the sequence number can be left off. A
// record on HI has none, and neither do heartbeats and link ends on LO; only data records on LO
// pass one.
QString Packet(const char *channel, qint32 kind, const QString &data, const QString &sequence = QString())
{
    return ParseNHCClass::BuildPacket(QString::fromLatin1(channel), kind, sequence, data);
}

// Gives a string of exactly one character with this code, so Byte(0) is a real NUL character of
// length one and not an empty string. The length, kind and counter fields of a packet are built
// from it.
QString Byte(int value)
{
    return QString(QChar(char16_t(value)));
}

// The data of a sent data packet: behind the sequence number on LO.
QString DataOf(const QString &packet)
{
    // HI data begin behind 2 characters of channel, 2 of length and 1 of kind, which makes 5; LO
    // adds 6 digits of sequence number, which makes 11. This fits data packets only: a heartbeat
    // or link end on LO has no sequence number, and six characters of it would be lost here.
    return packet.mid(packet.startsWith(QLatin1String("LO")) ? 11 : 5);
}

// One record waiting in the controller's queue, reduced to what the tests compare. Brace
// initialisers must keep the order record, channel, kind; since all three are strings, a swapped
// pair would still compile.
struct QueuedRecord
{
    QString record, channel, kind;
    bool operator==(const QueuedRecord &o) const
    {
        return record == o.record && channel == o.channel && kind == o.kind;
    }
};

// GoogleTest prints values through this operator when a comparison of queues fails; without it the
// output would be raw bytes.
std::ostream &operator<<(std::ostream &os, const QueuedRecord &q)
{
    return os << q.channel.toStdString() << "/" << q.kind.toStdString() << ":" << q.record.toStdString();
}

// Keeps a typed view of the driver beside the rig's own pointer, because ackWaitRunning,
// heartbeatLost and the other state queries belong to ParseNHCClass and are out of reach through
// the general driver interface.
class NhcTest : public DriverRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("NHC"), RegisterMessagingDrivers);
        // The pointer is borrowed, driver stays the owner. If the cast gives null, the fatal
        // assertion below ends SetUp and GoogleTest skips the test body, so no test has to check
        // nhc again.
        nhc = dynamic_cast<ParseNHCClass *>(driver.get());
        ASSERT_TRUE(nhc);
    }

    // The records the driver put into the controller's send queue.
    std::vector<QueuedRecord> queuedRecords() const
    {
        // Only reads host.queued, so it can be called before replayQueue on the same records. The
        // schema reference is taken off before loading, then the three values are read back from
        // the attributes ClearText (record), Cryptogram (channel) and DefRef1 (kind).
        std::vector<QueuedRecord> out;
        for (const FakeDriverHost::Queued &q : host.queued) {
            XmlDocClass doc;
            doc.Init(QStringLiteral("N"), true);
            doc.LoadXml(WithoutSchemaRef(q.record));
            doc.SelectRootElement();
            out.push_back({doc.GetAttrNameVal(QStringLiteral("ClearText")).toString(),
                           doc.GetAttrNameVal(QStringLiteral("Cryptogram")).toString(),
                           doc.GetAttrNameVal(QStringLiteral("DefRef1")).toString()});
        }
        return out;
    }
    // Sends the queue's documents back into the driver, as the controller
    // does, and gives the packets they made.
    QStringList replayQueue()
    {
        std::vector<FakeDriverHost::Queued> docs;
        // The queue is emptied before the first document is sent. A record the driver queues
        // during the replay then lands in host.queued, where a test can see it, and cannot disturb
        // the vector being walked.
        docs.swap(host.queued);
        QStringList packets;
        for (const FakeDriverHost::Queued &q : docs)
            packets += send(q.record);
        return packets;
    }
    // Runs fn from the loop after ms, while the driver waits.
    void at(int ms, std::function<void()> fn)
    {
        // Makes a one-shot out of a repeating timer. It has to be set up before the blocking send
        // it is meant to interrupt, since the test body does not run again until that send
        // returns.
        auto timer = EventLoop::current().createTimer();
        Timer *raw = timer.get();
        raw->setTickHandler([raw, fn] {
            // Switched off before fn runs: fn may take the loop further, and the timer must not
            // fire a second time meanwhile.
            raw->setEnabled(false);
            fn();
        });
        raw->setInterval(ms);
        raw->setEnabled(true);
        // The fixture owns the timer from here on; as a local it would be destroyed at the end of
        // at() and never fire. Moving the unique_ptr leaves the Timer at its address, so the raw
        // pointer in the handler stays good. Clearing the vector cancels whatever is still
        // pending.
        timers.push_back(std::move(timer));
    }
    // Plays the controller's part in bringing up the link. The state is set by hand on both sides
    // of the LinkStart record, because the driver starts its supervision in LinkStartReq but
    // ignores the record in LinkStart. The sink is cleared last, so a test sees only what happens
    // after the link is up.
    void linkUp()
    {
        host.linkState = LinkStartReq;
        send(QStringLiteral("<LinkStart/>"));
        host.linkState = LinkAlive;
        sink.clear();
    }
    bool shown(qint32 type, const char *text) const { return sink.hasMon(type, QString::fromLatin1(text)); }

    ParseNHCClass *nhc = nullptr;
    std::vector<std::unique_ptr<Timer>> timers;
};

TEST_F(NhcTest, APacketCarriesItsChannelTheLengthOfItsBodyAndTheBody)
{
    // The length covers the kind and what follows it, not the channel or itself: 1 for the kind
    // plus 3 for ABC gives 4. It takes two characters, the high one first.
    EXPECT_EQ(Packet("HI", 1, QStringLiteral("ABC")), QStringLiteral("HI") + Byte(0) + Byte(4) + Byte(1) + "ABC");
    // Long enough to need the high length character: 1 kind + 6 sequence digits + 300 data = 307,
    // which is 1 * 256 + 51.
    const QString longData(300, u'x');
    EXPECT_EQ(Packet("LO", 1, longData, QStringLiteral("000007")).left(5),
              QStringLiteral("LO") + Byte(1) + Byte(307 - 256) + Byte(1));
}

TEST_F(NhcTest, ACheckInBecomesTheFixedRecordOnLoWithASequenceNumber)
{
    const QStringList sent = send(OutDoc(
        R"(<GuestIn RoomNum="101" GuestNum="4711" GuestName="Smith" GuestFirstname="Anna" GuestTitle="Dr" )"
        R"(GuestArrival="250131" GuestDeparture="250205" GuestShareflag="N" SwapFlag="Y" DefRef1="one" )"
        R"(DefRef4="xyz" DefRef9="Q" MessageLightstatus="1" DoNotdisturb="1" GuestLanguage="DE" GuestVip="1"/>)"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("LO")));
    // Index 4 is the kind, indexes 5 to 10 the sequence number, which starts at 000000 for a fresh
    // driver.
    EXPECT_EQ(sent[0].mid(4, 7), Byte(1) + QStringLiteral("000000"));
    const QString record = DataOf(sent[0]);
    ASSERT_EQ(record.size(), 458);
    // Columns count from 1, so column 62 is mid(61) in the checks of other tests. The 453 in the
    // head is the length behind its five characters: 458 - 5. Values are converted or cut to their
    // field: the arrival 250131 turns into 01/31/25, and xyz loses its last letter in a field of
    // two.
    const QString expected = FixedRecord({{1, "#A453"},
                                          {6, "4711"},
                                          {21, "Smith"},
                                          {41, "Anna"},
                                          {57, "Dr"},
                                          {62, "101"},
                                          {67, "Check In"},
                                          {77, "101"},
                                          {87, "DE"},
                                          {102, "one"},
                                          {182, "xy"},
                                          {239, "01/31/25"},
                                          {248, " 1"},
                                          {251, " 0"},
                                          {254, " 0"},
                                          {431, "1"},
                                          {442, "Q"},
                                          {443, "02/05/25"},
                                          {458, "Y"}},
                                         458);
    EXPECT_EQ(record, expected);
    EXPECT_EQ(sent[0].size(), 2 + 2 + 1 + 6 + 458);
    // 465 characters behind the length field, sent as 1 and 209, since 1 * 256 + 209 = 465. The
    // whole packet is 4 longer: 469.
    EXPECT_EQ((sent[0].at(2).unicode() << 8) + sent[0].at(3).unicode(), 1 + 6 + 458);
    EXPECT_TRUE(nhc->ackWaitRunning(QStringLiteral("LO")));
    EXPECT_FALSE(nhc->ackWaitRunning(QStringLiteral("HI")));
}

TEST_F(NhcTest, TheGuestRecordsTakeTheirFunctionSharerAndDatesFromTheAction)
{
    struct Case
    {
        const char *action;
        QStringList starts; // the beginning of each record, in order
    };
    // The first character depends on the action: '#' was the check-in with SwapFlag Y, '$' is one
    // with N or without the flag, and a data change gives a single quote. The second is B for
    // share flag Y, and A for N or a missing flag. A check-out makes two records, and a guest
    // number of blanks makes none, without an error.
    const Case cases[] = {
        {R"(<GuestIn RoomNum="1" GuestNum="7" SwapFlag="N"/>)", {"$A453"}},
        {R"(<GuestIn RoomNum="1" GuestNum="7"/>)", {"$A453"}},
        {R"(<GuestdataChange RoomNum="1" GuestNum="7" GuestShareflag="Y"/>)", {"'B453"}},
        {R"(<GuestOut RoomNum="1" GuestNum="7" GuestShareflag="N"/>)", {"%A0157   ", "$A4537 "}},
        {R"(<GuestIn RoomNum="1" GuestNum="   "/>)", {}},
    };
    for (const Case &c : cases) {
        const QStringList sent = send(OutDoc(c.action));
        // Fatal on purpose: the loop below indexes c.starts by the packets sent, so a surplus
        // packet would read past its end.
        ASSERT_EQ(sent.size(), c.starts.size()) << c.action;
        for (qsizetype i = 0; i < sent.size(); ++i)
            EXPECT_TRUE(DataOf(sent[i]).startsWith(c.starts[i])) << c.action << " " << DataOf(sent[i]).toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // The check-out record names no room and says "Check Out".
    const QStringList out = send(OutDoc(R"(<GuestOut RoomNum="101" GuestNum="7" GuestArrival="2501"/>)"));
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(DataOf(out[0]), QStringLiteral("%A015") + QStringLiteral("7").leftJustified(15));
    const QString record = DataOf(out[1]);
    // Column 62 held the room at check-in and must be blank here, as must the second room field at
    // column 77, although the action does carry room 101.
    EXPECT_EQ(record.mid(61, 5), QStringLiteral("     "));
    EXPECT_EQ(record.mid(66, 10), QStringLiteral("Check Out "));
    EXPECT_EQ(record.mid(76, 10), QString(10, u' '));
    EXPECT_EQ(record.mid(238, 8), QString(8, u' ')) << "an arrival of four characters";
    // DefRef8 is cut into four parts of 40.
    const QStringList long8 = send(OutDoc(QStringLiteral("<GuestIn RoomNum=\"1\" GuestNum=\"7\" DefRef8=\"%1\"/>")
                                              .arg(QString(40, u'a') + QString(40, u'b') + QStringLiteral(" c"))));
    // The value is 40 a, 40 b and then a blank and a c. The blank shows that the parts are trimmed
    // after cutting: the third field begins with c, and the fourth, with nothing left for it, is
    // all blanks.
    ASSERT_EQ(long8.size(), 1);
    EXPECT_EQ(DataOf(long8[0]).mid(255, 160),
              QString(40, u'a') + QString(40, u'b') + QStringLiteral("c").leftJustified(40) + QString(40, u' '));
}

TEST_F(NhcTest, TheOtherActionsBecomeTheirShortRecords)
{
    struct Case
    {
        const char *action;
        QStringList records; // data of each packet, in order
    };
    const QString g7 = QStringLiteral("7").leftJustified(15);
    // The three digits in each head again give the length of the rest: 24 is 15 for the guest
    // number plus three fields of 3, and 48 is 15 + 10 + 5 + 10 + 8. A light status of *1 or an
    // empty one sends nothing. A refused PostAnswer takes the guest number from behind the
    // five-character head of PostNum, while an accepted one needs no record.
    const Case cases[] = {
        {R"(<RoomEquipment RoomNum="1" GuestNum="7" MessageLightstatus="1"/>)", {"/A024" + g7 + "  1  0  0"}},
        {R"(<RoomEquipment RoomNum="1" GuestNum="7" MessageLightstatus="0"/>)", {"/A024" + g7 + "  0  0  0"}},
        {R"(<RoomEquipment RoomNum="1" GuestNum="7" MessageLightstatus="*1"/>)", {}},
        {R"(<RoomEquipment RoomNum="1" GuestNum="7" MessageLightstatus=""/>)", {}},
        {R"(<WakeupSet RoomNum="101" GuestNum="7" Time="0715"/>)",
         {"(A048" + g7 + "Check In  101  101       07:15   "}},
        {R"(<WakeupClear RoomNum="101" GuestNum="7" Time="0715"/>)",
         {"(A048" + g7 + "Check In  101  101       0000000 "}},
        {R"(<DataresyncStart/>)", {"! 000"}},
        {R"(<DataresyncEnd/>)", {"\" 005    0"}},
        {R"(<PostAnswer PostNum="=A015123            " AnswerStat="NG"/>)",
         {"%A015" + QString("123").leftJustified(15)}},
        {R"(<PostAnswer PostNum="=A015123            " AnswerStat="OK"/>)", {}},
    };
    for (const Case &c : cases) {
        QStringList data;
        for (const QString &packet : send(OutDoc(c.action)))
            data << DataOf(packet);
        EXPECT_EQ(data, c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(NhcTest, APostListOrPostAnswerOfAnotherRequestIsOnlyShown)
{
    // PostNum gives back the head of the inquiry being answered. Without the leading '=' it does
    // not belong to a posting inquiry, so the answer is reported and no packet leaves.
    EXPECT_TRUE(send(OutDoc(R"(<PostAnswer PostNum="A015123" AnswerStat="NG"/>)")).isEmpty());
    EXPECT_TRUE(shown(MonErrMsg, "ParseNHCClass/Send/ - Unexpected PostAnswer"));
    const QString list = QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\" PostNum=\"%1\">"
                                        "<PostListItem RoomNum=\"101\" GuestNum=\"55\" GuestName=\"Lee\"/></PostList>");
    EXPECT_TRUE(send(list.arg(QStringLiteral("A"))).isEmpty());
    EXPECT_TRUE(shown(MonErrMsg, "ParseNHCClass/Send/ - error parsing PostList"));
    // With a matching PostNum the list item goes out as a full guest record: the head $A453 is
    // followed at once by guest number 55, the name stands in column 21 and the room in column 62.
    const QStringList sent = send(list.arg(QStringLiteral("=A015")));
    ASSERT_EQ(sent.size(), 1);
    const QString record = DataOf(sent[0]);
    EXPECT_TRUE(record.startsWith(QStringLiteral("$A45355"))) << record.toStdString();
    EXPECT_EQ(record.mid(20, 20), QStringLiteral("Lee").leftJustified(20));
    EXPECT_EQ(record.mid(61, 5), QStringLiteral("101  "));
}

TEST_F(NhcTest, AMessageTextGoesAsABlockOnHi)
{
    const QString g7 = QStringLiteral("7").leftJustified(15);
    // The letter N comes from the PostNum *N015 of the request and is repeated in the start, text
    // and end records, so that the block answers the type that was asked for.
    const QString start = QStringLiteral("+N015") + g7;
    const QString end = QStringLiteral(",N020") + g7 + QStringLiteral("    0");
    const QString doc = QStringLiteral("<GuestMessText xmlns=\"x-schema:GuestMessTextSchema_O\" GuestNum=\"7\" "
                                       "PostNum=\"*N015\">%1</GuestMessText>");
    // Without items: the block's start and end.
    QStringList sent = send(doc.arg(QString()));
    EXPECT_EQ(sent, QStringList({Packet("HI", 1, start), Packet("HI", 1, end)}));
    EXPECT_TRUE(nhc->ackWaitRunning(QStringLiteral("HI")));
    // One text of ten characters carries the code 266.
    sent = send(doc.arg(QStringLiteral("<GuestMessTextItem MessageId=\"12\" MessageText=\"0123456789\"/>")));
    // Block start, text, block end. The code is the length behind the head: 15 guest number + 15
    // message number + 220 blanks + 6 for the two counters = 256, plus 10 of text = 266. The text
    // itself therefore begins at 5 + 256 = 261.
    ASSERT_EQ(sent.size(), 3);
    const QString text = DataOf(sent[1]);
    EXPECT_EQ(text.left(5), QStringLiteral("-N266"));
    EXPECT_EQ(text.mid(5, 15), g7);
    EXPECT_EQ(text.mid(20, 15), QStringLiteral("12").leftJustified(15));
    EXPECT_EQ(text.mid(35, 220), QString(220, u' '));
    EXPECT_EQ(text.mid(255, 6), QStringLiteral("  1  1"));
    EXPECT_EQ(text.mid(261), QStringLiteral("0123456789"));
    // A text of 800 characters is cut to 743, code 999.
    sent = send(doc.arg(QStringLiteral("<GuestMessTextItem MessageText=\"%1\"/>").arg(QString(800, u'm'))));
    ASSERT_EQ(sent.size(), 3);
    // The length field has three digits, so it can say 999 at most; 999 - 256 leaves 743
    // characters for the text, and the rest is cut off.
    EXPECT_EQ(DataOf(sent[1]).left(3), QStringLiteral("-N9"));
    EXPECT_EQ(DataOf(sent[1]).mid(2, 3), QStringLiteral("999"));
    EXPECT_EQ(DataOf(sent[1]).size(), 261 + 743);
    EXPECT_EQ(DataOf(sent[1]).mid(20, 15), QString(15, u' ')) << "an empty MessageId becomes blanks";
    // One item with an empty text is no text at all.
    sent = send(doc.arg(QStringLiteral("<GuestMessTextItem MessageId=\"1\" MessageText=\"\"/>")));
    EXPECT_EQ(sent.size(), 2);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(NhcTest, ABlockWhosePacketIsNotDeliveredStopsAndTellsTheController)
{
    // The sink now reports this failure for every packet. The first one, the block start, already
    // fails, so neither text nor end follows, and the result passed back lets the controller see
    // that the message did not arrive.
    sink.sendResultBits = SendEnqExpired;
    qint32 result = 0;
    const QStringList sent = send(QStringLiteral("<GuestMessText xmlns=\"x-schema:GuestMessTextSchema_O\" "
                                                 "GuestNum=\"7\" PostNum=\"*N015\"><GuestMessTextItem "
                                                 "MessageText=\"hello\"/></GuestMessText>"),
                                  &result);
    EXPECT_EQ(sent.size(), 1) << "only the block start went down";
    EXPECT_TRUE(IsSendFailed(result));
}

TEST_F(NhcTest, MessageTextsAreMaskedOnTheMonitor)
{
    const QString secret = QStringLiteral("Card 4111 1111 1111 1111, password: geheim");
    const QStringList sent = send(QStringLiteral("<GuestMessText xmlns=\"x-schema:GuestMessTextSchema_O\" "
                                                 "GuestNum=\"7\" PostNum=\"*N015\"><GuestMessTextItem "
                                                 "MessageText=\"%1\"/></GuestMessText>")
                                      .arg(secret));
    ASSERT_EQ(sent.size(), 3);
    EXPECT_TRUE(sent[1].endsWith(secret)) << "the system gets the text as it is";
    // The lists sent and shown run in parallel, so index 1 is the text packet in both: unmasked on
    // the line, masked on the monitor.
    EXPECT_FALSE(sink.shown[1].contains(QStringLiteral("4111 1111")));
    EXPECT_FALSE(sink.shown[1].contains(QStringLiteral("geheim")));
    EXPECT_TRUE(sink.shown[1].contains(QStringLiteral("password: XXXXXX")));
    // Received: the frame pair of the framing is shown masked.
    const QString data
        = QStringLiteral("$N") + QStringLiteral("%1").arg(256 + secret.size()) + QString(255, u' ') + secret;
    const QString packet = Packet("HI", 1, data);
    // A received frame wraps the packet in STX and ETX with one more character behind. GetMonMask
    // gets the frame and the bare packet as a pair, and the line it returns still begins with STX,
    // so the framing characters survive the masking.
    const QString frame = QChar(2) + packet + QChar(3) + QChar(0x41);
    const QString line = nhc->GetMonMask(Variant::array({Variant(frame), Variant(packet)}));
    EXPECT_FALSE(line.contains(QStringLiteral("1111 1111")));
    EXPECT_FALSE(line.contains(QStringLiteral("geheim")));
    EXPECT_TRUE(line.startsWith(QChar(2) + QStringLiteral("HI")));
    // Other records show as they are.
    const QString plain = Packet("HI", 1, QStringLiteral("*N0157"));
    // A record that carries no message text comes back unchanged, otherwise the monitor would lose
    // the guest numbers and codes needed to follow the traffic.
    EXPECT_EQ(nhc->GetMonMask(Variant::array({Variant(plain), Variant(plain)})), plain);
    // Only the value behind the keyword is replaced, one X for each of its characters; the short
    // number 12 in front stays readable.
    EXPECT_EQ(ParseNHCClass::MaskMessageText(QStringLiteral("Call 12 at PIN=7777")),
              QStringLiteral("Call 12 at PIN=XXXX"));
}

TEST_F(NhcTest, RecordsOfTheMessageSystemBecomeActionsOrOwnAnswers)
{
    const QString g = QStringLiteral("12345").leftJustified(15);
    struct Case
    {
        const char *what;
        QString packet;
        std::vector<const char *> actions;
        std::vector<QueuedRecord> queued;
    };
    // The driver's acknowledgement always goes out on HI. In this table each data packet received
    // on HI is answered with one, even when its function is unknown; of the packets on LO only the
    // posting inquiry is.
    const QueuedRecord ack{QStringLiteral("30000"), QStringLiteral("HI"), QStringLiteral("1")};
    const QString seq = QStringLiteral("000001");
    // Fields behind the head: guest number 15, message number 15, 10 blanks, sender 30, guest name
    // 30, then 156 blanks, together 256. With 60 characters of text that makes the 316 in the
    // head.
    const QString message = QStringLiteral("$N316") + g + QStringLiteral("88").leftJustified(15) + QString(10, u' ')
                            + QStringLiteral("Reception").leftJustified(30)
                            + QStringLiteral("Mr Guest").leftJustified(30) + QString(150, u' ') + QString(6, u' ')
                            + QString(60, u'T');
    // The same message with a single quote as its function replaces an earlier one: the driver
    // turns it into a delete followed by the new message, in that order, as the reverse could
    // delete the text just delivered.
    QString replacing = message;
    replacing[0] = u'\'';
    QString replacingNoNumber = replacing;
    // Blanks out the message number at offset 5 + 15 = 20. With no number to delete, only the new
    // message is passed on.
    replacingNoNumber.replace(20, 15, QString(15, u' '));
    // The order differs from a message: here the message number comes first, at offset 5, and the
    // guest number follows behind 90 blanks at offset 110, then the room at 125.
    const QString deletion = QStringLiteral(".N105") + QStringLiteral("88").leftJustified(15) + QString(90, u' ') + g
                             + QStringLiteral("101").leftJustified(10);
    const QString messageDoc = "<GuestMess GuestFormattedname=\"Mr Guest\" GuestNum=\"12345\" MessageText=\""
                               + QString(60, u'T') + "\" UserID=\"Reception\"/>";
    // Has to be a named string that lives as long as cases, because the table keeps only the
    // pointer from c_str().
    const std::string messageAction = messageDoc.toStdString();
    // Some requests never reach the controller. Download Y is answered by the driver with a start
    // and an end on LO, and message request O with an empty block on HI. These answers are put
    // into the controller's queue and not sent directly.
    const Case cases[] = {
        {"posting inquiry on LO",
         Packet("LO", 1, "=A015" + g, seq),
         {R"(<PostInquiry PostInformation="12345" PostNum="=A01512345          " RequestType="224"/>)"},
         {ack}},
        {"download A on LO", Packet("LO", 1, ":A000", seq), {R"(<DataResync RequestType="264"/>)"}, {}},
        {"download A on HI", Packet("HI", 1, ":A000"), {R"(<DataResync RequestType="264"/>)"}, {ack}},
        {"download Y", Packet("LO", 1, ":Y000", seq), {}, {{"!Y000", "LO", "1"}, {"\" 000", "LO", "1"}}},
        {"download Z", Packet("HI", 1, ":Z000"), {}, {ack}},
        {"message request N",
         Packet("HI", 1, "*N015" + g),
         {R"(<GuestMessRequest GuestNum="12345" PostNum="*N01512345          " RequestType="0"/>)"},
         {ack}},
        {"message request G",
         Packet("LO", 1, "2G015" + g, seq),
         {R"(<GuestMessRequest GuestNum="12345" PostNum="2G01512345          " RequestType="0"/>)"},
         {}},
        {"message request O",
         Packet("HI", 1, "*O015" + g),
         {},
         {ack, {"+O015" + g, "HI", "1"}, {",O020" + g + "    0", "HI", "1"}}},
        {"message", Packet("HI", 1, message), {messageAction.c_str()}, {ack}},
        {"replacing message",
         Packet("HI", 1, replacing),
         {R"(<GuestMessDelete GuestNum="12345" MessageId="88"/>)", messageAction.c_str()},
         {ack}},
        {"replacing message without number", Packet("HI", 1, replacingNoNumber), {messageAction.c_str()}, {ack}},
        {"message delete",
         Packet("LO", 1, deletion, seq),
         {R"(<GuestMessDelete GuestNum="12345" MessageId="88" RoomNum="101"/>)"},
         {}},
        {"message delete of another type", Packet("HI", 1, ".X105"), {}, {ack}},
        {"unknown function", Packet("HI", 1, "Q0000"), {}, {ack}},
        {"unknown channel", QStringLiteral("XX") + Byte(0) + Byte(6) + Byte(1) + "=A015", {}, {}},
    };
    for (const Case &c : cases) {
        // Nothing else empties the queue between cases, so records of one case would otherwise be
        // counted in the next.
        host.queued.clear();
        EXPECT_EQ(receive(c.packet), ActionTexts(c.actions)) << c.what;
        EXPECT_EQ(queuedRecords(), c.queued) << c.what;
        EXPECT_TRUE(sink.errors.empty()) << c.what;
    }
    // The type is remembered from the latest download request, Z, and the records that came after
    // it have not changed it.
    EXPECT_EQ(nhc->downloadType(), QStringLiteral("Z"));
    receive(Packet("HI", 1, "Q0000"));
    EXPECT_TRUE(shown(MonMessLvl2, "Record not supported."));
}

TEST_F(NhcTest, ADownloadStartAnswersTheTypeOfTheLastRequest)
{
    // The letter of the request is kept until the controller starts the download, which may be
    // much later. Without an earlier request the same action gives a blank in this place: "! 000".
    receive(Packet("LO", 1, ":M000", QStringLiteral("000000")));
    const QStringList sent = send(OutDoc("<DataresyncStart/>"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(DataOf(sent[0]), QStringLiteral("!M000"));
}

TEST_F(NhcTest, TheQueuedRecordsGoOutOnTheirChannelWithoutSequenceNumber)
{
    receive(Packet("HI", 1, QStringLiteral("*O015") + QStringLiteral("9").leftJustified(15)));
    const QStringList sent = replayQueue();
    // Three documents, three packets, in the order they were queued: the acknowledgement must
    // precede the answer block, and the block's start its end.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0], Packet("HI", 1, QStringLiteral("30000")));
    EXPECT_EQ(sent[1], Packet("HI", 1, QStringLiteral("+O015") + QStringLiteral("9").leftJustified(15)));
    EXPECT_EQ(sent[2], Packet("HI", 1, QStringLiteral(",O020") + QStringLiteral("9").leftJustified(15) + "    0"));
    // The block's end holds HI for its acknowledgement.
    EXPECT_TRUE(nhc->ackWaitRunning(QStringLiteral("HI")));
    receive(Packet("HI", 1, QStringLiteral("30000")));
    EXPECT_FALSE(nhc->ackWaitRunning(QStringLiteral("HI")));
    EXPECT_TRUE(host.queued.empty()) << "an acknowledgement record is not acknowledged";
}

TEST_F(NhcTest, AnAcknowledgementRecordEndsOnlyTheWaitOfItsChannel)
{
    send(OutDoc(R"(<RoomEquipment RoomNum="1" GuestNum="7" MessageLightstatus="1"/>)"));
    send(QStringLiteral("<GuestMessText xmlns=\"x-schema:GuestMessTextSchema_O\" GuestNum=\"7\" PostNum=\"*N\"/>"));
    ASSERT_TRUE(nhc->ackWaitRunning(QStringLiteral("LO")));
    ASSERT_TRUE(nhc->ackWaitRunning(QStringLiteral("HI")));
    // The number 000005 is not that of the record sent, which was 000000, and the wait ends all
    // the same: an acknowledgement is matched by channel and not by sequence number.
    receive(Packet("LO", 1, QStringLiteral("30000"), QStringLiteral("000005")));
    EXPECT_FALSE(nhc->ackWaitRunning(QStringLiteral("LO")));
    EXPECT_TRUE(nhc->ackWaitRunning(QStringLiteral("HI")));
    // The HI wait runs out by itself; the record is not sent again.
    loop.advance(1000);
    EXPECT_FALSE(nhc->ackWaitRunning(QStringLiteral("HI")));
    EXPECT_TRUE(shown(MonErrMsg, "Error in communication: timeout waiting for acknowledgment packet (HI)."));
}

TEST_F(NhcTest, ALoRecordWaitsForTheAcknowledgementOfThePreviousOne)
{
    send(OutDoc(R"(<RoomEquipment RoomNum="1" GuestNum="7" MessageLightstatus="1"/>)"));
    // Scheduled first, because the second send below blocks in the loop until LO is free. The
    // acknowledgement at 300 ms falls inside the 1000 ms time-out, so the elapsed time tells which
    // of the two ended the wait.
    at(300, [this] { driver->Received(Packet("LO", 1, QStringLiteral("30000"), QStringLiteral("000000"))); });
    const qint64 begin = loop.monotonicMs();
    const QStringList sent = send(OutDoc(R"(<RoomEquipment RoomNum="1" GuestNum="7" MessageLightstatus="0"/>)"));
    EXPECT_EQ(sent.size(), 1);
    EXPECT_GE(loop.monotonicMs() - begin, 300);
    EXPECT_LT(loop.monotonicMs() - begin, 1000);
    EXPECT_EQ(sent[0].mid(5, 6), QStringLiteral("000001"));
    // Unacknowledged, the next waits the whole time-out.
    const qint64 again = loop.monotonicMs();
    // The second record was never acknowledged, so its wait is still running and this send has to
    // sit it out.
    send(OutDoc(R"(<RoomEquipment RoomNum="1" GuestNum="7" MessageLightstatus="1"/>)"));
    EXPECT_GE(loop.monotonicMs() - again, 1000);
    EXPECT_TRUE(shown(MonErrMsg, "Error in communication: timeout waiting for acknowledgment packet (LO)."));
}

TEST_F(NhcTest, WithoutAnAcknowledgementTimeOutNoWaitStarts)
{
    // Zero switches the wait off; it does not mean a wait that expires at once. Options are read
    // by Init, so reinit has to follow before the change counts.
    setOption(QStringLiteral("_ACKRecordTimeout"), QStringLiteral("0"));
    reinit();
    // One send would prove little: only the second and third would be held up by a wait left over
    // from the one before. The clock is virtual, so equality is an exact check.
    for (int i = 0; i < 3; ++i) {
        const qint64 begin = loop.monotonicMs();
        EXPECT_EQ(send(OutDoc(R"(<RoomEquipment RoomNum="1" GuestNum="7" MessageLightstatus="1"/>)")).size(), 1);
        EXPECT_FALSE(nhc->ackWaitRunning(QStringLiteral("LO")));
        EXPECT_EQ(loop.monotonicMs(), begin);
    }
}

TEST_F(NhcTest, HeartbeatsAreAnsweredWhenAskedAndKeepTheChannelsSupervised)
{
    linkUp();
    EXPECT_TRUE(nhc->supervisionRunning(QStringLiteral("HI")));
    EXPECT_TRUE(nhc->supervisionRunning(QStringLiteral("LO")));
    // An odd first byte asks for an answer echoing the next two.
    receive(Packet("HI", 2, Byte(1) + "ab"));
    receive(Packet("LO", 2, Byte(3) + "cd"));
    receive(Packet("LO", 2, Byte(2) + "ef"));
    // An answer is a zero, a two-character counter with the high part first, and the two
    // characters echoed. Both channels share the counter: HI gets 1 and LO gets 2. The third
    // heartbeat has an even first byte and is not answered.
    const std::vector<QueuedRecord> expected
        = {{Byte(0) + Byte(0) + Byte(1) + "ab", "HI", "2"}, {Byte(0) + Byte(0) + Byte(2) + "cd", "LO", "2"}};
    EXPECT_EQ(queuedRecords(), expected);
    const QStringList sent = replayQueue();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], Packet("HI", 2, Byte(0) + Byte(0) + Byte(1) + "ab"));
    EXPECT_EQ(sent[1], Packet("LO", 2, Byte(0) + Byte(0) + Byte(2) + "cd"));
    // Heartbeats every 5 s keep both channels free.
    for (int i = 0; i < 10; ++i) {
        // Ten rounds make 50 s, beyond both the 8 s and the 30 s at which a silent channel is
        // reported, so the test passes only if each heartbeat restarts both limits. The even first
        // byte keeps the queue free of answers.
        loop.advance(5000);
        receive(Packet("HI", 2, Byte(0) + "xx"));
        receive(Packet("LO", 2, Byte(0) + "xx"));
    }
    EXPECT_FALSE(nhc->heartbeatLost(QStringLiteral("HI")));
    EXPECT_FALSE(nhc->heartbeatLost(QStringLiteral("LO")));
    EXPECT_TRUE(sink.received.empty());
    // A heartbeat too short to answer only restarts supervision.
    receive(Packet("HI", 2, Byte(1)));
    EXPECT_TRUE(shown(MonErrMsg, "Heartbeat too short to answer (6 characters)."));
    EXPECT_TRUE(host.queued.empty());
}

TEST_F(NhcTest, TheSequenceNumberRunsFrom0To999999AndStartsAgainAt0)
{
    // With the time-out on, each record on LO would first wait for the acknowledgement of the one
    // before, a million times over.
    setOption(QStringLiteral("_ACKRecordTimeout"), QStringLiteral("0"));
    reinit();
    qint32 result = 0;
    QStringList numbers;
    for (int i = 0; i <= 1000000; ++i) {
        // Cleared in each round so that the count of 1 below holds for this call alone and a
        // million packets do not pile up in memory.
        sink.sent.clear();
        sink.shown.clear();
        nhc->NHC_SendDownloadEnd_LO(result);
        ASSERT_EQ(sink.sent.size(), 1);
        // Keeps just the four numbers around the two ends: rounds 0 and 1, then 999999 and
        // 1000000, where the counter must be back at 000000.
        if (i <= 1 || i >= 999999)
            numbers << sink.sent[0].mid(5, 6);
    }
    EXPECT_EQ(numbers, QStringList({"000000", "000001", "999999", "000000"}));
}

TEST_F(NhcTest, TheHeartbeatAnswerCounterRunsFrom1To65535AndStartsAgainAt1)
{
    const QString asking = Packet("HI", 2, Byte(1) + "ab");
    for (int i = 1; i <= 65535; ++i)
        driver->Received(asking);
    // The answer after 65535. The counter goes back to 1, so 0 is never used as a number.
    driver->Received(asking);
    const std::vector<QueuedRecord> records = queuedRecords();
    ASSERT_EQ(records.size(), 65536u);
    // Index 255 is answer number 256, the first to need the high character: 1 * 256 + 0. Index
    // 65534 is number 65535, both characters at 255.
    EXPECT_EQ(records[255].record, Byte(0) + Byte(1) + Byte(0) + "ab");
    EXPECT_EQ(records[65534].record, Byte(0) + Byte(255) + Byte(255) + "ab");
    EXPECT_EQ(records[65535].record, Byte(0) + Byte(0) + Byte(1) + "ab");
}

TEST_F(NhcTest, AChannelWithoutHeartbeatsStopsSendingAndALongSilenceEndsTheLink)
{
    linkUp();
    loop.advance(8000);
    EXPECT_TRUE(shown(MonErrMsg, "Error in communication: timeout waiting for heartbeat packet (HI-1)."));
    EXPECT_TRUE(shown(MonErrMsg, "Error in communication: timeout waiting for heartbeat packet (LO-1)."));
    EXPECT_TRUE(nhc->heartbeatLost(QStringLiteral("LO")));
    // A LO record waits until LO's heartbeat comes back.
    at(2000, [this] { driver->Received(Packet("LO", 2, Byte(0) + "xx")); });
    const qint64 begin = loop.monotonicMs();
    const QStringList sent = send(OutDoc(R"(<RoomEquipment RoomNum="1" GuestNum="7" MessageLightstatus="1"/>)"));
    EXPECT_EQ(sent.size(), 1);
    EXPECT_GE(loop.monotonicMs() - begin, 2000);
    EXPECT_FALSE(nhc->heartbeatLost(QStringLiteral("LO")));
    // HI stays silent: 30 s after its last heartbeat the link is ended, and
    // again every 30 s while the link is alive.
    loop.advance(30000 - (loop.monotonicMs() - begin) - 8000 - 1);
    EXPECT_TRUE(RootNames(sink.received).filter(QStringLiteral("LinkEnd")).isEmpty());
    loop.advance(1);
    EXPECT_EQ(RootNames(sink.received).filter(QStringLiteral("LinkEnd")).size(), 1);
    EXPECT_TRUE(shown(MonErrMsg, "Error in communication: timeout waiting for heartbeat packet (HI-2)."));
    // Supervision keeps running and still reports on the monitor, but with the link already down
    // it must not raise another LinkEnd.
    host.linkState = LinkEnd;
    sink.clear();
    loop.advance(30000);
    EXPECT_TRUE(shown(MonErrMsg, "Error in communication: timeout waiting for heartbeat packet (HI-2)."));
    EXPECT_TRUE(sink.received.empty()) << "not raised while the link is not alive";
}

// A channel whose heartbeat is lost is waited for only while the link
// stands and nobody stops the program: then the record is kept, not sent.
TEST_F(NhcTest, ARecordWaitingForAFallenLinkIsKeptNotDropped)
{
    const struct
    {
        const char *name;
        std::function<void()> end;
    } cases[] = {
        {"the link falls", [this] { host.linkState = LinkEnd; }},
        {"a stop is requested", [] { SetStartStopReqHook([] { return 1; }); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves a kept record behind; without clearing it the second would find
        // that one and pass without keeping anything itself.
        ClearLinkProtRec(QStringLiteral("QOR1"));
        linkUp();
        loop.advance(8000);
        ASSERT_TRUE(nhc->heartbeatLost(QStringLiteral("LO")));
        at(1500, c.end);
        // Should the wait go on regardless, a heartbeat ends it later.
        at(5000, [this] { driver->Received(Packet("LO", 2, Byte(0) + "xx")); });
        qint32 result = 0;
        const QString doc = OutDoc(R"(<GuestIn RoomNum="1" GuestNum="7"/>)");
        const qint64 begin = loop.monotonicMs();
        EXPECT_TRUE(send(doc, &result).isEmpty());
        // The hook is global, so it is taken back right after the send. The check before it is not
        // fatal, which makes sure this line is reached even when a packet was sent.
        SetStartStopReqHook({});
        EXPECT_LT(loop.monotonicMs() - begin, 3000);
        EXPECT_TRUE(IsSendFailed(result));
        EXPECT_TRUE(shown(MonErrMsg, "Channel LO not free: record not sent."));
        EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
        // The heartbeat planned for 5000 ms is still pending. Left alone it would arrive during
        // the next case's 8 s of silence and restart LO's supervision, and the channel would not
        // count as lost.
        timers.clear();
        // Ends supervision and clears the lost heartbeats, so that the next linkUp starts from a
        // clean state.
        send(QStringLiteral("<LinkEnd/>"));
    }
}

TEST_F(NhcTest, WithoutHeartbeatTimeOutsASilentSystemNeverBlocksNorEndsTheLink)
{
    for (const char *key : {"_HI_HeartbeatWaitTimeout", "_HI_HeartbeatLinkEndTimeout", "_LO_HeartbeatWaitTimeout",
                            "_LO_HeartbeatLinkEndTimeout"})
        setOption(QString::fromLatin1(key), QStringLiteral("0"));
    reinit();
    linkUp();
    // Four times the 30 s that would otherwise end the link. Both limits of both channels have to
    // be zero, as each is checked on its own.
    loop.advance(120000);
    EXPECT_FALSE(nhc->heartbeatLost(QStringLiteral("LO")));
    EXPECT_TRUE(sink.received.empty());
    EXPECT_EQ(send(OutDoc(R"(<RoomEquipment RoomNum="1" GuestNum="7" MessageLightstatus="1"/>)")).size(), 1);
}

TEST_F(NhcTest, ALinkEndPacketEndsTheLinkWhateverItsState)
{
    for (const qint16 state : {qint16(LinkAlive), qint16(LinkStartReq), qint16(LinkCommOn)}) {
        host.linkState = state;
        // Kind 3 is the link end; it carries no sequence number even on LO. It counts in every
        // state tried here, unlike the driver's own heartbeat supervision, which raises LinkEnd
        // only while the link is alive.
        receive(Packet("LO", 3, Byte(0) + Byte(0) + Byte(0)));
        EXPECT_EQ(RootNames(sink.received), QStringList({"LinkEnd"})) << state;
    }
}

TEST_F(NhcTest, TheLinkStartDescribesTheDriverAndStartsSupervision)
{
    host.linkState = LinkCommOn;
    send(QStringLiteral("<LinkAlive/>"));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<LinkStart")));
    host.linkState = LinkStartReq;
    EXPECT_FALSE(nhc->supervisionRunning(QStringLiteral("HI")));
    send(QStringLiteral("<LinkStart/>"));
    // One description, 12 schemas ending in _O for what the driver accepts, 5 ending in _I for
    // what it delivers, and the closing LinkAlive: 19 records. The indexes below follow from this,
    // 1 to 12, 13 to 17 and 18, so a schema added to the driver shifts them.
    ASSERT_EQ(sink.received.size(), 1 + 12 + 5 + 1);
    const QString description = ActionText(sink.received[0]);
    EXPECT_TRUE(description.contains(QStringLiteral(R"(InterfaceFamily="MS")")));
    EXPECT_TRUE(description.contains(QStringLiteral(R"(VerNum="2.0")")));
    EXPECT_TRUE(sink.received[1].contains(QStringLiteral("GuestInSchema_O")));
    EXPECT_TRUE(sink.received[12].contains(QStringLiteral("DataThroughSchema_O")));
    EXPECT_TRUE(sink.received[13].contains(QStringLiteral("PostInquirySchema_I")));
    EXPECT_TRUE(sink.received[17].contains(QStringLiteral("DataResyncSchema_I")));
    EXPECT_TRUE(sink.received[18].startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_TRUE(nhc->supervisionRunning(QStringLiteral("HI")));
    EXPECT_TRUE(nhc->supervisionRunning(QStringLiteral("LO")));
    // A second LinkStart on a started link does nothing.
    host.linkState = LinkStart;
    sink.clear();
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_TRUE(sink.received.empty());
}

TEST_F(NhcTest, ALinkEndOfThePmsSideStopsSupervisionAndTellsBothChannels)
{
    linkUp();
    loop.advance(8000);
    ASSERT_TRUE(nhc->heartbeatLost(QStringLiteral("HI")));
    const QStringList sent = send(QStringLiteral("<LinkEnd/>"));
    const QString zeros = Byte(0) + Byte(0) + Byte(0);
    // Both packets leave although the heartbeats are lost; a data record would have to wait in
    // this state. HI is told before LO.
    EXPECT_EQ(sent, QStringList({Packet("HI", 3, zeros), Packet("LO", 3, zeros)}));
    EXPECT_FALSE(nhc->heartbeatLost(QStringLiteral("HI")));
    EXPECT_FALSE(nhc->supervisionRunning(QStringLiteral("HI")));
    EXPECT_FALSE(nhc->supervisionRunning(QStringLiteral("LO")));
}

TEST_F(NhcTest, BadInputIsReportedAndTheDriverGoesOn)
{
    qint32 result = 0;
    send(QStringLiteral("not xml"), &result);
    EXPECT_TRUE(result & 0x40);
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseNHCClass/Send/")));
    // Short packets are shown and dropped.
    EXPECT_TRUE(receive(QStringLiteral("HI") + Byte(0)).isEmpty());
    // The length of 7 promises a kind and six digits, but only five digits follow. The packet has
    // 10 characters, while data on LO begin behind 11, so there is nothing to read.
    const QString noData = QStringLiteral("LO") + Byte(0) + Byte(7) + Byte(1) + "00000";
    EXPECT_TRUE(receive(noData).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, "Data packet without data, ignored: \"" + noData + '"'));
    // After all the rejected input a normal action must still produce its packet.
    EXPECT_EQ(send(OutDoc(R"(<RoomEquipment RoomNum="1" GuestNum="7" MessageLightstatus="1"/>)")).size(), 1);
}

TEST_F(NhcTest, AMissingOptionFailsInit)
{
    // Init insists that the option exists; a value of 0 is accepted, as other tests show, but a
    // missing entry is not replaced by a default.
    DeleteConf(typePath(), QStringLiteral("NHC_LO_HeartbeatLinkEndTimeout"));
    sink.clear();
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors[0].msgBox, 50);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseNHCClass/Init/")));
}

} // namespace
