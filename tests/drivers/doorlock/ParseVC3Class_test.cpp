// The VC3 door-lock driver on the rig: key requests, deletes and reads to
// their tagged encoder records, the encoder's answers to key answers and
// read replies, busy encoders, and key data masked on the monitor.
#include "drivers/doorlock/DoorLockRig.h"

#include "core/QorErrorModule.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A tagged record: the header, then each field led by 0x1E.
QString Tagged(const QString &head, const QStringList &fields)
{
    QString record = head;
    for (const QString &field : fields)
        record += QChar(0x1E) + field;
    return record;
}

class Vc3Test : public DoorLockRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("VC3"), RegisterDoorLockDrivers, QStringLiteral(R"(SingleThread="N")"));
    }
    static QString request(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" RoomNum="101" WSNum="3" PathId="1" )")
               + attrs + QStringLiteral("/>");
    }
};

struct KeyCase
{
    const char *options;
    const char *attrs;
    QString record;
};

TEST_F(Vc3Test, AKeyRequestBecomesTheTaggedEncoderRecord)
{
    // The rig's clock stands on 2026-01-05 12:00.
    const QString out = QStringLiteral("O202601051200");
    const QString in = QStringLiteral("D202601051200");
    const KeyCase cases[] = {
        {"", R"(KeyCoder="1" KeyType="N" GuestName="Smith")",
         Tagged("0100I", {"R101", "TSINGLE ROOM", "NSmith", "F", "UGUEST", out, in})},
        {"", R"(KeyCoder="12" KeyType="D" GuestName="Smith" GuestFormattedname="Smith, John" GuestNum="4711")",
         Tagged("1200H", {"R101", "TSINGLE ROOM", "NSmith, John", "F4711", "UGUEST"})},
        {"",
         R"(KeyCoder="1" KeyType="N" GuestName="S" GuestDeparture="260110" DepartureTime="930" GuestArrival="260104")",
         Tagged("0100I", {"R101", "TSINGLE ROOM", "NS", "F", "UGUEST", "O202601109300", "D202601041200"})},
        {R"(CI_Time_Default="0930")", R"(KeyCoder="1" KeyType="N" GuestName="S")",
         Tagged("0100G", {"R101", "TSINGLE ROOM", "NS", "F", "UGUEST", out, "D202601050930"})},
        {R"(CI_Time_Default="2")", R"(KeyCoder="1" KeyType="D" GuestName="S")",
         Tagged("0100G", {"R101", "TSINGLE ROOM", "NS", "F", "UGUEST"})},
        {R"(CI_Time_Default="0")", R"(KeyCoder="1" KeyType="N" GuestName="S")",
         Tagged("0100I", {"R101", "TSINGLE ROOM", "NS", "F", "UGUEST", out, "D202601050000"})},
        {R"(VC3_RecordFormat="2")", R"(KeyCoder="1" KeyType="D" GuestName="S" GuestFirstname="Ann" GuestNum="9")",
         Tagged("0100H", {"R101", "TSINGLE ROOM", "NS", "FAnn", "UGUEST"})},
        {R"(VC3_RecordFormat="0" VC3_CruiseNum="C7")", R"(KeyCoder="1" KeyType="D" GuestName="S")",
         Tagged("0100H", {"R101", "TSINGLE ROOM", "NS", "F", "I" + QString("C7").leftJustified(32) + QString(96, u' '),
                          "UGUEST"})},
        {R"(VC3_PrintFieldOption="1")", R"(KeyCoder="1" KeyType="N" GuestName="S" UserID="clerk" DefRef1="Welcome")",
         Tagged("0100I", {"R101", "TSINGLE ROOM", "NS", "F", "Pclerk", "UGUEST", out, in, "IWelcome"})},
        {"", R"(KeyCoder="1" KeyType="D" GuestName="S" Track1="B4111=JOHN" Track2="4711=99")",
         Tagged("0100H", {"R101", "TSINGLE ROOM", "NS", "F", "1B4111=JOHN", "24711=99", "UGUEST"})},
        {R"(Use_Track2="N")", R"(KeyCoder="1" KeyType="D" GuestName="S" Track1="B4111=JOHN")",
         Tagged("0100H", {"R101", "TSINGLE ROOM", "NS", "F", "1B4111=JOHN", "UGUEST"})},
    };
    for (const KeyCase &c : cases) {
        start(QStringLiteral("VC3"), RegisterDoorLockDrivers,
              QStringLiteral(R"(SingleThread="N" )") + QString::fromUtf8(c.options));
        const QStringList sent = send(request(QString::fromUtf8(c.attrs)));
        ASSERT_EQ(sent.size(), 1) << c.attrs << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        EXPECT_EQ(sent[0], c.record) << c.attrs;
        EXPECT_TRUE(sink.errors.empty()) << c.attrs;
    }
}

// The record format is a 16-bit number, rounded halves to even (2.5 is 2,
// the standard format with the first name); beyond 16 bits Init fails.
TEST_F(Vc3Test, TheRecordFormatIsASixteenBitNumber)
{
    start(QStringLiteral("VC3"), RegisterDoorLockDrivers, QStringLiteral(R"(SingleThread="N")"));
    WriteConf(typePath(), QStringLiteral("VC3_RecordFormat"), false, QStringLiteral("2.5"));
    reinit();
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D" GuestName="S" GuestFirstname="Ann")"))),
              QStringList{Tagged("0100H", {"R101", "TSINGLE ROOM", "NS", "FAnn", "UGUEST"})});
    for (const char *format : {"32767", "-32768"}) {
        WriteConf(typePath(), QStringLiteral("VC3_RecordFormat"), false, QLatin1String(format));
        sink.clear();
        EXPECT_TRUE(driver->Init(col)) << format;
        EXPECT_TRUE(sink.errors.empty()) << format;
    }
    for (const char *format : {"32768", "-32769", "40000"}) {
        WriteConf(typePath(), QStringLiteral("VC3_RecordFormat"), false, QLatin1String(format));
        sink.clear();
        EXPECT_FALSE(driver->Init(col)) << format;
        ASSERT_EQ(sink.errors.size(), 1u) << format;
        EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow)) << format;
    }
}

TEST_F(Vc3Test, KeyOptionsChooseTheConfiguredRoomTypeAndUserGroup)
{
    WriteConf(typePath() + QStringLiteral("/RoomTypes"), QStringLiteral("VC3_RoomType_A"), false,
              QStringLiteral("SUITE"));
    WriteConf(typePath() + QStringLiteral("/UserGroups"), QStringLiteral("VC3_UserGroup_7"), false,
              QStringLiteral("STAFF"));
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D" GuestName="S" KeyOptions="A7")"))),
              QStringList{Tagged("0100H", {"R101", "TSUITE", "NS", "F", "USTAFF"})});
    // Codes without a translation take the defaults.
    start(QStringLiteral("VC3"), RegisterDoorLockDrivers, QStringLiteral(R"(SingleThread="N")"));
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D" GuestName="S" KeyOptions="Z")"))),
              QStringList{Tagged("0100H", {"R101", "TSINGLE ROOM", "NS", "F", "UGUEST"})});
}

TEST_F(Vc3Test, AnInvalidCheckInSettingWarnsAndTakesTheCurrentTime)
{
    for (const char *setting : {"25:00", "930", "2500"}) {
        start(QStringLiteral("VC3"), RegisterDoorLockDrivers,
              QStringLiteral(R"(SingleThread="N" CI_Time_Default="%1")").arg(QLatin1String(setting)));
        const QStringList sent = send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N" GuestName="S")")));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_TRUE(sent[0].startsWith(QStringLiteral("0100I"))) << setting;
        EXPECT_TRUE(sent[0].endsWith(QStringLiteral("D202601051200"))) << setting;
        EXPECT_TRUE(
            sink.hasMon(MonErrMsg, QStringLiteral("Invalid CI_Time_Default parameter (%1) - used current time instead")
                                       .arg(QLatin1String(setting))));
    }
}

TEST_F(Vc3Test, TrackDataIsMaskedOnTheMonitorButSentWhole)
{
    const QStringList sent
        = send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D" GuestName="S" Track2="4111222233334444=2912")")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains(QStringLiteral("4111222233334444=2912")));
    ASSERT_EQ(sink.shown.size(), 1);
    EXPECT_FALSE(sink.shown[0].contains(QStringLiteral("4111222233334444"))) << sink.shown[0].toStdString();
    EXPECT_TRUE(sink.shown[0].startsWith(QStringLiteral("0100H")));
    // A record line of the framing is masked the same way.
    const QString line = Tagged("0100H", {"R101", "24111222233334444=2912", "UGUEST"});
    const QString masked = driver->GetMonMask(Variant::array({Variant(line), Variant(line)}));
    EXPECT_FALSE(masked.contains(QStringLiteral("4111222233334444")));
    EXPECT_TRUE(masked.contains(QStringLiteral("R101")));
    // A key answer does not echo the key data it was asked with.
    EXPECT_EQ(receive(QStringLiteral("00010")).size(), 1);
    EXPECT_FALSE(sink.received[0].contains(QStringLiteral("4111"))) << sink.received[0].toStdString();
}

TEST_F(Vc3Test, AnUnsupportedKeyTypeIsAnsweredURWithoutARecord)
{
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="X")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(ActionText(sink.received[0]),
              QStringLiteral(R"(<KeyAnswer AnswerStat="UR" KeyCoder="1" PathId="1" RoomNum="101" WSNum="3"/>)"))
        << "a local KeyAnswer with AnswerStat \"UR\", no ClearText added";
    EXPECT_TRUE(sink.hasMon(MonRecReceived, QStringLiteral("Unsupported Key Type, command cancelled")));
}

struct AnswerCase
{
    const char *status;
    const char *answer;
    const char *text;
};

TEST_F(Vc3Test, EachStatusAnswersTheRequestOfItsEncoder)
{
    const AnswerCase cases[] = {
        {"0", "OK", ""},
        {"R", "UR", "Error during key request: Invalid Room"},
        {"U", "UR", "Error during key request: Invalid User Group"},
        {"T", "UR", "Error during key request: Invalid User Type"},
        {"N", "UR", "Error during key request: Invalid Name"},
        {"F", "UR", "Error during key request: Invalid Firstname/Account"},
        {"D", "UR", "Error during key request: Invalid Checkin Date"},
        {"O", "UR", "Error during key request: Invalid Checkout Date"},
        {"1", "RY", "Error during key request: unspecified error"},
        {"2", "RY", "Error during key request: Invalid Encoder"},
        {"5", "RY", "Error during key request: Encoder busy"},
        {"8", "RY", "Error during key request: Encoder timeout"},
        {"9", "RY", "Error during key request: Cannot access room"},
        {"r", "RY", "Error during key request: Unspecified error"},
        {"X", "RY", "Error during key request: Unspecified error"},
    };
    for (const AnswerCase &c : cases) {
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="01" KeyType="D" GuestName="S")"))).size(), 1);
        const QString text = *c.text ? QStringLiteral(R"( ClearText="%1")").arg(QLatin1String(c.text)) : QString();
        EXPECT_EQ(receive(QStringLiteral("0001") + QLatin1String(c.status)),
                  QStringList{QStringLiteral(
                                  R"(<KeyAnswer AnswerStat="%1"%2 KeyCoder="01" PathId="1" RoomNum="101" WSNum="3"/>)")
                                  .arg(QLatin1String(c.answer), text)})
            << c.status;
        if (*c.text) {
            // The status text is shown as type 9.
            EXPECT_TRUE(sink.hasMon(MonRecSendRepeat, QLatin1String(c.text))) << c.status;
        }
    }
    // An answer from an encoder that never had a request still answers.
    EXPECT_EQ(receive(QStringLiteral("00090")),
              QStringList{QStringLiteral(R"(<KeyAnswer AnswerStat="OK" KeyCoder="9"/>)")});
    // One for an encoder whose request was answered already finds the
    // entry by its name, busy or not, and answers from its request.
    EXPECT_EQ(receive(QStringLiteral("00010")),
              QStringList{
                  QStringLiteral(R"(<KeyAnswer AnswerStat="OK" KeyCoder="01" PathId="1" RoomNum="101" WSNum="3"/>)")});
}

TEST_F(Vc3Test, ABusyEncoderAnswersBYAndAnotherEncoderGoesAtOnce)
{
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D" GuestName="A")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N" GuestName="B")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="BY")")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Encoder currently in use")));
    EXPECT_FALSE(sink.received[0].contains(QStringLiteral("ClearText="))) << "a local KeyAnswer \"BY\"";
    const QStringList other = send(request(QStringLiteral(R"(KeyCoder="2" KeyType="D" GuestName="C")")));
    ASSERT_EQ(other.size(), 1);
    EXPECT_TRUE(other[0].startsWith(QStringLiteral("0200H")));
    // Each answer finds its own request.
    EXPECT_TRUE(receive(QStringLiteral("00020")).value(0).contains(QStringLiteral(R"(KeyCoder="2")")));
    EXPECT_TRUE(receive(QStringLiteral("00010")).value(0).contains(QStringLiteral(R"(KeyCoder="1")")));
    // A cancel frees the encoder without an answer.
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D" GuestName="A")"))).size(), 1);
    send(
        QStringLiteral(R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="3" PathId="1" KeyCoder="1"/>)"));
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D" GuestName="A")"))).size(), 1);
    send(
        QStringLiteral(R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="3" PathId="1" KeyCoder="7"/>)"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error determining KeyEncoder-Index")));
}

TEST_F(Vc3Test, WithTheLoopOptionARequestWaitsItsTurnInABoundedQueue)
{
    setOption(QStringLiteral("_Blocked_Encoder_Option"), QStringLiteral("L"));
    // Until the PMS sets a time-out a busy encoder is freed at once.
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="30"/>)"));
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D" GuestName="A")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D" GuestName="B")"))).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty()) << "it waits, nothing is answered";
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="D" GuestName="C")"))).size(), 1);
    receive(QStringLiteral("00010"));
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].contains(QStringLiteral("NB")));
    // The queue is bounded: past it the request is refused.
    for (int i = 0; i < 16; ++i)
        send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D" GuestName="Q")")));
    send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D" GuestName="Q")")));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("too many requests waiting")));
    EXPECT_TRUE(sink.errors.empty());
}

// With SingleThread "Y" every encoder shares entry 0: a request for encoder
// 02 finds it busy while 01's request holds it. The blocked-encoder item,
// declared only for several encoders, is read all the same: "B" answers
// "BY", "L" waits for 01's answer, and without it the request fails.
TEST_F(Vc3Test, InSingleEncoderModeARequestForAnotherEncoderFindsEntryZeroBusy)
{
    start(QStringLiteral("VC3"), RegisterDoorLockDrivers, QStringLiteral(R"(SingleThread="Y")"));
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="30"/>)"));
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D" GuestName="A")"))).size(), 1);
    loop.advance(100);

    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="D" GuestName="B")"))).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty()) << "nothing is answered: " << sink.received[0].toStdString();
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].descr.contains(QStringLiteral("Attribute not found")))
        << sink.errors[0].descr.toStdString();
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseVC3Class/Send")))
        << sink.errors[0].source.toStdString();

    setOption(QStringLiteral("_Blocked_Encoder_Option"), QStringLiteral("B"));
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="D" GuestName="B")"))).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Encoder currently in use")));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(ActionText(sink.received[0]),
              QStringLiteral(R"(<KeyAnswer AnswerStat="BY" KeyCoder="2" PathId="1" RoomNum="101" WSNum="3"/>)"));

    setOption(QStringLiteral("_Blocked_Encoder_Option"), QStringLiteral("L"));
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="D" GuestName="B")"))).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty()) << "it waits: " << sink.received[0].toStdString();
    loop.advance(100);
    EXPECT_TRUE(sink.sent.isEmpty()) << "one request on the line";
    // 01's answer frees the entry; 02's request goes on a later turn.
    EXPECT_TRUE(receive(QStringLiteral("00010")).value(0).contains(QStringLiteral(R"(KeyCoder="1")")));
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(100);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].startsWith(QStringLiteral("0200H"))) << sink.sent[0].toStdString();
    loop.advance(100);
    EXPECT_TRUE(receive(QStringLiteral("00020")).value(0).contains(QStringLiteral(R"(KeyCoder="2")")));
}

TEST_F(Vc3Test, AKeyReadAsksTheEncoderAndItsAnswerFillsTheReply)
{
    const QString read
        = QStringLiteral(R"(<KeyRead xmlns="x-schema:KeyReadSchema_O" KeyCoder="2" WSNum="3" PathId="1"/>)");
    EXPECT_EQ(send(read), QStringList{QStringLiteral("0200E")});
    EXPECT_EQ(receive(Tagged("00020", {"R101", "F4711", "NGUEST", "O202612251100"})),
              QStringList{QStringLiteral(R"(<KeyRead AnswerStat="OK" GuestDeparture="261225" GuestName="GUEST" )"
                                         R"(GuestNum="4711" KeyCoder="2" PathId="1" RoomNum="101" WSNum="3"/>)")});
    EXPECT_EQ(send(read).size(), 1);
    EXPECT_EQ(
        receive(Tagged("00020", {"R101"})),
        QStringList{QStringLiteral(R"(<KeyRead AnswerStat="OK" KeyCoder="2" PathId="1" RoomNum="101" WSNum="3"/>)")});
    EXPECT_EQ(send(read).size(), 1);
    EXPECT_EQ(
        receive(QStringLiteral("00022")),
        QStringList{QStringLiteral(R"(<KeyRead AnswerStat="RY" ClearText="Error during key request: Invalid Encoder" )"
                                   R"(KeyCoder="2" PathId="1" WSNum="3"/>)")});
    // A read for a busy encoder is answered BY as a read reply.
    EXPECT_EQ(send(read).size(), 1);
    EXPECT_TRUE(send(read).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<KeyRead"))) << sink.received[0].toStdString();
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="BY")")));
}

TEST_F(Vc3Test, AKeyDeleteIsAnsweredAtOnceUnlessItIsSent)
{
    const QString del
        = QStringLiteral(R"(<KeyDelete xmlns="x-schema:KeyDeleteSchema_O" RoomNum="101" WSNum="3" PathId="1" )"
                         R"(GuestName="Smith|Jones" GuestNum="4711" %1/>)");
    EXPECT_TRUE(send(del.arg(QString())).isEmpty());
    EXPECT_EQ(ActionText(sink.received.value(0)),
              QStringLiteral(R"(<KeyAnswer AnswerStat="OK" PathId="1" RoomNum="101" WSNum="3"/>)"));
    setOption(QStringLiteral("_Send_Key_Delete"), QStringLiteral("Y"));
    start(QStringLiteral("VC3"), RegisterDoorLockDrivers,
          QStringLiteral(R"(SingleThread="N" VC3_Send_Key_Delete="Y")"));
    EXPECT_EQ(send(del.arg(QString())), QStringList{Tagged("0000B", {"R101", "TSINGLE ROOM"})});
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_EQ(send(del.arg(QStringLiteral(R"(GuestShareflag="Y")"))),
              QStringList{Tagged("0000B", {"R101", "TSINGLE ROOM", "NSmith", "F4711"})});
    // Its answer names encoder 00 and answers for itself.
    EXPECT_EQ(receive(QStringLiteral("00000")),
              QStringList{QStringLiteral(R"(<KeyAnswer AnswerStat="OK" KeyCoder="0"/>)")});
}

TEST_F(Vc3Test, ALinkStartDescribesTheDoorLockFamily)
{
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(sink.received.size(), 8) << "description, four out, two in, LinkAlive";
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(VerNum="2.7")")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(RequestType="128")")));
    EXPECT_TRUE(sink.received[1].contains(QStringLiteral(R"(name="Track2")")));
    EXPECT_FALSE(sink.received[1].contains(QStringLiteral(R"(name="DefRef1")"))) << "no print field by default";
    EXPECT_TRUE(sink.received[1].contains(QStringLiteral(R"(name="UserID")")));
    EXPECT_TRUE(sink.received[7].startsWith(QStringLiteral("<LinkAlive")));
}

} // namespace
