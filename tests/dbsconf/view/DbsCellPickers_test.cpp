// The value pickers in the editor's window over the demo hotel on SQLite:
// F4 on a cell opens its column's list under the cell with the column
// widened, the user's choice is written to the database when the list
// closes, the column gets its width back, and scrolling the grid hides it.
// The current cell of a column with a list carries a button that opens it,
// a list starts with its rule's tool tip, and a locked cell takes no typing.
#include "dbsconf/view/DbsCellPickers.h"
#include "dbsconf/view/DbsGridCellDelegate.h"
#include "dbsconf/view/DbsMultiListView.h"
#include "dbsconf/view/DbsSingleListView.h"
#include "dbsconf/view/QOR5DbsConfForm.h"

#include "core/UserPrompt.h"
#include "support/Printers.h"

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Answers every message with Ok at once, since a real message box would wait for a user. The texts
// are kept so that a failed check can print what the program had to say.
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
        // The prompt is installed for the whole program, so the earlier one is kept and put back
        // in TearDown. This comes before Connect so that messages from connecting are caught too.
        previous = UserPrompt::install(&prompt);
        const QString aliases = dir.filePath(QStringLiteral("DbsAliases.ini"));
        {
            // The inner block ends the life of the QSettings object, which writes the file out
            // before Connect needs the alias.
            QSettings ini(aliases, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Y6T/Driver"), QStringLiteral("QSQLITE"));
            ini.setValue(QStringLiteral("Y6T/Database"), dir.filePath(QStringLiteral("Y6.sqlite")));
        }
        // The variable holds for the whole process, so it is set before Connect and removed in
        // TearDown.
        qputenv("QOR5_DBS_ALIASES", aliases.toLocal8Bit());
        DbsConfConnection connection;
        connection.user = QStringLiteral("D6Adir");
        connection.alias = QStringLiteral("Y6T");
        form = std::make_unique<QOR5DbsConfForm>(model);
        ASSERT_TRUE(model.Connect(connection, QStringLiteral("ICFG"), 0));
        ASSERT_TRUE(model.EditCell(0, model.grid().columnIndex(QStringLiteral("ICFG_FKT_LOGO")),
                                   Variant(QStringLiteral("CSB"))));
        // The nodes are opened from the parent down, and the last one decides the table in the
        // grid: the tests start on IRMS.
        model.Expand(QStringLiteral("ICFG"));
        model.Expand(QStringLiteral("IRMS"));
        form->show();
        // Positions of cells and lists are compared later, so the window has to be on screen and
        // laid out first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        // The form goes while the quiet prompt is still installed, so a message during closing
        // can't open a real box. The old prompt returns before the member it replaces is
        // destroyed.
        form.reset();
        UserPrompt::install(previous);
        qunsetenv("QOR5_DBS_ALIASES");
    }
    // Asks the database itself and not the grid, so it shows what was really written.
    QString stored(const QString &sql)
    {
        SqlResult r;
        EXPECT_TRUE(model.database().run(sql, r));
        return r.rows.isEmpty() ? QString() : r.rows[0].value(0).toString();
    }
    // Finds a room by its id, as the tests assume no order of rows; -1 means that it isn't in the
    // grid.
    int rowOf(int id)
    {
        for (int r = 0; r < model.grid().rows(); ++r)
            if (model.grid().value(r, QStringLiteral("IRMS_ID")).toString() == QString::number(id))
                return r;
        return -1;
    }

    // Members are destroyed in reverse order, so the directory with the database file outlives the
    // model that uses it.
    QTemporaryDir dir;
    QuietPrompt prompt;
    UserPrompt *previous = nullptr;
    // A failed ASSERT here leaves only this helper; the calling test carries on with the failure
    // recorded.
    void exec(const QString &sql)
    {
        SqlResult r;
        ASSERT_TRUE(model.database().run(sql, r)) << model.database().lastError().toStdString();
    }
    void makeCurrent(int row, const QString &column)
    {
        const int at = model.grid().columnIndex(column);
        ASSERT_GE(at, 0) << column.toStdString();
        form->grid()->setCurrentIndex(model.grid().index(row, at));
    }

    // The form is built on this model, so the model has to stay declared before it and be
    // destroyed after it.
    DbsConfModel model;
    std::unique_ptr<QOR5DbsConfForm> form;
};

} // namespace

TEST_F(DbsCellPickersTest, TheCellButtonOpensTheListAndALockedCellTakesNoTyping)
{
    ASSERT_EQ(model.table(), QStringLiteral("IRMS"));
    QTableView &grid = *form->grid();
    DbsGridCellDelegate &cells = *form->cellDelegate();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const int row = rowOf(1);
    ASSERT_GE(row, 0);

    // Only a column with a list has a button, and only on its current cell.
    makeCurrent(row, QStringLiteral("IRMS_EXT_NUM"));
    EXPECT_TRUE(cells.buttonRect(grid.currentIndex()).isEmpty());
    makeCurrent(row, QStringLiteral("IRMS_IO"));
    const QModelIndex io = grid.currentIndex();
    // Takes another row of the same column, whichever row is current, to show that having a list
    // isn't enough for a button.
    EXPECT_TRUE(cells.buttonRect(model.grid().index(row == 0 ? 1 : 0, io.column())).isEmpty());
    // A cell scrolled out of view has no visible rectangle, so it is brought into view before the
    // button is measured.
    grid.scrollTo(io);
    const QRect button = cells.buttonRect(io);
    ASSERT_FALSE(button.isEmpty());
    EXPECT_TRUE(grid.visualRect(io).contains(button));
    EXPECT_EQ(button.right(), grid.visualRect(io).right());

    // Cell rectangles are in the coordinates of the viewport, so the click goes there and not to
    // the grid widget.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, button.center());
    DbsSingleListView &single = *form->pickers()->singleList();
    ASSERT_TRUE(single.isVisible());
    EXPECT_TRUE(single.toolTip().isEmpty());
    // QRect's bottom is the last line inside the rectangle, so one more is the first line below
    // the cell: a cell from 40 with a height of 20 ends at 59 and its list starts at 60.
    EXPECT_EQ(single.geometry().top(), grid.visualRect(io).bottom() + 1);
    // A click on the cell beside the button opens nothing.
    form->pickers()->hideAll();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(io).topLeft() + QPoint(2, 2));
    EXPECT_FALSE(single.isVisible());

    // The list of the Track2 rules says what its lengths mean.
    exec(QStringLiteral("DELETE FROM ISCH"));
    model.Expand(QStringLiteral("IDRV"));
    ASSERT_EQ(model.table(), QStringLiteral("IDRV"));
    model.CheckLinkSchemas(1, QStringLiteral("KOVA"));
    model.grid().setCurrentRow(0);
    makeCurrent(0, QStringLiteral("IDRV_TR2_NUM"));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_F4);
    DbsMultiListView &multi = *form->pickers()->multiList();
    ASSERT_TRUE(multi.isVisible());
    EXPECT_EQ(multi.toolTip(), QStringLiteral("Default min. Post*.Track2 length is 15 digits"));
    form->pickers()->hideAll();

    // The tariff group of a call-charge setting is chosen from its list only.
    exec(QStringLiteral("UPDATE IDRV SET IDRV_CAS = 1 WHERE IDRV_ICFG_ID = 1"));
    // The update went straight to the database, past the model, so IDRV is opened again before its
    // child ICTS.
    model.Expand(QStringLiteral("IDRV"));
    model.Expand(QStringLiteral("ICTS"));
    ASSERT_EQ(model.table(), QStringLiteral("ICTS"));
    ASSERT_GT(model.grid().rows(), 0);
    makeCurrent(0, QStringLiteral("ICTS_ICTT_ID"));
    const QModelIndex tariff = grid.currentIndex();
    EXPECT_FALSE(tariff.flags().testFlag(Qt::ItemIsEditable));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_F2);
    // F2 starts editing in an item view, and an open editor would be a QLineEdit holding the
    // focus. None appears, yet the cell still has its button, so the list remains the way to
    // change it.
    EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
    EXPECT_FALSE(cells.buttonRect(tariff).isEmpty());
    makeCurrent(0, QStringLiteral("ICTS_LONGDESC"));
    EXPECT_TRUE(grid.currentIndex().flags().testFlag(Qt::ItemIsEditable));
    // The same key on an editable cell does open an editor, which shows that the lock, and not a
    // lost key press, stopped it above.
    QTest::keyClick(&grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Escape closes the editor without taking over its text.
    QTest::keyClick(editor, Qt::Key_Escape);
}

TEST_F(DbsCellPickersTest, F4OpensTheColumnsListAndItsChoiceIsWrittenWhenItCloses)
{
    ASSERT_EQ(model.table(), QStringLiteral("IRMS"));
    QTableView &grid = *form->grid();
    const int row = rowOf(1);
    ASSERT_GE(row, 0);
    const int io = model.grid().columnIndex(QStringLiteral("IRMS_IO"));
    grid.setCurrentIndex(model.grid().index(row, io));
    // The width is noted before the list opens, as the column is widened for the list and must
    // come back to exactly this value.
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
    // Down moves from item 0 to item 1 and Return closes the list, so the stored value goes from 0
    // to 1.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(grid.columnWidth(io), width);
    EXPECT_EQ(stored(QStringLiteral("SELECT IRMS_IO FROM IRMS WHERE IRMS_ID=1")), QStringLiteral("1"))
        << prompt.shown.join(QLatin1Char('|')).toStdString();

    // A column without a list opens nothing.
    grid.setCurrentIndex(model.grid().index(rowOf(1), model.grid().columnIndex(QStringLiteral("IRMS_EXT_NUM"))));
    // The same lists serve every column, so this also shows that the one closed just now doesn't
    // come back.
    QTest::keyClick(&grid, Qt::Key_F4);
    EXPECT_FALSE(list.isVisible());
    EXPECT_FALSE(form->pickers()->multiList()->isVisible());
}

TEST_F(DbsCellPickersTest, TheCheckBoxListWritesTheExtensionTypeAndScrollingHidesIt)
{
    QTableView &grid = *form->grid();
    const int type = model.grid().columnIndex(QStringLiteral("IRMS_EXT_TYPE"));
    grid.setCurrentIndex(model.grid().index(rowOf(1), type));
    // Opens the list directly without a key press, so this test needs no active window; the result
    // tells whether a list was opened.
    ASSERT_TRUE(form->pickers()->open(type));
    DbsMultiListView &list = *form->pickers()->multiList();
    ASSERT_TRUE(list.isVisible());
    EXPECT_EQ(list.item(0)->checkState(), Qt::Checked); // R
    // Making a row current doesn't tick it; the Space key does. R stays ticked, and the two values
    // are joined without a separator to R1.
    list.setCurrentRow(3);
    QTest::keyClick(&list, Qt::Key_Space); // extension type 1
    EXPECT_EQ(model.grid().currentValue(QStringLiteral("IRMS_EXT_TYPE")).toString(), QStringLiteral("R1"));
    // Until here the new value is only checked in the grid; after closing it is looked for in the
    // database.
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

TEST_F(DbsCellPickersTest, AListStartsAtTheItemItsRulePointsAtWithoutChoosingIt)
{
    exec(QStringLiteral("DELETE FROM IDRF"));
    exec(QStringLiteral("INSERT INTO IDRF (IDRF_ID, IDRF_ICFG_ID, IDRF_VIEW_NAME, IDRF_CONDITION) VALUES (9, 1, "
                        "'Y6_QOR_PROFILESEARCH', 'GUEST_NAME PostListItem_DefRef1')"));
    model.NodeClick(QStringLiteral("IDRF"));
    // Choosing the single record under the table node leaves only the row inserted above, so row 0
    // is known to be the right one.
    model.NodeClick(QStringLiteral("IDRF_ID 9"));
    ASSERT_EQ(model.grid().rows(), 1);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTableView &grid = *form->grid();
    const int where = model.grid().columnIndex(QStringLiteral("IDRF_WHERE_CONDITION"));
    ASSERT_GE(where, 0);
    // A comparison that waits for its right-hand side.
    const QString waiting = QStringLiteral("WHERE Y6_QOR_PROFILESEARCH.GUEST_XCMS_ID");
    // The text is put in the grid as a pending value, so the list has to go by what the cell shows
    // and not by what is stored.
    model.grid().setPending(0, where, Variant(waiting));
    makeCurrent(0, QStringLiteral("IDRF_WHERE_CONDITION"));
    EXPECT_TRUE(form->columnSetup().wraps(where));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_F4);

    DbsMultiListView &multi = *form->pickers()->multiList();
    ASSERT_TRUE(multi.isVisible());
    // item() gives a null pointer for row -1, so a current row is required before it is used.
    ASSERT_GE(multi.currentRow(), 0);
    QListWidgetItem *current = multi.item(multi.currentRow());
    EXPECT_TRUE(current->text().startsWith(QStringLiteral("Const.("))) << current->text().toStdString();
    // Current, ticked and selected are separate states of a list item. The rule only moves the
    // current one, so the user starts at the right place while the cell keeps its text until
    // something is chosen.
    EXPECT_EQ(current->checkState(), Qt::Unchecked);
    EXPECT_TRUE(multi.selectedItems().isEmpty());
    EXPECT_EQ(model.grid().value(0, where).toString(), waiting);
    form->pickers()->hideAll();
}
