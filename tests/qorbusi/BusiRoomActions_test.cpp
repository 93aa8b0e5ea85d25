// The workstation's own key, wake-up, guest-message and posting-answer
// handling on a real SQLite database of interface tables, over a host
// channel that records what reaches the server.
#include "BusiTestDatabase.h"
#include "BusiTestKit.h"
#include "support/Printers.h"

#include "core/SystemInfo.h"
#include "qorbusi/BusiConnection.h"
#include "qorbusi/SqlDbsServer.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::busi;

namespace {

// Runs room actions through a real BusiConnection and looks at three places for the result: the
// records that reached the host channel (sent), the rows left in the tables (read with rows()) and
// the connection's error object. SetUp() builds the tables, the schema rows and the link for
// interface 2, and after that a test drives an action with send(). Two members steer the
// surroundings while a test runs: accepting decides whether the channel takes a record, and clock
// is the time the room actions see. Google Test makes a new fixture for each test, so rows,
// records and switches do not carry over.
class BusiRoomActionsTest : public ::testing::Test
{
protected:
    // The order matters: tables, settings and schema rows are in place before Connect(2), and the
    // clock goes in last, on a connection that is up. The ASSERT lines in this body end the set-up
    // at once, and Google Test then skips the test body.
    void SetUp() override
    {
        database = qorbusitest::OpenTestDatabase(QStringLiteral("QSQLITE"));
        ASSERT_TRUE(database && database->ok());
        exec(QStringLiteral("CREATE TABLE ICFG (ICFG_ID INTEGER PRIMARY KEY, ICFG_LONGDESC VARCHAR(80), "
                            "ICFG_STATUS INTEGER, ICFG_CMD_KEY INTEGER, ICFG_CMD_WAK INTEGER, ICFG_CMD_MSG INTEGER)"));
        // Interface number 2 ties the set-up together: it is the ICFG_ID given to Connect(2), the
        // IDRV key, and the value in the ICFG_ID column of the ISCH and IRMS rows.
        exec(QStringLiteral("INSERT INTO ICFG VALUES (2, 'Rooms', 0, 1, 1, 2)"));
        exec(QStringLiteral("CREATE TABLE IDRV (IDRV_ICFG_ID INTEGER PRIMARY KEY, IDRV_FEATURES VARCHAR(400), "
                            "IDRV_IHST INTEGER, IDRV_WAK_RETNUM INTEGER)"));
        // The 4 in IDRV_WAK_RETNUM comes back as IWKC_RETRY in the wake-up rows the tests expect,
        // so changing it here changes those expectations.
        exec(QStringLiteral("INSERT INTO IDRV VALUES (2, '', 1, 4)"));
        exec(qorbusitest::IprnTable());
        exec(QStringLiteral("CREATE TABLE ISCH (ISCH_ID INTEGER PRIMARY KEY, ISCH_ICFG_ID INTEGER, "
                            "ISCH_NAME VARCHAR(80), ISCH_DATA TEXT)"));
        exec(QStringLiteral("CREATE TABLE IRMS (IRMS_ID INTEGER PRIMARY KEY, IRMS_ICFG_ID INTEGER, IRMS_IO INTEGER, "
                            "IRMS_DEST_TYPE INTEGER, IRMS_DEST_ID INTEGER, IRMS_EXT_NUM VARCHAR(20), "
                            "IRMS_EXT_TYPE VARCHAR(10), IRMS_AL_WAK INTEGER, IRMS_AL_ML INTEGER)"));
        exec(QStringLiteral("CREATE TABLE IPOL (IPOL_ICFG_ID INTEGER, IPOL_EXT_TYPE VARCHAR(10), "
                            "IPOL_POOL_INFO VARCHAR(40))"));
        exec(QStringLiteral("CREATE TABLE IWKC (IWKC_ID INTEGER PRIMARY KEY, IWKC_ICFG_ID INTEGER, IWKC_IRMS_ID "
                            "INTEGER, IWKC_LANG VARCHAR(4), IWKC_SET_DATE REAL, IWKC_SET_USR VARCHAR(40), "
                            "IWKC_RETRY INTEGER, IWKC_START REAL, IWKC_GRP_ID INTEGER, IWKC_RESULT "
                            "VARCHAR(2), IWKC_RES_DATE VARCHAR(20), IWKC_RES_USR VARCHAR(40))"));
        exec(QStringLiteral("CREATE TABLE IHST (IHST_ID INTEGER PRIMARY KEY, IHST_POST_ID INTEGER, "
                            "IHST_ANSW_STAT VARCHAR(2))"));
        exec(QStringLiteral("CREATE TABLE ILAN (ILAN_PMS VARCHAR(4), ILAN_QOR VARCHAR(4))"));
        exec(QStringLiteral("CREATE TABLE Y6_QOR_RESERVATIONSEARCH (DEST_ID INTEGER, DEST_TYPE INTEGER, "
                            "GUESTRESSTATUS INTEGER, LANGUAGE VARCHAR(4))"));
        exec(QStringLiteral("CREATE TABLE Y6_QOR_ZFAC_ID (DEST_TYPE INTEGER, DEST_ID INTEGER, "
                            "DEST_DESCRIPTION VARCHAR(40))"));
        // The one language pair: a reservation with language D gives a wake-up row with DE. The
        // wake-up test also sends F, which has no row here, and expects EN.
        exec(QStringLiteral("INSERT INTO ILAN VALUES ('D', 'DE')"));
        // Room 2|101: a telephone (wake-up and message lamp free) and a key
        // unit; room 2|102 has wake-ups barred; room 2|103 lost its number.
        exec(QStringLiteral("INSERT INTO IRMS VALUES (11, 2, 0, 2, 101, '4101', 'TEL', 5, 5)"));
        // Shares room 2|101 with the telephone of row 11 but is of type KEY and has 1 where row 11
        // has 5. Wake-ups and messages for the room must pass it by.
        exec(QStringLiteral("INSERT INTO IRMS VALUES (12, 2, 2, 2, 101, '7101', 'KEY', 1, 1)"));
        exec(QStringLiteral("INSERT INTO IRMS VALUES (13, 2, 0, 2, 102, '4102', 'TEL', 1, 1)"));
        exec(QStringLiteral("INSERT INTO IRMS VALUES (14, 2, 0, 2, 103, '', 'TEL', 5, 5)"));
        // A second TEL row for room 2|101 with the same rights as row 11, differing in IRMS_IO (1,
        // not 0) and in its number. The tests expect one record for the room, to 4101, so 9101
        // must not get one.
        exec(QStringLiteral("INSERT INTO IRMS VALUES (15, 2, 1, 2, 101, '9101', 'TEL', 5, 5)"));

        // Counts up through the LinkDescription row and the schema rows, because ISCH_ID is the
        // primary key and a repeated number would fail the insert.
        int id = 1;
        ischRow(id++, QStringLiteral("LinkDescription"), QStringLiteral("<LinkDescription/>"));
        // Each action with the attributes its outgoing schema declares. The parameter names the
        // tests hand to send() all come from these lists, so a new parameter in a test belongs
        // here too.
        const std::vector<std::pair<QString, QStringList>> schemas = {
            {QStringLiteral("KeyRequest"), {QStringLiteral("RoomNum"), QStringLiteral("KeyCount"), QStringLiteral("WSNum")}},
            {QStringLiteral("KeyDelete"), {QStringLiteral("RoomNum"), QStringLiteral("WSNum")}},
            {QStringLiteral("KeyRead"), {QStringLiteral("WSNum")}},
            {QStringLiteral("WakeupSet"),
             {QStringLiteral("RoomNum"), QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("GuestLanguage"),
              QStringLiteral("GuestGroupNum"), QStringLiteral("UserID")}},
            {QStringLiteral("WakeupClear"),
             {QStringLiteral("RoomNum"), QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("GuestGroupNum"),
              QStringLiteral("UserID")}},
            {QStringLiteral("GuestMess"), {QStringLiteral("RoomNum")}},
            {QStringLiteral("PostAnswer"), {QStringLiteral("AnswerStat")}},
        };
        // The row name is the action with "Schema_O" behind it, for example "KeyRequestSchema_O".
        for (const auto &[action, attributes] : schemas)
            ischRow(id++, action + QStringLiteral("Schema_O"), qorbusitest::OutgoingSchema(action, attributes));

        // The server object gets the name of the Qt connection that exec() and rows() use too, so
        // what an action writes can be read back by the test straight away.
        connection.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
        // The lambda holds the fixture and looks at accepting on each call, so a test can switch
        // the server's answer between two sends. A refused record is not added to sent, which is
        // why sent counts accepted records.
        connection.setHostChannel([this](const QString &record, bool) {
            if (!accepting)
                return false;
            sent << record;
            return true;
        });
        // The channel is in state -1 while the connection is made and goes to 0 once Connect() has
        // succeeded; a failure ends the set-up before that.
        connection.setHostChannelState(-1);
        ASSERT_TRUE(connection.Connect(2)) << connection.QorError().Description().toStdString();
        connection.setHostChannelState(0);
        // Drops whatever was recorded while connecting, so that the tests can count their own
        // records from zero.
        sent.clear();
        // Reads the member at each call and does not copy it, so assigning clock in the middle of
        // a test moves the time for the next action.
        connection.roomActions().setClock([this] { return clock; });
    }

    // Values are bound by position to the question marks of the statement. A failing ASSERT leaves
    // this helper alone: the test is marked as failed, but the caller carries on with its next
    // line.
    void exec(const QString &statement, const QVariantList &values = {})
    {
        QSqlQuery q(QSqlDatabase::database(database->connectionName()));
        ASSERT_TRUE(q.prepare(statement)) << statement.toStdString();
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << statement.toStdString();
    }
    void ischRow(int id, const QString &name, const QString &data)
    {
        exec(QStringLiteral("INSERT INTO ISCH VALUES (?, 2, ?, ?)"), {id, name, data});
    }
    // The rows of a query, columns joined by "|".
    // A point in time as the embedded PMS database keeps it: an automation
    // date.
    static QString At(const char *iso)
    {
        // The shortest form still has enough digits to give back the same double. The text can
        // therefore stand as a number in an INSERT and also be compared with what rows() reads.
        // 2026-12-20 06:30, for instance, is about 46376.27083: whole days before the point, the
        // time of day as a fraction behind it.
        return QString::number(
            DateTimeToAutomationDate(QDateTime::fromString(QLatin1String(iso), QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
            'g', QLocale::FloatingPointShortest);
    }
    // SQL NULL becomes the word NULL, which keeps it apart from an empty text: "3||NULL" is an
    // empty second column and a NULL third one. A statement that fails marks the test as failed
    // and gives an empty list.
    QStringList rows(const QString &statement)
    {
        QStringList result;
        QSqlQuery q(QSqlDatabase::database(database->connectionName()));
        EXPECT_TRUE(q.exec(statement)) << statement.toStdString();
        while (q.next()) {
            QStringList columns;
            for (int i = 0; i < q.record().count(); ++i)
                columns << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            result << columns.join(u'|');
        }
        return result;
    }
    // Runs an action the way a caller does: choose it, set its parameters one by one, send it. The
    // first step that returns false ends the run, so false alone does not tell which step refused;
    // the tests read QorError() for that.
    bool send(const QString &action, const std::vector<std::pair<QString, QString>> &values)
    {
        if (!connection.ActionSet(action))
            return false;
        for (const auto &[name, text] : values) {
            Variant value(text);
            if (!connection.ParamSet(name, value))
                return false;
        }
        return connection.ActionSend(action);
    }

    // Declared before the connection and so destroyed after it: the connection's server object
    // works on this database by name and must not outlive it.
    std::unique_ptr<qorbusitest::TestDatabase> database;
    BusiConnection connection;
    QStringList sent;
    bool accepting = true;
    // Seven in the morning, half an hour after the 06:30 the wake-up tests ask for, so that a
    // wake-up without a date falls on the next day unless a test moves the clock.
    QDateTime clock{QDate(2026, 12, 19), QTime(7, 0, 0)};
};

// Gives RoomNum alone and expects the other two attributes of the schema to be filled in: one key,
// and this station's client name as WSNum.
TEST_F(BusiRoomActionsTest, KeyActionsTakeTheirDefaultsAndNeedARoom)
{
    const QString station = GetClientName(true);
    ASSERT_TRUE(send(QStringLiteral("KeyRequest"), {{QStringLiteral("RoomNum"), QStringLiteral("2|101")}}))
        << connection.QorError().Description().toStdString();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains(QStringLiteral("KeyCount=\"1\""))) << sent[0].toStdString();
    EXPECT_TRUE(sent[0].contains(QStringLiteral("WSNum=\"%1\"").arg(station))) << sent[0].toStdString();

    // A key read needs no room; a key delete does.
    EXPECT_TRUE(send(QStringLiteral("KeyRead"), {}));
    EXPECT_EQ(sent.size(), 2);
    // WSNum is given here, so the room is the one thing missing. The count of sent records stays
    // at 2: the check comes before the host channel is reached.
    EXPECT_FALSE(send(QStringLiteral("KeyDelete"), {{QStringLiteral("WSNum"), QStringLiteral("FRONT9")}}));
    EXPECT_EQ(sent.size(), 2);
    // Number() is a signed 32-bit value, so the unsigned constant has to be cast; as a signed
    // number it is -2147221400.
    EXPECT_EQ(connection.QorError().Number(), qint32(0x80040068u));
    EXPECT_EQ(connection.QorError().Description(), QStringLiteral("ReqParam:\"RoomNum\" is not set in this Action"));
    EXPECT_EQ(connection.QorError().Sorce(), QStringLiteral("ParseServ/KeyDelete"));
    EXPECT_EQ(connection.QorError().Action(), QStringLiteral("Action Not Accepted"));
}

// Calls GetDest() directly, without an action or the host channel. A room text must be two filled
// numeric parts with exactly one bar between them.
TEST_F(BusiRoomActionsTest, RoomTextsSplitIntoDestinationOrGiveTheFormatError)
{
    struct Case
    {
        QString room;
        bool ok;
        QString description;
    };
    // Compared as a whole, so the blank after the closing quotation mark is part of the expected
    // text.
    const QString format = QStringLiteral("Invalid RoomNum format in Action. RoomNum:\"%1\" valid format is "
                                          "\"<DEST_TYPE>|<DEST_ID>\" ");
    // The bad texts each break one rule: an empty first or second part, a third part, no bar, and
    // a number above 2147483647, the largest a signed 32-bit integer holds. An empty text counts
    // as a missing parameter and has a message of its own.
    const std::vector<Case> cases = {
        {QStringLiteral("2|57"), true, QString()},
        {QStringLiteral("|57"), false, format.arg(QStringLiteral("|57"))},
        {QStringLiteral("2|"), false, format.arg(QStringLiteral("2|"))},
        {QStringLiteral("1|2|3"), false, format.arg(QStringLiteral("1|2|3"))},
        {QStringLiteral("101"), false, format.arg(QStringLiteral("101"))},
        {QStringLiteral("2|99999999999"), false, format.arg(QStringLiteral("2|99999999999"))},
        {QString(), false, QStringLiteral("RoomNum not exist in Action")},
    };
    for (const Case &c : cases) {
        // Fresh output variables for each case, so that a result left over from an earlier one
        // cannot satisfy the checks.
        qint32 type = 0;
        Variant id;
        EXPECT_EQ(connection.roomActions().GetDest(Variant(c.room), type, id), c.ok) << c.room.toStdString();
        if (c.ok) {
            EXPECT_EQ(type, 2);
            EXPECT_EQ(id.integerValue(), 57);
        } else {
            EXPECT_EQ(connection.QorError().Description(), c.description);
        }
    }
}

TEST_F(BusiRoomActionsTest, ShortDateAndTimeTexts)
{
    // The odd time of 07:15:42 shows where the clock was used: a fallback to now carries these
    // minutes and seconds, while a short time text such as "0630" gives 0 seconds.
    const QDateTime now(QDate(2026, 12, 19), QTime(7, 15, 42));
    struct Case
    {
        QString date;
        QString time;
        QDateTime expected;
    };
    // Date texts are read from the right as day, month, year. "0105" has no year and takes 2026,
    // and year "00" counts as not given. Values beyond their range roll over: month 13 of 2026 is
    // January 2027, and hour 25 on 31 December 1999 is 01:00 on 1 January 2000. An eight-digit
    // date or the time "x" is not read and now stands in for it.
    const std::vector<Case> cases = {
        {QStringLiteral("270301"), QStringLiteral("063012"), {QDate(2027, 3, 1), QTime(6, 30, 12)}},
        {QStringLiteral("0105"), QStringLiteral("0630"), {QDate(2026, 1, 5), QTime(6, 30, 0)}},
        {QStringLiteral("000105"), QStringLiteral("120000"), {QDate(2026, 1, 5), QTime(12, 0, 0)}},
        {QStringLiteral("261305"), QStringLiteral("000000"), {QDate(2027, 1, 5), QTime(0, 0, 0)}},
        {QStringLiteral("20270301"), QStringLiteral("x"), now},
        {QString(), QString(), now},
        {QStringLiteral("991231"), QStringLiteral("250000"), {QDate(2000, 1, 1), QTime(1, 0, 0)}},
        // Two-digit years from 1951 to 2050, as everywhere in the program.
        {QStringLiteral("300105"), QStringLiteral("063000"), {QDate(2030, 1, 5), QTime(6, 30, 0)}},
        {QStringLiteral("500105"), QStringLiteral("063000"), {QDate(2050, 1, 5), QTime(6, 30, 0)}},
        {QStringLiteral("510105"), QStringLiteral("063000"), {QDate(1951, 1, 5), QTime(6, 30, 0)}},
        {QStringLiteral("010105"), QStringLiteral("063000"), {QDate(2001, 1, 5), QTime(6, 30, 0)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BusiRoomActions::XmlToDbDate(Variant(c.date), Variant(c.time), now), c.expected)
            << c.date.toStdString() << " " << c.time.toStdString();
}

// A year the text does not give is this year as the clock has it, in 2051
// and after as before: only a year of the text is read as two digits.
TEST_F(BusiRoomActionsTest, AYearTheDateTextDoesNotGiveIsThisYearFromTheClock)
{
    struct Case
    {
        QDateTime now;
        QString date;
        QDate expected;
    };
    const QDateTime in2051(QDate(2051, 3, 1), QTime(10, 0, 0));
    const QDateTime in2099(QDate(2099, 12, 30), QTime(10, 0, 0));
    // Missing parts come from the clock: "05" in March 2051 is 5 March 2051. Rolling over works
    // from the clock's year as well, so "1315" becomes January 2052 and day 32 of December 2099
    // becomes 1 January 2100. The eight-digit text falls back to the clock's date but keeps the
    // given time, so date and time fall back separately.
    const std::vector<Case> cases = {
        {in2051, QString(), QDate(2051, 3, 1)},
        {in2051, QStringLiteral("05"), QDate(2051, 3, 5)},
        {in2051, QStringLiteral("0615"), QDate(2051, 6, 15)},
        {in2051, QStringLiteral("1315"), QDate(2052, 1, 15)},
        {in2051, QStringLiteral("000615"), QDate(2051, 6, 15)},
        {in2051, QStringLiteral("20510615"), QDate(2051, 3, 1)},
        {in2051, QStringLiteral("510615"), QDate(1951, 6, 15)},
        {in2051, QStringLiteral("500615"), QDate(2050, 6, 15)},
        {in2099, QStringLiteral("1231"), QDate(2099, 12, 31)},
        {in2099, QStringLiteral("32"), QDate(2100, 1, 1)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BusiRoomActions::XmlToDbDate(Variant(c.date), Variant(QStringLiteral("063000")), c.now),
                  QDateTime(c.expected, QTime(6, 30, 0)))
            << c.date.toStdString() << " on " << c.now.toString(Qt::ISODate).toStdString();
}

// The record carries the two-digit "510301", which read back as a date text would mean 1951. The
// table has to hold 2051, so the start written there must come from the full date and not from the
// text that is sent.
TEST_F(BusiRoomActionsTest, AWakeupSetForTodayIn2051IsWrittenForToday)
{
    exec(QStringLiteral("INSERT INTO Y6_QOR_RESERVATIONSEARCH VALUES (101, 2, 1, 'D')"));
    // Half an hour before the time asked for, so today is still the next occasion.
    clock = QDateTime(QDate(2051, 3, 1), QTime(6, 0, 0));
    ASSERT_TRUE(send(QStringLiteral("WakeupSet"), {{QStringLiteral("RoomNum"), QStringLiteral("2|101")},
                                                   {QStringLiteral("Time"), QStringLiteral("0630")}}))
        << connection.QorError().Description().toStdString();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains(QStringLiteral("Date=\"510301\""))) << sent[0].toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT IWKC_START FROM IWKC")), QStringList{At("2051-03-01 06:30:00")});
}

// Two calls for the same extension, one on each side of the time asked for. Both the record and
// the stored start must show the same choice of day.
TEST_F(BusiRoomActionsTest, AWakeupWithoutDateTakesTheNextOccasionAndIsWrittenBeforeItIsSent)
{
    exec(QStringLiteral("INSERT INTO Y6_QOR_RESERVATIONSEARCH VALUES (101, 2, 1, 'D')"));
    // Asked at 07:00, 06:30 is tomorrow; asked at 06:00 it is today.
    ASSERT_TRUE(send(QStringLiteral("WakeupSet"), {{QStringLiteral("RoomNum"), QStringLiteral("2|101")},
                                                   {QStringLiteral("Time"), QStringLiteral("063059")},
                                                   {QStringLiteral("UserID"), QStringLiteral("ANNA")}}))
        << connection.QorError().Description().toStdString();
    clock = QDateTime(QDate(2026, 12, 19), QTime(6, 0, 0));
    // The room may also be given as a plain extension number: "4101" leads to IRMS row 11, just as
    // "2|101" does.
    ASSERT_TRUE(send(QStringLiteral("WakeupSet"), {{QStringLiteral("RoomNum"), QStringLiteral("4101")},
                                                   {QStringLiteral("Time"), QStringLiteral("0630")},
                                                   {QStringLiteral("GuestLanguage"), QStringLiteral("F")},
                                                   {QStringLiteral("GuestGroupNum"), QStringLiteral("77")}}));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].contains(QStringLiteral("Date=\"261220\""))) << sent[0].toStdString();
    // The 59 seconds of "063059" are dropped: a wake-up is for a full minute, in the record and in
    // the stored start.
    EXPECT_TRUE(sent[0].contains(QStringLiteral("Time=\"063000\""))) << sent[0].toStdString();
    EXPECT_TRUE(sent[1].contains(QStringLiteral("Date=\"261219\""))) << sent[1].toStdString();
    // IWKC_SET_DATE is the clock at the time of asking and IWKC_START the moment of the call. The
    // first row takes its language from the reservation and its user from the action; the second
    // has no UserID and gets the station's client name. A group that is not given stays NULL, and
    // so does the result of a call still pending.
    EXPECT_EQ(rows(QStringLiteral("SELECT IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_LANG, IWKC_SET_DATE, "
                                  "IWKC_SET_USR, IWKC_RETRY, IWKC_START, IWKC_GRP_ID, IWKC_RESULT FROM IWKC")),
              (QStringList{QStringLiteral("1|2|11|DE|%1|ANNA|4|%2|NULL|NULL")
                               .arg(At("2026-12-19 07:00:00"), At("2026-12-20 06:30:00")),
                           QStringLiteral("2|2|11|EN|%1|%2|4|%3|77|NULL")
                               .arg(At("2026-12-19 06:00:00"), GetClientName(true), At("2026-12-19 06:30:00"))}));
}

// Three refusals at different stages: the right of the extension, its missing number, and the host
// channel. The two checks at the end cover all three, since nothing may have been sent or left in
// IWKC by any of them.
TEST_F(BusiRoomActionsTest, AWakeupThatCannotBeDeliveredLeavesNoRow)
{
    // No wake-up right: refused before anything is written.
    EXPECT_FALSE(send(QStringLiteral("WakeupSet"), {{QStringLiteral("RoomNum"), QStringLiteral("2|102")},
                                                    {QStringLiteral("Time"), QStringLiteral("0630")}}));
    EXPECT_EQ(connection.QorError().Description(), QStringLiteral("WakeUp not allowed for Extension:\"2|102\" (IRMS_AL_WAK)"));
    EXPECT_EQ(connection.QorError().Number(), qint32(0x80040051u));
    // Row 14 has the wake-up right but an empty IRMS_EXT_NUM, so it passes the check on the right
    // and is refused for its number.
    EXPECT_FALSE(send(QStringLiteral("WakeupSet"), {{QStringLiteral("RoomNum"), QStringLiteral("2|103")}}));
    EXPECT_EQ(connection.QorError().Description(), QStringLiteral("Extension:\"2|103\" not found in IRMS_EXT_NUM"));
    // The server refuses the send: the call it never heard of is not left
    // waiting in the table.
    accepting = false;
    EXPECT_FALSE(send(QStringLiteral("WakeupSet"), {{QStringLiteral("RoomNum"), QStringLiteral("2|101")},
                                                    {QStringLiteral("Time"), QStringLiteral("0630")}}));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM IWKC")).isEmpty());
}

TEST_F(BusiRoomActionsTest, ClearingMarksThePendingCallsAndARefusedClearLeavesThemPending)
{
    const QString day1 = At("2026-12-20 06:30:00");
    const QString day2 = At("2026-12-21 06:30:00");
    // NULL, 'SV' and an empty result are the states a clear is tried on. Row 4 already has its
    // result and row 5 belongs to interface 3; both must keep their state throughout. Row 3 hangs
    // on extension 13, which is in room 2|102, and is the one row with a group.
    exec(QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_START, IWKC_GRP_ID, IWKC_RESULT) "
                        "VALUES (1, 2, 11, %1, NULL, NULL), (2, 2, 11, %2, NULL, 'SV'), (3, 2, 13, %1, 77, ''), "
                        "(4, 2, 11, %1, NULL, 'OK'), (5, 3, 11, %1, NULL, NULL)")
             .arg(day1, day2));
    const QString state = QStringLiteral("SELECT IWKC_ID, IWKC_RESULT, IWKC_RES_USR FROM IWKC ORDER BY IWKC_ID");
    // The state before the refused clear. Comparing with it holds whether the rows are marked
    // after the send or put back when it fails.
    const QStringList before = rows(state);
    accepting = false;
    EXPECT_FALSE(send(QStringLiteral("WakeupClear"), {{QStringLiteral("RoomNum"), QStringLiteral("2|101")}}));
    EXPECT_EQ(rows(state), before);

    accepting = true;
    // With date and time only the call of that moment.
    ASSERT_TRUE(send(QStringLiteral("WakeupClear"), {{QStringLiteral("RoomNum"), QStringLiteral("2|101")},
                                                     {QStringLiteral("Date"), QStringLiteral("261221")},
                                                     {QStringLiteral("Time"), QStringLiteral("063000")},
                                                     {QStringLiteral("UserID"), QStringLiteral("ANNA")}}));
    // DE in this column is the result of a cleared call, not the language DE of the wake-up rows.
    // Row 1 is pending for the same room but on the day before, so it must stay.
    EXPECT_EQ(rows(state), (QStringList{QStringLiteral("1|NULL|NULL"), QStringLiteral("2|DE|ANNA"),
                                        QStringLiteral("3||NULL"), QStringLiteral("4|OK|NULL"),
                                        QStringLiteral("5|NULL|NULL")}));
    // A group clears its calls whichever room they belong to.
    ASSERT_TRUE(send(QStringLiteral("WakeupClear"), {{QStringLiteral("RoomNum"), QStringLiteral("2|101")},
                                                     {QStringLiteral("GuestGroupNum"), QStringLiteral("77")},
                                                     {QStringLiteral("UserID"), QStringLiteral("BEN")}}));
    // Row 1 is still pending although it belongs to the room named in the action: once a group is
    // given, the group picks the calls and the room does not.
    EXPECT_EQ(rows(state), (QStringList{QStringLiteral("1|NULL|NULL"), QStringLiteral("2|DE|ANNA"),
                                        QStringLiteral("3|DE|BEN"), QStringLiteral("4|OK|NULL"),
                                        QStringLiteral("5|NULL|NULL")}));
    // One record for each of the two accepted clears; the refused one left no trace here.
    EXPECT_EQ(sent.size(), 2);
}

// Room 2|101 has three IRMS rows, and row 11 alone gets the message. The record names the
// extension, 4101, in place of the room the caller gave.
TEST_F(BusiRoomActionsTest, GuestMessagesGoToEachExtensionWithAFreeMessageLamp)
{
    ASSERT_TRUE(send(QStringLiteral("GuestMess"), {{QStringLiteral("RoomNum"), QStringLiteral("2|101")}}));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains(QStringLiteral("RoomNum=\"4101\""))) << sent[0].toStdString();
    // No free lamp: nothing sent, no error.
    connection.QorError().SetError(0, QString(), QString());
    // The error object keeps its last error, so it is set to 0 first. False with error number 0
    // means there was nothing to send; a caller has to look at both to tell this from a failure.
    EXPECT_FALSE(send(QStringLiteral("GuestMess"), {{QStringLiteral("RoomNum"), QStringLiteral("2|102")}}));
    EXPECT_EQ(connection.QorError().Number(), 0);
    // A row without a number is reported with the room as given.
    EXPECT_FALSE(send(QStringLiteral("GuestMess"), {{QStringLiteral("RoomNum"), QStringLiteral("2|103")}}));
    EXPECT_EQ(connection.QorError().Description(),
              QStringLiteral("Extension number for RoomNum(DEST_TYPE|DEST_ID):\"2|103\" not found in IRMS"));
    EXPECT_EQ(sent.size(), 1);
}

// Destination 1|9 has no IRMS row, but its description '101' leads to room 2|101 and so to 4101.
// 'Suite' is no number, so 1|8 uses its own row 16, whose number is stored with blanks around it
// and must go out trimmed. '555' is a number but there is no room 2|555, so 1|7 uses its own row
// 17.
TEST_F(BusiRoomActionsTest, ADestinationOfTypeOneIsLookedUpByItsDescription)
{
    exec(QStringLiteral("INSERT INTO Y6_QOR_ZFAC_ID VALUES (1, 9, '101'), (1, 8, 'Suite'), (1, 7, '555')"));
    exec(QStringLiteral("INSERT INTO IRMS VALUES (16, 2, 0, 1, 8, ' 4108 ', 'TEL', 5, 5)"));
    exec(QStringLiteral("INSERT INTO IRMS VALUES (17, 2, 0, 1, 7, '4107', 'TEL', 5, 5)"));
    for (const auto &[room, extension] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("1|9"), QStringLiteral("4101")},
             {QStringLiteral("1|8"), QStringLiteral("4108")},
             {QStringLiteral("1|7"), QStringLiteral("4107")}}) {
        // Emptied in each round, so that the count of 1 and sent[0] belong to the room being
        // tried.
        sent.clear();
        ASSERT_TRUE(send(QStringLiteral("GuestMess"), {{QStringLiteral("RoomNum"), room}})) << room.toStdString();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_TRUE(sent[0].contains(QStringLiteral("RoomNum=\"%1\"").arg(extension))) << sent[0].toStdString();
    }
}

// The text before the bar picks the row by IHST_ID, and the text behind it goes into IHST_POST_ID
// with the status OK. The answer ends in the table: the host channel gets nothing.
TEST_F(BusiRoomActionsTest, APostingAnswerGoesIntoThePostingHistoryOnly)
{
    exec(QStringLiteral("INSERT INTO IHST VALUES (1234, NULL, NULL)"));
    ASSERT_TRUE(send(QStringLiteral("PostAnswer"), {{QStringLiteral("AnswerStat"), QStringLiteral("1234|98765")}}))
        << connection.QorError().Description().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM IHST")), QStringList{QStringLiteral("1234|98765|OK")});
    EXPECT_TRUE(sent.isEmpty());
    // Without a bar the text fails in the same way as a room text, so the message speaks of
    // RoomNum although the parameter is AnswerStat.
    EXPECT_FALSE(send(QStringLiteral("PostAnswer"), {{QStringLiteral("AnswerStat"), QStringLiteral("1234")}}));
    EXPECT_TRUE(connection.QorError().Description().startsWith(QStringLiteral("Invalid RoomNum format")));
    // Well formed, but no row has the id 99: the answer is refused with an error and no new row is
    // asked for.
    EXPECT_FALSE(send(QStringLiteral("PostAnswer"), {{QStringLiteral("AnswerStat"), QStringLiteral("99|1")}}));
    EXPECT_EQ(connection.QorError().Description(), QStringLiteral("IHST_ID:\"99\" not found in IHST"));
    EXPECT_FALSE(send(QStringLiteral("PostAnswer"), {}));
    EXPECT_EQ(connection.QorError().Description(), QStringLiteral("ReqParam:\"AnswerStat\" is not set in this Action"));
}

} // namespace
