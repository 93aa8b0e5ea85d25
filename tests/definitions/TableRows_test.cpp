// Tests of the one reader of the checked-in tables, as the definitions use it
// with a fixed number of fields.
#include "definitions/TableRows.h"

#include "actions/DataTable.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

const QString kTable = QStringLiteral("# notes\r\n"
                                      "a\tb\r\n"
                                      "\n"
                                      "   \n"
                                      "c\t\r\n"
                                      "#x\ty\n"
                                      "d\te");

TEST(TableRowsTest, RowsKeepTheNumbersOfTheirLinesPastNotesAndBlankLines)
{
    const QList<DataTableRow> rows = ReadDataTableRows(kTable);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].line, 2);
    EXPECT_EQ(rows[0].cells, (QStringList{"a", "b"}));
    EXPECT_EQ(rows[1].line, 5);
    EXPECT_EQ(rows[1].cells, (QStringList{"c", ""}));
    EXPECT_EQ(rows[2].line, 7);

    const QByteArray utf8 = kTable.toUtf8();
    const QList<QStringList> cells = ReadDataTable(utf8.constData(), std::size_t(utf8.size()));
    EXPECT_EQ(cells, (QList<QStringList>{{"a", "b"}, {"c", ""}, {"d", "e"}}));
}

TEST(TableRowsTest, ARowWithAnotherNumberOfFieldsNamesTheTableAndItsLine)
{
    QList<int> seen;
    try {
        ForEachTableRow(QStringLiteral("Demo"), kTable + QStringLiteral("\nf\tg\th"), 2,
                        [&](int line, const QStringList &) { seen << line; });
        FAIL() << "the row of three fields is refused";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.description(), QStringLiteral("Demo line 8: 3 fields instead of 2"));
    }
    EXPECT_EQ(seen, (QList<int>{2, 5, 7}));
}

} // namespace
