// The SLK door-lock driver on the rig: the key and delete records of the
// three variants, the password (never the declared placeholder), the link
// start with the init record and the lock system's answer, the key
// answers with their follow-up records, and busy encoders.
#include "drivers/doorlock/DoorLockRig.h"

#include "core/CryptMethods.h"
#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class SlkTest : public DoorLockRig
{
protected:
    void SetUp() override { startAs(QStringLiteral("SLK")); }
    void startAs(const QString &type, const QString &options = QString())
    {
        // The password option carries the type in its name, so SL6 gets SL6_Password. The caller's
        // options are appended after arg() has run, and the space before the closing delimiter
        // keeps them apart.
        start(type, RegisterDoorLockDrivers,
              QStringLiteral(R"(%1_Password="PASS" SingleThread="N" )").arg(type) + options);
    }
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

// The head of a key record up to its first date, with link numbers 01.
QString Head(const QString &encoder, const QString &transaction, const QString &password, const QString &room,
             const QString &level)
{
    // Fixed positions: encoder at offset 6, transaction at 9, password at 12 in seven characters,
    // room at 19 in five, level at 24, then the last two digits of the encoder. Encoder 345 with
    // transaction 003, PASS, room 101 and level 1 gives "200101345003PASS   101  145FF01".
    // leftJustified() fills up but does not cut, so a longer password or room would shift all that
    // follows.
    return QStringLiteral("200101") + encoder + transaction + password.leftJustified(7) + room.leftJustified(5) + level
           + encoder.right(2) + QStringLiteral("FF01");
}

// One row starts the driver as type with options, sends a request with attrs and expects exactly
// record. The attrs text TRACKS is only a marker, which the loop replaces with the two long texts.
struct KeyCase
{
    const char *type;
    const char *options;
    const char *attrs;
    QString record;
};

TEST_F(SlkTest, AKeyRequestBecomesTheFixedRecordOfItsVariant)
{
    // Dates are written month, day, year, then the time: 5 January 2026, 12:00. It stands in for a
    // departure that is missing or, like "2512", not a full date.
    const QString today = QStringLiteral("0105261200");
    // Both texts are longer than their field, to show the cut. A track block is one digit for its
    // kind, two digits for the length and the data: 40 characters become "235" and 35 of them, 120
    // become "499" and 99 of them, while the ten of B4711^JOHN fit as "110".
    const QString track2(40, u'7');
    const QString text(120, u't');
    // Some rows need a closer look. KeyCoder 12345 keeps its last three digits, and time "9" is
    // filled to 9000. The 13 option digits are a leading digit plus the KeyOptions, where a blank
    // counts as 0: "00 1" gives 1, 0001 and eight zeros. That first digit is 0 without KeyOptions
    // or with SLK_PassNumberOption="0". Under SL6_SuiteHandling the level follows the rooms in
    // SuiteInfo: "101|102" gives 2 with handling "2", three rooms give 3 with handling "1".
    const KeyCase cases[] = {
        {"SLK", "", R"(KeyType="N")", Head("001", "001", "PASS", "101", "1") + today + today + "0000000000000*"},
        {"SLK", "", R"(KeyType="D" KeyCoder="12345" GuestDeparture="251231" DepartureTime="9")",
         Head("345", "003", "PASS", "101", "1") + "1231259000" + "1231259000" + "0000000000000*"},
        {"SLK", "", R"(KeyType="N" GuestDeparture="2512" KeyOptions="00 1")",
         Head("001", "001", "PASS", "101", "1") + today + today + "1000100000000*"},
        {"SLK", R"(SLK_PassNumberOption="0" SLK_Keylevel="4")", R"(KeyType="N" KeyOptions="1")",
         Head("001", "001", "PASS", "101", "4") + today + today + "0100000000000*"},
        {"SLK", "", "TRACKS",
         Head("001", "001", "PASS", "101", "1") + today + today + "0000000000000*" + "235" + track2.left(35) + "499"
             + text.left(99)},
        {"SLK", R"(Use_Track2="N")", R"(KeyType="N" Track2="4711")",
         Head("001", "001", "PASS", "101", "1") + today + today + "0000000000000"},
        {"SLK", R"(SLK_RoomNum_LeadingZeros="Y")", R"(KeyType="N" RoomNum="0042")",
         Head("001", "001", "PASS", "42", "1") + today + today + "0000000000000*"},
        {"SLK", R"(SLK_PwdOption="1")", R"(KeyType="N" UserID="ab12")",
         Head("001", "001", "ab12", "101", "1") + today + today + "0000000000000*"},
        {"SL4", "", R"(KeyType="D" Track2="4711")", Head("001", "004", "PASS", "101", "1") + today + "0"},
        {"SL6", R"(Use_Track2="N")", R"(KeyType="N" Track1="B4711^JOHN")",
         Head("001", "001", "PASS", "101", "1") + today + today + "0000000000000*" + "110B4711^JOHN"},
        {"SL6", R"(SL6_SuiteHandling="2")", R"(KeyType="N" SuiteInfo="101|102")",
         Head("001", "001", "PASS", "101", "2") + today + today + "0000000000000*"},
        {"SL6", R"(SL6_SuiteHandling="2")", R"(KeyType="N" SuiteInfo="101")",
         Head("001", "001", "PASS", "101", "1") + today + today + "0000000000000*"},
        {"SL6", R"(SL6_SuiteHandling="1")", R"(KeyType="N" SuiteInfo="101|102|103")",
         Head("001", "001", "PASS", "101", "3") + today + today + "0000000000000*"},
    };
    for (const KeyCase &c : cases) {
        startAs(QString::fromLatin1(c.type), QString::fromUtf8(c.options));
        QString attrs = QString::fromUtf8(c.attrs);
        // The two long texts are built at run time, so they cannot stand in the table, whose attrs
        // are plain character pointers.
        if (attrs == QLatin1String("TRACKS"))
            attrs = QStringLiteral(R"(KeyType="N" Track2="%1" ClearText="%2")").arg(track2, text);
        QString xml = request(attrs);
        // A row with its own RoomNum must lose the one that request() puts in, or the element
        // would hold the attribute twice and not be well-formed XML.
        if (QString::fromUtf8(c.attrs).contains(QLatin1String("RoomNum=")))
            xml.replace(QStringLiteral(R"(RoomNum="101" )"), QString());
        const QStringList sent = send(xml);
        ASSERT_EQ(sent.size(), 1) << c.type << c.attrs
                                  << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        EXPECT_EQ(sent[0], c.record) << c.type << c.attrs;
        EXPECT_TRUE(sink.errors.empty()) << c.attrs;
    }
}

TEST_F(SlkTest, ThePasswordAndTheTrackAreMaskedOnTheMonitor)
{
    const QStringList sent = send(request(QStringLiteral(R"(KeyType="N" Track2="4711222233334444=99")")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].mid(12, 7), QStringLiteral("PASS   "));
    ASSERT_EQ(sink.shown.size(), 1);
    // The mask is as long as the password field, so the monitor line keeps the offsets of the
    // record that was sent.
    EXPECT_EQ(sink.shown[0].mid(12, 7), QStringLiteral("*******"));
    EXPECT_FALSE(sink.shown[0].contains(QStringLiteral("4711222233334444")));
    // A password typed in clear is stored enciphered at once.
    EXPECT_TRUE(IsCrypted(Variant(ReadConf(typePath(), QStringLiteral("SLK_Password")))));
    // No password is given this time; the start itself must still report no error.
    start(QStringLiteral("SLK"), RegisterDoorLockDrivers, QStringLiteral(R"(SingleThread="N")"));
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(SlkTest, TheDeclaredPlaceholderPasswordIsNeverSent)
{
    // Key deletes are sent, so that only the missing password holds them back.
    const QString options = QStringLiteral(R"(SingleThread="N" SLK_SendKeyDelete="Y")");
    start(QStringLiteral("SLK"), RegisterDoorLockDrivers, options);
    sink.clear();
    // The same start runs a second time on purpose, so that the checks below apply to a repeated
    // start and not only to the first one.
    start(QStringLiteral("SLK"), RegisterDoorLockDrivers, options);
    // Key and delete alike are refused with UR and a text that says what is missing, instead of
    // being dropped silently.
    for (const QString &xml : {request(QStringLiteral(R"(KeyType="N")")), keyDelete()}) {
        SCOPED_TRACE(xml.toStdString());
        EXPECT_TRUE(send(xml).isEmpty());
        ASSERT_EQ(sink.received.size(), 1);
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="UR")"))) << sink.received[0].toStdString();
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral("is not configured"))) << sink.received[0].toStdString();
    }
    // With the UserID as password a key goes all the same.
    start(QStringLiteral("SLK"), RegisterDoorLockDrivers, QStringLiteral(R"(SingleThread="N" SLK_PwdOption="1")"));
    const QStringList sent = send(request(QStringLiteral(R"(KeyType="N" UserID="clerk")")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].mid(12, 7), QStringLiteral("clerk  "));
    // Here UserID is missing, and the declared text must not step in for it. Encoder 2 is used
    // because the clerk's key still occupies the default encoder 1, where this request would be
    // held and the loop would have nothing to look at. The loop accepts both no record and one
    // without that text.
    for (const QString &record : send(request(QStringLiteral(R"(KeyType="N" KeyCoder="2")"))))
        EXPECT_FALSE(record.contains(QStringLiteral("[Jsuzo"))) << record.toStdString();
}

TEST_F(SlkTest, KeyDeletesByVariantAndOption)
{
    // Without key deletes their schema is not announced.
    const QString unannounced = QStringLiteral(R"(<KeyDelete RoomNum="101" WSNum="3" PathId="1"/>)");
    EXPECT_TRUE(send(unannounced).isEmpty());
    // With deletes switched off the workstation still gets OK, though nothing went to the lock
    // system. value(0) yields an empty string when there is no answer, so the check fails instead
    // of reading past the list.
    EXPECT_TRUE(sink.received.value(0).contains(QStringLiteral(R"(AnswerStat="OK")")))
        << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    startAs(QStringLiteral("SLK"), QStringLiteral(R"(SLK_SendKeyDelete="Y")"));
    // A delete is the start of a key record up to the level, with its own transaction number: 015
    // for SLK and 011 for SL4.
    EXPECT_EQ(send(keyDelete()), QStringList{QStringLiteral("200101001015PASS   101  1")});
    EXPECT_EQ(sink.shown.value(0), QStringLiteral("200101001015*******101  1"));
    startAs(QStringLiteral("SL4"), QStringLiteral(R"(SL4_SendKeyDelete="Y")"));
    EXPECT_EQ(send(keyDelete()), QStringList{QStringLiteral("200101001011PASS   101  1")});
    startAs(QStringLiteral("SL6"), QStringLiteral(R"(SL6_SendKeyDelete="I")"));
    // With "I" the transaction is 605, the word INHIBIT stands at offset 19 where the room would
    // be, and the room follows further back.
    EXPECT_EQ(send(keyDelete()), QStringList{QStringLiteral("200101001605PASS   INHIBIT        6101            ")});
    // "I" outside SL6 sends none, and the schema is not announced.
    startAs(QStringLiteral("SLK"), QStringLiteral(R"(SLK_SendKeyDelete="I")"));
    EXPECT_TRUE(send(unannounced).isEmpty());
    EXPECT_TRUE(sink.received.value(0).contains(QStringLiteral(R"(AnswerStat="OK")")));
    // A LinkStart makes the driver announce its schemas again, which is where a KeyDelete schema
    // would show up.
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    for (const QString &doc : sink.received)
        EXPECT_FALSE(doc.contains(QStringLiteral("KeyDeleteSchema_O")));
}

TEST_F(SlkTest, TheLinkIsAliveOnlyAfterTheLockSystemAnsweredTheInitRecord)
{
    host.linkState = LinkStartReq;
    // The init record carries zeros for the link numbers, since the lock system has not assigned
    // any yet.
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("100000000FE")});
    ASSERT_EQ(sink.received.size(), 5) << "description and four schemas, no LinkAlive yet";
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(VerNum="2.9")")));
    loop.advance(20100);
    // After 20 seconds without an answer the driver queues a marker text, not the record itself.
    // When the marker comes back as a DataThrough, the driver puts the real init record in its
    // place.
    ASSERT_EQ(queued(), QStringList{QStringLiteral("SendInitRecord")});
    EXPECT_EQ(host.queued[0].priority, 4);
    EXPECT_EQ(
        send(QStringLiteral(R"(<DataThrough xmlns="x-schema:DataThroughSchema_O" Cryptogram="SendInitRecord"/>)")),
        QStringList{QStringLiteral("100000000FE")});
    EXPECT_TRUE(receive(QStringLiteral("55020")).isEmpty()) << "too short";
    // The answer brings the link numbers 02 and 03. LinkAlive follows four seconds later: still
    // absent after 3.9 seconds, there after 4.1.
    receive(QStringLiteral("550203"));
    loop.advance(3900);
    EXPECT_TRUE(sink.received.isEmpty());
    loop.advance(200);
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<LinkAlive")));
    host.queued.clear();
    // Longer than the 20 seconds after which an unanswered init record was queued again, so a
    // repeat would be seen here.
    loop.advance(30000);
    EXPECT_TRUE(host.queued.empty()) << "the init record is not repeated once answered";
    // The link numbers go into every record, the second first.
    host.linkState = LinkAlive;
    const QStringList sent = send(request(QStringLiteral(R"(KeyType="N")")));
    ASSERT_EQ(sent.size(), 1);
    // Reads as 20, then link numbers 03 and 02, then encoder 001. The end record below carries the
    // numbers in the same order.
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("200302001")));
    EXPECT_EQ(send(QStringLiteral("<LinkEnd/>")), QStringList{QStringLiteral("130302000")});
    // Unlike the SendInitRecord marker, a finished record in Cryptogram is sent on as it is.
    EXPECT_EQ(send(QStringLiteral(R"(<DataThrough xmlns="x-schema:DataThroughSchema_O" Cryptogram="62000000000"/>)")),
              QStringList{QStringLiteral("62000000000")});
}

// An empty text means no ClearText in the answer, and an empty followUp means that nothing may be
// queued for the lock system.
struct AnswerCase
{
    QString record;
    const char *status;
    const char *text;
    const char *followUp;
};

TEST_F(SlkTest, EachKeyAnswerStatusAnswersItsEncoder)
{
    // An answer record is 62, the two link numbers, encoder 001 and then a two-digit status. The
    // follow-up records return the link numbers in reverse order, so 0102 here becomes 0201 there.
    const QString head = QStringLiteral("620102001");
    const QString data = QStringLiteral("1234567890123456789012345678901234");
    // Status 03 or 05 may be followed by a three-digit detail. "0319" has only two digits left, so
    // the detail is shown as "-" and the general text for 03 is used.
    const AnswerCase cases[] = {
        {head + "00" + QString(16, u' '), "OK", "", ""},
        {head + "00" + "0020" + QString(11, u' ') + data + "XX", "OK", "", ""},
        {head + "01", "RY", "Error: recoverable procedural error response", "2102010011"},
        {head + "02", "RY", "Error: encoder not available", "070201001"},
        {head + "03190", "RY", "Error 03/190: encoder timeout while waiting for key to be inserted", ""},
        {head + "03031", "RY", "Error 03/031: not authorized for transaction", ""},
        {head + "0319", "RY", "Error 03/-: Non-recoverable procedural error", ""},
        {head + "05123", "RY", "Error 05/123: Non-recoverable system error - request terminated", ""},
        {head + "11", "RY", "Error: code 11", ""},
        {head + "09", "RY", "Error: undefined grc", "580201001"},
    };
    for (const AnswerCase &c : cases) {
        // One sent record on each pass proves that the answer before it, errors included, freed
        // the encoder.
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N")"))).size(), 1);
        // Emptied before the answer arrives, so that only the follow-up record can be in the
        // queue.
        host.queued.clear();
        const QStringList answers = receive(c.record);
        ASSERT_EQ(answers.size(), 1) << c.record.toStdString();
        const QString text = *c.text ? QStringLiteral(R"( ClearText="%1")").arg(QLatin1String(c.text)) : QString();
        // The track data starts at offset 26 and is 34 characters long, so the closing XX is left
        // out. The first row ends at exactly 27 characters and has only blanks behind its status,
        // so no Track3 is expected there.
        const QString track3 = c.record.size() > 27 ? QStringLiteral(R"( Track3="%1")").arg(data) : QString();
        EXPECT_EQ(answers[0], QStringLiteral(R"(<KeyAnswer AnswerStat="%1"%2 PathId="1" RoomNum="101"%3 WSNum="3"/>)")
                                  .arg(QLatin1String(c.status), text, track3))
            << c.record.toStdString();
        QString followUp = QString::fromLatin1(c.followUp);
        EXPECT_EQ(queued(), followUp.isEmpty() ? QStringList() : QStringList{followUp}) << c.record.toStdString();
    }
    // SL4 sends no follow-up for an undefined status.
    startAs(QStringLiteral("SL4"));
    send(request(QStringLiteral(R"(KeyType="N")")));
    host.queued.clear();
    EXPECT_EQ(receive(head + "09").size(), 1);
    EXPECT_TRUE(host.queued.empty());
    // A hardware problem answers UR.
    send(request(QStringLiteral(R"(KeyType="N")")));
    EXPECT_TRUE(receive(QStringLiteral("580102001"))
                    .value(0)
                    .contains(QStringLiteral(R"(ClearText="SAFLOK device (ENI) has hardware problems!!")")));
}

TEST_F(SlkTest, OtherRecordsOfTheLockSystem)
{
    // Each flag set to 1 adds a phrase: the first lost data, the third network polls, the fourth a
    // linked terminal, the fifth a possible link. Phrases are joined with "and", but the fourth
    // and fifth together become "is/can be linked". With no flag set the status is unknown.
    const struct
    {
        const char *flags;
        const char *text;
    } stations[] = {
        {"1011", "station may have lost some data in message and station is responding to Saflok network polls"},
        {"1001", "station may have lost some data in message and station is linked to a terminal"},
        {"0011", "station is responding to Saflok network polls and station is linked to a terminal"},
        {"00011", "station is/can be linked to a terminal"},
        {"00001", "station can be linked to a terminal"},
        {"0000", "Unknown status"},
    };
    for (const auto &s : stations) {
        EXPECT_TRUE(receive(QStringLiteral("5601020010") + QLatin1String(s.flags)).isEmpty());
        EXPECT_TRUE(sink.hasMon(MonMessLvl4, QLatin1String(s.text))) << s.flags;
    }
    receive(QStringLiteral("99"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Unexpected record")));
    receive(QStringLiteral("200102001"));
    EXPECT_TRUE(host.queued.empty()) << "only SL6 acknowledges";
    startAs(QStringLiteral("SL6"));
    receive(QStringLiteral("200102001"));
    // The acknowledgement has zeros where the link numbers and the encoder stand in other records.
    EXPECT_EQ(queued(), QStringList{QStringLiteral("62000000000")});
    // An answer for an encoder never used is only shown.
    EXPECT_TRUE(receive(QStringLiteral("62010200900")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder")));
}

// A key delete for an encoder the table cannot take: "the monitor line
// "Error determining KeyEncoder-Index" (message type 5) and nothing else";
// a key request in that case is still answered "UR".
TEST_F(SlkTest, AKeyDeleteWithoutAFreeEncoderIsOnlyShown)
{
    startAs(QStringLiteral("SLK"), QStringLiteral(R"(SLK_SendKeyDelete="Y" KeyEncoderPoolSize="1")"));
    // The only place in the table goes to encoder 1, which stays busy because its key is not
    // answered yet.
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="1")"))).size(), 1);
    sink.clear();
    const QString indexError = QStringLiteral("Error determining KeyEncoder-Index");
    EXPECT_TRUE(send(keyDelete(QStringLiteral(R"(KeyCoder="2")"))).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, indexError));
    // GoogleTest evaluates the streamed text only when the check fails, so reading element 0 of a
    // list that should be empty does no harm.
    EXPECT_TRUE(sink.received.isEmpty()) << sink.received[0].toStdString();
    EXPECT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();

    sink.clear();
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="2")"))).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, indexError));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<KeyAnswer"))) << sink.received[0].toStdString();
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="UR")"))) << sink.received[0].toStdString();

    // The encoder the table holds still takes a key delete.
    receive(QStringLiteral("62010200100"));
    EXPECT_EQ(send(keyDelete(QStringLiteral(R"(KeyCoder="1")"))),
              QStringList{QStringLiteral("200101001015PASS   101  1")});
}

TEST_F(SlkTest, TwoEncodersInParallelAndABusyOneQueues)
{
    // The encoder time-out runs once the link is alive, 4 s after the
    // lock system's init answer.
    startLink();
    receive(QStringLiteral("550102"));
    loop.advance(4100);
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="1")"))).size(), 1);
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyType="N" KeyCoder="2")"))).size(), 1);
    // Encoder 1 is busy, so this request is held without any answer to the workstation. Its
    // transaction 003 identifies it when it leaves later.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="D" KeyCoder="1")"))).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_TRUE(receive(QStringLiteral("62010200200")).value(0).contains(QStringLiteral(R"(KeyCoder="2")")));
    EXPECT_TRUE(sink.sent.isEmpty());
    receive(QStringLiteral("62010200100"));
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(sink.sent[0].mid(6, 6), QStringLiteral("001003"));
    // Not answered: the encoder is free after the time-out, without an answer.
    sink.clear();
    // Held behind the D request, which is never answered. The time-out is ten seconds: nothing
    // moves after 9.9, and the further 1.2 seconds cover the limit and the wait for the next tick.
    // The one record sent is the held request, so no cancel record goes out before it.
    send(request(QStringLiteral(R"(KeyType="N" KeyCoder="1")")));
    loop.advance(9900);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.advance(1200); // the watcher's next tick
    EXPECT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.received.isEmpty());
    send(
        QStringLiteral(R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="3" PathId="1" KeyCoder="7"/>)"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error determining KeyEncoder-Index")));
    // Encoder 1, the default, is busy with the request just released, yet the refusal comes at
    // once: the key type is checked before a request is held.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="X")"))).isEmpty());
    EXPECT_TRUE(
        sink.received.value(0).contains(QStringLiteral(R"(ClearText="Unsupported Key Type, command cancelled")")));
}

} // namespace
