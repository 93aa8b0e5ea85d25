// The definable-reference SELECT and the bind-parameter list.
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "server/SqlParamList.h"
#include "server/SvrIdrfSql.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Checks how GetIdrfSql turns a list of view definitions into one SELECT, and how AddSqlParam
// grows the list of bind parameters. GetIdrfSql also writes into the definitions it is given, so
// the tests hand it a changeable list and look at the statement and at the list afterwards.
// Definitions it cannot accept end in a RaisedError instead of a statement. The parameter test
// stands apart from this and passes the result of each call into the next.
const QString Main = QStringLiteral("Y6_QOR_RESERVATIONSEARCH");

TEST(SvrIdrfSql, AMainDefinitionAddsItsColumnAndAlias)
{
    QList<IdrfViewDef> defs = {{QStringLiteral("Y"), QStringLiteral("X.COL DefRef0"), QStringLiteral("keep"), QString()}};
    EXPECT_EQ(SvrIdrfSql::GetIdrfSql(defs, QStringLiteral("Y")), QStringLiteral("Y.*, X.COL DefRef0 FROM Y"));
    EXPECT_EQ(defs[0].Alias, QStringLiteral("DefRef0"));
    EXPECT_EQ(defs[0].AliasPrefix, QStringLiteral("keep"));
}

TEST(SvrIdrfSql, JoinedViewsComeOnceAndTheirConditionsAndOrdersMerge)
{
    // The two Y6_QOR_CARD entries both give a column, but the view appears once after FROM. The
    // conditions are joined with AND and the sort columns with a comma, in list order. The line
    // break inside the second entry comes out as a blank beside the one already there, hence the
    // two blanks in the expected text.
    QList<IdrfViewDef> defs = {
        {Main, QStringLiteral("GUESTNUMBER DefRef0 WHERE DEST_TYPE = 0 ORDER BY ROOMNUMBER"), {}, {}},
        {QStringLiteral("Y6_QOR_CARD"),
         QStringLiteral("ICRD_TRACK2\r\n ICRD_TRACK2 WHERE ICRD_YRES_ID = RESERVATIONNUMBER ORDER BY ICRD_DATE"), {}, {}},
        {QStringLiteral("Y6_QOR_CARD"), QStringLiteral("ICRD_SEQ_NUM DefRef2 WHERE ICRD_ACTIVE = 1"), {}, {}},
    };
    EXPECT_EQ(SvrIdrfSql::GetIdrfSql(defs, Main),
              QStringLiteral("Y6_QOR_RESERVATIONSEARCH.*, GUESTNUMBER DefRef0, ICRD_TRACK2  ICRD_TRACK2, ICRD_SEQ_NUM DefRef2"
                             " FROM Y6_QOR_RESERVATIONSEARCH, Y6_QOR_CARD WHERE DEST_TYPE = 0 AND ICRD_YRES_ID = "
                             "RESERVATIONNUMBER AND ICRD_ACTIVE = 1 ORDER BY ROOMNUMBER, ICRD_DATE"));
    // The stored condition has lost its WHERE and ORDER BY parts, so only the column text is left.
    // An alias with an underscore is split, ICRD_TRACK2 into ICRD and TRACK2, while DefRef2 stays
    // whole.
    EXPECT_EQ(defs[0].Condition, QStringLiteral("GUESTNUMBER DefRef0"));
    EXPECT_EQ(defs[1].AliasPrefix, QStringLiteral("ICRD"));
    EXPECT_EQ(defs[1].Alias, QStringLiteral("TRACK2"));
    EXPECT_EQ(defs[2].Alias, QStringLiteral("DefRef2"));
}

TEST(SvrIdrfSql, BadDefinitionsAreRefusedWithTheDatabaseError)
{
    // Each row becomes a list of one definition. The second row is a well-formed column, yet it
    // belongs to another view than Main, and a list without a definition for Main gives no
    // statement.
    const struct
    {
        const char *view;
        const char *condition;
    } cases[] = {
        {"Y6_QOR_RESERVATIONSEARCH", ""},
        {"Y6_QOR_CARD", "ICRD_TRACK2 DefRef1"},
        {"Y6_QOR_RESERVATIONSEARCH", "WHERE 1 = 1"},
        {"Y6_QOR_RESERVATIONSEARCH", "ORDER BY ROOMNUMBER"},
        {"Y6_QOR_RESERVATIONSEARCH", "GUESTNUMBER DefRef0; DROP TABLE ICFG"},
        {"Y6_QOR_RESERVATIONSEARCH", "(SELECT 1 FROM ICFG WHERE 1 = 1 FOR UPDATE) DefRef0"},
        {"Y6_QOR_RESERVATIONSEARCH", "GUESTNUMBER DefRef0 -- comment"},
        {"Y6_QOR_CARD", "X DefRef1 WHERE ICRD_ID IN (DELETE FROM ICRD)"},
        {"Y6_QOR_RESERVATIONSEARCH", "'unclosed DefRef0"},
    };
    for (const auto &c : cases) {
        QList<IdrfViewDef> defs = {{QString::fromLatin1(c.view), QString::fromLatin1(c.condition), {}, {}}};
        try {
            SvrIdrfSql::GetIdrfSql(defs, Main);
            // Reached only when GetIdrfSql returns, which means that a bad definition was
            // accepted.
            ADD_FAILURE() << "accepted: " << c.condition;
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), DataBase_NotFoundFatal) << c.condition;
            EXPECT_EQ(e.source(), QStringLiteral("GetIdrfSql"));
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("Can't build IdrfSql for \""))) << c.condition;
        }
    }
    // Words inside quoted texts are only texts.
    EXPECT_TRUE(SvrIdrfSql::IsPlainCondition(QStringLiteral("DECODE(X, 'DROP;', 1, 0) DefRef3")));
    // UPDATED_AT merely begins with a forbidden word; words are compared whole, so it passes.
    EXPECT_TRUE(SvrIdrfSql::IsPlainCondition(QStringLiteral("SUBSTR(UPDATED_AT, 1, 4) DefRef3")));
}

TEST(SqlParamList, ParametersAreKeptInCallOrder)
{
    Variant list = AddSqlParam(QStringLiteral("RoomNum"), Variant(QStringLiteral("101")), 5);
    list = AddSqlParam(QStringLiteral("DestId"), Variant(qint32(7)), 3, list);
    list = AddSqlParam(QStringLiteral("DestType"), Variant(qint32(0)), 3, list);
    ASSERT_TRUE(list.isArray());
    ASSERT_EQ(list.elements().size(), 3);
    // The list holds three parallel arrays: names, values and the numbers given as third argument.
    // Index 1 of the values is therefore the 7 of DestId, and index 0 of the numbers is the 5 of
    // RoomNum.
    const QList<Variant> &names = list.elements()[0].elements();
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names[0].toString(), QStringLiteral("RoomNum"));
    EXPECT_EQ(names[2].toString(), QStringLiteral("DestType"));
    EXPECT_EQ(list.elements()[1].elements()[1].integerValue(), 7);
    EXPECT_EQ(list.elements()[2].elements()[0].integerValue(), 5);
    // Anything but a list starts a new one.
    EXPECT_EQ(AddSqlParam(QStringLiteral("A"), Variant(1), 3, Variant(QStringLiteral("x"))).elements()[0].elements().size(), 1);
}

} // namespace
