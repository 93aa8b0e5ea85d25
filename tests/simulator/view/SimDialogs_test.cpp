// The simulation's windows: the record-entry window with its request-type
// calculator, and the card swipe typed into the shared small dialog while
// the simulated payment partner waits for it.
#include "simulator/SimDriverStage.h"

#include "controller/view/SwipeForm.h"
#include "simulator/view/RecForm.h"
#include "simulator/view/SimUserInputView.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Walks the rows from top to bottom, so the result is in list order whatever order the items were
// picked in.
QStringList selectedItems(const RecForm &form)
{
    QStringList items;
    for (int i = 0; i < form.lstReqType->count(); ++i)
        if (form.lstReqType->item(i)->isSelected())
            items << form.lstReqType->item(i)->text();
    return items;
}

QStringList listItems(const RecForm &form)
{
    QStringList items;
    for (int i = 0; i < form.lstReqType->count(); ++i)
        items << form.lstReqType->item(i)->text();
    return items;
}

// RequestType 3 is 1 + 2, the first two bits of the LinkEnd list. RequestType2 begins with the
// same letters, so a search that matched only the start of the name could touch the wrong
// attribute.
const QString LinkEndRecord = QStringLiteral(
    "<LinkEnd xmlns=\"x-schema:LinkEndSchema_O\" Date=\"261219\" RequestType=\"3\" Other=\"x\" RequestType2=\"\"/>");

TEST(RecFormTest, StartsOnTheFirstActionAndWaits)
{
    RecForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Record Edit for SimMode"));
    EXPECT_EQ(form.cboActType->currentText(), QStringLiteral("LinkEnd"));
    EXPECT_FALSE(form.SendNow());
    EXPECT_TRUE(form.lstReqType->isHidden());
}

TEST(RecFormTest, TheRecordTextChoosesActionAndRequestType)
{
    RecForm form;
    form.show();
    // The form already starts on LinkEnd, so another action is set first; otherwise the check
    // below would pass even if the record text were ignored.
    form.cboActType->setEditText(QStringLiteral("GuestIn"));
    form.RecText->setPlainText(LinkEndRecord);
    EXPECT_EQ(form.cboActType->currentText(), QStringLiteral("LinkEnd"));
    EXPECT_EQ(listItems(form), QStringList({"LeShutDown = 1", "LeRestart = 2", "LeSoft = 4", "LeHard = 8"}));
    EXPECT_EQ(form.cboReqType->currentText(), QStringLiteral("3"));
    EXPECT_EQ(selectedItems(form), QStringList({"LeShutDown = 1", "LeRestart = 2"}));
}

TEST(RecFormTest, PickedBitsAreWrittenIntoTheFirstRequestType)
{
    RecForm form;
    form.show();
    form.RecText->setPlainText(LinkEndRecord);
    // The list is hidden at first and must be open before the mouse clicks below can be aimed at
    // its rows.
    form.ToggleReqTypeList();
    ASSERT_TRUE(form.lstReqType->isVisible());
    // LeShutDown stays picked, LeRestart is dropped and LeHard is clicked.
    QListWidget *list = form.lstReqType;
    // Each click flips one bit: from 3 (1 + 2), the click on row 1 takes away 2 and leaves 1, and
    // the click on row 3 adds 8, which gives 9.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
    EXPECT_EQ(form.cboReqType->currentText(), QStringLiteral("9"));
    // The neighbouring attributes are part of the expected text, which proves that only the first
    // RequestType was rewritten.
    EXPECT_TRUE(form.RecText->toPlainText().contains(QStringLiteral("RequestType=\"9\" Other=\"x\" RequestType2=\"\"")))
        << form.RecText->toPlainText().toStdString();
}

TEST(RecFormTest, ATypedNumberSelectsItsBits)
{
    RecForm form;
    form.show();
    form.cboActType->setEditText(QStringLiteral("LinkEnd"));
    // 6 is 2 + 4, so the second and third rows are selected and the first and last are not.
    form.cboReqType->setEditText(QStringLiteral("6"));
    EXPECT_EQ(selectedItems(form), QStringList({"LeRestart = 2", "LeSoft = 4"}));
    // Text that is not a number clears the earlier selection instead of leaving the bits of 6
    // picked.
    form.cboReqType->setEditText(QStringLiteral("x"));
    EXPECT_TRUE(selectedItems(form).isEmpty());
}

TEST(RecFormTest, TheDropDownShowsAndHidesTheListWithinTheWindow)
{
    RecForm form;
    form.show();
    form.cboActType->setEditText(QStringLiteral("LinkEnd"));
    // showPopup works as a toggle here: the first call opens the separate list, the second one
    // hides it again.
    form.cboReqType->showPopup();
    EXPECT_TRUE(form.lstReqType->isVisible());
    EXPECT_LE(form.lstReqType->height(), form.contentsRect().height() - form.cboReqType->height());
    // QRect::bottom is top + height - 1, so the 1 is added to get the first pixel row below the
    // list. A list at y 100 with height 50 has bottom 149 and must meet a combo box at y 150.
    EXPECT_EQ(form.lstReqType->geometry().bottom() + 1, form.cboReqType->y());
    form.cboReqType->showPopup();
    EXPECT_FALSE(form.lstReqType->isVisible());
}

TEST(RecFormTest, ATooShortWindowMovesNothing)
{
    RecForm form;
    // A visible widget gets its resize event at once, while a hidden one gets it only when shown,
    // so the positions can be checked right after each resize.
    form.show();
    const QPoint send = form.cmbSend->pos();
    // With only 10 pixels more than the button's height the layout is left as it was; at 300 the
    // button goes to the lower edge and the text fills the space above it.
    form.resize(form.width(), form.cmbSend->height() + 10);
    EXPECT_EQ(form.cmbSend->pos(), send);
    form.resize(form.width(), 300);
    EXPECT_EQ(form.cmbSend->y(), form.contentsRect().height() - form.cmbSend->height());
    EXPECT_EQ(form.RecText->height(), form.cmbSend->y());
}

TEST(RecFormTest, CancelAndCloseEmptyTheRecord)
{
    // Each way of leaving gets a new form, so the flag set by the first pass cannot satisfy the
    // second.
    for (bool close : {false, true}) {
        RecForm form;
        form.show();
        form.RecText->setPlainText(LinkEndRecord);
        if (close)
            form.close();
        else
            QTest::mouseClick(form.cmbCancel, Qt::LeftButton);
        EXPECT_TRUE(form.SendNow());
        EXPECT_TRUE(form.RecText->toPlainText().isEmpty());
    }
    RecForm form;
    form.show();
    form.RecText->setPlainText(QStringLiteral("edited text\n"));
    // The click comes before WaitForText because nothing in the test could press the button during
    // the wait. The text must come back unchanged, with its final newline.
    QTest::mouseClick(form.cmbSend, Qt::LeftButton);
    EXPECT_EQ(form.WaitForText(), QStringLiteral("edited text\n"));
}

TEST(SwipeFormTest, ButtonsAndLayoutComeBack)
{
    SwipeForm &box = SwipeForm::instance();
    EXPECT_FALSE(box.Comd1());
    EXPECT_FALSE(box.Comd2());
    // Both buttons are clicked in turn and only the second reads as pressed afterwards: the last
    // click wins.
    QTest::mouseClick(box.Cmd1, Qt::LeftButton);
    QTest::mouseClick(box.Cmd2, Qt::LeftButton);
    EXPECT_FALSE(box.Comd1());
    EXPECT_TRUE(box.Comd2());

    // PushForm must come before the changes, since PopForm brings back the state that was current
    // at the push.
    box.PushForm();
    const QString caption = box.windowTitle();
    const QRect track = box.SwipeTrack->geometry();
    const QRect cmd1 = box.Cmd1->geometry();
    box.setWindowTitle(QStringLiteral("changed"));
    box.Cmd1->setGeometry(1, 2, 30, cmd1.height());
    box.Cmd2->setGeometry(40, 50, 60, box.Cmd2->height());
    box.SwipeTrack->setGeometry(0, 0, 10, track.height());
    box.SwipeProgress->hide();
    box.PopForm();
    EXPECT_EQ(box.windowTitle(), caption);
    EXPECT_EQ(box.SwipeTrack->geometry(), track);
    EXPECT_EQ(box.Cmd1->geometry(), cmd1);
    // Cmd2 is measured against the old rectangle of Cmd1, because after PopForm both buttons share
    // one row and one width.
    EXPECT_EQ(box.Cmd2->width(), cmd1.width());
    EXPECT_EQ(box.Cmd2->y(), cmd1.y());
    EXPECT_EQ(box.Label2->y(), track.y());
    // isHidden looks at the widget's own flag, so the check holds even while the dialog itself is
    // not on the screen.
    EXPECT_FALSE(box.SwipeProgress->isHidden());

    // A reloaded dialog starts with both results cleared.
    SwipeForm::unload();
    EXPECT_FALSE(SwipeForm::loaded());
    EXPECT_FALSE(SwipeForm::instance().Comd2());
    // The instance call above created the dialog again. It is unloaded so that the next test,
    // which asks whether the dialog is loaded, does not find this one.
    SwipeForm::unload();
}

class SwipeDialogTest : public SimDriverTest
{
protected:
    SwipeDialogTest() : SimDriverTest(SimConfig(QStringLiteral("SIM_EFT"))) {}
    SimUserInputView input;
};

// The posted step is queued first and runs while send waits for the card, so it finds the dialog
// open. It types the header, and the signal of the emptied box then types the track from within
// that step.
TEST_F(SwipeDialogTest, ACardTypedIntoTheDialogReachesTheReply)
{
    install(&input);
    start(QStringLiteral("QOR1"), 0);
    QString caption;
    bool typed = false;
    // The reader types the header, the dialog empties its box, then the
    // reader types the track and its end.
    loop.post([&] {
        // A failed ASSERT leaves only this lambda, not the test; the empty caption then fails the
        // check after send as well.
        ASSERT_TRUE(SwipeForm::loaded());
        SwipeForm &box = SwipeForm::instance();
        caption = box.windowTitle();
        QObject::connect(box.SwipeTrack, &QLineEdit::textChanged, box.SwipeTrack, [&](const QString &t) {
            if (t.isEmpty() && !typed) {
                // Set before the typing starts, so a later emptying of the box does not type the
                // track a second time.
                typed = true;
                QTest::keyClicks(box.SwipeTrack, QStringLiteral("TRACK3DATA?"));
            }
        });
        QTest::keyClicks(box.SwipeTrack, QStringLiteral("%B:"));
    });
    send(QStringLiteral("<CcSettl xmlns=\"x-schema:CcSettlSchema_O\" CreditcardNum=\"6712345678901234\" "
                        "ExpyDate=\"1299\" GuestNum=\"77\" SequenceNum=\"12\" TotalAmount=\"10\" WSNum=\"3\"/>"));
    EXPECT_EQ(caption, QStringLiteral("QOR5: Please swipe the card !"));
    EXPECT_TRUE(typed);
    EXPECT_FALSE(SwipeForm::loaded());
    ASSERT_EQ(sink.roots(), QStringList{QStringLiteral("CcSettl")});
    // The question mark only ends the track and is not part of the value in the reply.
    EXPECT_EQ(RootAttr(sink.received[0], QStringLiteral("Track3")), QStringLiteral("TRACK3DATA"));
}

} // namespace
