// The machine's own store of named values in keys below root keys: where the
// program finds the stored values of outside tools and components and where
// the service installation leaves its description. The store is an INI file
// in the settings folder (SettingsFolder); key and value names compare
// without regard to case, and a key's unnamed value is its default value.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qor {

enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// Kinds of value as ReadRegValue reports them.
enum RegValueKind : qint32 { RegKindUnknown = 0, RegKindText = 1, RegKindNumber = 2, RegKindBinary = 3 };

// Access rights used for every read: query values, enumerate sub-keys,
// notify.
constexpr quint16 RegReadAccess = 0x19;

// Sub-key names, or value names with their values as text (parallel lists).
struct RegKeyList
{
    QStringList names;
    QStringList values;
};

// Makes the key the current key; one leading and one trailing "\" of the
// path are ignored. False, with no key current, when the key does not exist.
bool OpenRegKey(RegRoot root, const QString &keyPath, quint16 access = RegReadAccess);
void CloseRegKey();

// The text value of a key. With kind 0 the kind is first set from the stored
// value (left 0 when there is none). Kind 1 gives the text, or defaultValue
// when key or value is missing; any other kind gives "".
QString ReadRegValue(RegRoot root, const QString &keyPath, const QString &valueName, qint32 &kind,
                     const QString &defaultValue = QString());

// The sub-key names of a key, or with subKeys false its value names and
// their texts ("" for values that are no text); one empty entry for a key
// without any; nothing when the key does not exist.
std::optional<RegKeyList> EnumRegKey(RegRoot root, const QString &keyPath, bool subKeys);

// Writes one value. The path begins with the root key's name (such as
// HKEY_LOCAL_MACHINE or HKLM); a path that ends in "\" names the key's
// default value. Types: "REG_SZ", "REG_EXPAND_SZ", "REG_DWORD" (a whole
// number) and "REG_BINARY" (a whole number, stored as its bytes). False for
// any other type, an unknown root, a bad number or a store that cannot be
// written.
bool WriteRegValue(const QString &valuePath, const QString &value, const QString &typeName);

} // namespace qor
