// Keys and values on an INI file. A key is a group below the root key's name;
// a text value is stored as it is, a number as the list (type name, number)
// and a binary value as bytes, so that each keeps its kind.
#include "core/Registry.h"

#include "core/UserSettings.h"

#include <QDir>
#include <QSettings>
#include <QtEndian>

namespace qor {

namespace {

struct RootName
{
    RegRoot root;
    const char16_t *name;
    const char16_t *shortName;
};

constexpr RootName rootNames[] = {
    {RegRoot::ClassesRoot, u"HKEY_CLASSES_ROOT", u"HKCR"},
    {RegRoot::CurrentUser, u"HKEY_CURRENT_USER", u"HKCU"},
    {RegRoot::LocalMachine, u"HKEY_LOCAL_MACHINE", u"HKLM"},
    {RegRoot::Users, u"HKEY_USERS", u"HKU"},
    {RegRoot::CurrentConfig, u"HKEY_CURRENT_CONFIG", u"HKCC"},
};

const QString dwordTag = QStringLiteral("REG_DWORD");

QString rootGroup(RegRoot root)
{
    for (const RootName &r : rootNames) {
        if (r.root == root)
            return QString::fromUtf16(r.name);
    }
    return QString();
}

std::optional<RegRoot> rootFromName(const QString &name)
{
    for (const RootName &r : rootNames) {
        if (name.compare(QString::fromUtf16(r.name), Qt::CaseInsensitive) == 0
            || name.compare(QString::fromUtf16(r.shortName), Qt::CaseInsensitive) == 0)
            return r.root;
    }
    return std::nullopt;
}

QString registryFile()
{
    return SettingsFolder() + QStringLiteral("/Registry.ini");
}

QStringList pathSegments(QString keyPath)
{
    if (keyPath.startsWith(u'\\'))
        keyPath.remove(0, 1);
    if (keyPath.endsWith(u'\\'))
        keyPath.chop(1);
    return keyPath.isEmpty() ? QStringList() : keyPath.split(u'\\');
}

QString findIgnoringCase(const QStringList &stored, const QString &wanted)
{
    for (const QString &name : stored) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return QString();
}

// The stored group of a key, its names matched without regard to case; with
// create, missing names are added as given. Leaves the store at the top.
std::optional<QString> resolveKey(QSettings &store, RegRoot root, const QString &keyPath, bool create)
{
    QString group = rootGroup(root);
    for (const QString &segment : pathSegments(keyPath)) {
        const QString wanted = SettingsName(segment);
        store.beginGroup(group);
        QString found = findIgnoringCase(store.childGroups(), wanted);
        store.endGroup();
        if (found.isEmpty()) {
            if (!create)
                return std::nullopt;
            found = wanted;
        }
        group += u'/' + found;
    }
    if (!create) {
        store.beginGroup(group);
        const bool exists = !store.childKeys().isEmpty() || !store.childGroups().isEmpty();
        store.endGroup();
        if (!exists)
            return std::nullopt;
    }
    return group;
}

struct CurrentKey
{
    RegRoot root = RegRoot::LocalMachine;
    QString group;
};

std::optional<CurrentKey> &currentKey()
{
    static std::optional<CurrentKey> key;
    return key;
}

qint32 kindOf(const QVariant &value)
{
    if (!value.isValid())
        return RegKindUnknown;
    if (value.typeId() == QMetaType::QByteArray)
        return RegKindBinary;
    if (value.typeId() == QMetaType::QStringList) {
        const QStringList parts = value.toStringList();
        return parts.size() == 2 && parts[0] == dwordTag ? RegKindNumber : RegKindUnknown;
    }
    return RegKindText;
}

QString textOf(const QVariant &value)
{
    return kindOf(value) == RegKindText ? value.toString() : QString();
}

} // namespace

bool OpenRegKey(RegRoot root, const QString &keyPath, quint16 access)
{
    Q_UNUSED(access);
    currentKey().reset();
    QSettings store(registryFile(), QSettings::IniFormat);
    const std::optional<QString> group = resolveKey(store, root, keyPath, false);
    if (!group)
        return false;
    currentKey() = CurrentKey{root, *group};
    return true;
}

void CloseRegKey()
{
    currentKey().reset();
}

QString ReadRegValue(RegRoot root, const QString &keyPath, const QString &valueName, qint32 &kind,
                     const QString &defaultValue)
{
    QVariant stored;
    if (OpenRegKey(root, keyPath, RegReadAccess)) {
        QSettings store(registryFile(), QSettings::IniFormat);
        store.beginGroup(currentKey()->group);
        const QString key = findIgnoringCase(store.childKeys(), SettingsName(valueName));
        if (!key.isEmpty())
            stored = store.value(key);
        CloseRegKey();
    }
    if (kind == RegKindUnknown)
        kind = kindOf(stored);
    if (kind != RegKindText)
        return QString();
    return kindOf(stored) == RegKindText ? stored.toString() : defaultValue;
}

std::optional<RegKeyList> EnumRegKey(RegRoot root, const QString &keyPath, bool subKeys)
{
    if (!OpenRegKey(root, keyPath, RegReadAccess))
        return std::nullopt;
    QSettings store(registryFile(), QSettings::IniFormat);
    store.beginGroup(currentKey()->group);
    CloseRegKey();

    RegKeyList list;
    if (subKeys) {
        for (const QString &name : store.childGroups())
            list.names.append(SettingsNameDecoded(name));
    } else {
        for (const QString &name : store.childKeys()) {
            list.names.append(SettingsNameDecoded(name));
            list.values.append(textOf(store.value(name)));
        }
    }
    if (list.names.isEmpty()) {
        list.names.append(QString());
        if (!subKeys)
            list.values.append(QString());
    }
    return list;
}

bool WriteRegValue(const QString &valuePath, const QString &value, const QString &typeName)
{
    const qsizetype rootEnd = valuePath.indexOf(u'\\');
    const std::optional<RegRoot> root = rootFromName(rootEnd < 0 ? valuePath : valuePath.left(rootEnd));
    if (!root || rootEnd < 0)
        return false;
    const QString rest = valuePath.mid(rootEnd + 1);
    const qsizetype nameStart = rest.lastIndexOf(u'\\') + 1;
    const QString keyPath = rest.left(nameStart);
    const QString valueName = rest.mid(nameStart);

    QVariant stored;
    const QString type = typeName.toUpper();
    if (type == QLatin1String("REG_SZ") || type == QLatin1String("REG_EXPAND_SZ")) {
        stored = value;
    } else if (type == dwordTag || type == QLatin1String("REG_BINARY")) {
        bool ok = false;
        const quint32 number = value.trimmed().toUInt(&ok);
        if (!ok)
            return false;
        if (type == dwordTag) {
            stored = QStringList{dwordTag, QString::number(number)};
        } else {
            QByteArray bytes(4, '\0');
            qToLittleEndian(number, bytes.data());
            stored = bytes;
        }
    } else {
        return false;
    }

    if (!QDir().mkpath(SettingsFolder()))
        return false;
    QSettings store(registryFile(), QSettings::IniFormat);
    const QString group = *resolveKey(store, *root, keyPath, true);
    store.beginGroup(group);
    QString key = findIgnoringCase(store.childKeys(), SettingsName(valueName));
    if (key.isEmpty())
        key = SettingsName(valueName);
    store.setValue(key, stored);
    store.endGroup();
    store.sync();
    return store.status() == QSettings::NoError;
}

} // namespace qor
