// The save dialog of the configuration store on a file dialog.
#include "app/view/DialogConfStoreHost.h"

#include "core/view/ModalDialog.h"

#include <QDir>
#include <QFileInfo>

namespace qor {

DialogConfStoreHost::DialogConfStoreHost(ConfStoreHost &inner, QWidget *owner) : m_inner(inner), m_owner(owner) {}

std::optional<QString> DialogConfStoreHost::askSaveFileName(const QString &title, const QString &initialFolder,
                                                            const QString &filter, const QString &fileName)
{
    // "description|pattern" as the store writes it; the dialog shows the
    // description, which names the pattern.
    const QString description = filter.section(u'|', 0, 0);
    const QString start = QDir(initialFolder).filePath(QFileInfo(fileName).fileName());
    const QString chosen = ModalDialog::SaveFileName(m_owner, title, start, description);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

} // namespace qor
