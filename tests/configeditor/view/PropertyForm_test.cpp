// The editor's window on the offscreen platform: clicks on the tree and the
// list, typing into the value editor, the buttons and both right-click menus.
#include "configeditor/EditorTestKit.h"
#include "configeditor/view/PropertyForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

using namespace qor;
using namespace qortest;

namespace {

const QString Kov = QStringLiteral("./QOR5/QOR1/PARSE/KOV");

class PropertyFormTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(model.Init());
        form = std::make_unique<PropertyForm>(model);
        form->show();
        // The window's own boxes give way to the script.
        UserPrompt::install(&prompt);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        form.reset();
        EditorTest::TearDown();
    }
    void clickNode(const QString &key, Qt::MouseButton button = Qt::LeftButton)
    {
        QTreeWidgetItem *item = form->treeItem(key);
        ASSERT_TRUE(item) << key.toStdString();
        const QRect rect = form->tree()->visualItemRect(item);
        QTest::mouseClick(form->tree()->viewport(), button, {}, rect.center());
    }
    // Clicks on the value cell of a row.
    void clickValue(const QString &key, Qt::MouseButton button = Qt::LeftButton)
    {
        QTreeWidget *list = form->list();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = list->topLevelItem(i);
            if (item->data(0, Qt::UserRole).toString() != key)
                continue;
            const QRect rect = list->visualItemRect(item);
            QTest::mouseClick(list->viewport(), button, {},
                              QPoint(list->header()->sectionSize(0) + 20, rect.center().y()));
            return;
        }
        FAIL() << "no row " << key.toStdString();
    }
    QString shownValue(const QString &key)
    {
        QTreeWidget *list = form->list();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->data(0, Qt::UserRole).toString() == key)
                return list->topLevelItem(i)->text(1);
        return QStringLiteral("<none>");
    }
    void openKov()
    {
        clickNode(ConfEditorModel::RootKey);
        clickNode(QStringLiteral("QOR1"));
        clickNode(QStringLiteral("PARSE"));
        clickNode(QStringLiteral("KOV"));
    }
    ConfEditorModel model{&editorHost};
    std::unique_ptr<PropertyForm> form;
};

TEST_F(PropertyFormTest, EditsADriverOptionInPlaceAppliesAndSaves)
{
    openKov();
    ASSERT_EQ(form->list()->topLevelItemCount(), 2);
    EXPECT_EQ(shownValue(QStringLiteral("KOV_Rooms")), QStringLiteral("10"));
    EXPECT_EQ(form->list()->headerItem()->text(1), QStringLiteral("Value"));

    clickValue(QStringLiteral("KOV_Rooms"));
    ASSERT_TRUE(form->valueEditor()->isVisible());
    EXPECT_EQ(form->valueEditor()->count(), 2);
    form->valueEditor()->lineEdit()->selectAll();
    QTest::keyClicks(form->valueEditor()->lineEdit(), QStringLiteral("20"));
    QTest::keyClick(form->valueEditor()->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(form->valueEditor()->isVisible());
    EXPECT_EQ(shownValue(QStringLiteral("KOV_Rooms")), QStringLiteral("20"));
    EXPECT_TRUE(form->applyButton()->isEnabled());
    EXPECT_TRUE(form->undoButton()->isEnabled());
    EXPECT_FALSE(form->saveButton()->isEnabled());
    EXPECT_EQ(attr(Kov, QStringLiteral("KOV_Rooms")), QStringLiteral("10"));

    QTest::mouseClick(form->applyButton(), Qt::LeftButton);
    EXPECT_EQ(attr(Kov, QStringLiteral("KOV_Rooms")), QStringLiteral("20"));
    EXPECT_TRUE(form->saveButton()->isEnabled());
    EXPECT_FALSE(form->applyButton()->isEnabled());

    const QString saved = dir.filePath(QStringLiteral("Saved.Xml"));
    host.setSaveFileAnswer(saved);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("KOV_Rooms=\"20\""));
    EXPECT_FALSE(text.contains("CONFIG"));
}

TEST_F(PropertyFormTest, UndoAndEscapeDropEditsAndAClickAsksFirst)
{
    openKov();
    clickValue(QStringLiteral("KOV_Mode"));
    form->valueEditor()->lineEdit()->selectAll();
    QTest::keyClicks(form->valueEditor()->lineEdit(), QStringLiteral("B"));
    QTest::keyClick(form->valueEditor()->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(shownValue(QStringLiteral("KOV_Mode")), QStringLiteral("A"));

    clickValue(QStringLiteral("KOV_Mode"));
    form->valueEditor()->lineEdit()->selectAll();
    QTest::keyClicks(form->valueEditor()->lineEdit(), QStringLiteral("B"));
    QTest::keyClick(form->valueEditor()->lineEdit(), Qt::Key_Return);
    // A click elsewhere in the tree asks; Cancel keeps the edit.
    prompt.answers = {UserPrompt::Cancel};
    clickNode(QStringLiteral("MON"));
    EXPECT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(shownValue(QStringLiteral("KOV_Mode")), QStringLiteral("B"));

    QTest::mouseClick(form->undoButton(), Qt::LeftButton);
    EXPECT_EQ(shownValue(QStringLiteral("KOV_Mode")), QStringLiteral("A"));
    EXPECT_FALSE(form->undoButton()->isEnabled());
    clickNode(QStringLiteral("MON"));
    EXPECT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(form->list()->topLevelItemCount(), 0);
}

TEST_F(PropertyFormTest, ALockedNodeSaysSoInTheCaption)
{
    clickNode(ConfEditorModel::RootKey);
    clickNode(QStringLiteral("QOR1"));
    clickNode(QStringLiteral("Odd"));
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" Setup (Node not accessible)")))
        << form->windowTitle().toStdString();
    clickNode(QStringLiteral("PARSE"));
    EXPECT_FALSE(form->windowTitle().contains(QStringLiteral("not accessible")));
}

TEST_F(PropertyFormTest, RightClicksOfferTheNodeAndItemMenus)
{
    clickNode(ConfEditorModel::RootKey);
    clickNode(QStringLiteral("QOR1"), Qt::RightButton);
    ASSERT_TRUE(form->nodeMenu()->isVisible());
    const QList<QAction *> node = form->nodeMenu()->actions();
    EXPECT_TRUE(node.at(0)->isEnabled());  // Delete
    EXPECT_FALSE(node.at(1)->isEnabled()); // Insert
    EXPECT_TRUE(node.at(2)->isEnabled());  // Clone
    form->nodeMenu()->hide();
    // The right button leaves the list as it was: QOR1 is not opened.
    EXPECT_EQ(form->list()->topLevelItemCount(), 0);

    clickNode(QStringLiteral("QOR1"));
    clickValue(QStringLiteral("ObjCaption"), Qt::RightButton);
    ASSERT_TRUE(form->itemMenu()->isVisible());
    auto action = [this](const char *name) {
        return form->itemMenu()->findChild<QAction *>(QLatin1String(name));
    };
    // An object's declared items keep their names.
    EXPECT_TRUE(action("mnuEditItem")->isEnabled());
    EXPECT_FALSE(action("mnuRenItem")->isEnabled());
    EXPECT_FALSE(action("mnuDelItem")->isEnabled());
    EXPECT_FALSE(action("mnuItemCreateSimAttrs")->isVisible());
    form->itemMenu()->hide();

    clickNode(QStringLiteral("PARSE"));
    clickNode(QStringLiteral("KOV"));
    clickValue(QStringLiteral("KOV_Mode"), Qt::RightButton);
    ASSERT_TRUE(form->itemMenu()->isVisible());
    ASSERT_TRUE(action("mnuRenItem")->isEnabled());
    form->itemMenu()->hide();
    action("mnuRenItem")->trigger();
    ASSERT_TRUE(form->nameEditor()->isVisible());
    form->nameEditor()->selectAll();
    QTest::keyClicks(form->nameEditor(), QStringLiteral("KOV_Style"));
    QTest::keyClick(form->nameEditor(), Qt::Key_Return);
    EXPECT_EQ(form->list()->topLevelItem(1)->text(0), QStringLiteral("KOV_Style(Renamed)"));
}

TEST_F(PropertyFormTest, HeaderClicksSortAndReturnToTheDocumentOrder)
{
    openKov();
    auto names = [this] {
        QStringList n;
        for (int i = 0; i < form->list()->topLevelItemCount(); ++i)
            n << form->list()->topLevelItem(i)->text(0);
        return n;
    };
    EXPECT_EQ(names(), QStringList({"KOV_Rooms", "KOV_Mode"}));
    QHeaderView *header = form->list()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionPosition(0) + 10, header->height() / 2));
    EXPECT_EQ(names(), QStringList({"KOV_Mode", "KOV_Rooms"}));
    EXPECT_TRUE(header->isSortIndicatorShown());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionPosition(0) + 10, header->height() / 2));
    EXPECT_EQ(names(), QStringList({"KOV_Rooms", "KOV_Mode"}));
    EXPECT_FALSE(header->isSortIndicatorShown());
    EXPECT_EQ(form->list()->topLevelItem(0)->toolTip(0), QStringLiteral("The KOV_Rooms count"));
}

TEST_F(PropertyFormTest, InsertNodeProposesTheNextNameAndTakesTheTypedOne)
{
    clickNode(ConfEditorModel::RootKey);
    clickNode(ConfEditorModel::RootKey, Qt::RightButton);
    ASSERT_TRUE(form->nodeMenu()->isVisible());
    QAction *insert = form->nodeMenu()->findChild<QAction *>(QStringLiteral("mnuAddNode"));
    ASSERT_TRUE(insert && insert->isEnabled());
    form->nodeMenu()->hide();
    insert->trigger();
    auto *label = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("QOR2"));
    label->selectAll();
    QTest::keyClicks(label, QStringLiteral("QOR7"));
    QTest::keyClick(label, Qt::Key_Return);
    // The label editor closes on a posted call, and the insert follows it.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    EXPECT_TRUE(GetConfDoc().SelectItemList(QStringLiteral("./QOR5/QOR7"))) << prompt.shown.join(u'|').toStdString();
    EXPECT_EQ(editorHost.request, 29);
}

// Insert and Clone beside a node numbered at the top of 32 bits have no
// next number: the editor shows the overflow error in its box, changes
// nothing and goes on.
TEST_F(PropertyFormTest, InsertOrCloneAtTheTopOfThirtyTwoBitsIsReportedAndTheEditorGoesOn)
{
    form.reset();
    load(QStringLiteral("<QOR5><GENERAL ConfAllowed=\"Y\"/><QOR1 ObjCaption=\"\"/><QOR2147483647/><PMS1/></QOR5>"));
    const std::string before = StripConfNodes(GetConfDoc()).toStdString();
    ASSERT_TRUE(model.Init());
    form = std::make_unique<PropertyForm>(model);
    form->show();
    UserPrompt::install(&prompt);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QString overflow = QStringLiteral("Error 6 (System_Overflow): Overflow");

    clickNode(ConfEditorModel::RootKey);
    clickNode(ConfEditorModel::RootKey, Qt::RightButton);
    form->nodeMenu()->hide();
    QAction *insert = form->nodeMenu()->findChild<QAction *>(QStringLiteral("mnuAddNode"));
    ASSERT_TRUE(insert && insert->isEnabled());
    insert->trigger();
    EXPECT_EQ(prompt.shown, QStringList{overflow});

    clickNode(QStringLiteral("QOR1"), Qt::RightButton);
    form->nodeMenu()->hide();
    QAction *clone = form->nodeMenu()->findChild<QAction *>(QStringLiteral("mnuCloneNode"));
    ASSERT_TRUE(clone && clone->isEnabled());
    clone->trigger();
    EXPECT_EQ(prompt.shown, QStringList({overflow, overflow}));

    // Nothing was written: the document holds what it held, the items the
    // editor declared on the way aside.
    EXPECT_EQ(StripConfNodes(GetConfDoc()).toStdString(), before);
    EXPECT_TRUE(form->isVisible());
    // The editor still takes clicks: the object opens with its items.
    clickNode(QStringLiteral("QOR1"));
    EXPECT_GT(form->list()->topLevelItemCount(), 0);
}

TEST_F(PropertyFormTest, TheRowScrollerAppearsFromEighteenRows)
{
    QString attrs;
    for (int i = 0; i < 18; ++i)
        attrs += QStringLiteral(" R%1=\"x\"").arg(i, 2, 10, QLatin1Char('0'));
    GetConfDoc().LoadXml(QStringLiteral("<QOR5><GENERAL ConfAllowed=\"Y\"/><QOR1") + attrs
                         + QStringLiteral("/></QOR5>"));
    ConfDeclarer d(DeclarePolicy::Editor);
    QString e;
    d.AddConfNode({Variant(QStringLiteral("FolderClosed")), Variant(QStringLiteral("FolderOpen"))},
                  QStringLiteral("Device 1"), QStringLiteral("./QOR5/QOR1"), ConfFolder, e, QString(), QString(),
                  Variant(), Variant(), false);
    for (int i = 0; i < 17; ++i)
        d.AddConfNode({Variant(QStringLiteral("x"))}, QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')),
                      QStringLiteral("./QOR5/QOR1"), ConfSheetStd, e, QString(), QStringLiteral("x"), Variant(),
                      Variant(), false);
    model.OpenConfNode(QStringLiteral("./QOR5/QOR1"), true, 0, false);
    EXPECT_FALSE(form->rowScroller()->isVisible());
    d.AddConfNode({Variant(QStringLiteral("x"))}, QStringLiteral("R17"), QStringLiteral("./QOR5/QOR1"), ConfSheetStd,
                  e, QString(), QStringLiteral("x"), Variant(), Variant(), false);
    model.OpenConfNode(QStringLiteral("./QOR5/QOR1"), true, 0, false);
    EXPECT_TRUE(form->rowScroller()->isVisible());
    EXPECT_EQ(form->rowScroller()->maximum(), 18);
    form->rowScroller()->setValue(5);
    EXPECT_EQ(model.selectedRow(), 4);
}

TEST_F(PropertyFormTest, IsPlacedBesideTheMainWindowInItsNormalStateElseCentred)
{
    form->hide();
    QWidget main;
    main.resize(300, 200);
    form->setMainWindow(&main);
    const QPoint beside(600 / 15, 800 / 15);
    auto centred = [this] {
        QRect frame = form->frameGeometry();
        frame.moveCenter(form->screen()->availableGeometry().center());
        return frame.topLeft();
    };

    struct Case
    {
        const char *name;
        bool shown;
        Qt::WindowStates state;
        bool besideMain;
    };
    const Case cases[] = {
        {"hidden", false, Qt::WindowNoState, false},
        {"minimised", true, Qt::WindowMinimized, false},
        {"maximised", true, Qt::WindowMaximized, false},
        {"normal", true, Qt::WindowNoState, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        main.hide();
        main.setWindowState(c.state);
        main.move(100, 120);
        if (c.shown) {
            main.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&main) || c.state == Qt::WindowMinimized);
        }
        form->move(5, 5);
        form->show();
        if (c.besideMain) {
            EXPECT_EQ(form->frameGeometry().topLeft(), main.frameGeometry().topLeft() + beside);
            EXPECT_FALSE(form->placeOnActivate());
        } else {
            EXPECT_EQ(form->frameGeometry().topLeft(), centred());
            // Placed again at the next activation.
            EXPECT_TRUE(form->placeOnActivate());
        }
        form->hide();
    }
}

TEST_F(PropertyFormTest, KeepsWhereTheUserPutItUntilTheCloseBoxHidesIt)
{
    form->hide();
    QWidget main;
    main.resize(300, 200);
    main.move(100, 120);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    form->setMainWindow(&main);
    form->show();
    ASSERT_FALSE(form->placeOnActivate());

    form->move(7, 9);
    QApplication::setActiveWindow(&main);
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(7, 9));

    // The close box hides the window while the main window is on show; shown
    // again it is beside the main window where that is now.
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->placeOnActivate());
    main.move(200, 150);
    form->show();
    EXPECT_EQ(form->frameGeometry().topLeft(), main.frameGeometry().topLeft() + QPoint(600 / 15, 800 / 15));
}

} // namespace
