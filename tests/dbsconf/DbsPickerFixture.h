// The database editor connected through its alias file to the demo hotel on
// the backend of the test, with the demo interface chosen; message boxes
// are noted instead of shown.
#pragma once

#include "DbsEditorFixture.h"
#include "dbsconf/DbsColumnValues.h"
#include "dbsconf/DbsConfModel.h"
#include "server/DbsTestBackends.h"

#include "core/UserPrompt.h"

#include <QSettings>

namespace qor::test {

class NotingPrompt : public UserPrompt
{
public:
    int messageBox(const QString &text, int, const QString &) override
    {
        shown.append(text);
        return Ok;
    }
    QStringList shown;
};

class DbsPickerFixture : public DbsBackendTest
{
public:
    void SetUp() override
    {
        DbsBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        previous = UserPrompt::install(&prompt);
        const DbsConfConnection connection = UseTestAlias(tempPath(), settings(), GetParam());
        ASSERT_TRUE(model.Connect(connection, QStringLiteral("ICFG"), 0));
        ASSERT_TRUE(model.EditCell(0, model.grid().columnIndex(QStringLiteral("ICFG_FKT_LOGO")),
                                   Variant(QStringLiteral("CSB"))));
        model.Expand(QStringLiteral("ICFG"));
        ASSERT_EQ(model.icfgId(), 1);
        prompt.shown.clear();
    }
    void TearDown() override
    {
        if (previous)
            UserPrompt::install(previous);
        qunsetenv("QOR5_DBS_ALIASES");
    }
    Variant scalar(const QString &sql)
    {
        SqlResult r;
        EXPECT_TRUE(model.database().run(sql, r)) << model.database().lastError().toStdString();
        return r.rows.isEmpty() ? Variant() : r.rows[0].value(0);
    }
    void exec(const QString &sql) { scalar(sql); }
    // Opens a table of the interface on its first row.
    void open(const QString &table)
    {
        model.Expand(table);
        ASSERT_EQ(model.table(), table);
        ASSERT_GT(model.grid().rows(), 0) << table.toStdString();
        model.grid().setCurrentRow(0);
    }
    // A value typed into the current row, not yet written.
    void setCell(const QString &column, const Variant &value)
    {
        ASSERT_GE(model.grid().currentRow(), 0);
        const int at = model.grid().columnIndex(column);
        ASSERT_GE(at, 0) << column.toStdString();
        model.grid().setPending(model.grid().currentRow(), at, value);
    }
    // The items of the column's value list.
    QStringList items(const QString &column)
    {
        DbsColumnValues values(model);
        const auto list = values.pick(column);
        EXPECT_TRUE(list.has_value()) << column.toStdString() << ": " << values.lastError().toStdString();
        return list ? list->items : QStringList();
    }

    NotingPrompt prompt;
    UserPrompt *previous = nullptr;
    DbsConfModel model;
};

} // namespace qor::test
