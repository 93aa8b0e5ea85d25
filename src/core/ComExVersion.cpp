// Version check of the component layer.
#include "core/ComExVersion.h"

#include "core/FileVersion.h"

namespace qor {

const QString ComExMinVersion = QStringLiteral("7.6.6.0");

QString GetComExVersion()
{
    return ComExMinVersion;
}

bool CheckComExVer(const QString &psVersion, QString &psMessage)
{
    if (CompareVersion(psVersion, ComExMinVersion) >= 0)
        return true;
    psMessage = QStringLiteral("Not matching Qor5ComEx.dll(V") + psVersion
        + QStringLiteral(") version detected, the currently valid version is V") + ComExMinVersion
        + QStringLiteral(".");
    return false;
}

} // namespace qor
