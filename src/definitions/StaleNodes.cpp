// Removal of stale layer nodes.
#include "definitions/StaleNodes.h"

#include "xml/XmlConfigModule.h"
#include "definitions/DefinitionRun.h"
#include "xml/XmlDocClass.h"

#include <QStringList>

namespace qor {

int RemoveStaleChildNodes(const QString &path, const QString &configuredName)
{
    const QString config = QStringLiteral("CONFIG");
    // The names are taken in one pass before any test, so the tests cannot
    // change which children are looked at.
    const QStringList children = NodeChildNames(path);
    QStringList stale;
    XmlDocClass &doc = GetConfDoc();
    for (const QString &name : children) {
        if (name == config || name == configuredName)
            continue;
        const QString child = path + u'/' + name;
        if (!doc.SelectItemList(child + u'/' + config))
            stale.append(child);
    }
    for (const QString &child : std::as_const(stale))
        doc.RemoveItemSelection(child);
    return int(stale.size());
}

} // namespace qor
