// The windowed program's message boxes: the style bits choose the buttons,
// the icon and the default button, the button pressed is the answer, and a
// box closed with Escape answers as its cancelling button, as does every box
// while the program stops.
#include "core/view/MessageBoxPrompt.h"
#include "core/view/ModalDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Runs what the box on show should be done with once it is up.
void whenBoxShows(std::function<void(QMessageBox &)> act)
{
    // messageBox does not return until its box is closed, so this must be called first. The timer
    // then fires inside the box's own event loop and looks every 10 ms for a visible modal message
    // box.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before act runs, because act may bring events to be processed again and a second
        // tick would run it twice. The timer has no parent and is inside its own signal here, so
        // it is deleted later and not at once.
        poll->stop();
        poll->deleteLater();
        act(*box);
    });
    poll->start();
}

TEST(MessageBoxPromptTest, TheStyleChoosesButtonsIconAndDefaultAndThePressedButtonAnswers)
{
    struct Case
    {
        int style;
        QList<QMessageBox::StandardButton> buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton press;
        int answer;
    };
    using B = QMessageBox;
    // The style is a sum of three parts: the lowest digit picks the buttons, multiples of 16 the
    // icon, and 256 or 512 the second or third button as default. So 562 is 512 + 48 + 2: Abort,
    // Retry and Ignore, the warning icon, and the third button as default. 309 is 256 + 48 + 5:
    // Retry and Cancel with the second as default.
    const Case cases[] = {
        {0, {B::Ok}, B::Ok, B::NoIcon, B::Ok, UserPrompt::Ok},
        {1 + 64, {B::Ok, B::Cancel}, B::Ok, B::Information, B::Cancel, UserPrompt::Cancel},
        // The builder's configuration error: Ignore is the default.
        {562, {B::Abort, B::Retry, B::Ignore}, B::Ignore, B::Warning, B::Retry, UserPrompt::Retry},
        {306, {B::Abort, B::Retry, B::Ignore}, B::Retry, B::Warning, B::Ignore, UserPrompt::Ignore},
        {3 + 32, {B::Yes, B::No, B::Cancel}, B::Yes, B::Question, B::No, UserPrompt::No},
        {36, {B::Yes, B::No}, B::Yes, B::Question, B::Yes, UserPrompt::Yes},
        // The load error: Retry and Cancel, Cancel the default.
        {309, {B::Retry, B::Cancel}, B::Cancel, B::Warning, B::Retry, UserPrompt::Retry},
        {53, {B::Retry, B::Cancel}, B::Retry, B::Warning, B::Cancel, UserPrompt::Cancel},
        {16, {B::Ok}, B::Ok, B::Critical, B::Ok, UserPrompt::Ok},
        // A default beyond the buttons is the first.
        {4 + 512, {B::Yes, B::No}, B::Yes, B::NoIcon, B::No, UserPrompt::No},
    };
    QWidget owner;
    owner.show();
    MessageBoxPrompt prompt(&owner);
    for (const Case &c : cases) {
        QList<QMessageBox::StandardButton> shown;
        QMessageBox::StandardButton preset = B::NoButton;
        QMessageBox::Icon icon = B::NoIcon;
        QString text, title;
        // The box is looked at while it is up, as only the answer is left once messageBox returns.
        // Capturing the loop's variables by reference works because the call below does not return
        // before the box has ended.
        whenBoxShows([&](QMessageBox &box) {
            for (QAbstractButton *b : box.buttons())
                shown << box.standardButton(b);
            preset = box.standardButton(box.defaultButton());
            icon = box.icon();
            text = box.text();
            title = box.windowTitle();
            // In the rows with several buttons, except 36, the button pressed is not the default,
            // so an answer taken from the default would show up as wrong.
            QTest::mouseClick(box.button(c.press), Qt::LeftButton);
        });
        const int answer
            = prompt.messageBox(QStringLiteral("Line 1\r\nLine 2"), c.style, QStringLiteral("Error in [QOR5MDI]"));
        EXPECT_EQ(answer, c.answer) << c.style;
        // The box lists its buttons in an order of its own, which need not be that of the table,
        // so both lists are sorted and compared as sets.
        std::sort(shown.begin(), shown.end());
        QList<QMessageBox::StandardButton> expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected) << c.style;
        EXPECT_EQ(preset, c.defaultButton) << c.style;
        EXPECT_EQ(icon, c.icon) << c.style;
        EXPECT_EQ(title, QStringLiteral("Error in [QOR5MDI]"));
        // Only the start is compared, which leaves open how the line break is passed on to the
        // box.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Line 1")));
    }
}

TEST(MessageBoxPromptTest, EscapeAnswersAsTheCancellingButtonAndANegativeStyleShowsNothing)
{
    struct Case
    {
        int style;
        int answer;
    };
    // Styles 0 to 5 go through the button sets without icon or default bits. Where there is no
    // Cancel, Escape still has an answer: Abort for 2, No for 4 and the single Ok for 0.
    const Case cases[] = {{0, UserPrompt::Ok},     {1, UserPrompt::Cancel}, {2, UserPrompt::Abort},
                          {3, UserPrompt::Cancel}, {4, UserPrompt::No},     {5, UserPrompt::Cancel}};
    MessageBoxPrompt prompt;
    for (const Case &c : cases) {
        whenBoxShows([](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); });
        EXPECT_EQ(prompt.messageBox(QStringLiteral("Text"), c.style, QStringLiteral("Title")), c.answer) << c.style;
    }
    // No whenBoxShows is set up for this call, so a box that did appear would wait with nothing to
    // close it.
    EXPECT_EQ(prompt.messageBox(QStringLiteral("Text"), -1, QStringLiteral("Title")), UserPrompt::NoBox);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(MessageBoxPromptTest, WhileTheProgramStopsAWaitingBoxAndEveryLaterOneAnswerAsEscapeWould)
{
    struct Case
    {
        int style;
        int answer;
    };
    // The Escape answers, whatever button is the default.
    const Case cases[] = {{0, UserPrompt::Ok},     {1 + 256, UserPrompt::Cancel}, {562, UserPrompt::Abort},
                          {3, UserPrompt::Cancel}, {36, UserPrompt::No},          {309, UserPrompt::Cancel}};
    QWidget owner;
    owner.show();
    MessageBoxPrompt prompt(&owner);
    for (const Case &c : cases) {
        int later = 0;
        bool laterShown = false;
        // Runs while the outer messageBox call is still waiting, so the second question is asked
        // from inside the first. Both answers are compared after the outer call has returned.
        whenBoxShows([&](QMessageBox &) {
            // Nothing presses a button in the waiting box; this switch alone has to end it. It
            // holds for the whole program and not just for this prompt.
            ModalDialog::SetStopping(true);
            // Asked while the program stops: answered without a box.
            later = prompt.messageBox(QStringLiteral("Later"), c.style, QStringLiteral("Title"));
            // The waiting box may still be among the top-level windows at this point, so only a
            // visible box with the text "Later" counts.
            for (QWidget *w : QApplication::topLevelWidgets())
                laterShown = laterShown
                             || (w->isVisible() && qobject_cast<QMessageBox *>(w)
                                 && static_cast<QMessageBox *>(w)->text() == QStringLiteral("Later"));
        });
        EXPECT_EQ(prompt.messageBox(QStringLiteral("Waiting"), c.style, QStringLiteral("Title")), c.answer) << c.style;
        EXPECT_EQ(later, c.answer) << c.style;
        EXPECT_FALSE(laterShown) << c.style;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Without this the box of the next row would be answered unseen, and its timer would go on
        // polling for a box that never comes.
        ModalDialog::SetStopping(false);
    }
    // Once the stop is over, boxes wait for their answer again.
    whenBoxShows([](QMessageBox &box) { QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton); });
    // Escape would give No for style 4, so Yes shows that the box really waited for the click.
    EXPECT_EQ(prompt.messageBox(QStringLiteral("Text"), 4, QStringLiteral("Title")), UserPrompt::Yes);
}

} // namespace
