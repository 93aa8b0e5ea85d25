// The pickers on the editor's grid over the demo hotel, on SQLite and on a
// throw-away PostgreSQL cluster: a choice that a column rule refuses is
// dropped and shown, an accepted one is written when the list closes, and the
// data list writes the chosen posting code with its generated description.
#include "dbsconf/DbsConfModel.h"
#include "dbsconf/DbsDataListPicker.h"
#include "dbsconf/DbsGridPickCell.h"
#include "dbsconf/DbsMultiPicker.h"
#include "dbsconf/DbsSinglePicker.h"
#include "dbsconf/DbsPickerFixture.h"

#include "support/Printers.h"


using namespace qor;
using namespace qor::test;

using DbsGridPickCellTest = DbsPickerFixture;

TEST_P(DbsGridPickCellTest, AChoiceIsWrittenWhenTheListClosesAndARefusedOneIsDropped)
{
    exec(QStringLiteral(
        "INSERT INTO ICTD (ICTD_ID, ICTD_ICFG_ID, ICTD_TIME, ICTD_DATE) VALUES (5, 1, '0000->2359', '0101->1231')"));
    model.OpenTableView(QStringLiteral("ICTD"), 1);
    ASSERT_EQ(model.grid().rows(), 1);
    model.grid().setCurrentRow(0);
    DbsGridPickCell cell(model, QStringLiteral("ICTD_TIME"));
    DbsSinglePicker list;
    list.setItems({QStringLiteral("Bad = \"ab00->1200\""), QStringLiteral("Good = \"2500->1230\"")});

    list.open(cell);
    EXPECT_EQ(list.selected(), -1);
    list.select(0);
    EXPECT_EQ(model.grid().currentValue(QStringLiteral("ICTD_TIME")).toString(), QStringLiteral("ab00->1200"));
    list.focusLost();
    EXPECT_FALSE(model.grid().rowChanged());
    EXPECT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ICTD_TIME FROM ICTD WHERE ICTD_ID=5")).toString(),
              QStringLiteral("0000->2359"));

    list.open(cell);
    list.enter(); // nothing chosen: the empty text, which the rules store as NULL
    list.open(cell);
    list.select(1);
    list.doubleClick();
    EXPECT_FALSE(model.grid().rowChanged());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ICTD_TIME FROM ICTD WHERE ICTD_ID=5")).toString(),
              QStringLiteral("0000->1230"));
}

TEST_P(DbsGridPickCellTest, TheDataListWritesTheCodeAndRenewsTheGeneratedDescription)
{
    exec(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_LONGDESC) "
                        "VALUES (8, 1, 100, '[Default - Telephone]')"));
    model.Expand(QStringLiteral("IDCO"));
    ASSERT_EQ(model.table(), QStringLiteral("IDCO"));
    ASSERT_EQ(model.grid().rows(), 1);
    model.grid().setCurrentRow(0);

    DbsDataListPicker list;
    QString error;
    ASSERT_TRUE(list.load(model.database(),
                          QStringLiteral("SELECT ZDCO_LONGDESC||' = '||ZDCO_ID AS Cbo_Desc, ZDCO_ID FROM Y6_QOR_ZDCO_ID "
                                         "WHERE ZDCO_ID < :Limit ORDER BY ZDCO_ID"),
                          {{QStringLiteral("Limit"), Variant(qint64(300))}}, QStringLiteral("Cbo_Desc"),
                          QStringLiteral("ZDCO_ID"), error))
        << error.toStdString();
    ASSERT_EQ(list.rows().size(), 2);
    EXPECT_EQ(list.rows()[1].display, QStringLiteral("Minibar = 200"));
    list.setDescriber([this](const QString &code) { return DbsGridPickCell::idcoAutoDescription(model, code); });

    DbsGridPickCell cell(model, QStringLiteral("IDCO_ZDCO_ID"));
    list.open(cell, model.table());
    EXPECT_EQ(list.matchingRow(), 0);
    list.choose(1);
    list.close();
    EXPECT_EQ(scalar(QStringLiteral("SELECT IDCO_ZDCO_ID FROM IDCO WHERE IDCO_ID=8")).toString(), QStringLiteral("200"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT IDCO_LONGDESC FROM IDCO WHERE IDCO_ID=8")).toString(),
              QStringLiteral("[Default - Minibar]"));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(QLatin1Char('\n')).toStdString();

    // A query the database refuses leaves the list empty and says why.
    EXPECT_FALSE(list.load(model.database(), QStringLiteral("SELECT NOPE FROM NOWHERE"), {},
                           QStringLiteral("Cbo_Desc"), QStringLiteral("ZDCO_ID"), error));
    EXPECT_TRUE(list.rows().isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, DbsGridPickCellTest, BothBackends(), BackendNamer());
