// The TLP door-lock driver on the rig: key requests, reads, key data changes
// and deletes to their tagged records, the lock system's answers to key
// answers, read replies and room status, the wait for a busy encoder and
// the masked monitor line.
#include "drivers/doorlock/DoorLockRig.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "drivers/doorlock/ParseTLPClass.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class TlpTest : public DoorLockRig
{
protected:
    void SetUp() override { start(QStringLiteral("TLP"), RegisterDoorLockDrivers); }
    // Hides the rig's start, so SetUp and the tests in this file land here. The call inside must
    // stay qualified with DriverRig, or the method would call itself. Options that already name
    // SingleThread pass unchanged, because a second attribute of that name would break the XML;
    // the leading space keeps the added one apart from the text before it.
    void start(const QString &fktLogo, const std::function<void(DriverFactory &)> &registerDrivers,
               const QString &typeAttrs = QString(), const QString &typeChildren = QString())
    {
        // One request per encoder unless a test asks for single-thread mode.
        DriverRig::start(fktLogo, registerDrivers,
                         typeAttrs.contains(QLatin1String("SingleThread"))
                             ? typeAttrs
                             : typeAttrs + QStringLiteral(" SingleThread=\"N\""),
                         typeChildren);
    }
    // Room and encoder are left to attrs, because the cases differ in both and some leave KeyCoder
    // out.
    static QString request(const QString &attrs)
    {
        return QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" WSNum="7" PathId="1" )") + attrs
               + QStringLiteral("/>");
    }
};

// options are attributes of the driver's type entry, children are elements below it such as
// CommonRooms, and attrs belong to the request.
struct RecordCase
{
    const char *options;
    const char *children;
    const char *attrs;
    const char *record;
};

// KeyCoder 3 shows up as both EA3 and TA3, and a request without one gets 0 in both. Suite rooms
// "102|103" follow the room in GR as 101,102,103. JR1 comes with key type D and also with
// GuestShareflag Y. A departure of 260110 at 11 becomes CO202601101100; without one the rig's date
// and 12:00 are used. In the values a backslash goes before ";" and before a backslash, so A;B\C
// is sent as A\;B\\C and cannot end its field early.
TEST_F(TlpTest, AKeyRequestBecomesItsCcaRecord)
{
    // The rig's clock stands on 2026-01-05 12:00.
    const RecordCase cases[] = {
        {"", "", R"(KeyCoder="3" KeyType="N" RoomNum="101")", "CCA;EA3;AM1;CO202601051200;GR101;NC1;TA3;"},
        {"", "", R"(KeyType="D" RoomNum="101" SuiteInfo="102|103" GuestDeparture="260110" DepartureTime="11")",
         "CCA;EA0;AM1;CO202601101100;GR101,102,103;JR1;NC1;TA0;"},
        {"", "", R"(KeyCoder="1" KeyType="N" RoomNum="101" UserID="A;B\C" GuestShareflag="Y")",
         R"(CCA;EA1;AM1;CO202601051200;GR101;IOA\;B\\C;JR1;NC1;TA1;)"},
        {"", "",
         R"(KeyCoder="1" KeyType="N" RoomNum="101" DefRef1="1" GuestArrival="260104" GuestFirstname=" Ann " GuestName="Smith" GuestNum="G7" Track1="T1DATA" Track2="T2DATA" ClearText="hi")",
         "CCA;EA1;AM1;CI202601041200;CO202601051200;GR101;NC1;PPhi;T1T1DATA;T2T2DATA;TA1;UFAnn;UIG7;USSmith;"},
        // An open key: no check-in, tracks or guest number; with the
        // RESORTPASS and the formatted clear-text options a PP block.
        {R"(TLP_EA_Field="1" TLP_PP_Field="1")", "",
         R"(KeyCoder="4" KeyType="O" RoomNum="101" DefRef1="1" GuestArrival="260104" GuestNum="G7" Track2="T2")",
         "CCA;EARESORTPASS;AM1;CO202601051200;GR101;NC1;PP                                                             "
         "                                       1N                    4;OT1;TA4;"},
        {R"(TLP_Track2_Origin="1" TLP_DuplicateKeys_Option="1")", "",
         R"(KeyCoder="2" KeyType="N" RoomNum="101" KeyCount="3")", "CCA;EA2;AM1;CO202601051200;GR101;NC3;SR?;TA2;"},
        {R"(TLP_Track2_Origin="2" Use_Track2="Y")", "",
         R"(KeyCoder="2" KeyType="N" RoomNum="101" RequestType="4" Track2="9999")",
         "CCA;EA0;AM1;CO202601051200;GR101;NC1;SR9999;TA2;"},
        {R"(TLP_Track3_RequestMode="1")", "",
         R"(KeyCoder="2" KeyType="N" RoomNum="101" RequestType="4" Track1="04A1B2|x")",
         "CCA;EA0;AM1;CO202601051200;GR101;NC1;SR04A1B2FFFFFFFFFF;TA2;"},
        {R"(TLP_PP_Field="2")", R"(<CommonRooms TLP_CommonRoom_1="1,6" TLP_CommonRoom_3="21-25"/>)",
         R"(KeyCoder="2" KeyType="N" RoomNum="101" KeyOptions="101" ClearText="a;b")",
         R"(CCA;EA2;AM1;CO202601051200;CR1,6,21-25;GR101;NC1;PFa\;b;TA2;)"},
        {"", R"(<CommonRooms TLP_CommonRoom_Default="8"/>)", R"(KeyCoder="2" KeyType="N" RoomNum="101")",
         "CCA;EA2;AM1;CO202601051200;CR8;GR101;NC1;TA2;"},
    };
    // With RequestType 4 the record has EA0 while TA still names encoder 2, so the answer can find
    // its request. In track 3 mode SR takes the part of Track1 before the "|" and fills it with F
    // to 16 characters: 04A1B2 gets ten. KeyOptions "101" picks the common rooms 1 and 3, which
    // gives CR1,6,21-25; TLP_CommonRoom_Default applies when the request has no options.
    for (const RecordCase &c : cases) {
        // Starting again loads the options and children of the case and drops the open request of
        // the one before, which was never answered.
        start(QStringLiteral("TLP"), RegisterDoorLockDrivers, QString::fromUtf8(c.options),
              QString::fromUtf8(c.children));
        const QStringList sent = send(request(QString::fromUtf8(c.attrs)));
        // This has to stop the test on failure, because the next line indexes the first record.
        ASSERT_EQ(sent.size(), 1) << c.attrs << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        EXPECT_EQ(sent[0], QString::fromUtf8(c.record)) << c.attrs;
        EXPECT_TRUE(sink.errors.empty()) << c.attrs;
    }
}

TEST_F(TlpTest, RequestsThatAreRefusedOrAnsweredAtOnce)
{
    // The encoder time-out runs once the link has started.
    startLink();
    // An unknown key type never reaches the encoder: the PMS gets UR at once and the reason goes
    // to the monitor.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="X" RoomNum="101")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="UR")")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Unsupported Key Type, command cancelled")));

    start(QStringLiteral("TLP"), RegisterDoorLockDrivers, QStringLiteral(R"(TLP_Track3_RequestMode="1")"));
    // The restart above made a new driver setup, so its link has to be started again before the
    // time-out can run.
    startLink();
    // In this mode a request of type 4 takes its data from Track1. Without Track1 there is nothing
    // to send, and the driver answers the PMS itself.
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N" RoomNum="101" RequestType="4")"))),
              QStringList());
    ASSERT_EQ(sink.received.size(), 1) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    EXPECT_TRUE(sink.received[0].contains(
        QStringLiteral(R"(ClearText="Invalid RequestType or Track1 missing - Request will be aborted")")));
    // "the slot stays busy until the send time-out frees it": the next
    // request for the encoder waits until then.
    sink.clear();
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N" RoomNum="101")"))).isEmpty());
    // 9.9 s lie just below the 10 s limit. With the next 1.2 s the total is 11.1 s, which covers
    // the limit and one full second until the following check.
    loop.advance(9900);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(1200); // checked each second
    EXPECT_EQ(sink.sent.size(), 1);
    // Freeing the slot by time-out tells the PMS nothing. The streamed text is evaluated only when
    // the check fails, so indexing the list is valid there.
    EXPECT_TRUE(sink.received.isEmpty()) << sink.received[0].toStdString();

    start(QStringLiteral("TLP"), RegisterDoorLockDrivers, QStringLiteral(R"(TLP_Send_Key_Delete="N")"));
    // With TLP_Send_Key_Delete set to N the delete is reported OK without any record to the lock
    // system.
    EXPECT_TRUE(
        send(QStringLiteral(
                 R"(<KeyDelete xmlns="x-schema:KeyDeleteSchema_O" RoomNum="101" KeyCoder="1" WSNum="7" PathId="1"/>)"))
            .isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(ActionText(sink.received[0]),
              QStringLiteral(R"(<KeyAnswer AnswerStat="OK" KeyCoder="1" PathId="1" RoomNum="101" WSNum="7"/>)"));
}

struct AnswerCase
{
    const char *record;
    const char *status;
    const char *text;
};

// RC0 and RC13 count as success. Another number gives RY with the ET text, or with a fixed
// sentence when ET is missing. A missing or non-numeric RC gives RY as an error in the response
// itself.
TEST_F(TlpTest, TheAnswerOfAnEncoderAnswersItsRequest)
{
    const AnswerCase cases[] = {
        {"CCA;TA3;RC0;", "OK", ""},
        {"CCA;TA3;RC13;", "OK", ""},
        {"CCA;TA3;RC7;", "RY", "No error message received from Timelox."},
        {"CCA;TA3;RC7;ETCard jammed;", "RY", "Card jammed"},
        {"CCA;TA3;", "RY", "Error in response message."},
        {"CCA;TA3;RCx;", "RY", "Error in response message."},
        // A field at the very end without its ";" is not found.
        {"CCA;TA3;RC0", "RY", "Error in response message."},
    };
    for (const AnswerCase &c : cases) {
        // The same encoder is used in each round without a restart, so a failed answer must free
        // it just as a good one does.
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N" RoomNum="101")"))).size(), 1);
        // The attribute brings its own leading space, so a good answer, where the text is empty,
        // shows neither ClearText nor a double space.
        const QString text = *c.text ? QStringLiteral(R"( ClearText="%1")").arg(QLatin1String(c.text)) : QString();
        EXPECT_EQ(receive(QLatin1String(c.record)),
                  QStringList{QStringLiteral(
                                  R"(<KeyAnswer AnswerStat="%1"%2 KeyCoder="3" PathId="1" RoomNum="101" WSNum="7"/>)")
                                  .arg(QLatin1String(c.status), text)})
            << c.record;
        // The text given to the PMS also has to appear on the monitor, as an error.
        if (*c.text) {
            EXPECT_TRUE(sink.hasMon(MonErrMsg, QLatin1String(c.text))) << c.record;
        }
    }
    // Four records that lead to no answer: TA9 belongs to no open request, the second has no TA to
    // look up, CCD is recognized but not supported, and CXY is not known. Each has its own
    // warning, so the monitor tells them apart.
    EXPECT_TRUE(receive(QStringLiteral("CCA;TA9;RC0;")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder")));
    EXPECT_TRUE(receive(QStringLiteral("CCA;RC0;")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: received record without TA field (encoder number)")));
    EXPECT_TRUE(receive(QStringLiteral("CCD;RC0;")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Warning: Command not supported")));
    EXPECT_TRUE(receive(QStringLiteral("CXY;")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Warning: Received unexpected command")));
}

TEST_F(TlpTest, TracksOfTheAnswer)
{
    struct TrackCase
    {
        const char *options;
        const char *record;
        const char *track2;
        const char *track3;
    };
    // T3DATA3 is the tag T3 with the value DATA3. With the incoming format 1 the 16 characters
    // 0123456789ABCDFF lose their last two, while the 12 characters 0123456789FF stay whole
    // although they end the same way. Without TLP_Track2_Origin the SR field is not passed on.
    const TrackCase cases[] = {
        {R"(TLP_Track2_Origin="1")", "CCA;TA3;RC0;SR0123456789ABCDFF;T3DATA3;", "0123456789ABCDFF", "DATA3"},
        {R"(TLP_Track2_Origin="1" TLP_Incoming_Track2_Format="1")", "CCA;TA3;RC0;SR0123456789ABCDFF;", "0123456789ABCD",
         ""},
        {R"(TLP_Track2_Origin="1" TLP_Incoming_Track2_Format="1")", "CCA;TA3;RC0;SR0123456789FF;", "0123456789FF", ""},
        {"", "CCA;TA3;RC0;SR0123;", "", ""},
    };
    for (const TrackCase &c : cases) {
        start(QStringLiteral("TLP"), RegisterDoorLockDrivers, QString::fromUtf8(c.options));
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N" RoomNum="101")"))).size(), 1);
        const QStringList got = receive(QLatin1String(c.record));
        // Stops here when there is no answer, since the lambda below reads the first one.
        ASSERT_EQ(got.size(), 1) << c.record;
        const auto has = [&](const char *name, const char *value) {
            return got[0].contains(QStringLiteral("%1=\"%2\"").arg(QLatin1String(name), QLatin1String(value)));
        };
        // With an empty expected value the search is for Track2="", which must not be found: the
        // answer may not carry the attribute empty.
        EXPECT_EQ(has("Track2", c.track2), *c.track2 != 0) << got[0].toStdString();
        EXPECT_EQ(has("Track3", c.track3), *c.track3 != 0) << got[0].toStdString();
    }
}

TEST_F(TlpTest, ASecondRequestForTheSameEncoderWaitsForTheAnswerAndAnotherEncoderGoesAtOnce)
{
    // The encoder time-out runs once the link has started.
    startLink();
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N" RoomNum="101")"))).size(), 1);
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Added encoder 1 to array: 0/1")));
    // Room 102 needs encoder 1, which still works on room 101, so it is held back without an
    // answer. The request for encoder 2 below is not held up by it.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N" RoomNum="102")"))).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N" RoomNum="103")"))),
              QStringList{QStringLiteral("CCA;EA2;AM1;CO202601051200;GR103;NC1;TA2;")});
    EXPECT_EQ(receive(QStringLiteral("CCA;TA1;RC0;")).size(), 1);
    // Receiving the answer only frees the encoder. The waiting request goes out at the next turn
    // of the event loop, which the advance provides.
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(5);
    EXPECT_EQ(sink.sent, QStringList{QStringLiteral("CCA;EA1;AM1;CO202601051200;GR102;NC1;TA1;")});

    // A cancel frees the encoder as well.
    sink.clear();
    // Encoder 1 is now busy with room 102, so room 104 waits behind it until the cancel.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N" RoomNum="104")"))).isEmpty());
    send(QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1" KeyCoder="1"/>)"));
    loop.advance(5);
    EXPECT_EQ(sink.sent, QStringList{QStringLiteral("CCA;EA1;AM1;CO202601051200;GR104;NC1;TA1;")});
    // No request in this test has used encoder 9, so the cancel finds no slot and leaves only a
    // monitor line.
    send(QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1" KeyCoder="9"/>)"));
    EXPECT_TRUE(sink.hasMon(MonRecReceived, QStringLiteral("Error determining KeyEncoder-Index")));

    // The send time-out frees it too (10 s unless the PMS sets another).
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="30"/>)"));
    // Drops the open request for room 104, so that room 105 goes at once and its time-out counts
    // from here under the new limit.
    send(QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1" KeyCoder="1"/>)"));
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N" RoomNum="105")"))).size(), 1);
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N" RoomNum="106")"))).isEmpty());
    // 29 s stay below the 30 s that were set. The next 2.1 s make 31.1 s, which covers the limit
    // and a full second until the following check.
    loop.advance(29000);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(2100); // checked each second
    EXPECT_EQ(sink.sent.size(), 1);
}

// These records are matched by the number in TA, which the lock system sends back, and not by an
// encoder. Several can therefore be open together and be answered in any order; here the delete is
// answered before the change that was sent first.
TEST_F(TlpTest, KeyDataChangesAndDeletesAreAnsweredByTheirServerSequence)
{
    const QString change = QStringLiteral(
        R"(<KeydataChange xmlns="x-schema:KeydataChangeSchema_O" RoomNum="102" RoomOldNum="101" SuiteOldInfo="105|106" KeyCoder="2" GuestDeparture="260112|260113" GuestNum="G7" GuestShareflag="Y" WSNum="7" PathId="1"/>)");
    // GR holds the old room and old suite, 101,105,106, and NR the new room 102. Of the two
    // departures only the first, 260112, is used. EA stays 0 although the change names KeyCoder 2.
    EXPECT_EQ(send(change),
              QStringList{QStringLiteral("CCF;EA0;AM1;CO202601121200;GR101,105,106;NR102;JR1;TA100002;UIG7;")});
    // The change is still unanswered, yet the delete goes out at once.
    EXPECT_EQ(
        send(QStringLiteral(
            R"(<KeyDelete xmlns="x-schema:KeyDeleteSchema_O" RoomNum="101" SuiteInfo="102" WSNum="7" PathId="1"/>)")),
        QStringList{QStringLiteral("CCG;EA0;AM1;GR101,102;TA100010;")});
    // No open record has the number 100009, so the answer is dropped with a warning and both open
    // ones stay.
    EXPECT_TRUE(receive(QStringLiteral("CCF;TA100009;RC0;")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder")));
    const QStringList deleted = receive(QStringLiteral("CCG;TA100010;RC0;"));
    ASSERT_EQ(deleted.size(), 1);
    // The delete named no KeyCoder, and its answer reports encoder 0.
    EXPECT_EQ(deleted[0].toStdString(),
              R"(<KeyAnswer AnswerStat="OK" KeyCoder="0" PathId="1" RoomNum="101" WSNum="7"/>)");
    const QStringList got = receive(QStringLiteral("CCF;TA100002;RC5;ETNo room;"));
    ASSERT_EQ(got.size(), 1) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    EXPECT_TRUE(got[0].contains(QStringLiteral(R"(AnswerStat="RY")")));
    EXPECT_TRUE(got[0].contains(QStringLiteral(R"(ClearText="No room")")));
    // The first answer closed the entry, so a repeated number finds nothing.
    EXPECT_TRUE(receive(QStringLiteral("CCF;TA100002;RC0;")).isEmpty()) << "answered once";
}

TEST_F(TlpTest, AKeyReadAndItsReply)
{
    EXPECT_EQ(send(QStringLiteral(R"(<KeyRead xmlns="x-schema:KeyReadSchema_O" KeyCoder="5" WSNum="7" PathId="1"/>)")),
              QStringList{QStringLiteral("CCB;EA5;AM1;TA5;")});
    // The first room of GR becomes RoomNum and the rest SuiteInfo, so 101,102,103 is split into
    // 101 and 102|103. CO202601101130 gives GuestDeparture 260110 and DepartureTime 113000.
    // Check-in and common rooms have no attribute of their own and appear only in ClearText, where
    // each entry ends with the same two characters, written as references.
    const QStringList got
        = receive(QStringLiteral("CCB;TA5;RC0;CI202601041400;CO202601101130;GR101,102,103;CR1,6;IOann;UIG7;"));
    ASSERT_EQ(got.size(), 1) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    EXPECT_EQ(
        got[0],
        QStringLiteral(
            "<KeyRead AnswerStat=\"OK\" ClearText=\"Checkin:  20260104 14 :00&#xF8ED;&#xF8EA;Checkout:  20260110 11 "
            ":30&#xF8ED;&#xF8EA;Room #:  101,102,103&#xF8ED;&#xF8EA;Common Rooms:  1,6&#xF8ED;&#xF8EA;Issuer:  "
            "ann&#xF8ED;&#xF8EA;Resv #:  G7&#xF8ED;&#xF8EA;\" DepartureTime=\"113000\" GuestDeparture=\"260110\" "
            "GuestNum=\"G7\" KeyCoder=\"5\" PathId=\"1\" RoomNum=\"101\" SuiteInfo=\"102|103\" "
            "UserID=\"ann\" WSNum=\"7\"/>"))
        << got[0].toStdString();
    // The first read was closed by its reply, so the failure needs a read of its own.
    send(QStringLiteral(R"(<KeyRead xmlns="x-schema:KeyReadSchema_O" KeyCoder="5" WSNum="7" PathId="1"/>)"));
    // A failed read returns the status, the text and what the request itself carried, but no key
    // data.
    EXPECT_EQ(receive(QStringLiteral("CCB;TA5;RC3;ETunreadable;")),
              QStringList{QStringLiteral(
                  R"(<KeyRead AnswerStat="RY" ClearText="unreadable" KeyCoder="5" PathId="1" WSNum="7"/>)")});
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("unreadable")));
}

// Room status comes unasked, so no request is sent first. RoomStatus is the RC value less 95: 96
// gives 1 and 105 gives 10. 106 lies above the range and is turned down with a warning.
TEST_F(TlpTest, RoomStatusReports)
{
    EXPECT_EQ(receive(QStringLiteral("CCC;RC96;GR101;UIann;")),
              QStringList{QStringLiteral(R"(<RoomEquipment RoomNum="101" RoomStatus="1" UserID="ann"/>)")});
    // Without a UI field the report has no UserID attribute.
    EXPECT_EQ(receive(QStringLiteral("CCC;RC105;GR7;")),
              QStringList{QStringLiteral(R"(<RoomEquipment RoomNum="7" RoomStatus="10"/>)")});
    EXPECT_TRUE(receive(QStringLiteral("CCC;RC106;GR101;")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Warning: RC value not supported")));
    // 97 is a valid status, but without GR there is no room to report it for.
    EXPECT_TRUE(receive(QStringLiteral("CCC;RC97;")).isEmpty());
    EXPECT_TRUE(sink.hasMon(
        MonMessLvl2, QStringLiteral("Warning: Received room status record with empty or missing room number field")));
}

TEST_F(TlpTest, TheLinkStartAndTheMaskedLine)
{
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    // One description, eight schemas and LinkAlive make ten, so index 9 below is the last message.
    ASSERT_EQ(sink.received.size(), 10) << "description, five out, three in, LinkAlive";
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(VerNum="3.7")")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(RequestType="128")")));
    EXPECT_TRUE(sink.received[9].startsWith(QStringLiteral("<LinkAlive")));

    // The stars keep the length of the value: B4111 becomes five, 4111=25 becomes seven. The
    // question mark in SR? is left as it is.
    EXPECT_EQ(ParseTLPClass::MaskedTracks(QStringLiteral("CCA;EA1;T1B4111;T24111=25;SR?;TA1;")),
              QStringLiteral("CCA;EA1;T1*****;T2*******;SR?;TA1;"));
    // GetMonMask takes an array and returns its first element masked; the second does not show in
    // the result.
    EXPECT_EQ(driver->GetMonMask(Variant::array({QStringLiteral("CCA;TA1;SR0123;"), QStringLiteral("x")})),
              QStringLiteral("CCA;TA1;SR****;"));
}

} // namespace
