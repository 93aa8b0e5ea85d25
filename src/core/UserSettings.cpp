// Per-user settings on an INI file.
#include "core/UserSettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>

namespace qor {

namespace {

// The static is shared by SettingsFolder and SetSettingsFolder; returning a reference lets the
// setter assign straight into it. It starts out empty, which means no override.
QString &overrideFolder()
{
    static QString folder;
    return folder;
}

QString settingsFile()
{
    return SettingsFolder() + QStringLiteral("/UserSettings.ini");
}

// Both names are encoded before joining, so the slash between them is the only separator:
// application "A/B" with section "C" gives "A%2FB/C". Reader and writer both build the group here
// and so always agree on it.
QString sectionGroup(const QString &appName, const QString &section)
{
    return SettingsName(appName) + u'/' + SettingsName(section);
}

// Numbered keys by their number; any other key after them, by name.
bool keyBefore(const QString &a, const QString &b)
{
    bool aNum = false;
    bool bNum = false;
    const qint64 av = a.toLongLong(&aNum);
    const qint64 bv = b.toLongLong(&bNum);
    if (aNum != bNum)
        return aNum;
    // By number "9" comes before "10", which a plain text comparison would turn round. Equal
    // numbers in different spelling, such as "7" and "07", fall through to the text comparison, so
    // the order stays definite.
    if (aNum && av != bv)
        return av < bv;
    return a < b;
}

} // namespace

QString SettingsFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Qor5");
}

void SetSettingsFolder(const QString &folder)
{
    overrideFolder() = folder;
}

QString SettingsName(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("@");
    QString encoded;
    encoded.reserve(name.size());
    for (QChar ch : name) {
        // The percent sign has to be encoded as well, or a name that already contains "%2F" would
        // decode to a slash; it is stored as "%252F" instead.
        if (ch == u'%')
            encoded += QStringLiteral("%25");
        else if (ch == u'/')
            encoded += QStringLiteral("%2F");
        else if (ch == u'\\')
            encoded += QStringLiteral("%5C");
        else
            encoded += ch;
    }
    // A bare "@" stands for the empty name, so a real leading "@" must look different. Decoding
    // needs no case for it, because "%40" is undone with the other escapes.
    if (encoded.startsWith(u'@'))
        encoded.replace(0, 1, QStringLiteral("%40"));
    return encoded;
}

QString SettingsNameDecoded(const QString &stored)
{
    if (stored == QLatin1String("@"))
        return QString();
    return QUrl::fromPercentEncoding(stored.toUtf8());
}

bool ReadSettingList(const QString &appName, const QString &section, QStringList &list, bool reverse)
{
    QSettings store(settingsFile(), QSettings::IniFormat);
    store.beginGroup(sectionGroup(appName, section));
    QStringList keys = store.childKeys();
    std::sort(keys.begin(), keys.end(), keyBefore);

    // The values are gathered in a local list, so the caller's list is replaced only once there is
    // something to return.
    QStringList values;
    for (const QString &key : keys) {
        const QVariant value = store.value(key);
        if (value.canConvert<QString>())
            values.append(value.toString());
    }
    if (values.isEmpty())
        return false;
    if (reverse)
        std::reverse(values.begin(), values.end());
    list = values;
    return true;
}

bool WriteSettingItem(const QString &appName, const QString &section, const QString &value, qint32 itemNumber)
{
    // mkpath also succeeds when the folder already exists, so this fails only if the folder cannot
    // be made.
    if (!QDir().mkpath(SettingsFolder()))
        return false;
    QSettings store(settingsFile(), QSettings::IniFormat);
    store.setValue(sectionGroup(appName, section) + u'/' + QString::number(itemNumber), value);
    // sync writes the file now; without it the write would wait for the destructor, after the
    // status had been read.
    store.sync();
    return store.status() == QSettings::NoError;
}

} // namespace qor
