// The simulation's windows.
#include "simulator/view/SimUserInputView.h"

#include "controller/view/SwipeForm.h"
#include "core/view/ModalDialog.h"
#include "simulator/view/RecForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace qor {

// Puts the simulation's prompts on the screen, with a RecForm for editing a record and the shared
// SwipeForm for a card swipe. EditRecord creates its window, waits while events run and deletes it
// again. ShowSwipe takes the shared dialog with PushForm and HideSwipe returns it with PopForm;
// m_swipeShown keeps these two paired. The swipe calls in between touch the dialog only while it
// is loaded.
SimUserInputView::SimUserInputView() = default;

SimUserInputView::~SimUserInputView()
{
    delete m_recForm.data();
}

QString SimUserInputView::EditRecord(const QString &text)
{
    // One window serves every driver; a second entry while it is open
    // gets no window of its own and sends nothing, nor does one asked while
    // the program stops.
    if (m_recForm || ModalDialog::Stopping())
        return QString();
    // Set before the wait, so that a call arriving through its events finds the window open.
    m_recForm = new RecForm;
    RecForm *form = m_recForm;
    form->show();
    form->cmbSend->setFocus();
    form->RecText->setPlainText(text);
    const QString result = form->WaitForText();
    // The pointer is null if the window was already destroyed during the wait, and deleting null
    // does nothing.
    delete m_recForm.data();
    return result;
}

bool SimUserInputView::ShowSwipe(const QString &caption)
{
    SwipeForm &box = SwipeForm::instance();
    // Repeated calls refresh the dialog but push it only once.
    if (!m_swipeShown) {
        box.PushForm();
        m_swipeShown = true;
    }
    box.setWindowTitle(SwipeForm::DesignCaption() + caption);
    box.Label1->setText(caption);
    box.Label1->show();
    box.Label2->hide();
    box.Check1->hide();
    box.Cmd1->hide();
    box.Cmd2->hide();
    box.SwipeTrack->clear();
    box.SwipeTrack->show();
    box.SwipeProgress->setValue(0);
    box.SwipeProgress->show();
    box.show();
    box.activateWindow();
    box.SwipeTrack->setFocus();
    return true;
}

QString SimUserInputView::SwipeTrack() const
{
    return SwipeForm::loaded() ? SwipeForm::instance().SwipeTrack->text() : QString();
}

void SimUserInputView::ClearSwipeTrack()
{
    if (SwipeForm::loaded())
        SwipeForm::instance().SwipeTrack->clear();
}

void SimUserInputView::SetSwipeProgress(int value)
{
    if (SwipeForm::loaded())
        SwipeForm::instance().SwipeProgress->setValue(value);
}

void SimUserInputView::HideSwipe()
{
    if (!SwipeForm::loaded())
        return;
    SwipeForm &box = SwipeForm::instance();
    box.hide();
    if (m_swipeShown)
        box.PopForm();
    m_swipeShown = false;
    SwipeForm::unload();
}

} // namespace qor
