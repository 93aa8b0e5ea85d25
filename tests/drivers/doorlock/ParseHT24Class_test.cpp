// The HT24 door-lock driver on the rig: the EX announcement and the key
// record after the encoder's own EX, card-data mode, the operator wait
// before the answer, busy encoders, key deletes and minibar charges.
#include "drivers/doorlock/DoorLockRig.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Key requests go in as XML documents and encoder records as separator-framed text, and the tests
// compare what comes out on either side: records in sink.sent, answers in sink.received and notes
// in sink.mon. A normal key takes three steps in a fixed order: the request, which sends an EX
// record; the encoder's own EX, which puts the key record into host.queued; and the encoder's
// result, which is answered after a wait. Until then the encoder stays busy and a further request
// for it has to wait. The waits are driven by loop.advance, in milliseconds.
const QChar Sep(0x00B3);

// Frames the fields with a separator before, between and after them, so {"EX", "2"} becomes
// ³EX³2³. An empty field still counts and shows as two separators in a row.
QString Rec(const QStringList &fields)
{
    return Sep + fields.join(Sep) + Sep;
}

class Ht24Test : public DoorLockRig
{
protected:
    void SetUp() override { start(QStringLiteral("HT24"), RegisterDoorLockDrivers); }
    // Builds a request from fixed room, workstation and path values plus the attributes of the
    // test. The fixed values come back in the KeyAnswer, so the expected answers below repeat 101,
    // 3 and 1.
    static QString request(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" RoomNum="101" WSNum="3" PathId="1" )")
               + attrs + QStringLiteral("/>");
    }
    // The key record the encoder's EX brings, from the controller's road.
    QString keyAfterEx(const QString &encoder)
    {
        // Emptied first, so that the record returned is the one this EX caused. If the EX brings
        // none, value(0) gives an empty string instead of failing, which the test of the freed
        // encoder relies on.
        host.queued.clear();
        receive(Rec({QStringLiteral("EX"), encoder}));
        return queued().value(0);
    }
};

// One row: the driver settings, the request attributes and the fields expected in the key record.
struct KeyCase
{
    const char *options;
    const char *attrs;
    QStringList key;
};

TEST_F(Ht24Test, TheKeyRecordFollowsTheEncodersEx)
{
    // The field for a request without a departure: 12, then day, month and year as 050126.
    const QString today = QStringLiteral("12050126");
    // The key types N, D and O give CN1, CC1 and CA. In the first row the denied options ABCD,
    // less the requested AB, leave CD. In the second the default "X Y" loses its blank, and the
    // suite rooms 102 and 103 fill two of the three extra room fields while the third stays a
    // blank. The track is the last of 14 fields, and with Use_Track2 "N" that field is still there
    // but empty.
    const KeyCase cases[] = {
        {R"(HT24_KeyOptions_Default="" HT24_DeniedOptions_Default="ABCD")",
         R"(KeyCoder="2" KeyType="N" KeyOptions="AB" UserID="OP1")",
         {"CN1", "2", "E", "101", " ", " ", " ", "AB", "CD", "", today, "OP1", "", ""}},
        {R"(HT24_KeyOptions_Default="X Y")",
         R"(KeyCoder="2" KeyType="D" SuiteInfo="102|103")",
         {"CC1", "2", "E", "101", "102", "103", " ", "XY", "", "", today, "", "", ""}},
        {"",
         R"(KeyCoder="2" KeyType="O" GuestDeparture="260110" DepartureTime="9" Track2="4711222233334444=99")",
         {"CA", "2", "E", "101", " ", " ", " ", "", "", "", "90100126", "", "", "4711222233334444=99"}},
        {R"(Use_Track2="N")",
         R"(KeyCoder="2" KeyType="N" Track2="4711222233334444=99")",
         {"CN1", "2", "E", "101", " ", " ", " ", "", "", "", today, "", "", ""}},
    };
    for (const KeyCase &c : cases) {
        // Each row needs its own settings, and the new start also drops the request of the row
        // before, which was never answered and would keep encoder 2 busy.
        start(QStringLiteral("HT24"), RegisterDoorLockDrivers, QString::fromUtf8(c.options));
        EXPECT_EQ(send(request(QString::fromUtf8(c.attrs))), QStringList{Rec({"EX", "2"})}) << c.attrs;
        EXPECT_EQ(keyAfterEx(QStringLiteral("2")), Rec(c.key)) << c.attrs;
        // Stops here unless there is exactly one entry, because the next line reads the first
        // element.
        ASSERT_EQ(host.queued.size(), 1u);
        EXPECT_EQ(host.queued[0].priority, 4);
        EXPECT_TRUE(sink.errors.empty()) << c.attrs;
    }
}

// Covers three ways a track number could be shown: the monitor lines of a normal key, a record
// passed through by DataThrough, and the mask called directly on a card record. In each the number
// must be gone from the shown text.
TEST_F(Ht24Test, KeyDataIsMaskedOnTheMonitorButSentWhole)
{
    send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N" Track2="4711222233334444=99")")));
    const QString key = keyAfterEx(QStringLiteral("2"));
    for (const MonLine &line : sink.mon)
        EXPECT_FALSE(line.value.toString().contains(QStringLiteral("4711222233334444")))
            << line.value.toString().toStdString();
    XmlDocClass doc;
    send(QStringLiteral(R"(<DataThrough xmlns="x-schema:DataThroughSchema_O" Cryptogram="%1"/>)").arg(key));
    // The line gets the record unchanged, so the masking applies to the shown copy and not to the
    // data sent.
    EXPECT_EQ(sink.sent, QStringList{key});
    ASSERT_EQ(sink.shown.size(), 1);
    EXPECT_FALSE(sink.shown[0].contains(QStringLiteral("4711222233334444")));
    const QString card = Rec({"41", "4711222233334444=2512"});
    EXPECT_FALSE(driver->GetMonMask(Variant(card)).contains(QStringLiteral("4711222233334444")));
}

// With these request types there is no EX exchange. The key record leaves from send itself, with
// CN instead of CN1 and encoder 0 instead of the requested 2.
TEST_F(Ht24Test, InCardDataModeTheKeyGoesAtOnceAndTheCardAnswers)
{
    for (const char *type : {"4", "5", "12"}) {
        const QStringList sent
            = send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N" RequestType="%1")").arg(QLatin1String(type))));
        ASSERT_EQ(sent.size(), 1) << type;
        // Without its closing separator the expected record serves as a prefix, so the fields
        // behind the room number are left open.
        EXPECT_TRUE(sent[0].startsWith(Rec({"CN", "0", "E", "101"}).chopped(1))) << type;
        // The 41 record names no encoder, yet the answer carries KeyCoder 2, which comes from the
        // request. The card data is returned as Track3 without its trailing blanks.
        EXPECT_EQ(receive(Rec({"41", "CARD=DATA   "})),
                  QStringList{QStringLiteral(R"(<KeyAnswer AnswerStat="OK" KeyCoder="2" PathId="1" RoomNum="101" )"
                                             R"(Track3="CARD=DATA" WSNum="3"/>)")})
            << type;
    }
    // The last request has been answered by now, so nothing is open for a 51 record and it ends as
    // a warning.
    EXPECT_TRUE(receive(Rec({"51", "X"})).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received 51-Record for unused encoder")));
}

// The request type is a 16-bit number, rounded halves to even: 3.5 is 4,
// card data at once; 2.5 is 2, the key deletion first; beyond 16 bits the
// request fails with the overflow.
TEST_F(Ht24Test, TheRequestTypeIsASixteenBitNumber)
{
    const struct
    {
        const char *type;
        const char *command; // nullptr: the overflow
        const char *encoder;
    } cases[] = {{"3.5", "CN", "0"},     {"4.4", "CN", "0"},      {"2.5", "EX", "2"}, {"32767", "CN", "0"},
                 {"-32768", "EX", "2"}, {"32768", nullptr, ""}, {"-32769", nullptr, ""}, {"1e10", nullptr, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // No result is fed in this test, so without a new start the open request for encoder 2
        // would hold up the next row.
        start(QStringLiteral("HT24"), RegisterDoorLockDrivers);
        const QStringList sent
            = send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N" RequestType="%1")").arg(QLatin1String(c.type))));
        // A failing request must leave the line untouched and report exactly one error.
        if (!c.command) {
            EXPECT_TRUE(sent.isEmpty());
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
            continue;
        }
        ASSERT_EQ(sent.size(), 1);
        EXPECT_TRUE(sent[0].startsWith(Rec({c.command, c.encoder}).chopped(1))) << sent[0].toStdString();
        EXPECT_TRUE(sink.errors.empty());
    }
}

// One row: the record type the encoder answers with, the AnswerStat expected and the monitor line
// expected, where an empty text means that no line is looked for.
struct AnswerCase
{
    const char *type;
    const char *status;
    const char *text;
};

TEST_F(Ht24Test, TheAnswerGoesAfterTheOperatorWait)
{
    // The type of the result is not compared with the key asked for: the request is always of type
    // N, yet CC and CA count as success too. The digit after CN may be there or not. A type the
    // driver does not know gives RY, with the type itself in the monitor line.
    const AnswerCase cases[] = {
        {"CN1", "OK", ""},
        {"CC", "OK", ""},
        {"CA", "OK", ""},
        {"OV", "RY", "Error: encoder overflow"},
        {"XY1", "RY", "Error - Code: XY1"},
    };
    // Also with the encoder time-out running (after the LinkStart), and a
    // short one: the operator wait is no part of it.
    for (const bool ticking : {false, true}) {
        SCOPED_TRACE(ticking ? "time-out running" : "before the LinkStart");
        start(QStringLiteral("HT24"), RegisterDoorLockDrivers);
        // DefRef1 sets the time-out in seconds, so it is 2 s here against an operator wait of 3 s.
        // If the wait counted towards it, the encoder would be freed after 2 s and no answer would
        // follow.
        if (ticking) {
            startLink();
            send(QStringLiteral(R"(<LinkPmsConf DefRef1="2"/>)"));
        }
        for (const AnswerCase &c : cases) {
            send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")")));
            keyAfterEx(QStringLiteral("2"));
            EXPECT_TRUE(receive(Rec({QString::fromLatin1(c.type), "2"})).isEmpty()) << c.type;
            // 2900 ms is just short of the 3 s and 200 ms more is just past them, which pins the
            // wait from both sides.
            loop.advance(2900);
            EXPECT_TRUE(sink.received.isEmpty()) << c.type;
            loop.advance(200);
            ASSERT_EQ(sink.received.size(), 1) << c.type;
            // The error text appears on the monitor alone. The answer has no ClearText, also for
            // RY.
            EXPECT_EQ(ActionText(sink.received[0]),
                      QStringLiteral(R"(<KeyAnswer AnswerStat="%1" KeyCoder="2" PathId="1" RoomNum="101" WSNum="3"/>)")
                          .arg(QLatin1String(c.status)))
                << c.type;
            if (*c.text) {
                EXPECT_TRUE(sink.hasMon(MonMessLvl2, QLatin1String(c.text))) << c.type;
            }
        }
    }
    // Without an operator wait the answer goes at once; a wait that is no
    // number leaves 3 s.
    start(QStringLiteral("HT24"), RegisterDoorLockDrivers, QStringLiteral(R"(HT24_WaitForOperatorTimeout="0")"));
    send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")")));
    keyAfterEx(QStringLiteral("2"));
    // The answer is already in the result of receive, with no advance of the clock.
    EXPECT_EQ(receive(Rec({"CN1", "2"})).size(), 1);
    start(QStringLiteral("HT24"), RegisterDoorLockDrivers, QStringLiteral(R"(HT24_WaitForOperatorTimeout="soon")"));
    send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")")));
    keyAfterEx(QStringLiteral("2"));
    EXPECT_TRUE(receive(Rec({"CN1", "2"})).isEmpty());
    loop.advance(3100);
    EXPECT_EQ(sink.received.size(), 1);
}

// Two warnings are told apart. An encoder that no request has named yet is "unexpected"; one that
// is known from an earlier request but has nothing open is "unused". Encoder 3 goes from the first
// state to the second through a request and its cancel.
TEST_F(Ht24Test, RecordsForUnknownOrIdleEncodersAreOnlyShown)
{
    EXPECT_TRUE(receive(Rec({"CN1", "3"})).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder")));
    send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")")));
    send(
        QStringLiteral(R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="3" PathId="1" KeyCoder="3"/>)"));
    EXPECT_TRUE(receive(Rec({"EX", "3"})).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received EX-Record for unused encoder")));
    EXPECT_TRUE(receive(Rec({"CN1", "3"})).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received CN1-Record for unused encoder")));
    // No request has named encoder 9, so there is nothing to cancel and the error is shown.
    send(
        QStringLiteral(R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="3" PathId="1" KeyCoder="9"/>)"));
    EXPECT_TRUE(sink.hasMon(MonRecReceived, QStringLiteral("Error determining KeyEncoder-Index")));
    // These types pass without an answer and without any monitor line, while WR and WI below each
    // leave a warning.
    for (const char *type : {"WE", "WO", "P2", "CO"})
        EXPECT_TRUE(receive(Rec({QString::fromLatin1(type), "3"})).isEmpty() && sink.mon.empty()) << type;
    receive(Rec({"WR", "3"}));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning - Charge retransmission ")));
    receive(Rec({"WI", "3"}));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning - Encoder offline: 3")));
}

// An encoder freed by a cancel serves nothing until its next request,
// whether the request named it or, without KeyCoder, named none.
TEST_F(Ht24Test, AFreedEncoderTakesNoRecordWithOrWithoutKeyCoder)
{
    // With the empty entry the KeyCoder attribute is left out altogether, and the driver announces
    // the key with an empty encoder field, ³EX³³. The encoder must then send its records with the
    // same empty field.
    for (const char *coder : {"3", ""}) {
        SCOPED_TRACE(coder);
        start(QStringLiteral("HT24"), RegisterDoorLockDrivers);
        const QString named = *coder ? QStringLiteral(R"( KeyCoder="%1")").arg(QLatin1String(coder)) : QString();
        EXPECT_EQ(send(request(QStringLiteral(R"(KeyType="N")") + named)), QStringList{Rec({"EX", coder})});
        send(QStringLiteral(R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="3" PathId="1"%1/>)")
                 .arg(named));
        EXPECT_TRUE(keyAfterEx(QLatin1String(coder)).isEmpty()) << "no key record for a cancelled request";
        EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received EX-Record for unused encoder")));
        EXPECT_TRUE(receive(Rec({"CN1", coder})).isEmpty());
        EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received CN1-Record for unused encoder")));
        // The next request takes the encoder at once.
        EXPECT_EQ(send(request(QStringLiteral(R"(KeyType="N")") + named)), QStringList{Rec({"EX", coder})});
    }
}

// The encoders are told apart by number in every record, so their exchanges may overlap. The
// second request for encoder 2 is of type D so that its CC1 can be told from the CN1 of the first.
TEST_F(Ht24Test, TwoEncodersServeInParallelAndABusyOneQueues)
{
    // The encoder time-out runs once the link has started.
    startLink();
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")"))).size(), 1);
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")"))), QStringList{Rec({"EX", "3"})});
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="D")"))).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    // The EX records come in the reverse order of the requests, and each still brings the key of
    // its own encoder.
    EXPECT_TRUE(keyAfterEx(QStringLiteral("3")).startsWith(Rec({"CN1", "3"}).chopped(1)));
    EXPECT_TRUE(keyAfterEx(QStringLiteral("2")).startsWith(Rec({"CN1", "2"}).chopped(1)));
    receive(Rec({"CN1", "2"}));
    // The encoder is freed when the answer goes, after the operator wait, and not when the result
    // arrives. The waiting request therefore needs these 3.1 s.
    loop.advance(3100);
    ASSERT_EQ(sink.sent.size(), 1) << "the waiting request for 2 goes after the answer";
    EXPECT_EQ(sink.sent[0], Rec({"EX", "2"}));
    EXPECT_TRUE(keyAfterEx(QStringLiteral("2")).startsWith(Rec({"CC1", "2"}).chopped(1)));
    // Encoder 3 is not answered: its time-out frees it without an answer.
    sink.clear();
    // Encoder 3 still holds its first request, so this one waits and its EX goes out when the
    // first expires.
    send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")")));
    loop.advance(10100);
    EXPECT_EQ(sink.sent, QStringList{Rec({"EX", "3"})});
    EXPECT_TRUE(sink.received.isEmpty());
}

TEST_F(Ht24Test, AnUnsupportedKeyTypeIsAnsweredUR)
{
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="X")"))).isEmpty());
    // Reading with value(0) makes a missing answer a failed comparison instead of an access
    // outside the list.
    EXPECT_EQ(ActionText(sink.received.value(0)),
              QStringLiteral(R"(<KeyAnswer AnswerStat="UR" KeyCoder="2" PathId="1" RoomNum="101" WSNum="3"/>)"))
        << "a copy of the request with AnswerStat \"UR\", no ClearText added";
}

// A delete needs no reply from the controller: the CO record, with encoder 0 and the room, and the
// OK answer both result from the one send.
TEST_F(Ht24Test, AKeyDeleteIsAnsweredAtOnceAndChecksTheRoomOut)
{
    const QString del
        = QStringLiteral(R"(<KeyDelete xmlns="x-schema:KeyDeleteSchema_O" RoomNum="101" WSNum="3" PathId="1" %1/>)");
    EXPECT_EQ(send(del.arg(QString())), QStringList{Rec({"CO", "0", "101"})});
    EXPECT_EQ(ActionText(sink.received.value(0)),
              QStringLiteral(R"(<KeyAnswer AnswerStat="OK" PathId="1" RoomNum="101" WSNum="3"/>)"));
    // For a shared room no CO record goes out, but the request is still answered.
    EXPECT_TRUE(send(del.arg(QStringLiteral(R"(GuestShareflag="Y")"))).isEmpty());
    EXPECT_EQ(sink.received.size(), 1);
    start(QStringLiteral("HT24"), RegisterDoorLockDrivers, QStringLiteral(R"(HT24_Send_Key_Delete="N")"));
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    for (const QString &doc : sink.received)
        EXPECT_FALSE(doc.contains(QStringLiteral("KeyDeleteSchema_O")));
    // The count backs the loop above, which would also pass if no document had been announced at
    // all: 1 + 6 + 1 = 8.
    EXPECT_EQ(sink.received.size(), 8) << "description, six schemas, LinkAlive";
}

TEST_F(Ht24Test, AChargeRecordBecomesAMinibarPosting)
{
    // The literal holds the separator character itself. The day 03/06 becomes 260603, with the
    // year supplied by the driver, and 19:03 becomes 190300. The blanks behind the room number are
    // trimmed, and 20 blanks fill the last field.
    const QString charge = Sep + QStringLiteral("WN³6³03/06³19:03³0³I³119     ³#0³") + QString(20, u' ') + Sep;
    EXPECT_EQ(receive(charge),
              QStringList{QStringLiteral(R"(<PostSimple Date="260603" MinibarArtNum="1" MinibarArticle="6" )"
                                         R"(PostType="M" RoomNum="119" Time="190300"/>)")});
    // A 1 in place of the 0 behind the time turns the same record into a parse error.
    receive(QString(charge).replace(QStringLiteral("19:03³0"), QStringLiteral("19:03³1")));
    ASSERT_EQ(sink.errors.size(), 1);
    EXPECT_EQ(sink.errors[0].number, Parse_Global);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Error parsing charge record"));
    receive(Rec({"WF", "6", "03/06"}));
    EXPECT_EQ(sink.errors.size(), 1);
    EXPECT_TRUE(sink.received.isEmpty());
}

} // namespace
