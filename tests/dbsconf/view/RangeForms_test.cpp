// The windows of the two range dialogs and the grid's pop-up menu: the
// controls mirror their models, typed numbers keep their digits, Apply hands
// the texts over, a close counts as not applied, and the menu shows the
// commands of the open view.
#include "dbsconf/DialPrefixList.h"
#include "dbsconf/view/IctsConfForm.h"
#include "dbsconf/view/IrmsConfForm.h"
#include "dbsconf/view/QOR5DbsConfForm.h"

#include "dbsconf/DbsEditorFixture.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace qor;
using namespace qor::test;

namespace {

// The dialog windows are built on models that Init has already filled, so they have to show that
// state at once and pass later edits back. The tests type and choose in the controls and then read
// the model and the window together, because the model may correct an entry and the window has to
// follow. After a window is done, the model's Apply tells whether it was applied or dismissed. The
// menu test uses a connected model instead and runs on both database backends.
TEST(IctsConfForm, MirrorsTheRangeAndHandsTheTextsOverOnApply)
{
    IctsRangeDialog model;
    model.setDialItems(DialPrefixItems(2, QString()));
    model.setDialStop(7);
    model.setDialStart(3);
    model.icttItems = {QStringLiteral("Inactive = \"\""), QStringLiteral("\"Day\" - ICTT_ID = 1")};
    model.ictt = model.icttItems.first();
    model.prfx = QStringLiteral("0");
    model.vipEnabled = false;
    int rows = 0;
    model.Init(rows, IctsRangeDialog::AddRange);
    IctsConfForm form(model);
    // Both ends count, so 3 to 7 makes five rows.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ICTS CAS configuration --> add range of 5 rows"));
    EXPECT_EQ(form.combo("cboDialStart")->currentIndex(), 3);
    EXPECT_EQ(form.combo("cboDialStop")->currentIndex(), 7);
    EXPECT_EQ(form.combo("cboCasType")->count(), 4);
    EXPECT_FALSE(form.frame("frmVip")->isEnabled());
    EXPECT_EQ(form.frame("frmIcttId")->title(), QStringLiteral("ICTT_ID"));
    EXPECT_EQ(form.combo("cboIcttId")->toolTip(),
              QStringLiteral("The reffernce to the TarifGroup in ICTT (ICTS_ICTT_ID)"));

    // A stop before the start pulls the start down, in the window too.
    form.combo("cboDialStop")->setCurrentIndex(2);
    EXPECT_EQ(model.dialStart(), 2);
    EXPECT_EQ(form.combo("cboDialStart")->currentIndex(), 2);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ICTS CAS configuration --> add range of 1 row"));

    form.text("txtPrfx")->setText(QStringLiteral("9"));
    form.combo("cboIcttId")->setCurrentIndex(1);
    QTest::mouseClick(form.applyButton(), Qt::LeftButton);
    EXPECT_TRUE(model.Apply());
    EXPECT_EQ(model.prfx, QStringLiteral("9"));
    EXPECT_EQ(model.ictt, QStringLiteral("\"Day\" - ICTT_ID = 1"));
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // A second window on the same model: rejecting it must undo the yes left by the first.
    IctsConfForm again(model);
    again.reject();
    EXPECT_FALSE(model.Apply());
}

// In duplicate mode the frame title shows, on a sample number, what the trimming, adding and
// suffix boxes would make of it, and it is updated with each edit.
TEST(IrmsConfForm, TypedNumbersKeepTheirDigitsAndTheExampleFollows)
{
    IrmsRangeDialog model;
    qint64 rows = 2;
    // The callback supplies the sample number. The type "BX" is split over two controls, B in the
    // list and X in the text box.
    model.Init(rows, [] { return Variant(QStringLiteral("0801")); }, IrmsRangeDialog::Duplicate, Variant(),
               Variant(QStringLiteral("BX")));
    IrmsConfForm form(model);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("IRMS duplicate --> modify selection of 2 rows"));
    // The form is never shown, so isVisible() would be false for every child; isVisibleTo() tells
    // whether the frame itself is hidden.
    EXPECT_FALSE(form.frame("FrameModifyDest")->isVisibleTo(&form));
    EXPECT_FALSE(form.frame("FrameStartStop")->isEnabled());
    EXPECT_EQ(form.combo("cboType")->currentText(), QStringLiteral("B"));
    EXPECT_EQ(form.text("txtType")->text(), QStringLiteral("X"));
    EXPECT_EQ(form.combo("cboCosAl")->count(), 4);
    EXPECT_EQ(form.frame("FrameModExt")->title(), QStringLiteral("ExtNum \"0801\"-->\"0801\""));

    form.text("txtLftTrm")->selectAll();
    // Anything but a digit is dropped while typing, so 8a0-1 leaves 801.
    QTest::keyClicks(form.text("txtLftTrm"), QStringLiteral("8a0-1"));
    EXPECT_EQ(form.text("txtLftTrm")->text(), QStringLiteral("801"));
    form.text("txtLftTrm")->selectAll();
    QTest::keyClicks(form.text("txtLftTrm"), QStringLiteral("1"));
    form.text("txtAdd")->selectAll();
    QTest::keyClicks(form.text("txtAdd"), QStringLiteral("5"));
    // One character cut from the left turns 0801 into 801, and adding 5 gives 806.
    EXPECT_EQ(form.frame("FrameModExt")->title(), QStringLiteral("ExtNum \"0801\"-->\"806\""));
    // A suffix that is no number: nothing is added and the box is disabled.
    QTest::keyClicks(form.text("txtSffx"), QStringLiteral("A"));
    // The 5 is still in its box but no longer counts: 801 just gets the A behind it.
    EXPECT_EQ(form.frame("FrameModExt")->title(), QStringLiteral("ExtNum \"0801\"-->\"801A\""));
    EXPECT_FALSE(form.text("txtAdd")->isEnabled());

    form.combo("cboIO")->setCurrentText(QStringLiteral("Out"));
    form.combo("cboWakAl")->setCurrentText(QStringLiteral("On"));
    form.combo("cboMask")->setCurrentText(QStringLiteral("2"));
    QTest::mouseClick(form.applyButton(), Qt::LeftButton);
    EXPECT_TRUE(model.Apply());
    EXPECT_EQ(model.io, QStringLiteral("Out"));
    EXPECT_EQ(model.rights[IrmsRangeDialog::Wak], QStringLiteral("On"));
    EXPECT_EQ(model.mask, QStringLiteral("2"));
    EXPECT_EQ(model.typeExtension, QStringLiteral("X"));

    IrmsConfForm again(model);
    again.reject();
    EXPECT_FALSE(model.Apply());
    // The suffix A typed into the first window is gone once the second has been rejected.
    EXPECT_TRUE(model.suffix().isEmpty());
}

// Here the rows come from the typed range and not from a selection: Init gets 0 rows and an empty
// callback, and the count follows the end box.
TEST(IrmsConfForm, TheRangeBoxesCountInTheAddMode)
{
    IrmsRangeDialog model;
    qint64 rows = 0;
    model.Init(rows, {}, IrmsRangeDialog::AddRange, Variant(), Variant(QStringLiteral("H")));
    IrmsConfForm form(model);
    EXPECT_TRUE(form.frame("FrameStartStop")->isEnabled());
    form.text("txtEnd")->selectAll();
    QTest::keyClicks(form.text("txtEnd"), QStringLiteral("81x0"));
    // The x is dropped, which leaves 810; the start stays as Init set it.
    EXPECT_EQ(form.text("txtEnd")->text(), QStringLiteral("810"));
    EXPECT_EQ(model.RowCount(), 10);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("IRMS add --> modify selection of 10 rows"));
}

// Adds nothing to the shared fixture; the class gives the suite a name of its own, under which it
// is instantiated for the backends.
class GridMenu : public DbsEditorFixture
{
};

// One window is taken through three views. prepareGridMenu is called again after each Connect,
// because the texts and states of the commands belong to the view open at that moment.
TEST_P(GridMenu, ShowsTheCommandsOfTheOpenView)
{
    QOR5DbsConfForm form(model);
    ASSERT_TRUE(model.Connect(connection, QStringLiteral("IRMS"), 1));
    form.prepareGridMenu();
    // Looks the command up by name each time, so no pointer is kept from one preparation to the
    // next. A QAction's isVisible() reports its own flag, so the menu need not be on screen.
    const auto action = [&](const char *name) { return form.gridMenu()->findChild<QAction *>(QLatin1String(name)); };
    EXPECT_EQ(action("mnuAddRec")->text(), QStringLiteral("Duplicate Row"));
    EXPECT_TRUE(action("mnuNewRec")->isVisible());
    EXPECT_EQ(action("mnuNewRec")->text(), QStringLiteral("Add House/Booth extensions"));
    EXPECT_FALSE(action("mnuImpRec")->isVisible());
    EXPECT_FALSE(action("mnuModRec")->isVisible());

    ASSERT_TRUE(model.Connect(connection, QStringLiteral("Y6_QOR_YRMS_ID"), 1));
    form.prepareGridMenu();
    // Rows of this view can be imported to IRMS, but neither duplicated nor deleted.
    EXPECT_FALSE(action("mnuAddRec")->isEnabled());
    EXPECT_FALSE(action("mnuDelRec")->isEnabled());
    EXPECT_TRUE(action("mnuImpRec")->isVisible());
    EXPECT_EQ(action("mnuImpRec")->text(), QStringLiteral("Import Row to IRMS"));

    // Delete through the menu: the current row of a plain view.
    ASSERT_TRUE(model.Connect(connection, QStringLiteral("ILAN"), 1));
    // With no click in the grid, the current row is set in the model; it is the row the delete
    // command takes.
    model.grid().setCurrentRow(rowOf(QStringLiteral("ILAN_ID"), 2));
    form.prepareGridMenu();
    action("mnuDelRec")->trigger();
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ILAN WHERE ILAN_ID = 2")), QStringLiteral("0"));
    // The neighbouring row must survive, which shows that only the current one was deleted.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ILAN WHERE ILAN_ID = 1")), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Backends, GridMenu, BothBackends(), BackendNamer());

} // namespace
