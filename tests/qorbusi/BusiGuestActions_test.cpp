// The workstation's check-in, check-out, data change and room-equipment
// actions on a real SQLite database of interface tables: one action per
// extension of the room, the rights of each from the room table's allowed
// codes, written back once the server took them, and the follow-ups of a
// shared room and of a move.
#include "BusiTestDatabase.h"
#include "BusiTestKit.h"
#include "support/Printers.h"

#include "actions/ActionRecord.h"
#include "core/ValueTests.h"
#include "qorbusi/BusiConnection.h"
#include "qorbusi/BusiGuestRights.h"
#include "qorbusi/SqlDbsServer.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::busi;

namespace {

// The order matters: rightsOf builds its string in this order, and states selects its columns to
// match. A string such as "3 *0 *0 2 3 1" therefore means the same position by position for a sent
// record and for a stored row. The list also goes into three of the four action schemas.
const QStringList Rights = {QStringLiteral("ClassofService"), QStringLiteral("MessageLightstatus"),
                            QStringLiteral("DoNotdisturb"),   QStringLiteral("MinibarRights"),
                            QStringLiteral("Tvright"),        QStringLiteral("VideoRight")};


// The value of an attribute in a sent record, or "-" when it has none.
QString valueIn(const QString &record, const QString &name)
{
    // The word boundary keeps a name from matching the tail of a longer one, and the equals sign
    // straight after it keeps GuestShareflag from matching GuestShareflagOld. An attribute that is
    // present but empty gives an empty string, which stays distinct from "-".
    const QRegularExpression pattern(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(name));
    const auto match = pattern.match(record);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("-");
}

// Finds the name of the first element not called xml. A declaration starting with "<?" and closing
// tags cannot match, because a word character has to follow the "<" directly. A record without
// such an element gives a null string.
QString actionOf(const QString &record)
{
    const QRegularExpression pattern(QStringLiteral("<(\\w+)[ />]"));
    QRegularExpressionMatchIterator it = pattern.globalMatch(record);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        if (name != u"xml")
            return name;
    }
    return QString();
}

// Holds one in-memory picture of interface 2: its tables, a connection that works on them and the
// records the connection handed to its host channel. A test sets flags with configure, runs an
// action with send, then compares the sent records through actions, valueIn and rightsOf, and the
// stored rights through states.
class BusiGuestActionsTest : public ::testing::Test
{
protected:
    // The tables come first, then the room and schema rows, and configure last, because it
    // connects and the connection must find the rows of interface 2 in place. A fatal failure in
    // here makes the framework skip the test body.
    void SetUp() override
    {
        database = qorbusitest::OpenTestDatabase(QStringLiteral("QSQLITE"));
        ASSERT_TRUE(database && database->ok());
        exec(QStringLiteral("CREATE TABLE ICFG (ICFG_ID INTEGER PRIMARY KEY, ICFG_LONGDESC VARCHAR(80), "
                            "ICFG_STATUS INTEGER, ICFG_CMD_CHK INTEGER, ICFG_CMD_RM INTEGER, ICFG_CMD_MSG INTEGER, "
                            "ICFG_CMD_VN INTEGER)"));
        exec(QStringLiteral("CREATE TABLE IDRV (IDRV_ICFG_ID INTEGER PRIMARY KEY, IDRV_FEATURES VARCHAR(400), "
                            "IDRV_IHST INTEGER, IDRV_NO_POST INTEGER)"));
        // The last value is IDRV_NO_POST, set to 1 for the whole fixture. The check-in test with
        // the NoPost attribute depends on it for its reduced rights.
        exec(QStringLiteral("INSERT INTO IDRV VALUES (2, '', 0, 1)"));
        exec(qorbusitest::IprnTable());
        exec(QStringLiteral("CREATE TABLE ISCH (ISCH_ID INTEGER PRIMARY KEY, ISCH_ICFG_ID INTEGER, "
                            "ISCH_NAME VARCHAR(80), ISCH_DATA TEXT)"));
        exec(QStringLiteral("CREATE TABLE IRMS (IRMS_ID INTEGER PRIMARY KEY, IRMS_ICFG_ID INTEGER, IRMS_IO INTEGER, "
                            "IRMS_DEST_TYPE INTEGER, IRMS_DEST_ID INTEGER, IRMS_EXT_NUM VARCHAR(20), "
                            "IRMS_EXT_TYPE VARCHAR(10), IRMS_AL_COS INTEGER, IRMS_AL_ML INTEGER, IRMS_AL_DND INTEGER, "
                            "IRMS_AL_MR INTEGER, IRMS_AL_TV INTEGER, IRMS_AL_VR INTEGER, IRMS_ST_COS VARCHAR(4), "
                            "IRMS_ST_ML VARCHAR(4), IRMS_ST_DND VARCHAR(4), IRMS_ST_MR VARCHAR(4), IRMS_ST_TV "
                            "VARCHAR(4), IRMS_ST_VR VARCHAR(4), IRMS_ST_RS VARCHAR(4))"));
        // IPOL gets no rows in these tests, and neither do Y6_QOR_ZFAC_ID and
        // Y6_QOR_DID_ASSIGNMENTS. They still have to exist, since SQLite cannot prepare a
        // statement that names a missing table. Where a test needs the pools of a room, it passes
        // them as an argument.
        exec(QStringLiteral("CREATE TABLE IPOL (IPOL_ICFG_ID INTEGER, IPOL_EXT_TYPE VARCHAR(10), "
                            "IPOL_POOL_INFO VARCHAR(40))"));
        exec(QStringLiteral("CREATE TABLE Y6_QOR_ZFAC_ID (DEST_TYPE INTEGER, DEST_ID INTEGER, "
                            "DEST_DESCRIPTION VARCHAR(40))"));
        exec(QStringLiteral("CREATE TABLE Y6_QOR_RES_2 (GUESTRESSTATUS INTEGER, DEST_TYPE INTEGER, DEST_ID INTEGER, "
                            "ROOMNUMBER VARCHAR(10), RESERVATIONNUMBER INTEGER, GUESTNUMBER INTEGER, ARRIVALDATE "
                            "VARCHAR(20), DEPARTUREDATE VARCHAR(20), FIRSTNAME VARCHAR(40), GROUPID INTEGER, LANGUAGE "
                            "VARCHAR(4), LASTNAME VARCHAR(40), TITLE VARCHAR(10), VIP VARCHAR(4), NOPOSTFLAG INTEGER)"));
        exec(QStringLiteral("CREATE TABLE Y6_QOR_DID_ASSIGNMENTS (EQUIPMENT_NUMBER VARCHAR(20), POOLID VARCHAR(10), "
                            "ICFG_ID INTEGER, INUSE INTEGER, RESERVATIONNUMBER INTEGER, XCMS_ID INTEGER)"));
        // Room 2|101: a telephone and a TV outlet, every right free; room
        // 2|102: one telephone, the rights of which the PMS sets through
        // fixed codes; room 2|103: one telephone, free; room 2|104: none.
        room(11, 101, QStringLiteral("4101"), QStringLiteral("TEL"), 5);
        // The second outlet differs in type from the first. The move test needs that: the TV
        // outlet must find no partner in a room that has just a telephone.
        room(12, 101, QStringLiteral("8101"), QStringLiteral("TV"), 5);
        room(13, 102, QStringLiteral("4102"), QStringLiteral("TEL"), 1);
        room(14, 103, QStringLiteral("4103"), QStringLiteral("TEL"), 5);
        // The row exists but its extension is a null string, so the room is known and yet has
        // nothing to address. The errors "Extension number ... not found in IRMS" are provoked
        // with this room.
        room(15, 104, QString(), QStringLiteral("TEL"), 5);

        const QStringList guest = {QStringLiteral("RoomNum"),        QStringLiteral("GuestNum"),
                                   QStringLiteral("DefRef0"),        QStringLiteral("GuestName"),
                                   QStringLiteral("GuestShareflag"), QStringLiteral("RequestType"),
                                   QStringLiteral("EquipmentNumber"), QStringLiteral("EquipmentPoolId"),
                                   QStringLiteral("EquipmentStatus"), QStringLiteral("NoPost")};
        QStringList change = guest;
        // Just the data change knows the old room, share flag and equipment. A move that is sent
        // as a check-out and a check-in therefore has no place for them in those two schemas.
        change << QStringLiteral("RoomOldNum") << QStringLiteral("GuestShareflagOld")
               << QStringLiteral("EquipmentOldNumber") << QStringLiteral("EquipmentOldPoolId")
               << QStringLiteral("EquipmentOldStatus");
        QStringList equipment = {QStringLiteral("RoomNum"), QStringLiteral("GuestNum"), QStringLiteral("RoomStatus")};
        // A running key, as ISCH_ID is the primary key and a repeated value would make the insert
        // fail.
        int id = 1;
        ischRow(id++, QStringLiteral("LinkDescription"), QStringLiteral("<LinkDescription/>"));
        ischRow(id++, QStringLiteral("GuestInSchema_O"), qorbusitest::OutgoingSchema(QStringLiteral("GuestIn"), guest + Rights));
        // The check-out declares two of the six rights, unlike the other three actions, which take
        // the whole Rights list.
        ischRow(id++, QStringLiteral("GuestOutSchema_O"),
                qorbusitest::OutgoingSchema(QStringLiteral("GuestOut"),
                         guest + QStringList{QStringLiteral("ClassofService"), QStringLiteral("DoNotdisturb")}));
        ischRow(id++, QStringLiteral("GuestdataChangeSchema_O"),
                qorbusitest::OutgoingSchema(QStringLiteral("GuestdataChange"), change + Rights));
        ischRow(id++, QStringLiteral("RoomEquipmentSchema_O"), qorbusitest::OutgoingSchema(QStringLiteral("RoomEquipment"), equipment + Rights));
        // The default for tests that do not call configure themselves: flag 1 alone, no pairing of
        // extensions on a move and no room assignment.
        configure(1, 0, 0);
    }

    // Adds one extension row for interface 2 and destination type 2, which is why the tests name
    // the room "2|101" for destId 101. The one code in allowed applies to the six rights alike,
    // and each state column starts as "*0", so a right of 0 counts as unchanged until something
    // else is written.
    void room(int id, int destId, const QString &extension, const QString &type, int allowed)
    {
        exec(QStringLiteral("INSERT INTO IRMS VALUES (?, 2, 0, 2, ?, ?, ?, ?, ?, ?, ?, ?, ?, '*0', '*0', '*0', '*0', "
                            "'*0', '*0', NULL)"),
             {id, destId, extension, type, allowed, allowed, allowed, allowed, allowed, allowed});
    }
    // The interface's flags, then a fresh connection that reads them.
    void configure(int chk, double rm, double vn)
    {
        // The row has the fixed key 2, so the old one must go before the new one can be inserted.
        exec(QStringLiteral("DELETE FROM ICFG"));
        exec(QStringLiteral("INSERT INTO ICFG VALUES (2, 'Rooms', 0, ?, ?, 1, ?)"), {chk, rm, vn});
        // Replaces and destroys the previous connection. A reference taken from it, such as the
        // one guestRights returns, must not be used after this call.
        connection = std::make_unique<BusiConnection>();
        connection->setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
        // Stands in for the server. The refuse function is looked up for each record, so a test
        // can set it after the connection was made. A refused record returns false and does not
        // enter sent, which thus lists just what the server took.
        connection->setHostChannel([this](const QString &record, bool) {
            if (refuse && refuse(record))
                return false;
            sent << record;
            return true;
        });
        // The state is -1 while Connect runs and becomes 0 afterwards. Clearing sent comes last,
        // so that a record from the connecting phase cannot shift the positions the tests index,
        // such as sent[0].
        connection->setHostChannelState(-1);
        ASSERT_TRUE(connection->Connect(2)) << connection->QorError().Description().toStdString();
        connection->setHostChannelState(0);
        sent.clear();
    }
    // Values are bound by position, in the order of the question marks. The ASSERT macros need a
    // void function and leave just this helper when they fail: the caller runs on, with the test
    // already marked as failed.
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
    // The state columns of a room row: COS ML DND MR TV VR.
    QString states(int id)
    {
        QSqlQuery q(QSqlDatabase::database(database->connectionName()));
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT IRMS_ST_COS, IRMS_ST_ML, IRMS_ST_DND, IRMS_ST_MR, IRMS_ST_TV, "
                                          "IRMS_ST_VR FROM IRMS WHERE IRMS_ID = %1")
                               .arg(id)));
        // The result stands before its first row until next is called, so this both moves to the
        // row and detects that there is none.
        if (!q.next())
            return QString();
        QStringList values;
        for (int i = 0; i < 6; ++i)
            values << q.value(i).toString();
        return values.join(u' ');
    }
    // The rights of a sent record: COS ML DND MR TV VR, "-" where absent.
    static QString rightsOf(const QString &record)
    {
        QStringList values;
        for (const QString &right : Rights)
            values << valueIn(record, right);
        return values.join(u' ');
    }
    // Gives entries such as "GuestIn:4101" in the order of sending. The number is the extension
    // from the sent record, not the "2|101" the test passed in, so a comparison also proves that
    // the room was translated.
    QStringList actions() const
    {
        QStringList names;
        for (const QString &record : sent)
            names << actionOf(record) + u':' + valueIn(record, QStringLiteral("RoomNum"));
        return names;
    }
    // Selects the action, sets its parameters one after the other and sends it. The first step
    // that fails ends the sequence with false, and the reason is then in the connection's
    // QorError. Parameters go in as text, even where they look like numbers.
    bool send(const QString &action, const std::vector<std::pair<QString, QString>> &values)
    {
        if (!connection->ActionSet(action))
            return false;
        for (const auto &[name, text] : values) {
            Variant value(text);
            if (!connection->ParamSet(name, value))
                return false;
        }
        return connection->ActionSend(action);
    }
    // The reservation number is what later appears as GuestNum in a record (9001), while the guest
    // number (501) serves to tell guests apart when they are counted. The arrival has no time of
    // day and the departure has one, so both forms of a date are covered.
    void reservation(int destId, int reservation, int guest, const QString &name)
    {
        // The view names a room of destination type 2 by its number.
        exec(QStringLiteral("INSERT INTO Y6_QOR_RES_2 VALUES (1, 1, NULL, ?, ?, ?, '2026-12-18', "
                            "'2026-12-22 00:00:00', 'Eva', NULL, 'D', ?, 'Ms', NULL, 0)"),
             {QString::number(destId), reservation, guest, name});
    }

    // Members are destroyed in reverse order, so the connection, which works on this database,
    // goes before the database does. Keep this one declared first.
    std::unique_ptr<qorbusitest::TestDatabase> database;
    std::unique_ptr<BusiConnection> connection;
    QStringList sent;
    // Empty by default, which means that the channel accepts what it gets.
    std::function<bool(const QString &)> refuse;
};

// Checks the static rules without the room tables. With code 5 the new value counts and is
// compared with the current one without its star: "*2" and "3" give "3", "*3" and "3" give "*3".
// Code 1 takes the fourth argument, here 3, and code 2 the third, here 0. Codes 0 and 4 give no
// value.
TEST_F(BusiGuestActionsTest, RightsFollowTheAllowedCodesAndMarkWhatTheRoomAlreadyHas)
{
    struct Case
    {
        Variant current, newValue;
        qint32 allowed;
        QString expected; // "" for no value
    };
    const std::vector<Case> cases = {
        {Variant(QStringLiteral("*3")), Variant(QStringLiteral("3")), 5, QStringLiteral("*3")},
        {Variant(QStringLiteral("*2")), Variant(QStringLiteral("3")), 5, QStringLiteral("3")},
        {Variant(QStringLiteral("*2")), Variant(), 5, QStringLiteral("*2")},
        {Variant(), Variant(), 5, QString()},
        // The fixed values are numbers: always a change, even when equal.
        {Variant(QStringLiteral("3")), Variant(QStringLiteral("1")), 1, QStringLiteral("3")},
        {Variant(QStringLiteral("0")), Variant(QStringLiteral("1")), 2, QStringLiteral("0")},
        {Variant(QStringLiteral("2")), Variant(QStringLiteral("1")), 0, QString()},
        {Variant(QStringLiteral("2")), Variant(QStringLiteral("1")), 4, QString()},
    };
    for (const Case &c : cases) {
        const Variant result = BusiGuestRights::CalcRight(c.current, c.newValue, Variant(0), Variant(3), c.allowed);
        EXPECT_EQ(result.toString(), c.expected) << c.current.toString().toStdString() << " code " << c.allowed;
        // Starred and missing results are left out, so this looks at plain changes alone. The
        // value an action supplied under code 5 stays text, while the fixed ones keep the number
        // type of the arguments.
        if (!c.expected.isEmpty() && !c.expected.startsWith(u'*')) {
            EXPECT_EQ(result.isText(), c.allowed == 5) << c.allowed;
        }
    }
    // One 1 in the list is enough: "2|1" passes, while "2|2" and a missing value do not.
    EXPECT_FALSE(BusiGuestRights::CheckEquipmentStat(Variant(QStringLiteral("2|2"))));
    EXPECT_TRUE(BusiGuestRights::CheckEquipmentStat(Variant(QStringLiteral("2|1"))));
    EXPECT_FALSE(BusiGuestRights::CheckEquipmentStat(Variant()));
    // The value comes through when the second and third arguments are both 4 and the code is 5. A
    // 2 against the 4, or code 0, leaves it without a value.
    EXPECT_TRUE(BusiGuestRights::GetAllowedRight(Variant(QStringLiteral("3")), 4, 4, 5).toString() == u"3");
    EXPECT_FALSE(HasValue(BusiGuestRights::GetAllowedRight(Variant(QStringLiteral("3")), 2, 4, 5)));
    EXPECT_FALSE(HasValue(BusiGuestRights::GetAllowedRight(Variant(QStringLiteral("3")), 4, 4, 0)));
}

TEST_F(BusiGuestActionsTest, RoomAssignmentListsKeepOnlyTheRoomsPools)
{
    configure(3, 0, 1);
    BusiGuestRights &rights = connection->guestRights();
    QString ids = QStringLiteral("7|8|9"), stats = QStringLiteral("1|1|1"), numbers = QStringLiteral("100|200|300");
    // The three lists belong together by position and are changed in place. Pool 8 is not among
    // the room's "7|9", so the second element is dropped from each: status and number of pool 8 go
    // with it, leaving "7|9", "1|1" and "100|300".
    EXPECT_TRUE(rights.GetRoomAsgmInfo(Variant(QStringLiteral("7|9")), ids, stats, numbers));
    EXPECT_EQ(ids + u' ' + stats + u' ' + numbers, QStringLiteral("7|9 1|1 100|300"));

    // The call before has shortened the lists, so they are filled again. This time there are three
    // pools but two states, and without a match by position the call refuses and empties the three
    // strings. The error text still quotes them as they were given.
    ids = QStringLiteral("7|8|9");
    stats = QStringLiteral("1|1");
    numbers = QStringLiteral("100|200|300");
    EXPECT_FALSE(rights.GetRoomAsgmInfo(Variant(QStringLiteral("7|9")), ids, stats, numbers));
    EXPECT_TRUE(ids.isEmpty() && stats.isEmpty() && numbers.isEmpty());
    EXPECT_EQ(connection->QorError().Description(),
              QStringLiteral("Not matching elements in attributes: EqipmentPoolId=\"7|8|9\" EqipmentStat=\"1|1\" "
                             "EqipmentNumber=\"100|200|300\""));
    EXPECT_EQ(connection->QorError().Sorce(), QStringLiteral("QorBusi/GetRoomAsgmInfo"));

    // Nothing given for a room with pools: the numbers are filled with "*"
    // first, which is then a mismatch.
    ids.clear();
    stats.clear();
    numbers.clear();
    // The room has two pools, hence two stars. Two numbers then stand against no pool ids and no
    // states, which fails the same comparison of lengths.
    EXPECT_FALSE(rights.GetRoomAsgmInfo(Variant(QStringLiteral("7|9")), ids, stats, numbers));
    EXPECT_TRUE(connection->QorError().Description().contains(QStringLiteral("EqipmentNumber=\"*|*\"")));

    configure(3, 0, 0);
    ids = QStringLiteral("7");
    stats = QStringLiteral("1");
    numbers = QStringLiteral("100");
    // The lists match here, so the refusal comes from the switch alone. The rights object is
    // fetched anew because configure has replaced the connection the earlier reference belonged
    // to.
    EXPECT_FALSE(connection->guestRights().GetRoomAsgmInfo(Variant(QStringLiteral("7|9")), ids, stats, numbers));
    EXPECT_EQ(connection->QorError().Description(), QStringLiteral("RoomAssignment not active"));

    // The switch is the number it holds: 0.4 is above 0, so it is active.
    configure(3, 0, 0.4);
    ids = QStringLiteral("7|8|9");
    stats = QStringLiteral("1|1|1");
    numbers = QStringLiteral("100|200|300");
    EXPECT_TRUE(connection->guestRights().GetRoomAsgmInfo(Variant(QStringLiteral("7|9")), ids, stats, numbers));
    EXPECT_EQ(ids + u' ' + stats + u' ' + numbers, QStringLiteral("7|9 1|1 100|300"));
}

TEST_F(BusiGuestActionsTest, ACheckInGoesToEveryExtensionWithStartRightsWrittenAfterTheServerTookIt)
{
    ASSERT_TRUE(send(QStringLiteral("GuestIn"), {{QStringLiteral("RoomNum"), QStringLiteral("2|101")},
                                                {QStringLiteral("GuestNum"), QStringLiteral("5001")},
                                                {QStringLiteral("DefRef0"), QStringLiteral("77")}}))
        << connection->QorError().Description().toStdString();
    // One call gives two records, one for each extension row of the room, with the same rights in
    // both.
    EXPECT_EQ(actions(), (QStringList{QStringLiteral("GuestIn:4101"), QStringLiteral("GuestIn:8101")}));
    // Not shared: the start rights; a right equal to the room's (message
    // lamp and do-not-disturb "0") goes as unchanged.
    EXPECT_EQ(rightsOf(sent[0]), QStringLiteral("3 *0 *0 2 3 1"));
    // The rows store the rights with a star, also those that went out as plain changes. That star
    // is what lets the next action recognise an equal value as unchanged.
    EXPECT_EQ(states(11), QStringLiteral("*3 *0 *0 *2 *3 *1"));
    EXPECT_EQ(states(12), QStringLiteral("*3 *0 *0 *2 *3 *1"));

    // The server refuses the second extension: its row keeps what it had.
    sent.clear();
    // Room 2|103 has the single extension 4103. Refusing its record makes send return false, and
    // row 14 stays at the "*0" values it was created with, which shows that the write waits for
    // the server's answer.
    refuse = [](const QString &record) { return record.contains(QStringLiteral("RoomNum=\"4103\"")); };
    EXPECT_FALSE(send(QStringLiteral("GuestIn"), {{QStringLiteral("RoomNum"), QStringLiteral("2|103")},
                                                 {QStringLiteral("GuestNum"), QStringLiteral("5002")},
                                                 {QStringLiteral("DefRef0"), QStringLiteral("78")}}));
    EXPECT_EQ(states(14), QStringLiteral("*0 *0 *0 *0 *0 *0"));
}

TEST_F(BusiGuestActionsTest, CheckInRightsOfTheActionFixedCodesAndReducedRightsWithoutPosting)
{
    // A shared room keeps the action's values; fixed codes give their
    // fixed numbers whatever the action says.
    ASSERT_TRUE(send(QStringLiteral("GuestIn"), {{QStringLiteral("RoomNum"), QStringLiteral("2|101")},
                                                {QStringLiteral("GuestShareflag"), QStringLiteral("Y")},
                                                {QStringLiteral("ClassofService"), QStringLiteral("2")},
                                                {QStringLiteral("Tvright"), QStringLiteral("0")}}));
    // The class of service 2 differs from the stored 0 and goes out plain. The TV right 0 was
    // given too but equals the stored one, so it gets the star, just like the four rights the
    // action did not mention.
    EXPECT_EQ(rightsOf(sent[0]), QStringLiteral("2 *0 *0 *0 *0 *0"));
    sent.clear();
    ASSERT_TRUE(send(QStringLiteral("GuestIn"), {{QStringLiteral("RoomNum"), QStringLiteral("2|102")},
                                                {QStringLiteral("ClassofService"), QStringLiteral("2")}}));
    // Code 1 for the six rights: the 2 of the action is ignored and the numbers go out without a
    // star, whatever the row holds.
    EXPECT_EQ(rightsOf(sent[0]), QStringLiteral("3 1 1 2 3 2"));
    // Without posting rights (IDRV_NO_POST 1): class of service 0, TV 1,
    // minibar 0 ...
    sent.clear();
    ASSERT_TRUE(send(QStringLiteral("GuestIn"), {{QStringLiteral("RoomNum"), QStringLiteral("2|103")},
                                                {QStringLiteral("NoPost"), QStringLiteral("1")}}));
    // The zeros equal the stored "*0" and are marked unchanged. TV and video become 1 and are
    // changes.
    EXPECT_EQ(rightsOf(sent[0]), QStringLiteral("*0 *0 *0 *0 1 1"));
    // ... but with the fixed class of service of flag 8 it is 3 all the same.
    configure(9, 0, 0);
    // Since configure leaves the room rows alone, the row is set to a known "*0". The expected 3
    // is then a difference and appears without a star.
    exec(QStringLiteral("UPDATE IRMS SET IRMS_ST_COS = '*0' WHERE IRMS_ID = 14"));
    ASSERT_TRUE(send(QStringLiteral("GuestIn"), {{QStringLiteral("RoomNum"), QStringLiteral("2|103")},
                                                {QStringLiteral("NoPost"), QStringLiteral("1")}}));
    EXPECT_EQ(valueIn(sent[0], QStringLiteral("ClassofService")), QStringLiteral("3"));
}

// Request type 2 is the case in which the rights are written although no record passes the
// channel. The state columns are therefore the place to see that the check-in was carried out,
// with the same start rights as in an ordinary one.
TEST_F(BusiGuestActionsTest, AnAssignmentOnlyCheckInSendsNothingButWritesTheRights)
{
    ASSERT_TRUE(send(QStringLiteral("GuestIn"), {{QStringLiteral("RoomNum"), QStringLiteral("2|103")},
                                                {QStringLiteral("RequestType"), QStringLiteral("2")}}));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(states(14), QStringLiteral("*3 *0 *0 *2 *3 *1"));
}

TEST_F(BusiGuestActionsTest, TheRoomEquipmentFollowUpCarriesTheActionsClassOfService)
{
    // 11 is the flags 1, 2 and 8 together. Flag 8 puts the fixed 3 into the check-in, and flag 2
    // lets a RoomEquipment record follow with the 2 the action asked for. The row ends with "*2",
    // the value of the record sent last.
    configure(11, 0, 0);
    ASSERT_TRUE(send(QStringLiteral("GuestIn"), {{QStringLiteral("RoomNum"), QStringLiteral("2|103")},
                                                {QStringLiteral("ClassofService"), QStringLiteral("2")}}));
    EXPECT_EQ(actions(), (QStringList{QStringLiteral("GuestIn:4103"), QStringLiteral("RoomEquipment:4103")}));
    EXPECT_EQ(valueIn(sent[0], QStringLiteral("ClassofService")), QStringLiteral("3"));
    EXPECT_EQ(valueIn(sent[1], QStringLiteral("ClassofService")), QStringLiteral("2"));
    EXPECT_EQ(states(14).left(2), QStringLiteral("*2"));
    // Flags 1 and 8 without 2: no follow-up, the class of service stays the
    // fixed one.
    configure(9, 0, 0);
    // The first part left "*2" in this row. Going back to "*0" makes sure that the "*3" expected
    // below was written by this check-in.
    exec(QStringLiteral("UPDATE IRMS SET IRMS_ST_COS = '*0' WHERE IRMS_ID = 14"));
    ASSERT_TRUE(send(QStringLiteral("GuestIn"), {{QStringLiteral("RoomNum"), QStringLiteral("2|103")},
                                                {QStringLiteral("ClassofService"), QStringLiteral("2")}}));
    EXPECT_EQ(actions(), QStringList{QStringLiteral("GuestIn:4103")});
    EXPECT_EQ(states(14).left(2), QStringLiteral("*3"));
}

TEST_F(BusiGuestActionsTest, RoomEquipmentSendsOnlyExtensionsWithAGivenRight)
{
    ASSERT_TRUE(send(QStringLiteral("RoomEquipment"), {{QStringLiteral("RoomNum"), QStringLiteral("2|103")},
                                                      {QStringLiteral("VideoRight"), QStringLiteral("2")}}));
    EXPECT_EQ(actions(), QStringList{QStringLiteral("RoomEquipment:4103")});
    // The right that was given is the one that changes; the other five keep their state.
    EXPECT_EQ(states(14), QStringLiteral("*0 *0 *0 *0 *0 *2"));
    // Only unchanged rights: nothing to write or send.
    sent.clear();
    // The same action again: 2 now equals the stored "*2", so no extension has a change left. That
    // counts as success, so true together with an empty sent list is the expected outcome.
    EXPECT_TRUE(send(QStringLiteral("RoomEquipment"), {{QStringLiteral("RoomNum"), QStringLiteral("2|103")},
                                                      {QStringLiteral("VideoRight"), QStringLiteral("2")}}));
    EXPECT_TRUE(sent.isEmpty());
    // A room whose rows have no extension number.
    EXPECT_FALSE(send(QStringLiteral("RoomEquipment"), {{QStringLiteral("RoomNum"), QStringLiteral("2|104")},
                                                       {QStringLiteral("VideoRight"), QStringLiteral("1")}}));
    // The code lies above the range of a signed 32-bit number, so the unsigned literal is cast to
    // the negative value that Number returns.
    EXPECT_EQ(connection->QorError().Number(), qint32(0x8004002Bu));
    EXPECT_EQ(connection->QorError().Description(), QStringLiteral("Extension number for RoomNum=\"2|104\" not found in IRMS"));
    EXPECT_EQ(connection->QorError().Sorce(), QStringLiteral("ParseServ/RoomEquipment"));
}

TEST_F(BusiGuestActionsTest, ACheckOutTellsTheGuestsWhoStay)
{
    // 5 is flag 1 plus flag 4. The two guests entered next are the ones who stay; reservation
    // 9000, which checks out, has no row of its own in the view.
    configure(5, 0, 0);
    reservation(101, 9001, 501, QStringLiteral("Berg"));
    reservation(101, 9002, 502, QStringLiteral("Lund"));
    ASSERT_TRUE(send(QStringLiteral("GuestOut"), {{QStringLiteral("RoomNum"), QStringLiteral("2|101")},
                                                 {QStringLiteral("GuestNum"), QStringLiteral("9000")},
                                                 {QStringLiteral("GuestShareflag"), QStringLiteral("Y")}}))
        << connection->QorError().Description().toStdString();
    // The work runs extension by extension: the check-out goes first, then one data change for
    // each guest who stays, and then the next extension starts. Two extensions with one check-out
    // and two changes each make six records.
    EXPECT_EQ(actions(), (QStringList{QStringLiteral("GuestOut:4101"), QStringLiteral("GuestdataChange:4101"),
                                      QStringLiteral("GuestdataChange:4101"), QStringLiteral("GuestOut:8101"),
                                      QStringLiteral("GuestdataChange:8101"), QStringLiteral("GuestdataChange:8101")}));
    EXPECT_EQ(valueIn(sent[0], QStringLiteral("GuestShareflag")), QStringLiteral("Y"));
    EXPECT_EQ(valueIn(sent[1], QStringLiteral("GuestNum")), QStringLiteral("9001"));
    EXPECT_EQ(valueIn(sent[1], QStringLiteral("GuestName")), QStringLiteral("Berg"));
    EXPECT_EQ(valueIn(sent[2], QStringLiteral("GuestNum")), QStringLiteral("9002"));

    // One guest stays: the share flag "O" goes to that guest as "N".
    exec(QStringLiteral("DELETE FROM Y6_QOR_RES_2 WHERE RESERVATIONNUMBER = 9002"));
    sent.clear();
    ASSERT_TRUE(send(QStringLiteral("GuestOut"), {{QStringLiteral("RoomNum"), QStringLiteral("2|103")},
                                                 {QStringLiteral("GuestShareflag"), QStringLiteral("Y")}}));
    // Nobody has a reservation in room 2|103, so there is no one to tell and the check-out stands
    // alone, in spite of the share flag Y in the action.
    EXPECT_EQ(actions(), QStringList{QStringLiteral("GuestOut:4103")});
    sent.clear();
    ASSERT_TRUE(send(QStringLiteral("GuestOut"), {{QStringLiteral("RoomNum"), QStringLiteral("2|101")},
                                                 {QStringLiteral("GuestShareflag"), QStringLiteral("Y")}}));
    // Two extensions with a check-out and one data change each. The size is asserted, not merely
    // expected, because the next lines index the list.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(valueIn(sent[0], QStringLiteral("GuestShareflag")), QStringLiteral("O"));
    EXPECT_EQ(valueIn(sent[1], QStringLiteral("GuestShareflag")), QStringLiteral("N"));
}

TEST_F(BusiGuestActionsTest, ADataChangeWithoutAMoveGoesToEachExtension)
{
    // Old and new room are equal, so this is no move even though RoomOldNum is given. The old room
    // and the old share flag are then dropped from the records instead of being passed on.
    ASSERT_TRUE(send(QStringLiteral("GuestdataChange"), {{QStringLiteral("RoomNum"), QStringLiteral("2|101")},
                                                        {QStringLiteral("RoomOldNum"), QStringLiteral("2|101")},
                                                        {QStringLiteral("GuestShareflagOld"), QStringLiteral("Y")},
                                                        {QStringLiteral("GuestNum"), QStringLiteral("5001")},
                                                        {QStringLiteral("DefRef0"), QStringLiteral("77")}}));
    EXPECT_EQ(actions(), (QStringList{QStringLiteral("GuestdataChange:4101"), QStringLiteral("GuestdataChange:8101")}));
    EXPECT_EQ(valueIn(sent[0], QStringLiteral("RoomOldNum")), QStringLiteral("-"));
    EXPECT_EQ(valueIn(sent[0], QStringLiteral("GuestShareflagOld")), QStringLiteral("-"));
}

TEST_F(BusiGuestActionsTest, ARoomMovePairsExtensionsByTypeOrSendsCheckOutAndCheckIn)
{
    // The two settings given to configure and the records expected from one and the same move,
    // from room 2|103 to room 2|101.
    struct Case
    {
        int chk;
        double rm;
        QStringList actions;
    };
    const std::vector<Case> cases = {
        {1, 1, {QStringLiteral("GuestdataChange:4101"), QStringLiteral("GuestIn:8101")}},
        {1, 0,
         {QStringLiteral("GuestOut:4103"), QStringLiteral("GuestIn:4101"), QStringLiteral("GuestIn:8101")}},
        // The switch is compared as the number it holds: 0.6 is not 1.
        {1, 0.6,
         {QStringLiteral("GuestOut:4103"), QStringLiteral("GuestIn:4101"), QStringLiteral("GuestIn:8101")}},
        {1, 4294967297.0,
         {QStringLiteral("GuestOut:4103"), QStringLiteral("GuestIn:4101"), QStringLiteral("GuestIn:8101")}},
        // Without flag 1 a move sends neither.
        {4, 1, {}},
    };
    // Gives the room left two rights above 0, so that the "*0" checked at the end is a real
    // change. The rows are not reset between the cases, and the first of them already starts from
    // these values.
    exec(QStringLiteral("UPDATE IRMS SET IRMS_ST_COS = '*3', IRMS_ST_TV = '*3' WHERE IRMS_ID = 14"));
    for (const Case &c : cases) {
        // Also empties sent, so each case sees just its own records.
        configure(c.chk, c.rm, 0);
        ASSERT_TRUE(send(QStringLiteral("GuestdataChange"),
                         {{QStringLiteral("RoomNum"), QStringLiteral("2|101")},
                          {QStringLiteral("RoomOldNum"), QStringLiteral("2|103")},
                          {QStringLiteral("GuestNum"), QStringLiteral("5001")},
                          {QStringLiteral("DefRef0"), QStringLiteral("77")},
                          {QStringLiteral("EquipmentOldStatus"), QStringLiteral("3")}}))
            << connection->QorError().Description().toStdString();
        // The telephone of the room left pairs with the one of the room
        // entered; the TV outlet has no counterpart and is checked in.
        EXPECT_EQ(actions(), c.actions) << c.chk << "/" << c.rm;
        // In the paired case the old room arrives as the extension that was left, 4103, and not as
        // "2|103".
        if (c.chk == 1 && c.rm == 1) {
            EXPECT_EQ(valueIn(sent[0], QStringLiteral("RoomOldNum")), QStringLiteral("4103"));
        }
    }
    // The room left keeps no guest: its free rights go back to 0.
    EXPECT_EQ(states(14), QStringLiteral("*0 *0 *0 *0 *0 *0"));
}

TEST_F(BusiGuestActionsTest, AMoveOutOfARoomWithoutExtensionsIsReportedAndTheRoomEnteredStillGetsItsActions)
{
    // Pairing is switched on, but the room left has no extension to offer. The telephone entered
    // is thus checked in like any outlet without a counterpart.
    configure(1, 1, 0);
    ASSERT_TRUE(send(QStringLiteral("GuestdataChange"), {{QStringLiteral("RoomNum"), QStringLiteral("2|103")},
                                                        {QStringLiteral("RoomOldNum"), QStringLiteral("2|104")},
                                                        {QStringLiteral("GuestNum"), QStringLiteral("5001")},
                                                        {QStringLiteral("DefRef0"), QStringLiteral("77")}}));
    EXPECT_EQ(actions(), QStringList{QStringLiteral("GuestIn:4103")});
    // The error is set although send returned true. A caller who looks at the result alone does
    // not learn that the old room was skipped.
    EXPECT_EQ(connection->QorError().Description(),
              QStringLiteral("Extension number for RoomOld(DEST_TYPE|DEST_ID)=\"2|104\" not found in IRMS"));
}

TEST_F(BusiGuestActionsTest, ReservationsGiveTheShareFlagAndTheGuestOfARow)
{
    // The reference stays valid for the whole test because configure is not called again.
    BusiRoomActions &rooms = connection->roomActions();
    // A result set of its own, as the handlers take one.
    QString none;
    qint32 kind = AddQuery;
    qint32 set = 0;
    Variant params;
    // The set number is passed as a variable, and the calls below use whatever Query left in it.
    // Without a successful query they would have no result set to work on, hence the assertion.
    ASSERT_TRUE(connection->CommDbs().Query(none, kind, set, params));
    auto record = ActionRecord::create(QStringLiteral("Qor_Out_Action_GuestOut"));
    QString flag;
    // No reservation yet: the result is false, but the flag is still filled, with "N".
    EXPECT_FALSE(rooms.GetShareFlag(*record, Variant(QStringLiteral("2|101")), set, true, &flag));
    EXPECT_EQ(flag, QStringLiteral("N"));
    reservation(101, 9001, 501, QStringLiteral("Berg"));
    reservation(101, 9003, 501, QStringLiteral("Berg"));
    // The room is named by its extension this time and is found all the same. Two reservations of
    // guest 501 count as one guest, so the flag is "O" and not "Y". It is also written into the
    // record, as the last check of this group shows.
    EXPECT_TRUE(rooms.GetShareFlag(*record, Variant(QStringLiteral("4101")), set, true, &flag));
    EXPECT_EQ(flag, QStringLiteral("O"));
    EXPECT_EQ(record->member(QStringLiteral("GuestShareflag"))->toString(), QStringLiteral("O"));
    reservation(101, 9002, 502, QStringLiteral("Lund"));
    // With guest 502 there are two different guests, which turns the flag to "Y".
    EXPECT_TRUE(rooms.GetShareFlag(*record, Variant(QStringLiteral("2|101")), set, false, &flag));
    EXPECT_EQ(flag, QStringLiteral("Y"));

    auto change = ActionRecord::create(QStringLiteral("Qor_Out_Action_GuestdataChange"));
    // The order is fixed: SetResQuery fills the set and picks reservation 9002, and GetResDetails
    // then copies that row into the record. Without the first call the details would not be those
    // of Lund.
    ASSERT_TRUE(rooms.SetResQuery(Variant(QStringLiteral("2|101")), set, Variant(9002)));
    rooms.GetResDetails(*change, set);
    EXPECT_EQ(change->member(QStringLiteral("GuestNum"))->toString(), QStringLiteral("9002"));
    EXPECT_EQ(change->member(QStringLiteral("GuestName"))->toString(), QStringLiteral("Lund"));
    // Dates become two digits each of year, month and day, so 2026-12-18 gives 261218. The time of
    // day in the departure is dropped.
    EXPECT_EQ(change->member(QStringLiteral("GuestArrival"))->toString(), QStringLiteral("261218"));
    EXPECT_EQ(change->member(QStringLiteral("GuestDeparture"))->toString(), QStringLiteral("261222"));
    // The VIP column is NULL in the view, and the record gets "0" for it.
    EXPECT_EQ(change->member(QStringLiteral("GuestVip"))->toString(), QStringLiteral("0"));
    // Text that is no date gives an empty string instead of a made-up date. The time below takes
    // hours, minutes and seconds, so 06:30:12 becomes 063012.
    EXPECT_EQ(BusiRoomActions::DateToXml(Variant(QStringLiteral("no date"))), QString());
    EXPECT_EQ(BusiRoomActions::TimeToXml(Variant(QStringLiteral("2026-12-19 06:30:12"))), QStringLiteral("063012"));
}

} // namespace

namespace {

TEST_F(BusiGuestActionsTest, ADataChangeThatDoesNotConvertIsNotSentInsteadOfThePreviousAction)
{
    // The server's data-change schema asks for a value the room mates'
    // records do not have.
    QSqlQuery q(QSqlDatabase::database(database->connectionName()));
    // The replacement needs the exact text of the attribute as OutgoingSchema writes it. If that
    // text changed, the statement would still succeed without altering anything, and the
    // expectations below would fail instead. It also has to run before configure, so that the
    // fresh connection works with the changed schema.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE ISCH SET ISCH_DATA = REPLACE(ISCH_DATA, '<AttributeType "
                                      "name=\"EquipmentOldStatus\"/>', '<AttributeType name=\"EquipmentOldStatus\" "
                                      "required=\"yes\"/>') WHERE ISCH_NAME = 'GuestdataChangeSchema_O'")));
    configure(5, 0, 0);
    reservation(101, 9001, 501, QStringLiteral("Berg"));
    reservation(101, 9002, 502, QStringLiteral("Lund"));
    // The check-out itself succeeds, although none of its follow-ups can be built.
    EXPECT_TRUE(send(QStringLiteral("GuestOut"), {{QStringLiteral("RoomNum"), QStringLiteral("2|101")},
                                                 {QStringLiteral("GuestShareflag"), QStringLiteral("Y")}}));
    // The same situation gives six records when the data changes convert. Here the four changes
    // are left out, and no GuestOut is repeated in their place; the second extension still gets
    // its check-out.
    EXPECT_EQ(actions(), (QStringList{QStringLiteral("GuestOut:4101"), QStringLiteral("GuestOut:8101")}));
    EXPECT_EQ(connection->QorError().Description(),
              QStringLiteral("ReqParam:\"EquipmentOldStatus\" is not set in ActionType:\"GuestdataChange\""));
}

} // namespace
