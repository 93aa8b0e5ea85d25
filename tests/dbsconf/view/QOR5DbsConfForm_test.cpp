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

using namespace qor;

namespace {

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

class DbsConfFormTest : public ::testing::Test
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
        connection.user = QStringLiteral("D6Adir");
        connection.alias = QStringLiteral("Y6T");
        form = std::make_unique<QOR5DbsConfForm>(model);
        form->setReturnHandler([this](const QString &view) { returned = view; });
        ASSERT_TRUE(model.Connect(connection, QStringLiteral("ICFG"), 0));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        form.reset();
        UserPrompt::install(previous);
        qunsetenv("QOR5_DBS_ALIASES");
    }

    int column(const QString &name) { return model.grid().columnIndex(name); }
    void typeInto(int row, int col, const QString &text)
    {
        const QModelIndex index = model.grid().index(row, col);
        form->grid()->setCurrentIndex(index);
        form->grid()->edit(index);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        EXPECT_EQ(editor->text(), text);
        QTest::keyClick(editor, Qt::Key_Tab);
        EXPECT_EQ(model.grid().value(row, col).toString(), text)
            << prompt.shown.join(QStringLiteral("|")).toStdString();
    }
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
    std::unique_ptr<QOR5DbsConfForm> form;
    QString returned;
};

TEST_F(DbsConfFormTest, TreeAndGridFollowTheModelThroughAnEditedInterface)
{
    ASSERT_EQ(form->tree()->topLevelItemCount(), 1);
    EXPECT_EQ(form->tree()->topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Qor5 Database Configuration for \"ICFG\" (select Qor & FktLogo)"));
    EXPECT_TRUE(form->grid()->isColumnHidden(column(QStringLiteral("ICFG_CMD_NA"))));

    typeInto(0, column(QStringLiteral("ICFG_FKT_LOGO")), QStringLiteral("CSB"));
    SqlResult r;
    ASSERT_TRUE(model.database().run(QStringLiteral("SELECT ICFG_FKT_LOGO FROM ICFG WHERE ICFG_ID=1"), r));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0].value(0).toString(), QStringLiteral("CSB"))
        << prompt.shown.join(QStringLiteral(" | ")).toStdString();

    // Expanding the root chooses the interface.
    form->tree()->topLevelItem(0)->setExpanded(true);
    EXPECT_EQ(model.icfgId(), 1);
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
    form->grid()->scrollTo(model.grid().index(0, ext));
    const QPoint at(header->sectionViewportPosition(ext) + header->sectionSize(ext) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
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

TEST_F(DbsConfFormTest, CloneNodeCopiesAValueNodeToTheEditedLabel)
{
    typeInto(0, column(QStringLiteral("ICFG_FKT_LOGO")), QStringLiteral("CSB"));
    form->tree()->topLevelItem(0)->setExpanded(true);
    ASSERT_EQ(model.icfgId(), 1);
    SqlResult r;
    ASSERT_TRUE(model.database().run(QStringLiteral("UPDATE IDRV SET IDRV_IDCO_SELECT = 'P' WHERE IDRV_ICFG_ID = 1"), r));
    ASSERT_TRUE(model.database().run(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID,"
                                                    " IDCO_POST_TYPE, IDCO_LONGDESC) VALUES (1, 1, 7, 'C', 'PT=C')"),
                                     r));
    clickNode(QStringLiteral("IDRV"));
    clickNode(QStringLiteral("IDCO"));
    clickNode(QStringLiteral("IDCO_P"));
    clickNode(QStringLiteral("IDCO_P=C"));
    ASSERT_EQ(model.table(), QStringLiteral("IDCO_P=C"));
    QAction *clone = form->nodeMenu()->findChild<QAction *>(QStringLiteral("mnuCloneNode"));
    ASSERT_NE(clone, nullptr);
    clone->trigger();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("PostType C"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("PostType D"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.table(), QStringLiteral("IDCO_P=D")) << prompt.shown.join(u'|').toStdString();
    EXPECT_TRUE(model.tree().contains(QStringLiteral("IDCO_P=D"))) << prompt.shown.join(u'|').toStdString();
    ASSERT_NE(form->item(QStringLiteral("IDCO_P=D")), nullptr);
    EXPECT_EQ(form->item(QStringLiteral("IDCO_P=D"))->text(0), QStringLiteral("PostType D"));
    EXPECT_EQ(form->grid()->model()->rowCount(), 1);
}

TEST_F(DbsConfFormTest, AnEmptyErrorTableOffersItsLanguageSets)
{
    typeInto(0, column(QStringLiteral("ICFG_FKT_LOGO")), QStringLiteral("CSB"));
    form->tree()->topLevelItem(0)->setExpanded(true);
    ASSERT_EQ(model.icfgId(), 1);
    SqlResult r;
    ASSERT_TRUE(model.database().run(QStringLiteral("DELETE FROM IERR"), r));
    model.OpenTableView(QStringLiteral("IERR"), 1);
    ASSERT_EQ(form->configureMenu()->actions().size(), 7);
    EXPECT_EQ(form->configureMenu()->actions().at(1)->text(), QStringLiteral("Create IERR defaults (german)"));
    form->configureMenu()->close();
    form->configureMenu()->actions().at(0)->trigger();
    ASSERT_TRUE(model.database().run(QStringLiteral("SELECT COUNT(*) FROM IERR WHERE IERR_ICFG_ID=1"), r));
    EXPECT_EQ(r.rows[0].value(0).toString(), QStringLiteral("22"));
    EXPECT_EQ(form->grid()->model()->rowCount(), 22);
}

TEST_F(DbsConfFormTest, ShiftDownSelectsRowsOfTheRoomView)
{
    typeInto(0, column(QStringLiteral("ICFG_FKT_LOGO")), QStringLiteral("CSB"));
    form->tree()->topLevelItem(0)->setExpanded(true);
    clickNode(QStringLiteral("IRMS"));
    ASSERT_EQ(form->grid()->model()->rowCount(), 3);
    form->grid()->setCurrentIndex(model.grid().index(0, 0));
    // Shift held down while Down is pressed twice.
    for (int i = 0; i < 2; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
        QApplication::sendEvent(form->grid(), &down);
    }
    EXPECT_EQ(model.selectedRows(), (QList<int>{0, 1}));
    EXPECT_EQ(form->grid()->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(form->grid()->currentIndex().row(), 0);
}

TEST_F(DbsConfFormTest, ALockedNodeOpensNothing)
{
    clickNode(QStringLiteral("IRMS"));
    EXPECT_EQ(model.table(), QStringLiteral("ICFG"));
    EXPECT_EQ(form->grid()->model()->rowCount(), 1);
}

} // namespace
