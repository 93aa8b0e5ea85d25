// The VC2 door-lock driver on the rig: the key deletion ahead of a new
// key, key and delete records, answers, one request on the line at a time
// with the rest waiting their turn, and the request time-out.
#include "drivers/doorlock/DoorLockRig.h"

#include "core/QorErrorModule.h"
#include "drivers/doorlock/DoorLockDrivers.h"
#include "drivers/doorlock/EncoderLockDriver.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>
#include <limits>

using namespace qor;
using namespace qortest;

namespace {

QString Tagged(const QString &head, const QStringList &fields)
{
    QString record = head;
    for (const QString &field : fields)
        record += QChar(0x1E) + field;
    return record;
}

class Vc2Test : public DoorLockRig
{
protected:
    void SetUp() override { start(QStringLiteral("VC2"), RegisterDoorLockDrivers); }
    static QString request(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" RoomNum="101" WSNum="3" PathId="1" )")
               + attrs + QStringLiteral("/>");
    }
    static QString keyDelete(const QString &attrs = QString())
    {
        return QStringLiteral(R"(<KeyDelete xmlns="x-schema:KeyDeleteSchema_O" RoomNum="101" WSNum="3" PathId="1" )")
               + attrs + QStringLiteral("/>");
    }
};

struct KeyCase
{
    const char *options;
    const char *attrs;
    QString record;
};

TEST_F(Vc2Test, ADuplicateOrSharedKeyIsWrittenAtOnce)
{
    const KeyCase cases[] = {
        {"", R"(KeyCoder="3" KeyType="D")", Tagged("0301A", {"R101", "O202601051200", "U"})},
        {"", R"(KeyCoder="3" KeyType="N" GuestShareflag="Y" GuestDeparture="260110" DepartureTime="93")",
         Tagged("0301A", {"R101", "O202601109300", "U"})},
        {R"(VC2_SendKeyDelete="N" VC2_UserGroup_Default="2")", R"(KeyCoder="3" KeyType="N")",
         Tagged("0301A", {"R101", "O202601051200", "U2"})},
    };
    for (const KeyCase &c : cases) {
        start(QStringLiteral("VC2"), RegisterDoorLockDrivers, QString::fromUtf8(c.options));
        EXPECT_EQ(send(request(QString::fromUtf8(c.attrs))), QStringList{c.record}) << c.attrs;
        EXPECT_TRUE(sink.errors.empty()) << c.attrs;
    }
}

TEST_F(Vc2Test, KeyOptionsPickTheUserGroupByIndex)
{
    start(QStringLiteral("VC2"), RegisterDoorLockDrivers, QStringLiteral(R"(VC2_UserGroup_Default="1")"),
          QStringLiteral(
              R"(<UserGroups VC2_UserGroup_0="A" VC2_UserGroup_1="B" VC2_UserGroup_2="C" VC2_UserGroup_3="D"/>)"));
    const struct
    {
        const char *options;
        const char *group;
    } cases[] = {{"2", "C"}, {"0", "A"}, {"7", "1"}, {"x", "1"}};
    for (const auto &c : cases) {
        const QStringList sent = send(
            request(QStringLiteral(R"(KeyCoder="1" KeyType="D" KeyOptions="%1")").arg(QLatin1String(c.options))));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_TRUE(sent[0].endsWith(QChar(0x1E) + QStringLiteral("U") + QLatin1String(c.group))) << c.options;
        receive(QStringLiteral("00010"));
    }
}

TEST_F(Vc2Test, ANewKeyFirstDeletesTheRoomsKeys)
{
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")"))), QStringList{Tagged("0001B", {"R101"})});
    // The answer to the deletion is not passed on; the key goes after it.
    EXPECT_TRUE(receive(QStringLiteral("00010")).isEmpty());
    loop.advance(5);
    EXPECT_EQ(sink.sent, QStringList{Tagged("0301A", {"R101", "O202601051200", "U"})});
    EXPECT_EQ(
        receive(QStringLiteral("00030")),
        QStringList{QStringLiteral(R"(<KeyAnswer AnswerStat="OK" KeyCoder="3" PathId="1" RoomNum="101" WSNum="3"/>)")});

    // Without an answer the key goes after half the request time-out.
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")"))).size(), 1);
    sink.clear();
    loop.advance(9900);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(200);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].startsWith(QStringLiteral("0301A")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error during key creation/deletion: No reply from Encoder")));
}

TEST_F(Vc2Test, AnUnsupportedKeyTypeIsOnlyShown)
{
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="X")"))).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_TRUE(sink.hasMon(MonRecReceived, QStringLiteral("Unsupported Key Type, command cancelled")));
}

struct AnswerCase
{
    const char *status;
    const char *answer;
    const char *text;
};

TEST_F(Vc2Test, EachStatusAnswersTheKey)
{
    const AnswerCase cases[] = {
        {"0", "OK", ""},
        {"R", "UR", "Error during key creation: Invalid Room"},
        {"G", "UR", "Error during key creation: Invalid User Group"},
        {"O", "UR", "Error during key creation: Invalid Checkout Date"},
        {"1", "RY", "Error during key creation: unspecified error"},
        {"5", "RY", "Error during key creation: Encoder busy"},
        {"8", "RY", "Error during key creation: Encoder timeout"},
        {"9", "RY", ""},
    };
    for (const AnswerCase &c : cases) {
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="D")"))).size(), 1);
        const QString text = *c.text ? QStringLiteral(R"( ClearText="%1")").arg(QLatin1String(c.text)) : QString();
        EXPECT_EQ(receive(QStringLiteral("0003") + QLatin1String(c.status)),
                  QStringList{QStringLiteral(
                                  R"(<KeyAnswer AnswerStat="%1"%2 KeyCoder="3" PathId="1" RoomNum="101" WSNum="3"/>)")
                                  .arg(QLatin1String(c.answer), text)})
            << c.status;
    }
    // An answer from another encoder is ignored; the right one still answers.
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="D")"))).size(), 1);
    EXPECT_TRUE(receive(QStringLiteral("00040")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonRecSendRepeat, QStringLiteral("Warning: Encoder not matching, record ignored")));
    EXPECT_EQ(receive(QStringLiteral("00030")).size(), 1);
}

TEST_F(Vc2Test, TheStatusTextIsShownAsType5)
{
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="D")"))).size(), 1);
    receive(QStringLiteral("0003R"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error during key creation: Invalid Room")));
}

// After the line was freed, an answer is passed on only when it carries
// the encoder name of the last record written: a time-out keeps that name,
// a cancel empties it.
struct FreedCase
{
    const char *what;
    bool deletion;      // a KeyDelete of the PMS instead of a key
    const char *freeBy; // "timeout", "cancel" (its KeyCoder after the colon)
    const char *answer;
    bool answered;
};

TEST_F(Vc2Test, AnAnswerAfterTheLineWasFreedGoesOnlyWhenItsEncoderMatches)
{
    const FreedCase cases[] = {
        {"late key answer of its encoder", false, "timeout", "00030", true},
        {"late answer of another encoder", false, "timeout", "00040", false},
        {"answer after a cancel", false, "cancel:3", "00030", false},
        {"answer after a cancel naming another encoder", false, "cancel:4", "00030", false},
        {"late answer to a deletion", true, "timeout", "00000", true},
        {"late answer of a key encoder to a deletion", true, "timeout", "00030", false},
        {"answer to a cancelled deletion", true, "cancel:3", "00000", false},
    };
    for (const FreedCase &c : cases) {
        SCOPED_TRACE(c.what);
        start(QStringLiteral("VC2"), RegisterDoorLockDrivers);
        ASSERT_EQ(send(c.deletion ? keyDelete() : request(QStringLiteral(R"(KeyCoder="3" KeyType="D")"))).size(), 1);
        const QString freeBy = QLatin1String(c.freeBy);
        if (freeBy == QLatin1String("timeout")) {
            loop.advance(20100);
        } else {
            send(QStringLiteral(
                     R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="3" PathId="1" KeyCoder="%1"/>)")
                     .arg(freeBy.section(u':', 1)));
        }
        const QStringList got = receive(QLatin1String(c.answer));
        if (c.answered) {
            const QString coder = c.deletion ? QString() : QStringLiteral(R"( KeyCoder="3")");
            EXPECT_EQ(
                got,
                QStringList{
                    QStringLiteral(R"(<KeyAnswer AnswerStat="OK"%1 PathId="1" RoomNum="101" WSNum="3"/>)").arg(coder)});
        } else {
            EXPECT_TRUE(got.isEmpty());
            EXPECT_TRUE(sink.hasMon(MonRecSendRepeat, QStringLiteral("Warning: Encoder not matching, record ignored")));
        }
        // The line is free for the next request either way.
        EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="5" KeyType="D")"))).size(), 1);
    }
}

// A CancelRequest while the deletion ahead of a new key waits for its
// answer ends that request: its key is never written, nothing is answered,
// and the line goes to the request that waits behind it.
TEST_F(Vc2Test, ACancelDuringTheDeletionAheadWritesNoKey)
{
    const struct
    {
        const char *what;
        const char *deletionAnswer; // nullptr: none comes
    } cases[] = {
        {"the deletion answered after the cancel", "00000"},
        {"the deletion never answered", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        start(QStringLiteral("VC2"), RegisterDoorLockDrivers);
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")"))), QStringList{Tagged("0001B", {"R101"})});
        EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="4" KeyType="D")"))).isEmpty());
        send(QStringLiteral(
            R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="3" PathId="1" KeyCoder="3"/>)"));
        loop.advance(5);
        EXPECT_EQ(sink.sent, QStringList{Tagged("0401A", {"R101", "O202601051200", "U"})});
        sink.clear();
        if (c.deletionAnswer) {
            EXPECT_TRUE(receive(QLatin1String(c.deletionAnswer)).isEmpty());
        }
        // Past half the request time-out, when the key would have followed.
        loop.advance(10100);
        EXPECT_TRUE(sink.sent.isEmpty());
        EXPECT_TRUE(sink.received.isEmpty());
        EXPECT_FALSE(sink.hasMon(MonMessLvl2, QStringLiteral("Error during key creation/deletion: No reply from Encoder")));
        // The answer on the line is the waiting request's.
        EXPECT_EQ(receive(QStringLiteral("00040")),
                  QStringList{QStringLiteral(
                      R"(<KeyAnswer AnswerStat="OK" KeyCoder="4" PathId="1" RoomNum="101" WSNum="3"/>)")});
    }
}

// With a deletion ahead, the key's time-out runs from the key record: a
// request that waits goes one request time-out after the key was written.
TEST_F(Vc2Test, TheKeysTimeOutRunsFromItsRecordAfterADeletionAhead)
{
    const struct
    {
        int deletionAnsweredMs; // -1: never
        int keyAtMs;
        int nextAtMs;
    } cases[] = {{-1, 10000, 30000}, {4000, 4000, 24000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.deletionAnsweredMs);
        start(QStringLiteral("VC2"), RegisterDoorLockDrivers);
        const qint64 begin = loop.monotonicMs();
        const auto advanceTo = [&](qint64 ms) { loop.advance(int(begin + ms - loop.monotonicMs())); };
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")"))), QStringList{Tagged("0001B", {"R101"})});
        EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="4" KeyType="D")"))).isEmpty());
        if (c.deletionAnsweredMs >= 0) {
            advanceTo(c.deletionAnsweredMs - EncoderTurnMs);
            EXPECT_TRUE(receive(QStringLiteral("00000")).isEmpty());
        }
        advanceTo(c.keyAtMs + 50);
        ASSERT_EQ(sink.sent.size(), 1);
        EXPECT_TRUE(sink.sent[0].startsWith(QStringLiteral("0301A")));
        sink.clear();
        advanceTo(c.nextAtMs - 100);
        EXPECT_TRUE(sink.sent.isEmpty()) << "the key still holds the line";
        advanceTo(c.nextAtMs + 100);
        ASSERT_EQ(sink.sent.size(), 1);
        EXPECT_TRUE(sink.sent[0].startsWith(QStringLiteral("0401A")));
    }
}

// DefRef1 is kept in 32 bits, at most 65 seconds; the range is that of the
// rounded number (halves to even), as the conversion rounds it.
TEST_F(Vc2Test, DefRef1BeyondThirtyTwoBitsFailsBeforeTheCap)
{
    const struct
    {
        const char *value;
        qint32 timeOut; // 0: fails, the time-out stays 20
        bool capped;
    } cases[] = {
        {"30", 30, false},           {"90", 65, true},
        {"2147483647", 65, true},    {"2147483648", 0, false},
        {"99999999999", 0, false},   {"-2147483649", 0, false},
        {"2147483647.5", 0, false},  {"-2147483648.5", std::numeric_limits<qint32>::min(), false},
        {"-2147483649.5", 0, false},
        // The cap is weighed against the whole number: 65.4 is 65, no line;
        // 65.5 rounds to 66, above it.
        {"65.4", 65, false},         {"65.5", 65, true},
        {"12.5", 12, false},         {"13.5", 14, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        start(QStringLiteral("VC2"), RegisterDoorLockDrivers);
        qint32 result = 0;
        send(QStringLiteral(R"(<LinkPmsConf DefRef1="%1"/>)").arg(QLatin1String(c.value)), &result);
        const auto &frame = dynamic_cast<const EncoderLockDriver &>(*driver);
        EXPECT_EQ(frame.pool().timeOutSeconds(), c.timeOut == 0 ? 20 : c.timeOut);
        EXPECT_EQ(sink.hasMon(MonMessLvl2, QStringLiteral("Maximum of DlsReqTimeout exceeded, set to 65 sec.")),
                  c.capped);
        ASSERT_EQ(sink.errors.size(), c.timeOut == 0 ? 1u : 0u);
        if (c.timeOut == 0) {
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
        }
        EXPECT_EQ(result, 0) << "the result word is left as it is";
    }
}

// A request's timer runs for its time-out in 32-bit milliseconds. A
// negative time-out from the PMS whose milliseconds do not fit fails the
// request with the overflow before anything is written, and the line stays
// free for the next one.
TEST_F(Vc2Test, ATimeOutBeyondTheTimersMillisecondsFailsTheRequest)
{
    const struct
    {
        const char *defRef1;
        const char *attrs; // nullptr: a KeyDelete
        QString record;    // empty: the overflow
    } cases[] = {
        {"-2147483", R"(KeyCoder="3" KeyType="D")", Tagged("0301A", {"R101", "O202601051200", "U"})},
        {"-2147484", R"(KeyCoder="3" KeyType="D")", QString()},
        {"-2147483", R"(KeyCoder="3" KeyType="N")", Tagged("0001B", {"R101"})},
        {"-2147484", R"(KeyCoder="3" KeyType="N")", QString()},
        {"-4294968", R"(KeyCoder="3" KeyType="N")", QString()},
        {"-2147483", nullptr, Tagged("0001B", {"R101"})},
        {"-2147484", nullptr, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.defRef1) + " " + (c.attrs ? c.attrs : "KeyDelete"));
        start(QStringLiteral("VC2"), RegisterDoorLockDrivers);
        send(QStringLiteral(R"(<LinkPmsConf DefRef1="%1"/>)").arg(QLatin1String(c.defRef1)));
        ASSERT_TRUE(sink.errors.empty());
        const QString xml = c.attrs ? request(QString::fromUtf8(c.attrs)) : keyDelete();
        const QStringList sent = send(xml);
        if (c.record.isEmpty()) {
            EXPECT_TRUE(sent.isEmpty());
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
            // Nothing holds the line.
            send(QStringLiteral(R"(<LinkPmsConf DefRef1="30"/>)"));
            EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="4" KeyType="D")"))).size(), 1);
        } else {
            EXPECT_EQ(sent, QStringList{c.record});
            EXPECT_TRUE(sink.errors.empty());
        }
    }
}

TEST_F(Vc2Test, AKeyDeleteIsWrittenUnlessSharedOrIgnored)
{
    EXPECT_EQ(send(keyDelete()), QStringList{Tagged("0001B", {"R101"})});
    // Any answer ends a deletion the PMS asked for.
    EXPECT_EQ(receive(QStringLiteral("00010")),
              QStringList{QStringLiteral(R"(<KeyAnswer AnswerStat="OK" PathId="1" RoomNum="101" WSNum="3"/>)")});
    EXPECT_TRUE(send(keyDelete(QStringLiteral(R"(GuestShareflag="Y")"))).isEmpty());
    EXPECT_EQ(ActionText(sink.received.value(0)),
              QStringLiteral(R"(<KeyAnswer AnswerStat="OK" PathId="1" RoomNum="101" WSNum="3"/>)"));
    start(QStringLiteral("VC2"), RegisterDoorLockDrivers, QStringLiteral(R"(VC2_Ignore_PMS_KeyDelete="Y")"));
    EXPECT_TRUE(send(keyDelete()).isEmpty());
    EXPECT_EQ(sink.received.size(), 1);
}

TEST_F(Vc2Test, RequestsWhileTheLineIsBusyWaitTheirTurn)
{
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="D")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="4" KeyType="D")"))).isEmpty());
    EXPECT_TRUE(send(keyDelete()).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    receive(QStringLiteral("00030"));
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].startsWith(QStringLiteral("0401A")));
    // Not answered in time: the line is free after the request time-out.
    sink.clear();
    loop.advance(19000);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(1100);
    EXPECT_EQ(sink.sent, QStringList{Tagged("0001B", {"R101"})});
    EXPECT_TRUE(sink.received.isEmpty()) << "the controller answers the expired request";
    // A late answer for the expired key is ignored; the deletion takes its own.
    EXPECT_EQ(receive(QStringLiteral("00000")).size(), 1);
}

TEST_F(Vc2Test, ThePmsSetsTheRequestTimeOutUpTo65Seconds)
{
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="90"/>)"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Maximum of DlsReqTimeout exceeded, set to 65 sec.")));
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="D")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="4" KeyType="D")"))).isEmpty());
    loop.advance(64000);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(1100);
    EXPECT_EQ(sink.sent.size(), 1);
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="30"/>)"));
    EXPECT_TRUE(sink.mon.empty());
    // A cancel frees the line at once.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="5" KeyType="D")"))).isEmpty());
    send(
        QStringLiteral(R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="3" PathId="1" KeyCoder="4"/>)"));
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].startsWith(QStringLiteral("0501A")));
}

TEST_F(Vc2Test, ALinkStartNamesVC2)
{
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(sink.received.size(), 6);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(FktLogo="VC2")")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(VerNum="1.6")")));
}

} // namespace
