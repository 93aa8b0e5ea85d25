// The windowed program's dialogs while it stops: a dialog that waits ends as
// Escape would end it (its reject, a box's escape button, the close of a
// dialog waiting in its own loop), innermost first, and a dialog asked after
// the stop is answered as cancelled without being shown.
#include "core/view/ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "support/DialogShowCounter.h"

using namespace qor;

namespace {

using ShowCounter = qortest::DialogShowCounter;

// A dialog whose Cancel has an effect of its own, as the range dialogs'.
class CountingDialog : public QDialog
{
public:
    int rejects = 0;
    void reject() override
    {
        ++rejects;
        QDialog::reject();
    }
};

// Runs act on the modal dialog once it is on show.
void whenModalShows(std::function<void(QDialog &)> act)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start(10);
}

class ModalDialogTest : public ::testing::Test
{
protected:
    void TearDown() override { ModalDialog::SetStopping(false); }
};

TEST_F(ModalDialogTest, AWaitingDialogIsRejectedAndOneAskedLaterIsRejectedUnseen)
{
    CountingDialog waiting;
    CountingDialog later;
    int laterResult = -1;
    int laterShown = -1;
    whenModalShows([&](QDialog &) {
        ModalDialog::SetStopping(true);
        ShowCounter shows;
        laterResult = ModalDialog::Exec(later);
        laterShown = shows.shown;
    });
    EXPECT_EQ(ModalDialog::Exec(waiting), QDialog::Rejected);
    EXPECT_EQ(waiting.rejects, 1);
    EXPECT_FALSE(waiting.isVisible());
    EXPECT_EQ(laterResult, QDialog::Rejected);
    EXPECT_EQ(later.rejects, 1);
    EXPECT_EQ(laterShown, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Once the stop is over a dialog waits for its answer again.
    ModalDialog::SetStopping(false);
    CountingDialog again;
    whenModalShows([](QDialog &dialog) { dialog.accept(); });
    EXPECT_EQ(ModalDialog::Exec(again), QDialog::Accepted);
    EXPECT_EQ(again.rejects, 0);
}

TEST_F(ModalDialogTest, ABoxAskedFromWithinADialogAnswersItsEscapeFirstAndTheDialogStaysCancelled)
{
    // As a save dialog asks whether to overwrite: only "No" keeps it from
    // accepting, so a box that ended without its escape answer would let
    // the stopped dialog accept after all.
    CountingDialog outer;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    bool innerEndedFirst = false;
    auto *ok = new QPushButton(QStringLiteral("OK"), &outer);
    QObject::connect(ok, &QPushButton::clicked, &outer, [&] {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Save"), QStringLiteral("Overwrite?"),
                        QMessageBox::Yes | QMessageBox::No, &outer);
        QObject::connect(&box, &QDialog::finished, &box, [&] { innerEndedFirst = outer.isVisible(); });
        answer = QMessageBox::StandardButton(ModalDialog::Exec(box));
        if (answer == QMessageBox::No)
            return;
        outer.accept();
    });
    whenModalShows([&](QDialog &) {
        whenModalShows([&](QDialog &box) {
            EXPECT_TRUE(qobject_cast<QMessageBox *>(&box));
            ModalDialog::SetStopping(true);
        });
        ok->click();
    });
    EXPECT_EQ(ModalDialog::Exec(outer), QDialog::Rejected);
    EXPECT_EQ(answer, QMessageBox::No);
    EXPECT_TRUE(innerEndedFirst);
    EXPECT_EQ(outer.rejects, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A dialog that waits in a loop of its own, its close being its Cancel.
class LoopDialog : public QDialog
{
public:
    bool cancelled = false;
    bool sent = false;
    // True once sent, false when cancelled.
    bool waitForAnswer()
    {
        const ModalDialog::Wait waiting(*this);
        while (!sent && !cancelled)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return sent;
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        cancelled = true;
        QDialog::closeEvent(event);
    }
};

TEST_F(ModalDialogTest, ADialogWaitingInItsOwnLoopIsClosedAsItsCancel)
{
    LoopDialog dialog;
    dialog.show();
    QTimer::singleShot(20, [] { ModalDialog::SetStopping(true); });
    EXPECT_FALSE(dialog.waitForAnswer());
    EXPECT_TRUE(dialog.cancelled);
    EXPECT_FALSE(dialog.isVisible());

    // One that starts waiting after the stop does not wait at all.
    LoopDialog later;
    later.show();
    EXPECT_FALSE(later.waitForAnswer());
    EXPECT_TRUE(later.cancelled);
}

TEST_F(ModalDialogTest, TheFileDialogsAreCancelledAndAskedAgainAfterTheStopAnswerEmpty)
{
    for (const bool save : {false, true}) {
        const auto ask = [save] {
            return save ? ModalDialog::SaveFileName(nullptr, QStringLiteral("Save"), QDir::tempPath(),
                                                    QStringLiteral("Logs (*.txt)"))
                        : ModalDialog::OpenFileName(nullptr, QStringLiteral("Open"), QDir::tempPath(),
                                                    QStringLiteral("Logs (*.txt)"));
        };
        QString later = QStringLiteral("unasked");
        int laterShown = -1;
        QString shownTitle;
        whenModalShows([&](QDialog &dialog) {
            shownTitle = dialog.windowTitle();
            ModalDialog::SetStopping(true);
            ShowCounter shows;
            later = ask();
            laterShown = shows.shown;
        });
        EXPECT_EQ(ask(), QString()) << save;
        EXPECT_EQ(shownTitle, save ? QStringLiteral("Save") : QStringLiteral("Open"));
        EXPECT_EQ(later, QString()) << save;
        EXPECT_EQ(laterShown, 0) << save;
        ModalDialog::SetStopping(false);
    }
}

} // namespace
