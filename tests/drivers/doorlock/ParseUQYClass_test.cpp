// The UQY door-lock driver on the rig: key requests to the terminal's
// 54-character record, its answer codes to key answers, the turn a request
// waits while another one is open, and a terminal that does not answer.
#include "drivers/doorlock/DoorLockRig.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// One string for the whole list lets a comparison catch a missing or an extra record as well as a
// wrong text.
std::string Lines(const QStringList &lines)
{
    return lines.join(QStringLiteral(" | ")).toStdString();
}

class UqyTest : public DoorLockRig
{
protected:
    void SetUp() override { start(QStringLiteral("UQY"), RegisterDoorLockDrivers); }
    // WSNum and PathId are fixed, and the answers repeat them. Room and encoder come from attrs,
    // since several tests need two requests that differ in them.
    static QString request(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" WSNum="7" PathId="1" )") + attrs
               + QStringLiteral("/>");
    }
};

struct RecordCase
{
    const char *options;
    const char *attrs;
    const char *record;
};

// Traced for the first case: room 432 is set right in five places, then come a blank, the key
// count 1, arrival and departure 260105, a 1, the track filled to 22 characters, guest number
// 0000077, QOR and encoder 03. Room 123456 keeps its last five digits. With Use_Track2 set to N
// the 22 characters hold GuestFormattedname or, without one, GuestName.
TEST_F(UqyTest, AKeyRequestBecomesTheTerminalsRecord)
{
    // The rig's clock stands on 2026-01-05.
    const RecordCase cases[] = {
        {"", R"(RoomNum="432" KeyType="N" KeyCoder="3" GuestNum="77" Track2="1234=5678")",
         "  432 126010526010511234=5678             0000077QOR03"},
        {"", R"(RoomNum="123456" KeyType="D" GuestArrival="260104" GuestDeparture="260110")",
         "23456 12601042601101                      0000000QOR00"},
        {R"(Use_Track2="N")", R"(RoomNum="1" KeyType="N" GuestName="Smith" GuestFormattedname="Dr Smith")",
         "    1 12601052601051Dr Smith              0000000QOR00"},
        {R"(Use_Track2="N")", R"(RoomNum="1" KeyType="N" GuestName="Smith")",
         "    1 12601052601051Smith                 0000000QOR00"},
        {R"(UQY_KeyAnswer="N")", R"(RoomNum="1" KeyType="N" KeyCount="2")",
         "    1 22601052601051                      0000000QOR00"},
    };
    for (const RecordCase &c : cases) {
        // Needed for the options, and also because a request left unanswered by the case before
        // would keep this one waiting.
        start(QStringLiteral("UQY"), RegisterDoorLockDrivers, QString::fromUtf8(c.options));
        const QStringList sent = send(request(QString::fromUtf8(c.attrs)));
        EXPECT_EQ(Lines(sent), c.record) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        ASSERT_EQ(sent.size(), 1);
        // The fields have no separators and are found by position alone, so the length must stay
        // the same whatever is left out.
        EXPECT_EQ(sent[0].size(), 54);
    }
}

struct AnswerCase
{
    const char *record;
    const char *status;
    const char *text;
};

// 00 and 01 are good answers, 02 asks for a retry with RY, and 03 is the one code here that gives
// UR. Only the first two characters count, as 03xyz shows. A code that is not known gives RY with
// a general text.
TEST_F(UqyTest, TheTerminalsAnswerCodes)
{
    const AnswerCase cases[] = {
        {"00", "OK", ""},
        {"01", "OK", ""},
        {"02", "RY", "Error: operator id not recognized"},
        {"03xyz", "UR", "Error: key terminal #  not recognized"},
        {"99", "RY", "Error: received unexpected answer"},
    };
    for (const AnswerCase &c : cases) {
        // Each round uses the same driver, so the send also shows that the answer before it, good
        // or bad, freed the line.
        ASSERT_EQ(send(request(QStringLiteral(R"(RoomNum="432" KeyType="N" KeyCoder="3")"))).size(), 1);
        // The leading space belongs to the attribute, so a good answer has no ClearText and no
        // gap.
        const QString text = *c.text ? QStringLiteral(R"( ClearText="%1")").arg(QLatin1String(c.text)) : QString();
        EXPECT_EQ(Lines(receive(QLatin1String(c.record))),
                  QStringLiteral(R"(<KeyAnswer AnswerStat="%1"%2 KeyCoder="3" PathId="1" RoomNum="432" WSNum="7"/>)")
                      .arg(QLatin1String(c.status), text)
                      .toStdString());
        if (*c.text) {
            EXPECT_TRUE(sink.hasMon(MonMessLvl3, QLatin1String(c.text)));
        }
    }
    // An answer without a pending request still answers, with AnswerStat
    // and ClearText alone.
    EXPECT_EQ(
        Lines(receive(QStringLiteral("02"))),
        QStringLiteral(R"(<KeyAnswer AnswerStat="RY" ClearText="Error: operator id not recognized"/>)").toStdString());
    // A good code without a request is answered too, here without ClearText as there is no error
    // to tell.
    EXPECT_EQ(Lines(receive(QStringLiteral("00"))), QStringLiteral(R"(<KeyAnswer AnswerStat="OK"/>)").toStdString());
}

// The terminal has no time-out: a late answer completes its request, and a
// request that waits behind an unanswered one takes the line ten seconds
// after it came.
TEST_F(UqyTest, ALateAnswerCompletesItsRequestAndAWaitingOneGoesAfterTenSeconds)
{
    ASSERT_EQ(send(request(QStringLiteral(R"(RoomNum="432" KeyType="N" KeyCoder="3")"))).size(), 1);
    // A whole hour passes with no other request waiting. The open one must still be there
    // afterwards, with its room and encoder for the answer.
    loop.advance(3600000);
    EXPECT_EQ(Lines(receive(QStringLiteral("00"))),
              QStringLiteral(R"(<KeyAnswer AnswerStat="OK" KeyCoder="3" PathId="1" RoomNum="432" WSNum="7"/>)")
                  .toStdString());

    ASSERT_EQ(send(request(QStringLiteral(R"(RoomNum="432" KeyType="N" KeyCoder="3")"))).size(), 1);
    loop.advance(60000);
    // The open request is already 60 s old, yet the new one is not sent at once: its ten seconds
    // count from its own arrival.
    EXPECT_TRUE(send(request(QStringLiteral(R"(RoomNum="433" KeyType="N" KeyCoder="4")"))).isEmpty());
    // 9.9 s are just too short. The 0.2 s below bring the wait to 10.1 s, and room 433 goes.
    loop.advance(9900);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(200);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].startsWith(QStringLiteral("  433")));
    // The next answer is the newer request's.
    const QStringList got = receive(QStringLiteral("00"));
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].contains(QStringLiteral(R"(RoomNum="433")")));
}

// The normal course without any wait for time: the answer to the first request is what lets the
// second one go.
TEST_F(UqyTest, ASecondRequestWaitsForTheFirstAnswer)
{
    ASSERT_EQ(send(request(QStringLiteral(R"(RoomNum="432" KeyType="N" KeyCoder="3")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(RoomNum="433" KeyType="N" KeyCoder="4")"))).isEmpty());
    const QStringList first = receive(QStringLiteral("00"));
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(first[0].contains(QStringLiteral(R"(RoomNum="432")")));
    // The waiting request is sent by the event loop after the answer, so the loop has to turn once
    // before the record can be seen.
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].startsWith(QStringLiteral("  433")));
    // An error code closes a request in the same way as a good one, and it is matched to room 433,
    // now the open one.
    const QStringList second = receive(QStringLiteral("02"));
    ASSERT_EQ(second.size(), 1);
    EXPECT_TRUE(second[0].contains(QStringLiteral(R"(RoomNum="433")")));
}

// A terminal with one encoder needs no KeyCoder: the request is still the
// pending one, which the terminal's next answer completes and frees the
// line for the request behind it.
TEST_F(UqyTest, ARequestIsPendingUntilTheNextAnswerWithOrWithoutKeyCoder)
{
    // what only names the case in a failure message. The expected attributes stand in alphabetical
    // order, as the answer writes them, and an empty KeyCoder is left out just like a missing one.
    const struct
    {
        const char *what;
        const char *keyCoder; // attribute text, empty: none
        const char *answered; // the attributes the answer copies
    } cases[] = {
        {"no KeyCoder", "", R"(GuestNum="4711" PathId="1" RoomNum="101" WSNum="7")"},
        {"an empty KeyCoder", R"(KeyCoder="")", R"(GuestNum="4711" PathId="1" RoomNum="101" WSNum="7")"},
        {"KeyCoder 3", R"(KeyCoder="3")", R"(GuestNum="4711" KeyCoder="3" PathId="1" RoomNum="101" WSNum="7")"},
    };
    for (const auto &c : cases) {
        // Adds the name of the case to each failure inside this round, since the checks below look
        // the same for all of them.
        SCOPED_TRACE(c.what);
        start(QStringLiteral("UQY"), RegisterDoorLockDrivers);
        const QString coder = QString::fromUtf8(c.keyCoder);
        ASSERT_EQ(send(request(QStringLiteral(R"(RoomNum="101" GuestNum="4711" KeyType="N" )") + coder)).size(), 1);
        // This is the proof that the first request counts as open: if it did not, the second would
        // be sent at once.
        EXPECT_TRUE(send(request(QStringLiteral(R"(RoomNum="102" KeyType="N" )") + coder)).isEmpty());
        EXPECT_EQ(Lines(receive(QStringLiteral("00"))),
                  QStringLiteral(R"(<KeyAnswer AnswerStat="OK" %1/>)").arg(QLatin1String(c.answered)).toStdString());
        // The line is free: the waiting request goes at the next turn.
        loop.advance(5);
        ASSERT_EQ(sink.sent.size(), 1);
        EXPECT_TRUE(sink.sent[0].startsWith(QStringLiteral("  102")));
        // The second request was sent from the queue and not directly, and it has to be open in
        // the same way, so the answer must carry its room.
        const QStringList second = receive(QStringLiteral("02"));
        ASSERT_EQ(second.size(), 1);
        EXPECT_TRUE(second[0].contains(QStringLiteral(R"(RoomNum="102")"))) << Lines(second);
    }
}

TEST_F(UqyTest, RefusedAndIgnoredActions)
{
    // Key type O, which is not supported here, is refused by the driver itself. Besides UR the
    // answer carries the reason as ClearText.
    EXPECT_TRUE(send(request(QStringLiteral(R"(RoomNum="432" KeyType="O")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="UR")")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(ClearText="Unsupported Key Type, command cancelled")")));
    // Deletes, key data changes and cancels are dropped without a record to the terminal and
    // without an answer to the PMS.
    for (const char *xml : {R"(<KeyDelete RoomNum="1"/>)", R"(<KeydataChange RoomNum="1"/>)",
                            R"(<CancelRequest WSNum="7" PathId="1"/>)"}) {
        EXPECT_TRUE(send(QLatin1String(xml)).isEmpty()) << xml;
        EXPECT_TRUE(sink.received.isEmpty()) << xml;
    }

    // A terminal that does not answer: no KeyAnswer schema, no answers.
    start(QStringLiteral("UQY"), RegisterDoorLockDrivers, QStringLiteral(R"(UQY_KeyAnswer="N")"));
    // As no answer will come, the request is not kept open. The next one therefore goes at once,
    // and a code that arrives all the same is ignored.
    EXPECT_EQ(send(request(QStringLiteral(R"(RoomNum="432" KeyType="N")"))).size(), 1);
    EXPECT_EQ(send(request(QStringLiteral(R"(RoomNum="433" KeyType="N")"))).size(), 1) << "nothing waits";
    EXPECT_TRUE(receive(QStringLiteral("00")).isEmpty());
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    // With answers switched off one schema is left, which makes three messages together with the
    // description and LinkAlive.
    ASSERT_EQ(sink.received.size(), 3) << "description, one out, LinkAlive";
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(FktLogo="UQY")")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(VerNum="1.1")")));
}

} // namespace
