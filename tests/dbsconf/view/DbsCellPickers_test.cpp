// The value pickers in the editor's window over the demo hotel on SQLite:
// F4 on a cell opens its column's list under the cell with the column
// widened, the user's choice is written to the database when the list
// closes, the column gets its width back, and scrolling the grid hides it.
#include "dbsconf/view/DbsCellPickers.h"
#include "dbsconf/view/DbsMultiListView.h"
#include "dbsconf/view/DbsSingleListView.h"
#include "dbsconf/view/QOR5DbsConfForm.h"

#include "core/UserPrompt.h"
#include "support/Printers.h"

#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;

namespace {

class QuietPrompt : public UserPrompt
{
public:
    int messageBox(const QString &text, int, const QString &) override
    {
        shown.append(text);
        return Ok;
    }
    QStringList shown;
};

class DbsCellPickersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = UserPrompt::install(&prompt);
        const QString aliases = dir.filePath(QStringLiteral("DbsAliases.ini"));
        {
            QSettings ini(aliases, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Y6T/Driver"), QStringLiteral("QSQLITE"));
            ini.setValue(QStringLiteral("Y6T/Database"), dir.filePath(QStringLiteral("Y6.sqlite")));
        }
        qputenv("QOR5_DBS_ALIASES", aliases.toLocal8Bit());
        DbsConfConnection connection;
        connection.user = QStringLiteral("D6Adir");
        connection.alias = QStringLiteral("Y6T");
        form = std::make_unique<QOR5DbsConfForm>(model);
        ASSERT_TRUE(model.Connect(connection, QStringLiteral("ICFG"), 0));
        ASSERT_TRUE(model.EditCell(0, model.grid().columnIndex(QStringLiteral("ICFG_FKT_LOGO")),
                                   Variant(QStringLiteral("CSB"))));
        model.Expand(QStringLiteral("ICFG"));
        model.Expand(QStringLiteral("IRMS"));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        form.reset();
        UserPrompt::install(previous);
        qunsetenv("QOR5_DBS_ALIASES");
    }
    QString stored(const QString &sql)
    {
        SqlResult r;
        EXPECT_TRUE(model.database().run(sql, r));
        return r.rows.isEmpty() ? QString() : r.rows[0].value(0).toString();
    }
    int rowOf(int id)
    {
        for (int r = 0; r < model.grid().rows(); ++r)
            if (model.grid().value(r, QStringLiteral("IRMS_ID")).toString() == QString::number(id))
                return r;
        return -1;
    }

    QTemporaryDir dir;
    QuietPrompt prompt;
    UserPrompt *previous = nullptr;
    DbsConfModel model;
    std::unique_ptr<QOR5DbsConfForm> form;
};

} // namespace

TEST_F(DbsCellPickersTest, F4OpensTheColumnsListAndItsChoiceIsWrittenWhenItCloses)
{
    ASSERT_EQ(model.table(), QStringLiteral("IRMS"));
    QTableView &grid = *form->grid();
    const int row = rowOf(1);
    ASSERT_GE(row, 0);
    const int io = model.grid().columnIndex(QStringLiteral("IRMS_IO"));
    grid.setCurrentIndex(model.grid().index(row, io));
    const int width = grid.columnWidth(io);
    form->activateWindow();
    grid.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(&grid, Qt::Key_F4);

    DbsSingleListView &list = *form->pickers()->singleList();
    ASSERT_TRUE(list.isVisible());
    const QRect cell = grid.visualRect(grid.currentIndex());
    EXPECT_EQ(list.geometry().top(), cell.bottom() + 1);
    EXPECT_EQ(list.geometry().left(), cell.left());
    EXPECT_EQ(list.currentRow(), 0); // the cell holds 0
    EXPECT_GE(grid.columnWidth(io), list.width());
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(grid.columnWidth(io), width);
    EXPECT_EQ(stored(QStringLiteral("SELECT IRMS_IO FROM IRMS WHERE IRMS_ID=1")), QStringLiteral("1"))
        << prompt.shown.join(QLatin1Char('|')).toStdString();

    // A column without a list opens nothing.
    grid.setCurrentIndex(model.grid().index(rowOf(1), model.grid().columnIndex(QStringLiteral("IRMS_EXT_NUM"))));
    QTest::keyClick(&grid, Qt::Key_F4);
    EXPECT_FALSE(list.isVisible());
    EXPECT_FALSE(form->pickers()->multiList()->isVisible());
}

TEST_F(DbsCellPickersTest, TheCheckBoxListWritesTheExtensionTypeAndScrollingHidesIt)
{
    QTableView &grid = *form->grid();
    const int type = model.grid().columnIndex(QStringLiteral("IRMS_EXT_TYPE"));
    grid.setCurrentIndex(model.grid().index(rowOf(1), type));
    ASSERT_TRUE(form->pickers()->open(type));
    DbsMultiListView &list = *form->pickers()->multiList();
    ASSERT_TRUE(list.isVisible());
    EXPECT_EQ(list.item(0)->checkState(), Qt::Checked); // R
    list.setCurrentRow(3);
    QTest::keyClick(&list, Qt::Key_Space); // extension type 1
    EXPECT_EQ(model.grid().currentValue(QStringLiteral("IRMS_EXT_TYPE")).toString(), QStringLiteral("R1"));
    list.closeList();
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(stored(QStringLiteral("SELECT IRMS_EXT_TYPE FROM IRMS WHERE IRMS_ID=1")), QStringLiteral("R1"))
        << prompt.shown.join(QLatin1Char('|')).toStdString();

    grid.setCurrentIndex(model.grid().index(rowOf(1), type));
    ASSERT_TRUE(form->pickers()->open(type));
    ASSERT_TRUE(list.isVisible());
    form->pickers()->hideAll();
    EXPECT_FALSE(list.isVisible());
}
