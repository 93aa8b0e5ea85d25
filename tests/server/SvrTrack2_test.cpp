// Track 2 of key cards: the reservation condition an incoming track 2 makes
// and the track 2 an outgoing action gets, in each mode, on both backends.
#include "SvrLookupRig.h"

#include "server/SvrTrack2.h"

using namespace qor;
using namespace qor::test;

namespace {

// The parameters are held by column and not by row: index 0 gives all the names, 1 all the values
// and 2 all the types. One parameter is therefore the same position in the three lists.
QList<Variant> column(const Variant &params, int index)
{
    return params.elements().at(index).elements();
}

// The base supplies the context, the configuration, the database connection and the recorded
// errors, once for each backend. The tests go both ways: GetTrack2Sql turns a track into a
// condition, SetTrack2 writes a track into an action.
class SvrTrack2Test : public SvrLookupTest
{
protected:
    // A definable-reference list as GetIDRF leaves it: aliases split at
    // their first "_".
    SvrDefRefs refsWith(const QList<IdrfViewDef> &defs)
    {
        SvrDefRefs refs;
        // Puts the list straight in through the reference that definitions() returns, so a test
        // needs no IDRF rows to get the definitions it wants.
        const_cast<QList<IdrfViewDef> &>(refs.definitions()) = defs;
        return refs;
    }
};

TEST_P(SvrTrack2Test, StandardTrackBecomesRoomReservationAndPath)
{
    config.miTr2Mode = 1;
    config.miTr2Num = 1;
    config.mvHotelId = Variant(qint32(7));
    // A standard track has 16 characters: 1 for the path, 7 for the room and 8 for the
    // reservation. "1" "0000123" "00004711" gives path 1, room 123 and reservation 4711. If the
    // first character is no digit, PathId is used, and if that is 0 or empty, the hotel id 7.
    // ABCDEFGH is no number, so that reservation is null.
    const struct
    {
        const char *track;
        Variant pathId;
        const char *room;
        Variant resNum;
        qint32 path;
    } cases[] = {
        {"1000012300004711", Variant(), "123", Variant(qint32(4711)), 1},
        {"X000012300004711", Variant(qint32(3)), "123", Variant(qint32(4711)), 3},
        {"X000012300004711", Variant(qint32(0)), "123", Variant(qint32(4711)), 7},
        {"X000012300004711", Variant(), "123", Variant(qint32(4711)), 7},
        {"20000A12ABCDEFGH", Variant(), "A12", Variant::null(), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.track);
        ActionValue rec = GlobalAction(QStringLiteral("Qor_In_Action_PostRequest"));
        PutAttr(rec, "Track2", Variant(QString::fromLatin1(c.track)));
        PutAttr(rec, "PathId", c.pathId);
        // The statement already has a WHERE part, because the conditions are only appended, each
        // with its own AND.
        QString sql = QStringLiteral("SELECT * FROM Y6_QOR_RES_1 WHERE 1=1");
        Variant params;
        ASSERT_TRUE(SvrTrack2::GetTrack2Sql(ctx(), rec, sql, params));
        EXPECT_EQ(sql, QStringLiteral("SELECT * FROM Y6_QOR_RES_1 WHERE 1=1 AND Y6_QOR_RES_1.RoomNumber=:RES_1_RoomNum "
                                      "AND Y6_QOR_RES_1.ReservationNumber=:RES_1_ResNum AND "
                                      "Y6_QOR_RES_1.PathId=:RES_1_PathId"));
        const QList<Variant> names = column(params, 0);
        const QList<Variant> values = column(params, 1);
        const QList<Variant> types = column(params, 2);
        ASSERT_EQ(names.size(), 3);
        EXPECT_EQ(names[0].toString(), QStringLiteral("RES_1_RoomNum"));
        EXPECT_EQ(names[1].toString(), QStringLiteral("RES_1_ResNum"));
        EXPECT_EQ(names[2].toString(), QStringLiteral("RES_1_PathId"));
        EXPECT_EQ(values[0].toString(), QString::fromLatin1(c.room));
        // A reservation that cannot be read is bound as null and not left out, so the statement
        // has the same three conditions in all the cases.
        EXPECT_EQ(values[1].isNull(), c.resNum.isNull());
        if (!c.resNum.isNull())
            EXPECT_EQ(values[1].integerValue(), c.resNum.integerValue());
        EXPECT_EQ(values[2].integerValue(), c.path);
        EXPECT_EQ(types[0].integerValue(), 5);
        EXPECT_EQ(types[1].integerValue(), 3);
    }
    EXPECT_TRUE(events.errors.empty());
}

TEST_P(SvrTrack2Test, DefinedTrackPrefersTheActionsOwnDefinition)
{
    config.miTr2Mode = 2;
    config.miTr2Num = 2;
    // The first definition names no action and serves as the general one; the second belongs to
    // keyrequest. Case is ignored when they are matched with KeyRequest and Track2, but the column
    // name keeps the spelling of the definition: keyrequest_TRACK2. PostInquiry has no definition
    // of its own and falls back to the first.
    const SvrDefRefs refs
        = refsWith({{QStringLiteral("V"), QString(), QString(), QStringLiteral("Track2")},
                    {QStringLiteral("V"), QString(), QStringLiteral("keyrequest"), QStringLiteral("TRACK2")}});
    const struct
    {
        const char *action;
        const char *condition;
    } cases[] = {
        {"Qor_In_Action_KeyRequest", " AND Y6_QOR_RES_1.keyrequest_TRACK2=:RES_1_ICRD_Track2"},
        {"Qor_In_Action_PostInquiry", " AND Y6_QOR_RES_1.Track2=:RES_1_ICRD_Track2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        ActionValue rec = GlobalAction(QString::fromLatin1(c.action));
        // The apostrophe would end a quoted SQL text, so this track would show at once if it were
        // pasted into the statement.
        PutAttr(rec, "Track2", Variant(QStringLiteral("O'Brien;1")));
        QString sql;
        Variant params;
        ASSERT_TRUE(SvrTrack2::GetTrack2Sql(ctx(&refs), rec, sql, params));
        EXPECT_EQ(sql, QString::fromLatin1(c.condition));
        // The track reaches the statement only as a bound value.
        EXPECT_EQ(column(params, 1).at(0).toString(), QStringLiteral("O'Brien;1"));
    }
}

TEST_P(SvrTrack2Test, FailuresAreReportedAndAppendNothing)
{
    const SvrDefRefs none;
    // All but the last of these values are modes the track functions do not support. 2 is
    // supported but has an empty definition list here, so it fails later and with another error
    // number.
    for (const qint16 raw : {qint16(0), qint16(3), qint16(5), qint16(6), qint16(7), qint16(2)}) {
        SCOPED_TRACE(raw);
        // The errors are counted per value, so the one of the round before has to go first.
        events.errors.clear();
        config.miTr2Num = raw;
        config.miTr2Mode = raw & 7;
        ActionValue rec = GlobalAction(QStringLiteral("Qor_In_Action_PostInquiry"));
        QString sql = QStringLiteral("SELECT 1");
        Variant params;
        EXPECT_FALSE(SvrTrack2::GetTrack2Sql(ctx(&none), rec, sql, params));
        EXPECT_EQ(sql, QStringLiteral("SELECT 1"));
        ASSERT_EQ(events.errors.size(), 1u);
        if (raw == 2) {
            EXPECT_EQ(events.errors[0].number, DataBase_NotFound);
            EXPECT_EQ(events.errors[0].descr,
                      QStringLiteral("Track2 definition for \"PostInquiry\" not found in IDRF"));
        } else {
            EXPECT_EQ(events.errors[0].number, DataBase_InvValue);
            EXPECT_EQ(events.errors[0].descr,
                      QStringLiteral("Track2 feature not enabled or not supported (IDRV_TR2_NUM=\"%1\")").arg(raw));
            // The last argument selects how a failure reaches the caller: with true SetTrack2
            // returns false, with false it raises the error.
            EXPECT_FALSE(SvrTrack2::SetTrack2(ctx(), rec, true));
            EXPECT_THROW(SvrTrack2::SetTrack2(ctx(), rec, false), RaisedError);
        }
    }
}

TEST_P(SvrTrack2Test, StandardTrackIsWrittenFromTheRow)
{
    config.miTr2Mode = 1;
    config.mvHotelId = Variant(qint32(12));
    // The reverse of reading, cut or filled to the same widths. Room A12 becomes 0000A12 and 4711
    // becomes 00004711, behind a 2, the last digit of hotel id 12. Longer values lose their front:
    // R123456789 leaves 3456789 and 123456789 leaves 23456789. Null values add nothing, not even
    // zeros.
    const struct
    {
        const char *select;
        const char *track;
    } cases[] = {
        {"SELECT 'A12' ROOMNUMBER, 4711 ReservationNumber FROM DUAL", "20000A1200004711"},
        {"SELECT NULL ROOMNUMBER, NULL ReservationNumber FROM DUAL", "2"},
        {"SELECT 'R123456789' ROOMNUMBER, 123456789 ReservationNumber FROM DUAL", "2345678923456789"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.select);
        // SetTrack2 takes the room and the reservation from the current row of comm, so the query
        // has to come first.
        ASSERT_TRUE(comm.Query(QString::fromLatin1(c.select)));
        ActionValue rec = GlobalAction(QStringLiteral("Qor_Out_Action_KeyRequest"));
        EXPECT_TRUE(SvrTrack2::SetTrack2(ctx(), rec, true));
        EXPECT_EQ(AttrText(rec, "Track2"), QString::fromLatin1(c.track));
    }
}

// The row offers three tracks at once. KeyRequest takes the column named after the action and
// passes over the card's, while PostListItem, which has no column of its own, takes the card's.
TEST_P(SvrTrack2Test, CardTrackIsNeverTakenForAKeyRequest)
{
    config.miTr2Mode = 4;
    ASSERT_TRUE(
        comm.Query(QStringLiteral("SELECT 'card' ICRD_Track2, 'key' KeyRequest_Track2, 'all' Track2 FROM DUAL")));
    const struct
    {
        const char *action;
        const char *track;
    } cases[] = {
        {"Qor_Out_Action_KeyRequest", "key"},
        {"Qor_Out_Action_PostListItem", "card"},
    };
    for (const auto &c : cases) {
        ActionValue rec = GlobalAction(QString::fromLatin1(c.action));
        EXPECT_TRUE(SvrTrack2::SetTrack2(ctx(), rec, true));
        EXPECT_EQ(AttrText(rec, "Track2"), QString::fromLatin1(c.track)) << c.action;
    }
    // None of the three columns is in this row, so SetTrack2 returns false. The single error also
    // shows that the two calls before were silent.
    ASSERT_TRUE(comm.Query(QStringLiteral("SELECT 'x' OTHER FROM DUAL")));
    ActionValue rec = GlobalAction(QStringLiteral("Qor_Out_Action_KeyRequest"));
    EXPECT_FALSE(SvrTrack2::SetTrack2(ctx(), rec, true));
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(events.errors[0].number, DataBase_NotFound);
}

// Tests written with TEST_P run only through such an instantiation; this one repeats them for both
// database backends.
INSTANTIATE_TEST_SUITE_P(Backends, SvrTrack2Test, BothBackends(), BackendNamer());

} // namespace
