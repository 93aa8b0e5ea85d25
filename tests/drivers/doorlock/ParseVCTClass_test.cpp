// The VCT door-lock driver on the rig: the login at link start, key
// requests, deletes and reads to their records, the lock server's answers
// to key answers and read replies, busy encoders, and what the monitor may
// show of licence codes and track data.
#include "drivers/doorlock/DoorLockRig.h"

#include "core/CryptMethods.h"
#include "drivers/doorlock/DoorLockDrivers.h"
#include "drivers/doorlock/ParseVCTClass.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

const QChar Nul(0);
const QChar Rs(30);

// A text block: the command and function, then the tagged fields, NUL-filled
// to 514 characters.
QString Block(const QString &head, const QStringList &fields)
{
    QString block = head;
    for (const QString &field : fields)
        block += Rs + field;
    return (block + QString(514, Nul)).left(514);
}

QString Field(const QString &value, int width)
{
    return (value + QString(width, Nul)).left(width);
}

// The tail of a key record; the two short encoder fields only for "3" and "4".
QString Tail(const QString &coder, const QString &ws, const QString &user, bool shortFields = true)
{
    return (shortFields ? Field(coder, 3) + Field(coder, 3) : QString()) + QString(4, Nul) + Field(coder, 10)
           + Field(ws, 16) + Field(user, 16);
}

// An answer of the lock server as the framing hands it up: the envelope with
// the record type at position 11, the result code, the text block and the
// encoder at the position of the type.
QString Answer(int type, const QString &code, const QStringList &fields, const QString &encoder)
{
    QString block;
    for (const QString &field : fields)
        block += Rs + field;
    QString record
        = QString(10, u'H') + QChar(char16_t(type)) + QString(7, Nul) + code + (block + QString(512, Nul)).left(512);
    const int at = type == 5 ? 535 : type == 3 ? 538 : 541;
    record += QString(at - record.size(), Nul) + Field(encoder, 10) + QString(32, Nul);
    return record;
}

// A record as a line: NUL as ".", RS as "|".
std::string Shown(const QString &record)
{
    QString text = record;
    return text.replace(Nul, u'.').replace(Rs, u'|').toStdString();
}

class VctTest : public DoorLockRig
{
protected:
    void SetUp() override { start(QStringLiteral("VCT"), RegisterDoorLockDrivers); }
    // One request per encoder unless a test asks for single-thread mode.
    void start(const QString &fktLogo, const std::function<void(DriverFactory &)> &registerDrivers,
               const QString &typeAttrs = QString(), const QString &typeChildren = QString())
    {
        DriverRig::start(fktLogo, registerDrivers,
                         typeAttrs.contains(QLatin1String("SingleThread"))
                             ? typeAttrs
                             : typeAttrs + QStringLiteral(" SingleThread=\"N\""),
                         typeChildren);
    }
    static QString request(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" RoomNum="432" WSNum="7" PathId="1" )")
               + attrs + QStringLiteral("/>");
    }
    static QString keyRead(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyRead xmlns="x-schema:KeyReadSchema_O" WSNum="7" PathId="1" )") + attrs
               + QStringLiteral("/>");
    }
};

struct RecordCase
{
    const char *options;
    const char *children;
    const char *attrs;
    QString record;
};

TEST_F(VctTest, AKeyRequestBecomesItsTextBlockAndTail)
{
    // The rig's clock stands on 2026-01-05 12:00.
    const RecordCase cases[] = {
        {"", "", R"(KeyCoder="2" KeyType="N" UserID="ann")",
         Block("4I", {"R432", "TSINGLE ROOM", "N", "F", "P ", "UGUEST", "O202601051200", "D202601051200"})
             + Tail("2", "7", "ann")},
        {"", "", R"(KeyType="D")",
         Block("4H", {"R432", "TSINGLE ROOM", "N", "F", "P ", "UGUEST", "O202601051200", "D202601051200"})
             + Tail("0", "7", "")},
        // A track-3 request goes as command "5", without the short encoder
        // fields; a fixed check-in time takes the function letter "G".
        {R"(CI_Time_Default="0930")", "",
         R"(KeyCoder="3" KeyType="D" RequestType="4" GuestName="Smith" GuestFirstname=" Ann " GuestNum="G77" Track2="1234=5678" GuestDeparture="260110" DepartureTime="11")",
         Block("5G", {"R432", "TSINGLE ROOM", "NSmith", "FAnn", "PG77", "21234=5678", "UGUEST", "O202601101100",
                      "D202601050930"})
             + Tail("3", "7", "", false)},
        {R"(CI_Time_Default="09:30" VCT_RecordFormat="1" VCT_PMS_ID_FieldOption="0")", "",
         R"(KeyCoder="3" KeyType="N" GuestFirstname="Ann" GuestNum="G77" GuestArrival="260104")",
         Block("4I", {"R432", "TSINGLE ROOM", "N", "FG77", "UGUEST", "O202601051200", "D202601041200"})
             + Tail("3", "7", "")},
        // Persona: room type and user group from the codes of KeyOptions, the
        // rest of it as the key options.
        {R"(VCT_Mode="1" CI_Time_Default="0")",
         R"(<RoomTypes VCT_RoomType_A="SUITE"/><UserGroups VCT_UserGroup_B="STAFF"/>)",
         R"(KeyCoder="4" KeyType="N" KeyOptions="ABxyz" GuestFormattedname="Dr Smith" GuestName="Smith")",
         Block("3I", {"R432", "BSUITE", "NDr Smith", "F", "P ", "USTAFF", "O202601051200", "D202601050000", "Axyz"})
             + Tail("4", "7", "")},
        {R"(VCT_RecordFormat="0" VCT_ShipName="Aurora" VCT_HotelIdFieldOption="1")", "",
         R"(KeyCoder="1" KeyType="N" GuestNum="G1" CrossReference0="H9")",
         Block("4I", {"R432", "TSINGLE ROOM", "N", "FG1",
                      "I" + QString(32, u' ') + "Aurora" + QString(26, u' ') + QString(64, u' '), "PG1", "UGUEST",
                      "BH9", "O202601051200", "D202601051200"})
             + Tail("1", "7", "")},
        {R"(VCT_CardType="1")", "", R"(KeyCoder="1" KeyType="N")",
         Block("4I", {"R432", "TSINGLE ROOM", "N", "F", "P ", "UGUEST", "S", "O202601051200", "D202601051200"})
             + Tail("1", "7", "")},
    };
    for (const RecordCase &c : cases) {
        start(QStringLiteral("VCT"), RegisterDoorLockDrivers, QString::fromUtf8(c.options),
              QString::fromUtf8(c.children));
        const QStringList sent = send(request(QString::fromUtf8(c.attrs)));
        ASSERT_EQ(sent.size(), 1) << c.attrs << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        EXPECT_EQ(sent[0].size(), c.record.size()) << c.attrs;
        EXPECT_EQ(Shown(sent[0]), Shown(c.record)) << c.attrs;
        EXPECT_TRUE(sink.errors.empty()) << c.attrs;
    }
    // A block longer than 514 characters is cut; its tail stays whole.
    start(QStringLiteral("VCT"), RegisterDoorLockDrivers);
    const QStringList sent
        = send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N" GuestName="%1")").arg(QString(600, u'x'))));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].size(), 566);
    EXPECT_EQ(sent[0].mid(514), Tail("1", "7", ""));
}

TEST_F(VctTest, AnInvalidCheckInRuleUsesTheCurrentTimeAndSaysSo)
{
    start(QStringLiteral("VCT"), RegisterDoorLockDrivers, QStringLiteral(R"(CI_Time_Default="2460")"));
    const QStringList sent = send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].left(2), QStringLiteral("4I"));
    EXPECT_TRUE(sent[0].contains(Rs + QStringLiteral("D202601051200")));
    EXPECT_TRUE(
        sink.hasMon(MonErrMsg, QStringLiteral("Invalid CI_Time_Default parameter (2460) - used current time instead")));
}

// A kiosk card request that cannot be built is answered "UR" "with
// ClearText set to that text"; "the slot stays busy until the send
// time-out releases it".
TEST_F(VctTest, AKioskCardWithoutUsableTrack1IsRefusedAndKeepsItsEncoderUntilTheTimeOut)
{
    const QString text = QStringLiteral("Invalid RequestType or track1 missing or invalid - Request will be aborted");
    for (const char *attrs : {R"(KeyCoder="1" KeyType="N" RequestType="4" Track1="a|b")",
                              R"(KeyCoder="1" KeyType="N" RequestType="1" Track1="a|b|c")"}) {
        SCOPED_TRACE(attrs);
        start(QStringLiteral("VCT"), RegisterDoorLockDrivers, QStringLiteral(R"(VCT_CardType="2")"));
        startLink();
        send(QStringLiteral(R"(<LinkPmsConf DefRef1="5"/>)"));
        EXPECT_TRUE(send(request(QString::fromUtf8(attrs))).isEmpty());
        EXPECT_TRUE(sink.hasMon(MonMessLvl2, text));
        ASSERT_EQ(sink.received.size(), 1);
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="UR")")));
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(ClearText="%1")").arg(text)));

        // Still busy: the next request for the encoder is answered "BY".
        sink.clear();
        loop.advance(4900);
        const QString valid = request(QStringLiteral(R"(KeyCoder="1" KeyType="N" RequestType="4" Track1="s1|j2|v3")"));
        EXPECT_TRUE(send(valid).isEmpty());
        ASSERT_EQ(sink.received.size(), 1);
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="BY")"))) << sink.received[0].toStdString();

        // Free once the time-out has passed, at the next tick.
        sink.clear();
        loop.advance(1200);
        const QStringList sent = send(valid);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_TRUE(sink.received.isEmpty());
        EXPECT_TRUE(sent[0].contains(Rs + QStringLiteral("UGUEST") + Rs + QStringLiteral("Ss1") + Rs
                                     + QStringLiteral("Jj2") + Rs + QStringLiteral("Vv3")));
        EXPECT_FALSE(sent[0].contains(Rs + QStringLiteral("1s1")));
    }
}

// A request that waited its turn and cannot be built keeps the encoder too.
TEST_F(VctTest, AWaitingKioskCardRequestThatIsRefusedKeepsItsEncoderUntilTheTimeOut)
{
    start(QStringLiteral("VCT"), RegisterDoorLockDrivers,
          QStringLiteral(R"(VCT_CardType="2" VCT_Blocked_Encoder_Option="L")"));
    startLink();
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="5"/>)"));
    const QString valid = request(QStringLiteral(R"(KeyCoder="1" KeyType="N" RequestType="4" Track1="s1|j2|v3")"));
    ASSERT_EQ(send(valid).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N" RequestType="1" Track1="a|b|c")"))).isEmpty());
    EXPECT_TRUE(send(valid).isEmpty());
    EXPECT_EQ(receive(Answer(5, QStringLiteral("0"), {QStringLiteral("3card")}, QStringLiteral("1"))).size(), 1);
    sink.clear();
    // The refused one's turn: answered "UR", the encoder stays busy.
    loop.advance(5);
    EXPECT_TRUE(sink.sent.isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="UR")"))) << sink.received[0].toStdString();
    loop.advance(4800);
    EXPECT_TRUE(sink.sent.isEmpty()) << "the third waits for the time-out";
    loop.advance(1300); // checked each second
    EXPECT_EQ(sink.sent.size(), 1);
}

struct AnswerCase
{
    const char *code;
    const char *status;
    const char *text;
};

TEST_F(VctTest, EachResultCodeAnswersTheRequestOfItsEncoder)
{
    const AnswerCase cases[] = {
        {"0", "OK", ""},
        {"R", "UR", "Error during key request: Invalid Room"},
        {"B", "UR", "Error during key request: Hotelname not setup in Vingcard Database"},
        {"V", "UR", "Error during key request: Invalid V-field"},
        {"5", "RY", "Error during key request: Encoder busy"},
        {"9", "RY", "Error during key request: Room not occupied"},
        {"Z", "RY", "Error during key request: Unspecified error"},
    };
    for (const AnswerCase &c : cases) {
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="12" KeyType="N" GuestName="Smith")"))).size(), 1);
        const QString text = *c.text ? QStringLiteral(R"( ClearText="%1")").arg(QLatin1String(c.text)) : QString();
        EXPECT_EQ(receive(Answer(4, QLatin1String(c.code), {}, QStringLiteral("12"))),
                  QStringList{QStringLiteral(
                                  R"(<KeyAnswer AnswerStat="%1"%2 KeyCoder="12" PathId="1" RoomNum="432" WSNum="7"/>)")
                                  .arg(QLatin1String(c.status), text)})
            << c.code;
        if (*c.text) {
            EXPECT_TRUE(sink.hasMon(MonErrMsg, QLatin1String(c.text))) << c.code;
        }
        EXPECT_TRUE(sink.errors.empty()) << c.code;
    }
    // A second answer for an encoder is answered again from the request
    // its slot holds.
    EXPECT_EQ(receive(Answer(4, QStringLiteral("0"), {}, QStringLiteral("12"))),
              QStringList{
                  QStringLiteral(R"(<KeyAnswer AnswerStat="OK" KeyCoder="12" PathId="1" RoomNum="432" WSNum="7"/>)")});
    // One for an encoder without a slot gives a KeyAnswer of KeyCoder,
    // AnswerStat and ClearText alone, with a result "0" the track as well.
    EXPECT_EQ(receive(Answer(4, QStringLiteral("R"), {}, QStringLiteral("99"))),
              QStringList{QStringLiteral(
                  R"(<KeyAnswer AnswerStat="UR" ClearText="Error during key request: Invalid Room" KeyCoder="99"/>)")});
    const QStringList got = receive(Answer(5, QStringLiteral("0"), {QStringLiteral("3")}, QStringLiteral("98")));
    ASSERT_EQ(got.size(), 1);
    // (The empty ClearText is packed away, as in every answer.)
    EXPECT_TRUE(got[0].startsWith(QStringLiteral(R"(<KeyAnswer AnswerStat="OK" KeyCoder="98" Track3=")")))
        << got[0].toStdString();
    EXPECT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();
    // Logout answers, and Persona answers outside Persona mode, carry nothing.
    EXPECT_TRUE(receive(Answer(2, QStringLiteral("0"), {}, QString())).isEmpty());
    EXPECT_TRUE(receive(Answer(3, QStringLiteral("0"), {}, QStringLiteral("12"))).isEmpty());
}

TEST_F(VctTest, TrackDataOfTheAnswerByCardType)
{
    // Contactless card: the serial number comes back as Track2.
    start(QStringLiteral("VCT"), RegisterDoorLockDrivers, QStringLiteral(R"(VCT_CardType="1")"));
    send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")")));
    QStringList got = receive(Answer(4, QStringLiteral("0"), {QStringLiteral("S12AB")}, QStringLiteral("1")));
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].contains(QStringLiteral(R"(Track2="12AB")"))) << got[0].toStdString();

    // Kiosk card: field "3" with its trailing blanks removed.
    start(QStringLiteral("VCT"), RegisterDoorLockDrivers, QStringLiteral(R"(VCT_CardType="2")"));
    send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N" RequestType="4" Track1="a|b|c")")));
    got = receive(Answer(5, QStringLiteral("0"), {QStringLiteral("3card data   ")}, QStringLiteral("1")));
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].contains(QStringLiteral(R"(Track3="card data")"))) << got[0].toStdString();

    // A failed request carries no track.
    send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N" RequestType="4" Track1="a|b|c")")));
    got = receive(Answer(5, QStringLiteral("8"), {QStringLiteral("3card data")}, QStringLiteral("1")));
    ASSERT_EQ(got.size(), 1);
    EXPECT_FALSE(got[0].contains(QStringLiteral("Track3"))) << got[0].toStdString();
}

TEST_F(VctTest, TrackThreeAsTheEncoderCommandOfMode2)
{
    // 6 data characters give the length part "20"; without BinaryData the
    // data is turned into hexadecimal digits.
    EXPECT_EQ(ParseVCTClass::BitStrToHex(QStringLiteral("0001101")), QStringLiteral("1"));
    EXPECT_EQ(ParseVCTClass::BitStrToHex(QStringLiteral("11110000")), QStringLiteral("F0"));
    EXPECT_EQ(ParseVCTClass::BitStrToHex(QString()), QString());
    QString value;
    EXPECT_TRUE(ParseVCTClass::GetFieldByTag(Rs + QStringLiteral("R101") + Rs + QStringLiteral("Nx"), u'N', value));
    EXPECT_EQ(value, QStringLiteral("x"));
    EXPECT_FALSE(ParseVCTClass::GetFieldByTag(Rs + QStringLiteral("R101"), u'S', value));
    EXPECT_TRUE(value.isEmpty());

    start(QStringLiteral("VCT"), RegisterDoorLockDrivers, QStringLiteral(R"(VCT_Mode="2" VCT_BinaryData="Y")"));
    send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N" RequestType="4")")));
    // Data from position 23 up to the third-to-last character: "ABCDEF"
    // followed by the encoder field (whose first 6 characters are read as
    // the encoder name when they are not all digits) and two more.
    const QString head = QString(10, u'H') + QChar(5) + QString(7, Nul) + QStringLiteral("0xxx");
    const QString record
        = head + QString(535 - head.size(), u'A') + Field(QStringLiteral("1"), 10) + QStringLiteral("zz");
    const QStringList got = receive(record);
    ASSERT_EQ(got.size(), 1);
    const QString data = record.mid(22, record.size() - 24);
    EXPECT_TRUE(got[0].contains(QStringLiteral("T3 05 ") + QString::number(data.size() + 14)
                                + QStringLiteral("11000000000335") + data.left(10)))
        << got[0].toStdString();
}

TEST_F(VctTest, ABusyEncoderAnswersBYOrLetsTheRequestWaitAndAnotherEncoderGoesAtOnce)
{
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).size(), 1);
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Added encoder 1 to array: 0/1")));
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="BY")")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Encoder currently in use")));
    // Encoder 2 is free while 1 is busy.
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")"))).size(), 1);

    // "L": the request waits for the encoder's answer.
    setOption(QStringLiteral("_Blocked_Encoder_Option"), QStringLiteral("L"));
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="D" GuestName="Late")"))).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_EQ(receive(Answer(4, QStringLiteral("0"), {}, QStringLiteral("2"))).size(), 1);
    EXPECT_EQ(receive(Answer(4, QStringLiteral("0"), {}, QStringLiteral("1"))).size(), 1);
    EXPECT_TRUE(sink.sent.isEmpty()) << "the waiting request goes from the event loop";
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].startsWith(QStringLiteral("4H")));
    EXPECT_TRUE(sink.sent[0].contains(Rs + QStringLiteral("NLate")));

    // A cancel frees the encoder; one the pool does not know is reported.
    send(QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1" KeyCoder="1"/>)"));
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).size(), 1);
    send(QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1" KeyCoder="9"/>)"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error determining KeyEncoder-Index")));
}

// With SingleThread "Y" the definitions declare no blocked-encoder item;
// the driver reads it all the same when a request meets the busy slot.
TEST_F(VctTest, InSingleThreadModeOneRequestHoldsTheLine)
{
    start(QStringLiteral("VCT"), RegisterDoorLockDrivers, QStringLiteral(R"(SingleThread="Y")"));
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="30"/>)"));
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).size(), 1);
    loop.advance(100);
    // Without the item the request fails and nothing is answered.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")"))).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty()) << sink.received[0].toStdString();
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].descr.contains(QStringLiteral("Attribute not found")))
        << sink.errors[0].descr.toStdString();
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseVCTClass/Send/")))
        << sink.errors[0].source.toStdString();

    setOption(QStringLiteral("_Blocked_Encoder_Option"), QStringLiteral("B"));
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="BY")")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(KeyCoder="2")")));

    setOption(QStringLiteral("_Blocked_Encoder_Option"), QStringLiteral("L"));
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")"))).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty()) << sink.received[0].toStdString();
    loop.advance(100);
    EXPECT_EQ(receive(Answer(4, QStringLiteral("0"), {}, QStringLiteral("1"))).size(), 1);
    EXPECT_TRUE(sink.sent.isEmpty()) << "the waiting request goes from the event loop";
    loop.advance(100);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(Shown(sink.sent[0].mid(514)), Shown(Tail("2", "7", ""))) << "encoder 2's request";
}

TEST_F(VctTest, AnExpiredRequestFreesItsEncoder)
{
    // The encoder time-out runs once the link has started.
    startLink();
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="30"/>)"));
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).size(), 1);
    loop.advance(29000);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).isEmpty());
    loop.advance(1100);
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).size(), 1);
}

TEST_F(VctTest, UnsupportedKeyTypesAndKeyDeletes)
{
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="X")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="UR")")));
    EXPECT_TRUE(sink.hasMon(MonRecReceived, QStringLiteral("Unsupported Key Type, command cancelled")));
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).size(), 1) << "no slot was used";

    const QString keyDelete = QStringLiteral(
        R"(<KeyDelete xmlns="x-schema:KeyDeleteSchema_O" RoomNum="432" KeyCoder="5" WSNum="7" PathId="1" GuestName="Smith|Jones" GuestFirstname="Ann|Bob" GuestShareflag="%1"/>)");
    EXPECT_TRUE(send(keyDelete.arg(QStringLiteral("Y"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1) << "not sent: answered OK at once";
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<KeyAnswer")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="OK")")));

    setOption(QStringLiteral("_Send_Key_Delete"), QStringLiteral("Y"));
    start(QStringLiteral("VCT"), RegisterDoorLockDrivers, QStringLiteral(R"(VCT_Send_Key_Delete="Y")"));
    QStringList sent = send(keyDelete.arg(QStringLiteral("Y")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], Block("4B", {"R432", "TSINGLE ROOM", "P ", "NSmith", "FAnn"}) + Tail("5", "7", ""));
    EXPECT_EQ(receive(Answer(4, QStringLiteral("0"), {}, QStringLiteral("5"))).size(), 1);
    sent = send(keyDelete.arg(QStringLiteral("N")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], Block("4B", {"R432", "TSINGLE ROOM", "P "}) + Tail("5", "7", ""));
}

TEST_F(VctTest, AKeyReadAndItsReply)
{
    EXPECT_TRUE(send(keyRead(QStringLiteral(R"(KeyCoder="A1")"))).isEmpty());
    EXPECT_TRUE(send(keyRead(QString())).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty()) << "a key coder that is no number is not answered";
    EXPECT_TRUE(sink.hasMon(MonRecReceived, QStringLiteral("Invalid KeyCoder, only numeric values are allowed")));

    const QStringList sent = send(keyRead(QStringLiteral(R"(KeyCoder="3")")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], Block("4E", {}) + Tail("3", "7", "7"));
    const QStringList got = receive(Answer(4, QStringLiteral("0"),
                                           {QStringLiteral("R432"), QStringLiteral("FAnn"), QStringLiteral("NSmith"),
                                            QStringLiteral("S9876\u0000 "), QStringLiteral("O202601101100")},
                                           QStringLiteral("3")));
    EXPECT_EQ(
        got,
        QStringList{QStringLiteral(
            R"(<KeyRead AnswerStat="OK" GuestDeparture="260110" GuestFirstname="Ann" GuestName="Smith" KeyCoder="3" PathId="1" RoomNum="432" Track2="9876" WSNum="7"/>)")});
    send(keyRead(QStringLiteral(R"(KeyCoder="3")")));
    EXPECT_EQ(
        receive(Answer(4, QStringLiteral("4"), {QStringLiteral("R432")}, QStringLiteral("3"))),
        QStringList{QStringLiteral(
            R"(<KeyRead AnswerStat="RY" ClearText="Error during key request: Cannot access room" KeyCoder="3" PathId="1" WSNum="7"/>)")});
}

TEST_F(VctTest, TheLinkStartsWithTheLoginAndIsAliveWhenTheServerAcceptsIt)
{
    start(QStringLiteral("VCT"), RegisterDoorLockDrivers, QStringLiteral(R"(VCT_LicenseCode="LIC-123")"));
    // The licence typed in clear was enciphered in place.
    const QString stored = ReadConf(typePath(), QStringLiteral("VCT_LicenseCode"), true);
    EXPECT_TRUE(IsCrypted(Variant(stored))) << stored.toStdString();
    EXPECT_EQ(DecryptText(stored, GetDefCryptParam()), QStringLiteral("LIC-123"));
    EXPECT_TRUE(host.refreshed.contains(typePath()));
    start(QStringLiteral("VCT"), RegisterDoorLockDrivers, QStringLiteral(R"(VCT_LicenseCode="%1")").arg(stored));
    EXPECT_EQ(ReadConf(typePath(), QStringLiteral("VCT_LicenseCode"), true), stored) << "not written again";

    host.linkState = LinkStartReq;
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    const QString login = QStringLiteral("1") + Field(QStringLiteral("LIC-123"), 20)
                          + Field(QStringLiteral("Z/M Qor 5"), 20) + QString(4, Nul);
    EXPECT_EQ(sent, QStringList{login});
    ASSERT_EQ(sink.received.size(), 7) << "description, four out, two in; alive only after the login";
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(InterfaceFamily="DL")")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(RequestType="128")")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(VerNum="3.3")")));

    // A refused login is an error and the link stays starting.
    const QString answer = QString(10, u'H') + QChar(1) + QString(7, Nul) + Field(QStringLiteral("LIC-123"), 20)
                           + Field(QStringLiteral("Z/M Qor 5"), 20);
    EXPECT_TRUE(receive(answer + QStringLiteral("NOPE")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Login NOT successfull, please check VCT_LicenseCode")));
    const QStringList alive = receive(answer + QString(4, Nul));
    ASSERT_EQ(alive.size(), 1);
    EXPECT_TRUE(alive[0].startsWith(QStringLiteral("<LinkAlive")));
    // The monitor never shows the licence code.
    const QString shown = driver->GetMonMask(Variant(answer + QString(4, Nul)));
    EXPECT_FALSE(shown.contains(QStringLiteral("LIC-123")));
    EXPECT_EQ(shown.size(), answer.size() + 4);

    host.linkState = LinkEndReq;
    EXPECT_EQ(send(QStringLiteral("<LinkEnd/>")), QStringList{QStringLiteral("2") + QString(4, Nul)});
    EXPECT_EQ(sink.received.size(), 1);
    host.linkState = LinkAlive;
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
}

// What the line shows of a record the driver sends.
class MonitorSink : public DriverSink
{
public:
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &mon) override
    {
        DriverSink::OnSend(psBuffer, piResult, mon);
        shown.append(mon);
    }
    QStringList shown;
};

TEST_F(VctTest, TrackDataAndTheLicenceNeverReachTheMonitor)
{
    MonitorSink line;
    driver->SetParseEvt(&line);
    qint32 result = 0;
    driver->Send(request(QStringLiteral(
                     R"(KeyCoder="1" KeyType="N" Track1="%B4111111111111111^X" Track2="4111111111111111=2512")")),
                 result);
    ASSERT_EQ(line.shown.size(), 1);
    EXPECT_EQ(line.shown[0].size(), line.sent[0].size());
    EXPECT_FALSE(line.shown[0].contains(QStringLiteral("4111111111111111")));
    EXPECT_TRUE(line.shown[0].contains(Rs + QStringLiteral("UGUEST")));
    // The answer's track field as the controller shows it.
    const QString answer = Answer(4, QStringLiteral("0"), {QStringLiteral("2") + QStringLiteral("4111111111111111")},
                                  QStringLiteral("1"));
    EXPECT_FALSE(driver->GetMonMask(Variant::array({answer, answer})).contains(QStringLiteral("4111111111111111")));
    driver->SetParseEvt(&sink);
}

} // namespace
