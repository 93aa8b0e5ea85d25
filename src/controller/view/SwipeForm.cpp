// The shared small dialog.
#include "controller/view/SwipeForm.h"

#include "core/EventLoop.h"
#include "core/view/ModalDialog.h"
#include "core/view/WidgetHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace qor {

namespace {

// Keeps one dialog for all callers, made by the first instance() and made anew after unload(). The
// buttons do not end the dialog; they and the close box set flags, which WaitForButton watches
// while it keeps events running. WaitForButton does not clear these flags, so one that is already
// set ends the wait at once. PushForm and PopForm save and restore the layout in a single slot, so
// a second push overwrites the first.
QPointer<SwipeForm> g_instance;

} // namespace

SwipeForm &SwipeForm::instance()
{
    if (!g_instance)
        g_instance = new SwipeForm;
    return *g_instance;
}

void SwipeForm::unload()
{
    // The guarded pointer turns null by itself, and deleting a null pointer does nothing, so
    // unloading twice is harmless.
    delete g_instance.data();
}

bool SwipeForm::loaded()
{
    return !g_instance.isNull();
}

SwipeForm::SwipeForm()
{
    setObjectName(QStringLiteral("SwipeForm"));
    setWindowTitle(DesignCaption());
    resize(360, 150);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 10, 340, 20);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(10, 35, 340, 20);
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(10, 60, 340, 20);
    SwipeTrack = new QLineEdit(this);
    SwipeTrack->setObjectName(QStringLiteral("SwipeTrack"));
    SwipeTrack->setGeometry(10, 60, 340, 22);
    SwipeProgress = new QProgressBar(this);
    SwipeProgress->setObjectName(QStringLiteral("SwipeProgress"));
    SwipeProgress->setGeometry(10, 88, 340, 16);
    SwipeProgress->setRange(0, 100);
    Cmd1 = new QPushButton(QStringLiteral("Ok"), this);
    Cmd1->setObjectName(QStringLiteral("Cmd1"));
    Cmd1->setGeometry(90, 112, 80, 28);
    Cmd2 = new QPushButton(QStringLiteral("Cancel"), this);
    Cmd2->setObjectName(QStringLiteral("Cmd2"));
    Cmd2->setGeometry(190, 112, 80, 28);
    // Each button clears the other's flag, so at most one is set and the last press counts.
    connect(Cmd1, &QPushButton::clicked, this, [this] {
        m_comd1 = true;
        m_comd2 = false;
    });
    connect(Cmd2, &QPushButton::clicked, this, [this] {
        m_comd2 = true;
        m_comd1 = false;
    });
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        // Centres on the area left free by task bars: with 1920 by 1040 at the origin, the 360 by
        // 150 dialog goes to 780, 445.
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    }
    SetTopMost(*this);
}

void SwipeForm::PushForm()
{
    m_saved.caption = windowTitle();
    m_saved.size = size();
    // isHidden() tells whether the control itself was hidden; isVisible() would be false for all
    // of them while the dialog is not shown.
    m_saved.check1 = !Check1->isHidden();
    m_saved.label1 = !Label1->isHidden();
    m_saved.label2 = !Label2->isHidden();
    m_saved.track = !SwipeTrack->isHidden();
    m_saved.cmd1 = !Cmd1->isHidden();
    m_saved.cmd2 = !Cmd2->isHidden();
    m_saved.progress = !SwipeProgress->isHidden();
    m_saved.track_ = SwipeTrack->geometry();
    m_saved.cmd1Left = Cmd1->x();
    m_saved.cmd1Width = Cmd1->width();
    m_saved.cmd1Top = Cmd1->y();
    m_saved.cmd2Left = Cmd2->x();
}

void SwipeForm::PopForm()
{
    setWindowTitle(m_saved.caption);
    resize(m_saved.size);
    Check1->setVisible(m_saved.check1);
    Label1->setVisible(m_saved.label1);
    Label2->setVisible(m_saved.label2);
    Label2->move(Label2->x(), m_saved.track_.top());
    SwipeTrack->setVisible(m_saved.track);
    SwipeTrack->setGeometry(m_saved.track_);
    Cmd1->setVisible(m_saved.cmd1);
    Cmd2->setVisible(m_saved.cmd2);
    Cmd1->setGeometry(m_saved.cmd1Left, m_saved.cmd1Top, m_saved.cmd1Width, Cmd1->height());
    // Cmd2 takes over the top and width saved from Cmd1; only its left edge is saved separately.
    Cmd2->setGeometry(m_saved.cmd2Left, m_saved.cmd1Top, m_saved.cmd1Width, Cmd2->height());
    SwipeProgress->setVisible(m_saved.progress);
}

void SwipeForm::WaitForButton(bool orCmd2)
{
    // Handlers run during the wait may delete the dialog, so the loop tests this pointer before it
    // reads a member.
    QPointer<SwipeForm> self(this);
    // The stop closes the box as its close box would.
    const ModalDialog::Wait waiting(*this);
    // Without orCmd2 a press of Cmd2 leaves the wait running, but closing the dialog ends it
    // either way.
    while (self && !m_closed && !m_comd1 && !(orCmd2 && m_comd2)) {
        QCoreApplication::processEvents();
        EventLoop::current().pump(100);
    }
}

void SwipeForm::closeEvent(QCloseEvent *event)
{
    // Closing stops a waiting user as if it had cancelled.
    m_closed = true;
    m_comd2 = true;
    m_comd1 = false;
    QDialog::closeEvent(event);
}

} // namespace qor
