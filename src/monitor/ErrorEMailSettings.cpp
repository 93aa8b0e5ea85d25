// The installed reader of the error e-mail settings.
#include "monitor/ErrorEMailSettings.h"

namespace qor {

namespace {

ErrorEMailSettingsReader &installedReader()
{
    static ErrorEMailSettingsReader reader;
    return reader;
}

} // namespace

ErrorEMailSettingsReader InstallErrorEMailSettingsReader(ErrorEMailSettingsReader reader)
{
    ErrorEMailSettingsReader previous = std::move(installedReader());
    installedReader() = std::move(reader);
    return previous;
}

ErrorEMailSettings ReadErrorEMailSettings()
{
    if (installedReader())
        return installedReader()();
    return ErrorEMailSettings();
}

} // namespace qor
