// The program's modal dialogs while it stops: every dialog the windows ask
// is shown through here, so that a stop signal keeps nobody waiting. From
// the stop on, the dialogs that wait end as Escape would end them (a
// dialog's Cancel, a message box's Escape answer), and a dialog asked later
// is answered as cancelled without being shown; the caller goes on as after
// its user's Cancel.
#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace qor {

class ModalDialog
{
public:
    // Shows the dialog modally and returns its result, as QDialog::exec
    // does; while the program stops it is rejected unseen.
    static int Exec(QDialog &dialog);
    // A file to open or to save as, as QFileDialog's functions of the same
    // name ask: the start may name a folder or a file in it; empty when
    // cancelled.
    static QString OpenFileName(QWidget *owner, const QString &caption, const QString &start, const QString &filter);
    static QString SaveFileName(QWidget *owner, const QString &caption, const QString &start, const QString &filter);

    // A dialog that waits for its answer in a loop of its own instead of
    // Exec: while it is registered, the stop closes it (its close is its
    // Cancel), and its loop asks Stopping before it shows the dialog.
    class Wait
    {
    public:
        explicit Wait(QDialog &dialog);
        ~Wait();
        Wait(const Wait &) = delete;
        Wait &operator=(const Wait &) = delete;

    private:
        QDialog *m_dialog;
    };

    static bool Stopping();
    // Switched on, it ends every modal dialog on show and every registered
    // wait at once; their loops return once this call has.
    static void SetStopping(bool stopping);
};

} // namespace qor
