// The per-user settings of the program: texts addressed by application name,
// section and numbered key, kept across runs in an INI file in the user's
// configuration folder. The main window keeps its position there, the
// monitors their last log files and some drivers their sequence numbers.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

// The folder that holds the settings files: the folder set by
// SetSettingsFolder, else "Qor5" in the user's configuration folder.
QString SettingsFolder();
// Points the settings at another folder (tests use a temporary one); an
// empty text restores the user's configuration folder.
void SetSettingsFolder(const QString &folder);

// A name as one INI group or key: "%", "/" and "\" are written as %XX, so a
// configuration path stays one name and reads back as it was; the empty
// name is "@", and a leading "@" is written as %40.
QString SettingsName(const QString &name);
// The name that SettingsName wrote.
QString SettingsNameDecoded(const QString &stored);

// Replaces list with the values of the section, keys in numeric order (keys
// that are no number after them); with reverse, the last value comes first.
// False, with list untouched, when the section holds no value.
bool ReadSettingList(const QString &appName, const QString &section, QStringList &list, bool reverse = false);

// Stores value under the key that is itemNumber in decimal; false when the
// settings file cannot be written.
bool WriteSettingItem(const QString &appName, const QString &section, const QString &value, qint32 itemNumber);

} // namespace qor
