// The one small reusable dialog of the program: a prompt with a text field
// that a keyboard card reader types into, a progress bar and two buttons.
// The link simulator asks for a card swipe in it and the object windows show
// their version box in it. Each user reshapes it, shows it without blocking,
// polls Comd1 and Comd2 while letting events run, and puts it back with
// PopForm.
#pragma once

#include <QDialog>
#include <QRect>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace qor {

class SwipeForm : public QDialog
{
    Q_OBJECT
public:
    // The one instance, created (centred, on top, both results cleared) on
    // first use.
    static SwipeForm &instance();
    // Unloads the instance; the next use loads a new one.
    static void unload();
    static bool loaded();

    void PushForm();
    void PopForm();
    bool Comd1() const { return m_comd1; }
    bool Comd2() const { return m_comd2; }

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QCheckBox *Check1 = nullptr;
    QLineEdit *SwipeTrack = nullptr;
    QProgressBar *SwipeProgress = nullptr;
    QPushButton *Cmd1 = nullptr;
    QPushButton *Cmd2 = nullptr;

    // The caption the dialog was designed with.
    static QString DesignCaption() { return QStringLiteral("QOR5: "); }

    // Waits, letting events run in 100 ms steps, until Cmd1 (or, with
    // orCmd2, Cmd2) was clicked or the dialog was closed.
    void WaitForButton(bool orCmd2);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    SwipeForm();

    struct Layout
    {
        QString caption;
        QSize size;
        bool check1 = false, label1 = false, label2 = false, track = false, cmd1 = false, cmd2 = false,
             progress = false;
        QRect track_;
        int cmd1Left = 0, cmd1Width = 0, cmd1Top = 0, cmd2Left = 0;
    };
    Layout m_saved;
    bool m_comd1 = false;
    bool m_comd2 = false;
    bool m_closed = false;
};

} // namespace qor
