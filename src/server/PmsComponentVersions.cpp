// Installed versions of the PMS data components.
#include "server/PmsComponentVersions.h"

#include <QHash>
#include <QStringList>

namespace qor {

// Looks up a component's version by ProgId, without regard to case, in three places: the
// overrides, then the environment setting, then the built-in list. The first place that names the
// ProgId decides, even when it gives an empty version, so an empty entry hides the built-in one.
// Unknown names give an empty text.
const QString BuiltInComponentVersion = QStringLiteral("8.14.9.0");

namespace {

QHash<QString, QString> &overrides()
{
    static QHash<QString, QString> table;
    return table;
}

const QStringList &knownProgIds()
{
    static const QStringList ids = {
        QStringLiteral("MorvaneQorAction.MorQorAction"), QStringLiteral("MorvaneDatabase.MorDatabase"),
        QStringLiteral("MorvanePostings.MorPostings"),   QStringLiteral("MorvaneGlobalStatus.mGlobalStatus"),
        QStringLiteral("morvaneMisc.MMisc")};
    return ids;
}

} // namespace

QString GetComDllVersion(const QString &progId)
{
    const QString key = progId.toLower();
    const auto it = overrides().constFind(key);
    if (it != overrides().constEnd())
        return *it;
    // The setting is read anew on each call. The first "=" splits a pair, so "A=1=2" gives A the
    // version "1=2".
    for (const QString &pair : qEnvironmentVariable("QOR5_PMS_COMPONENT_VERSIONS").split(u';', Qt::SkipEmptyParts)) {
        if (pair.section(u'=', 0, 0).trimmed().toLower() == key)
            return pair.section(u'=', 1).trimmed();
    }
    for (const QString &id : knownProgIds()) {
        if (id.toLower() == key)
            return BuiltInComponentVersion;
    }
    return QString();
}

// Keys are stored in lower case because the lookup lowers its own key too.
void SetComDllVersion(const QString &progId, const QString &version)
{
    if (progId.isEmpty())
        overrides().clear();
    else
        overrides().insert(progId.toLower(), version);
}

} // namespace qor
