// The monitor's file-save dialog on the widget toolkit.
#include "monitor/view/MonFileDialogView.h"

#include "core/view/ModalDialog.h"
#include "monitor/MonLogFile.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace qor {

MonFileDialogView::MonFileDialogView(QWidget *owner) : MonFileDialog(owner), m_owner(owner) {}

QString MonFileDialogView::dialogFilter(const QString &filter)
{
    // Pairs of description and pattern; the description carries the pattern.
    const QStringList items = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i < items.size(); i += 2)
        out.append(items[i]);
    return out.join(QStringLiteral(";;"));
}

bool MonFileDialogView::showSave(SaveRequest &request)
{
    QFileDialog dialog(m_owner, request.title, LocalLogPath(request.initialFolder), dialogFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    dialog.selectFile(LocalLogPath(request.fileName));
    // A cancelled dialog keeps the preset name.
    if (ModalDialog::Exec(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        request.fileName = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    return true;
}

} // namespace qor
