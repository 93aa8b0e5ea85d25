// The installed versions of the PMS data components. They come from a
// setting, not from a registry: QOR5_PMS_COMPONENT_VERSIONS holds
// "ProgId=version" pairs separated by ";", a ProgId set to "" counts as not
// installed, and every component not named there has the version of the
// components this program carries. Tests set them with SetComDllVersion.
#pragma once

#include <QString>

namespace qor {

// The version of the components built into this program.
extern const QString BuiltInComponentVersion;

// The version of the component registered under the ProgId, "" when none.
QString GetComDllVersion(const QString &progId);
// Overrides the version of one ProgId ("" uninstalls it); an empty ProgId
// forgets every override.
void SetComDllVersion(const QString &progId, const QString &version);

} // namespace qor
