// The modal dialogs of the windowed program and the stop (see the header).
#include "core/view/ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

namespace qor {

namespace {

bool stopping = false;

// The dialogs that wait in loops of their own (a loop may outlive its
// dialog).
QList<QPointer<QDialog>> &waits()
{
    static QList<QPointer<QDialog>> dialogs;
    return dialogs;
}

// Ends a dialog as its user's Escape would: a message box with its escape
// button (its close does that), a waiting loop's dialog by its close, which
// is its Cancel, any other dialog by its reject.
void end(QDialog &dialog)
{
    if (waits().contains(&dialog) || qobject_cast<QMessageBox *>(&dialog)) {
        QPointer<QDialog> alive(&dialog);
        dialog.close();
        if (!alive || !alive->isVisible())
            return;
    }
    dialog.reject();
}

QString askFileName(QWidget *owner, const QString &caption, const QString &start, const QString &filter,
                    QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(owner, caption, start, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (ModalDialog::Exec(dialog) != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace

int ModalDialog::Exec(QDialog &dialog)
{
    if (stopping) {
        dialog.reject();
        return dialog.result();
    }
    return dialog.exec();
}

QString ModalDialog::OpenFileName(QWidget *owner, const QString &caption, const QString &start,
                                  const QString &filter)
{
    return askFileName(owner, caption, start, filter, QFileDialog::AcceptOpen);
}

QString ModalDialog::SaveFileName(QWidget *owner, const QString &caption, const QString &start,
                                  const QString &filter)
{
    return askFileName(owner, caption, start, filter, QFileDialog::AcceptSave);
}

ModalDialog::Wait::Wait(QDialog &dialog) : m_dialog(&dialog)
{
    waits().append(&dialog);
    // Its loop has not run yet: closed before it is ever drawn.
    if (stopping)
        end(dialog);
}

ModalDialog::Wait::~Wait()
{
    waits().removeIf([this](const QPointer<QDialog> &dialog) { return !dialog || dialog == m_dialog; });
}

bool ModalDialog::Stopping()
{
    return stopping;
}

void ModalDialog::SetStopping(bool stop)
{
    stopping = stop;
    if (!stop)
        return;
    // Every dialog that waits: the modal ones on show, whoever asked them
    // (Qt's own file dialogs ask boxes too), and the registered loops.
    QList<QPointer<QDialog>> waiting;
    for (const QPointer<QDialog> &dialog : waits())
        if (dialog)
            waiting.append(dialog);
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible() && dialog->isModal()
                                                             && !waiting.contains(dialog))
            waiting.append(dialog);
    // The innermost first, so that a dialog asked from within another one
    // has answered before the one that asked it ends.
    QList<QDialog *> ended;
    while (auto *top = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        if (!waiting.contains(top) || ended.contains(top))
            break;
        ended.append(top);
        end(*top);
    }
    for (const QPointer<QDialog> &dialog : waiting)
        if (dialog && !ended.contains(dialog.data()))
            end(*dialog);
}

} // namespace qor
