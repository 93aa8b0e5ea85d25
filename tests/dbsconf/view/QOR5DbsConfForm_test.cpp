// The database configuration editor's window on the offscreen platform over
// the demo hotel on SQLite: the tree follows the model, a cell typed into
// the grid is written, the root's expansion chooses the interface, a click
// on a table node opens it, a header click sorts, "ShowAll" hides the
// technical columns and the close box hides the window and hands the view
// back.
#include "dbsconf/view/QOR5DbsConfForm.h"

#include "core/UserPrompt.h"
#include "support/Printers.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "dbsconf/DbsFormLayout.h"

using namespace qor;

namespace {

// The tests drive a window bound to a model on a SQLite file of their own and check the effect in
// the grid, in the tree or by SQL through the model's database. The fixture gathers Qt's warnings
// and the messages meant for the user, and failed checks print them as a hint to the cause. Tests
// that need an interface first type CSB into the logo column and then expand the root, which makes
// interface 1 the current one. Rows a case needs are written straight to the database, and opening
// a node brings them into the grid.
class RecordingPrompt : public UserPrompt
{
public:
    int messageBox(const QString &text, int, const QString &) override
    {
        shown.append(text);
        return Ok;
    }
    QStringList shown;
};

// The warnings Qt prints while a test runs.
QStringList *warningSink = nullptr;
// The handler in force before the fixture's own; messages are passed on to it and TearDown
// installs it again. Sink and handler are globals because Qt takes a plain function pointer, which
// cannot carry the fixture along.
QtMessageHandler previousHandler = nullptr;

// Keeps warnings only, but forwards messages of every type, so the normal output is not lost. With
// no sink set it does nothing but forward.
void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (warningSink && type == QtWarningMsg)
        warningSink->append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// GoogleTest builds a new fixture object for each test, so directory, database, model and
// collected messages start fresh and no test sees the rows another one wrote.
class DbsConfFormTest : public ::testing::Test
{
protected:
    // The order matters: the alias file and the environment variable naming it are ready before
    // the connection asks for alias Y6T, and the window is built before Connect so that it is
    // there when the first view opens. The recording prompt goes in early, so messages from
    // connecting are caught as well.
    void SetUp() override
    {
        // Every test fails on an editor the grid or the tree lost track of.
        warningSink = &warnings;
        previousHandler = qInstallMessageHandler(collectWarnings);
        ASSERT_TRUE(dir.isValid());
        previous = UserPrompt::install(&prompt);
        const QString aliases = dir.filePath(QStringLiteral("DbsAliases.ini"));
        {
            // QSettings writes its file at the latest when it is destroyed. The block ends its
            // life here, so the aliases are on disk before anything reads them.
            QSettings ini(aliases, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Y6T/Driver"), QStringLiteral("QSQLITE"));
            ini.setValue(QStringLiteral("Y6T/Database"), dir.filePath(QStringLiteral("Y6.sqlite")));
        }
        qputenv("QOR5_DBS_ALIASES", aliases.toLocal8Bit());
        connection.user = QStringLiteral("D6Adir");
        connection.alias = QStringLiteral("Y6T");
        form = std::make_unique<QOR5DbsConfForm>(model);
        // The handler captures the fixture, which outlives the window because TearDown destroys
        // the window itself.
        form->setReturnHandler([this](const QString &view) { returned = view; });
        // The editor starts on the ICFG view with 0 as the interface; the tests reach interface 1
        // by expanding the root.
        ASSERT_TRUE(model.Connect(connection, QStringLiteral("ICFG"), 0));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Warnings are judged after the test body and before the window is destroyed, so what Qt
    // prints during destruction is not counted. The window goes before the prompt is put back, so
    // a message raised while it is torn down would still reach the recorder. GoogleTest also runs
    // this when a check in SetUp failed.
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        warningSink = nullptr;
        EXPECT_TRUE(warnings.filter(QStringLiteral("does not belong to this view")).isEmpty())
            << warnings.join(u'\n').toStdString();
        form.reset();
        UserPrompt::install(previous);
        qunsetenv("QOR5_DBS_ALIASES");
    }

    // Looked up afresh on each call, because a column's position belongs to the table open at that
    // moment. Ask again after opening another node.
    int column(const QString &name) { return model.grid().columnIndex(name); }
    // Edits a cell the way a user does: open the editor, replace the text, leave with Tab. The
    // editor is found through the keyboard focus, so the window has to be active. A failed ASSERT
    // ends just this helper and not the calling test, and it needs the void return type.
    void typeInto(int row, int col, const QString &text)
    {
        const QModelIndex index = model.grid().index(row, col);
        form->grid()->setCurrentIndex(index);
        form->grid()->edit(index);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        // Checked before Tab, so that keystrokes the editor refused can be told from a value the
        // model did not take.
        EXPECT_EQ(editor->text(), text);
        // Tab makes the view commit the text to the model and close the editor.
        QTest::keyClick(editor, Qt::Key_Tab);
        EXPECT_EQ(model.grid().value(row, col).toString(), text)
            << prompt.shown.join(QStringLiteral("|")).toStdString();
    }
    // Clicks the viewport, since that is the widget that receives an item view's mouse events, and
    // visualItemRect gives its coordinates. An item under a collapsed parent has an empty
    // rectangle, so nested nodes have to be opened from the outside in.
    void clickNode(const QString &key)
    {
        QTreeWidgetItem *item = form->item(key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        const QRect rect = form->tree()->visualItemRect(item);
        QTest::mouseClick(form->tree()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QTemporaryDir dir;
    RecordingPrompt prompt;
    UserPrompt *previous = nullptr;
    DbsConfConnection connection;
    DbsConfModel model;
    // Declared after the model it is built on, so even without the reset in TearDown it would be
    // destroyed first.
    std::unique_ptr<QOR5DbsConfForm> form;
    // The view name handed over when the window closes, such as "IRMS(1)": the table and the
    // interface id.
    QString returned;
    QStringList warnings;
};

// Follows one session from the first view to the close box. The steps share the state of the
// window, so their order cannot be changed freely: the header click and the hidden columns below
// apply to the IRMS view opened in between.
TEST_F(DbsConfFormTest, TreeAndGridFollowTheModelThroughAnEditedInterface)
{
    ASSERT_EQ(form->tree()->topLevelItemCount(), 1);
    EXPECT_EQ(form->tree()->topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Qor5 Database Configuration for \"ICFG\" (select Qor & FktLogo)"));
    // Hidden from the start, before the check box has been touched.
    EXPECT_TRUE(form->grid()->isColumnHidden(column(QStringLiteral("ICFG_CMD_NA"))));

    typeInto(0, column(QStringLiteral("ICFG_FKT_LOGO")), QStringLiteral("CSB"));
    SqlResult r;
    // Read back by SQL, because the grid could show a value that never reached the table.
    ASSERT_TRUE(model.database().run(QStringLiteral("SELECT ICFG_FKT_LOGO FROM ICFG WHERE ICFG_ID=1"), r));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0].value(0).toString(), QStringLiteral("CSB"))
        << prompt.shown.join(QStringLiteral(" | ")).toStdString();

    // Expanding the root chooses the interface.
    form->tree()->topLevelItem(0)->setExpanded(true);
    EXPECT_EQ(model.icfgId(), 1);
    // The title changes from the request to select something to the name and id of the interface.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Qor5 Database Configuration for Demo interface (1)"));
    ASSERT_NE(form->item(QStringLiteral("IRMS")), nullptr);
    EXPECT_EQ(form->item(QStringLiteral("IRMS"))->text(0), QStringLiteral("IRMS Setup"));

    clickNode(QStringLiteral("IRMS"));
    EXPECT_EQ(model.table(), QStringLiteral("IRMS"));
    EXPECT_EQ(form->grid()->model()->rowCount(), 3);
    EXPECT_EQ(form->grid()->toolTip(), DbsConfModel::RangeTip);

    // A header click sorts and marks the column.
    const int ext = column(QStringLiteral("IRMS_EXT_NUM"));
    QHeaderView *header = form->grid()->horizontalHeader();
    // The column is scrolled into view first; otherwise its position could lie outside the
    // header's viewport and the click would miss it.
    form->grid()->scrollTo(model.grid().index(0, ext));
    // The middle of the section: one that starts at 200 and is 80 wide is clicked at 240.
    const QPoint at(header->sectionViewportPosition(ext) + header->sectionSize(ext) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    // The sort is done by the query and not in the view, and the plus sign in the caption marks
    // the sorted column.
    EXPECT_TRUE(model.grid().sql().endsWith(QStringLiteral(" ORDER BY IRMS_EXT_NUM")));
    EXPECT_EQ(form->grid()->model()->headerData(ext, Qt::Horizontal).toString(), QStringLiteral("IRMS_EXT_NUM+"));

    // "ShowAll" unticked... ticked hides the technical columns.
    form->showMinBox()->click();
    EXPECT_TRUE(form->grid()->isColumnHidden(column(QStringLiteral("IRMS_ID"))));
    EXPECT_FALSE(form->grid()->isColumnHidden(column(QStringLiteral("IRMS_EXT_NUM"))));

    // The close box hides the window and hands back the view.
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(returned, QStringLiteral("IRMS(1)"));
}

// A value node's key ends in the value it stands for, as in IDCO_P=C. The clone takes its value
// from the label typed for it: "PostType D" leads to the node IDCO_P=D with a copied row of its
// own.
TEST_F(DbsConfFormTest, CloneNodeCopiesAValueNodeToTheEditedLabel)
{
    typeInto(0, column(QStringLiteral("ICFG_FKT_LOGO")), QStringLiteral("CSB"));
    form->tree()->topLevelItem(0)->setExpanded(true);
    ASSERT_EQ(model.icfgId(), 1);
    SqlResult r;
    // The driver's select letter P and an IDCO row of post type C stand behind the nodes IDCO_P
    // and IDCO_P=C clicked below. Both are written before those nodes are opened.
    ASSERT_TRUE(model.database().run(QStringLiteral("UPDATE IDRV SET IDRV_IDCO_SELECT = 'P' WHERE IDRV_ICFG_ID = 1"), r));
    ASSERT_TRUE(model.database().run(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID,"
                                                    " IDCO_POST_TYPE, IDCO_LONGDESC) VALUES (1, 1, 7, 'C', 'PT=C')"),
                                     r));
    // Each click opens the parent of the next node.
    clickNode(QStringLiteral("IDRV"));
    clickNode(QStringLiteral("IDCO"));
    clickNode(QStringLiteral("IDCO_P"));
    clickNode(QStringLiteral("IDCO_P=C"));
    ASSERT_EQ(model.table(), QStringLiteral("IDCO_P=C"));
    // The action is found by its object name and triggered directly, so the menu need not be
    // popped up.
    QAction *clone = form->nodeMenu()->findChild<QAction *>(QStringLiteral("mnuCloneNode"));
    ASSERT_NE(clone, nullptr);
    clone->trigger();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // The editor starts with the label of the node being cloned.
    EXPECT_EQ(editor->text(), QStringLiteral("PostType C"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("PostType D"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The tree is rebuilt only after the editor has closed, so the event loop has to run before
    // the result is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.table(), QStringLiteral("IDCO_P=D")) << prompt.shown.join(u'|').toStdString();
    EXPECT_TRUE(model.tree().contains(QStringLiteral("IDCO_P=D"))) << prompt.shown.join(u'|').toStdString();
    // The item is looked up by key again, since pointers from before the rebuild would no longer
    // be valid.
    ASSERT_NE(form->item(QStringLiteral("IDCO_P=D")), nullptr);
    EXPECT_EQ(form->item(QStringLiteral("IDCO_P=D"))->text(0), QStringLiteral("PostType D"));
    EXPECT_EQ(form->grid()->model()->rowCount(), 1);
}

// The language sets are offered in the configure menu when the opened error table has no rows, so
// the table is emptied before the view is opened.
TEST_F(DbsConfFormTest, AnEmptyErrorTableOffersItsLanguageSets)
{
    typeInto(0, column(QStringLiteral("ICFG_FKT_LOGO")), QStringLiteral("CSB"));
    form->tree()->topLevelItem(0)->setExpanded(true);
    ASSERT_EQ(model.icfgId(), 1);
    SqlResult r;
    ASSERT_TRUE(model.database().run(QStringLiteral("DELETE FROM IERR"), r));
    // Opened through the model instead of a click; the window has to follow and fill its menu all
    // the same.
    model.OpenTableView(QStringLiteral("IERR"), 1);
    ASSERT_EQ(form->configureMenu()->actions().size(), 7);
    EXPECT_EQ(form->configureMenu()->actions().at(1)->text(), QStringLiteral("Create IERR defaults (german)"));
    // The menu is put away and the entry is triggered directly, without a mouse click.
    form->configureMenu()->close();
    form->configureMenu()->actions().at(0)->trigger();
    ASSERT_TRUE(model.database().run(QStringLiteral("SELECT COUNT(*) FROM IERR WHERE IERR_ICFG_ID=1"), r));
    EXPECT_EQ(r.rows[0].value(0).toString(), QStringLiteral("22"));
    // The grid shows the 22 new rows without the node being opened again.
    EXPECT_EQ(form->grid()->model()->rowCount(), 22);
}

// The first press takes the current row itself and each further press adds the next one, so two
// presses select rows 0 and 1. The current cell stays where the range began, unlike in Qt's own
// extended selection, where it moves along.
TEST_F(DbsConfFormTest, ShiftDownSelectsRowsOfTheRoomView)
{
    typeInto(0, column(QStringLiteral("ICFG_FKT_LOGO")), QStringLiteral("CSB"));
    form->tree()->topLevelItem(0)->setExpanded(true);
    clickNode(QStringLiteral("IRMS"));
    ASSERT_EQ(form->grid()->model()->rowCount(), 3);
    form->grid()->setCurrentIndex(model.grid().index(0, 0));
    // Shift held down while Down is pressed twice.
    for (int i = 0; i < 2; ++i) {
        // Sent straight to the grid and handled before sendEvent returns, so no event loop is
        // needed between the presses.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
        QApplication::sendEvent(form->grid(), &down);
    }
    EXPECT_EQ(model.selectedRows(), (QList<int>{0, 1}));
    EXPECT_EQ(form->grid()->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(form->grid()->currentIndex().row(), 0);
}

// The current cell stays on row 0 during the selection, so Qt's scrolling to the current cell does
// not help here and the window has to bring the moving end into view itself.
TEST_F(DbsConfFormTest, TheMovingEndOfARangeStaysInView)
{
    typeInto(0, column(QStringLiteral("ICFG_FKT_LOGO")), QStringLiteral("CSB"));
    form->tree()->topLevelItem(0)->setExpanded(true);
    SqlResult r;
    // Sixty more rooms with ids 10 to 69, far more than the low window can show. One arg() fills
    // both places, as it replaces every %1.
    for (int id = 10; id < 70; ++id)
        ASSERT_TRUE(model.database().run(
            QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_IO) VALUES (%1, 1, '%1', 0)")
                .arg(id),
            r));
    clickNode(QStringLiteral("IRMS"));
    form->resize(900, 300);
    // Lets the new size take effect before the rows are scrolled.
    QCoreApplication::processEvents();
    form->grid()->setCurrentIndex(model.grid().index(0, 0));
    for (int i = 0; i < 30; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
        QApplication::sendEvent(form->grid(), &down);
    }
    ASSERT_EQ(model.selectedRows().size(), 30);
    // Thirty presses cover rows 0 to 29, so row 29 is the moving end. Any overlap with the
    // viewport counts as in view.
    const QRect end = form->grid()->visualRect(model.grid().index(29, 0));
    EXPECT_TRUE(form->grid()->viewport()->rect().intersects(end));
    EXPECT_EQ(form->grid()->currentIndex().row(), 0);
}

// No logo is typed and the root is not expanded, so no interface is chosen and the view stays on
// ICFG with its single row.
TEST_F(DbsConfFormTest, ALockedNodeOpensNothing)
{
    clickNode(QStringLiteral("IRMS"));
    EXPECT_EQ(model.table(), QStringLiteral("ICFG"));
    EXPECT_EQ(form->grid()->model()->rowCount(), 1);
}

// Qt's item views draw an expanded item with the icon's On state and a collapsed one with Off, so
// the two pictures have to differ. They are compared as images because QPixmap has no comparison
// by content.
TEST_F(DbsConfFormTest, EveryNodeShowsAFolderThatOpensWithIt)
{
    for (const QString &key : {QStringLiteral("ICFG"), QStringLiteral("IRMS")}) {
        QTreeWidgetItem *item = form->item(key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        const QIcon icon = item->icon(0);
        ASSERT_FALSE(icon.isNull()) << key.toStdString();
        EXPECT_NE(icon.pixmap(16, QIcon::Normal, QIcon::Off).toImage(),
                  icon.pixmap(16, QIcon::Normal, QIcon::On).toImage())
            << key.toStdString();
    }
}

// Runs the clone twice from the same node, first cancelled and then applied, because the label
// editor closes in a different way each time.
TEST_F(DbsConfFormTest, TheCloneLabelEditorClosesWithoutAWarning)
{
    typeInto(0, column(QStringLiteral("ICFG_FKT_LOGO")), QStringLiteral("CSB"));
    form->tree()->topLevelItem(0)->setExpanded(true);
    SqlResult r;
    ASSERT_TRUE(model.database().run(QStringLiteral("UPDATE IDRV SET IDRV_IDCO_SELECT = 'P' WHERE IDRV_ICFG_ID = 1"), r));
    ASSERT_TRUE(model.database().run(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID,"
                                                    " IDCO_POST_TYPE, IDCO_LONGDESC) VALUES (1, 1, 7, 'C', 'PT=C')"),
                                     r));
    for (const char *key : {"IDRV", "IDCO", "IDCO_P", "IDCO_P=C"})
        clickNode(QLatin1String(key));
    ASSERT_EQ(model.table(), QStringLiteral("IDCO_P=C"));
    QAction *clone = form->nodeMenu()->findChild<QAction *>(QStringLiteral("mnuCloneNode"));

    // Cancelled: the clone goes again, nothing is written.
    ASSERT_TRUE(model.database().run(QStringLiteral("SELECT COUNT(*) FROM IDCO"), r));
    // Kept as the mark for the cancelled run, which must leave the number of rows unchanged.
    const QString rows = r.rows[0].value(0).toString();
    clone->trigger();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Escape closes the editor without committing its text.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // While its label is being edited the clone has the key of its source with "_Clone" added;
    // after the cancel no such item may remain.
    EXPECT_EQ(form->item(QStringLiteral("IDCO_P=C_Clone")), nullptr);
    ASSERT_TRUE(model.database().run(QStringLiteral("SELECT COUNT(*) FROM IDCO"), r));
    EXPECT_EQ(r.rows[0].value(0).toString(), rows);

    // Applied: the tree is rebuilt only once the view let go of the editor.
    clone->trigger();
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("PostType E"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_NE(form->item(QStringLiteral("IDCO_P=E")), nullptr) << prompt.shown.join(u'|').toStdString();
    // Qt names closeEditor in the warning it prints when a view is told to close an editor it no
    // longer knows, which happens if the tree is rebuilt too early.
    EXPECT_TRUE(warnings.filter(QStringLiteral("closeEditor")).isEmpty()) << warnings.join(u'\n').toStdString();
}

// Covers three cases of the same key: nothing selected, a row that may go, and a selected row in a
// table whose rows are protected.
TEST_F(DbsConfFormTest, TheDeleteKeyDeletesTheChosenRowsWhereTheGridMayDeleteRows)
{
    typeInto(0, column(QStringLiteral("ICFG_FKT_LOGO")), QStringLiteral("CSB"));
    form->tree()->topLevelItem(0)->setExpanded(true);
    SqlResult r;
    ASSERT_TRUE(model.database().run(
        QStringLiteral("INSERT INTO ILAN (ILAN_ID, ILAN_ICFG_ID, ILAN_QOR, ILAN_LONGDESC) VALUES (40, 1, 'DE', 'x')"), r));
    // Counts in the database and not in the grid. value() gives an empty entry when no row came
    // back, so a failed query counts as 0 instead of reading past the end.
    const auto count = [&](const char *table) {
        SqlResult c;
        EXPECT_TRUE(model.database().run(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table), c));
        return c.rows.value(0).value(0).toString().toInt();
    };
    const auto pressDelete = [&] {
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(form->grid(), &del);
    };
    clickNode(QStringLiteral("ILAN"));
    ASSERT_EQ(model.table(), QStringLiteral("ILAN"));
    const int languages = count("ILAN");
    // Nothing chosen: the key is left to the grid.
    pressDelete();
    EXPECT_EQ(count("ILAN"), languages);
    // The position of the new row depends on the view's order, so it is searched by id. If it is
    // not found, row stays -1 and the check below stops the test before anything is selected.
    int row = -1;
    for (int i = 0; i < model.grid().rows(); ++i)
        if (model.grid().value(i, QStringLiteral("ILAN_ID")).toString() == QStringLiteral("40"))
            row = i;
    ASSERT_GE(row, 0);
    form->grid()->selectRow(row);
    pressDelete();
    EXPECT_EQ(count("ILAN"), languages - 1);
    // Compares the count over the whole table with the rows of the view, so it relies on every
    // ILAN row belonging to interface 1.
    EXPECT_EQ(form->grid()->model()->rowCount(), languages - 1);

    // The interface's driver row may not be deleted from the grid.
    clickNode(QStringLiteral("IDRV"));
    ASSERT_EQ(model.table(), QStringLiteral("IDRV"));
    const int drivers = count("IDRV");
    // A row is selected on purpose, so that the refusal comes from the table and not from an empty
    // selection.
    form->grid()->selectRow(0);
    pressDelete();
    EXPECT_EQ(count("IDRV"), drivers);
}

// Shows both effects of Enter: the typed text is stored, and the row is read from the database
// again. The second is made visible by changing another column of the same row while the editor is
// open.
TEST_F(DbsConfFormTest, EnterInACellWritesItAndReadsTheViewAgain)
{
    typeInto(0, column(QStringLiteral("ICFG_FKT_LOGO")), QStringLiteral("CSB"));
    form->tree()->topLevelItem(0)->setExpanded(true);
    clickNode(QStringLiteral("ILAN"));
    ASSERT_EQ(model.table(), QStringLiteral("ILAN"));
    const QModelIndex index = model.grid().index(0, column(QStringLiteral("ILAN_LONGDESC")));
    form->grid()->setCurrentIndex(index);
    // Enter on a cell starts editing it.
    QTest::keyClick(form->grid(), Qt::Key_Return);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Changed behind the grid's back while the cell is edited.
    SqlResult r;
    const QString id = model.grid().value(0, QStringLiteral("ILAN_ID")).toString();
    // The grid can show FR only if it reads the row again after the edit.
    ASSERT_TRUE(model.database().run(QStringLiteral("UPDATE ILAN SET ILAN_QOR = 'FR' WHERE ILAN_ID = ") + id, r));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("English"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // A second round picks up work that was queued while the first one ran.
    QCoreApplication::processEvents();
    ASSERT_TRUE(model.database().run(QStringLiteral("SELECT ILAN_LONGDESC FROM ILAN WHERE ILAN_ID = ") + id, r));
    EXPECT_EQ(r.rows.value(0).value(0).toString(), QStringLiteral("English"));
    EXPECT_EQ(model.grid().value(0, QStringLiteral("ILAN_QOR")).toString(), QStringLiteral("FR"));
    // Reading the view again must not lose the user's place.
    EXPECT_EQ(form->grid()->currentIndex().row(), 0);
}

// The column shows just a part of IDRF_CONDITION: from "LASTNAME PostListItem_DefRef1 WHERE X=1"
// it gives "WHERE X=1". An edit goes back into the stored text behind the unchanged beginning, and
// the editor must not limit the input to the nine characters shown at first.
TEST_F(DbsConfFormTest, TheComputedIdrfColumnsTakeTextLongerThanTheirValue)
{
    typeInto(0, column(QStringLiteral("ICFG_FKT_LOGO")), QStringLiteral("CSB"));
    form->tree()->topLevelItem(0)->setExpanded(true);
    SqlResult r;
    // Leaves the row with id 9 as the only one; its node is named after that id.
    ASSERT_TRUE(model.database().run(QStringLiteral("DELETE FROM IDRF"), r));
    ASSERT_TRUE(model.database().run(
        QStringLiteral("INSERT INTO IDRF (IDRF_ID, IDRF_ICFG_ID, IDRF_VIEW_NAME, IDRF_CONDITION) VALUES (9, 1, "
                       "'Y6_QOR_RESERVATIONSEARCH', 'LASTNAME PostListItem_DefRef1 WHERE X=1')"),
        r));
    clickNode(QStringLiteral("IDRF"));
    clickNode(QStringLiteral("IDRF_ID 9"));
    // The view as a whole is tagged as not updatable, yet this computed cell has to open for
    // editing.
    ASSERT_EQ(model.gridTag(), QStringLiteral("NotUpdatable"));
    const QModelIndex index = model.grid().index(0, column(QStringLiteral("IDRF_WHERE_CONDITION")));
    form->grid()->setCurrentIndex(index);
    form->grid()->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->text(), QStringLiteral("WHERE X=1"));
    // Typed at the caret beyond the value's own length.
    editor->setCursorPosition(editor->text().size());
    QTest::keyClicks(editor, QStringLiteral(" AND ROOMNUMBER='101'"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_TRUE(model.database().run(QStringLiteral("SELECT IDRF_CONDITION FROM IDRF WHERE IDRF_ID = 9"), r));
    EXPECT_EQ(r.rows.value(0).value(0).toString(),
              QStringLiteral("LASTNAME PostListItem_DefRef1 WHERE X=1 AND ROOMNUMBER='101'"));
}

TEST_F(DbsConfFormTest, AResizePlacesTreeGridAndCheckBoxAndTheLayoutFitsTheTexts)
{
    typeInto(0, column(QStringLiteral("ICFG_FKT_LOGO")), QStringLiteral("CSB"));
    form->tree()->topLevelItem(0)->setExpanded(true);
    clickNode(QStringLiteral("IRMS"));
    form->resize(900, 500);
    QCoreApplication::processEvents();
    const QRect inner = form->contentsRect();
    const QRect tree = form->tree()->geometry();
    EXPECT_EQ(tree.topLeft(), inner.topLeft());
    EXPECT_EQ(tree.height(), inner.height());
    const QRect grid = form->grid()->geometry();
    // QRect::right() is the last pixel inside: a tree from 0 with a width of 200 ends at 199, and
    // the grid starts at 200, without gap or overlap.
    EXPECT_EQ(grid.left(), tree.right() + 1);
    EXPECT_EQ(grid.right(), inner.right());
    EXPECT_EQ(grid.bottom(), inner.bottom());
    // The distances 50 and 10 are layout units, so toPixels converts them before they are compared
    // with widget positions.
    EXPECT_EQ(form->showMinBox()->pos(),
              QPoint(grid.left() + form->toPixels(50), inner.top() + form->toPixels(10)));
    EXPECT_LT(form->showMinBox()->geometry().bottom(), grid.top());

    // The tree is as wide as its widest text needs.
    const QFontMetrics metrics(form->tree()->font());
    const int widest = metrics.horizontalAdvance(form->item(QStringLiteral("IRMS"))->text(0));
    EXPECT_GE(tree.width(), widest);

    // Too narrow a window: nothing moves.
    form->resize(form->toPixels(DbsFormLayout::MinInnerWidth) - 5, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->tree()->geometry(), tree);
}

TEST_F(DbsConfFormTest, TheWindowOpensBesideTheConfigurationEditor)
{
    // This widget is never shown; only its position is used.
    QWidget editor;
    editor.move(120, 90);
    form->setEditorWindow(&editor);
    // The editor's corner plus the same offset both ways: an offset of 20 pixels would give (140,
    // 110).
    const QPoint beside(120 + form->toPixels(DbsFormLayout::EditorOffset), 90 + form->toPixels(DbsFormLayout::EditorOffset));
    // Placed first, so even an item without a view moves it.
    form->move(0, 0);
    // Init returns false because this item has no view to open, but the window has been moved by
    // then.
    EXPECT_FALSE(form->Init(QStringLiteral("/QOR5CONF/GENERAL/GlobalDbsConnect1"), QStringLiteral("ICFG")));
    EXPECT_EQ(form->pos(), beside);
    // Moved away again, so that the next check shows what NodeOpen alone does.
    form->move(0, 0);
    // Without the second argument the window stays where the user put it; with true it is placed
    // beside the editor again.
    form->NodeOpen(QStringLiteral("ICFG"));
    EXPECT_EQ(form->pos(), QPoint(0, 0));
    form->NodeOpen(QStringLiteral("ICFG"), true);
    EXPECT_EQ(form->pos(), beside);
}

} // namespace
