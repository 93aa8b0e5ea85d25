// The MIW door-lock driver on the rig: key requests to the encoder's key
// record with its sequence number kept across restarts, the encoder's
// answers by result code and sequence number, and busy encoders.
#include "drivers/doorlock/DoorLockRig.h"

#include "core/UserSettings.h"
#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

std::string Lines(const QStringList &lines)
{
    return lines.join(QStringLiteral(" | ")).toStdString();
}

class MiwTest : public DoorLockRig
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        SetSettingsFolder(folder.path());
        start(QStringLiteral("MIW"), RegisterDoorLockDrivers, QStringLiteral(R"(SingleThread="N")"));
    }
    void TearDown() override { SetSettingsFolder(QString()); }
    void restart(const QString &options = QString())
    {
        start(QStringLiteral("MIW"), RegisterDoorLockDrivers, options + QStringLiteral(R"( SingleThread="N")"));
    }
    static QString request(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" WSNum="7" PathId="1" RoomNum="12" )")
               + attrs + QStringLiteral("/>");
    }
    QTemporaryDir folder;
};

// The key record from its variable parts; the rest is fixed.
QString Key(const QString &encoderAndSequence, const QString &card, const QString &count, const QString &from,
            const QString &until, const QString &room, const QString &stacker, const QString &track)
{
    return QStringLiteral("10") + encoderAndSequence + card + count + QStringLiteral("00") + from + until + u'0' + room
           + QString(15, u'0') + stacker + u'1' + (track + QString(38, u' ')).left(38) + QStringLiteral("00");
}

TEST_F(MiwTest, AKeyRequestBecomesTheEncodersRecord)
{
    // The rig's clock stands on 2026-01-05 12:00: valid from 10:00.
    restart(QStringLiteral(R"(Use_Track2="N")"));
    QStringList sent = send(request(QStringLiteral(R"(KeyCoder="02" KeyType="N")")));
    ASSERT_EQ(sent.size(), 1) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    EXPECT_EQ(sent[0].size(), 97);
    EXPECT_EQ(Lines(sent), Key("020001", "30", "01", "2601051000", "2601051200", "00012", "0", "0").toStdString());

    restart(QStringLiteral(R"(MIW_Card_Type="2" MIW_Encoder_With_Stacker="N")"));
    sent = send(request(QStringLiteral(
        R"(KeyCoder="3" KeyType="N" KeyCount="2" Track2="1234=56" GuestDeparture="260110" DepartureTime="11")")));
    EXPECT_EQ(Lines(sent),
              Key("030002", "32", "02", "2601051000", "2601101100", "00012", "1", "11234=56").toStdString())
        << "the counter went on across the restart";

    // Before 02:00 the card is valid from the day before.
    loop.setWallClock(QDateTime(QDate(2026, 1, 5), QTime(1, 30, 0)));
    restart();
    sent = send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].mid(14, 10), QStringLiteral("2601042330"));
}

TEST_F(MiwTest, TheSequenceNumberWrapsAfter9999)
{
    ASSERT_TRUE(WriteSettingItem(QStringLiteral("Qor5_Settings\\MIW\\1"), QStringLiteral("SequenceNumber"),
                                 QStringLiteral("9999"), 0));
    restart();
    const QStringList sent = send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].mid(4, 4), QStringLiteral("0000"));
}

struct AnswerCase
{
    const char *code;
    const char *status;
    const char *text;
};

TEST_F(MiwTest, TheEncodersResultCodes)
{
    const AnswerCase cases[] = {
        {"000", "OK", ""},
        {"004", "BY", "Error: encoder busy"},
        {"002", "IA", "Error: invalid room number"},
        {"016", "UR", "Error: invalid command"},
        {"014", "RY", "Error: encoder timeout"},
        {"023", "UR", "Error: invalid check-out date"},
        {"099", "UR", "Error - Code: 99"},
    };
    for (const AnswerCase &c : cases) {
        const QStringList sent = send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")")));
        ASSERT_EQ(sent.size(), 1);
        const QString sequence = sent[0].mid(4, 4);
        const QString text = *c.text ? QStringLiteral(R"( ClearText="%1")").arg(QLatin1String(c.text)) : QString();
        EXPECT_EQ(Lines(receive(QStringLiteral("1101") + sequence + QLatin1String(c.code))),
                  QStringLiteral(R"(<KeyAnswer AnswerStat="%1"%2 KeyCoder="1" PathId="1" RoomNum="12" WSNum="7"/>)")
                      .arg(QLatin1String(c.status), text)
                      .toStdString())
            << c.code;
        if (*c.text) {
            EXPECT_TRUE(sink.hasMon(MonErrMsg, QLatin1String(c.text))) << c.code;
        }
    }
}

TEST_F(MiwTest, AnAnswerMustNameTheEncoderAndTheSequenceOfItsRequest)
{
    const QStringList sent = send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")")));
    ASSERT_EQ(sent.size(), 1);
    const QString sequence = sent[0].mid(4, 4);
    loop.advance(100);
    EXPECT_TRUE(receive(QStringLiteral("1101") + QStringLiteral("0999") + QStringLiteral("000")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received command with wrong sequence number")));
    EXPECT_TRUE(receive(QStringLiteral("1105") + sequence + QStringLiteral("000")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder")));
    // The PMS's "1" and the encoder's "01" are the same encoder.
    EXPECT_EQ(receive(QStringLiteral("1101") + sequence + QStringLiteral("000")).size(), 1);

    EXPECT_TRUE(receive(QStringLiteral("4100000012345678901234567890")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received encoder statuses: 123456789012345678")));
    EXPECT_TRUE(receive(QStringLiteral("99")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received unsupported opcode")));
}

TEST_F(MiwTest, TwoEncodersInParallelWithOneBusy)
{
    QStringList sent = send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")")));
    ASSERT_EQ(sent.size(), 1);
    const QString first = sent[0].mid(4, 4);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="01" KeyType="N" KeyCount="3")"))).isEmpty());
    sent = send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")")));
    ASSERT_EQ(sent.size(), 1) << "encoder 2 is free while 1 is busy";
    EXPECT_EQ(receive(QStringLiteral("1101") + first + QStringLiteral("000")).size(), 1);
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(sink.sent[0].mid(10, 2), QStringLiteral("03"));

    // Unsupported key types are refused at once; a cancel frees the encoder.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="D")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="UR")")));
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")"))).isEmpty());
    send(QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1" KeyCoder="2"/>)"));
    loop.advance(5);
    EXPECT_EQ(sink.sent.size(), 1);
    send(QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1" KeyCoder="9"/>)"));
    EXPECT_TRUE(sink.hasMon(MonRecReceived, QStringLiteral("Error determining KeyEncoder-Index")));
}

// A waiting request whose turn comes while a send of the driver still holds
// the line goes a little later; until then the encoder's late answer still
// belongs to the request it served, not to the one the encoder never got.
TEST_F(MiwTest, ALateAnswerDuringARefusedTurnIsTheEarlierRequests)
{
    startLink();
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="2"/>)"));
    const QStringList sent = send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")")));
    ASSERT_EQ(sent.size(), 1);
    const QString answer = QStringLiteral("1101") + sent[0].mid(4, 4) + QStringLiteral("000");
    EXPECT_TRUE(send(QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" WSNum="8" PathId="1" )"
                                    R"(RoomNum="13" KeyCoder="1" KeyType="N"/>)"))
                    .isEmpty());
    // Another encoder's record is on its way while the time-out frees
    // encoder 1 and the encoder's late answer comes in.
    QStringList late;
    sink.duringSend = [&] {
        loop.advance(3000);
        driver->Received(answer);
        late = sink.received;
    };
    send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")")));
    ASSERT_EQ(late.size(), 1);
    EXPECT_TRUE(late[0].contains(QStringLiteral(R"(RoomNum="12")"))) << late[0].toStdString();
    EXPECT_TRUE(late[0].contains(QStringLiteral(R"(WSNum="7")"))) << late[0].toStdString();
    // The waiting request goes once the send is done.
    sink.clear();
    loop.advance(100);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(sink.sent[0].mid(2, 2), QStringLiteral("01"));
}

} // namespace
