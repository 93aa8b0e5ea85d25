// Reading of the built-in key file and of the installation's override.
#include "core/CryptKeyStore.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "embedded/CryptKeysData.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

namespace qor {

namespace {

QString g_keyFile;

const QString DefaultKeyName = QStringLiteral("DefaultKey");
const QString KeyTextTag = QStringLiteral("MorCrypt0S|");
constexpr int PoolKeyBytes = 24;

QString poolEntryName(int pool, int index)
{
    return QStringLiteral("Pool%1.%2").arg(pool).arg(index);
}

bool isBase64Of(const QString &text, int byteCount)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && !decoded.decoded.isEmpty() && (byteCount < 0 || decoded.decoded.size() == byteCount);
}

// Empty when the entry is sound, else what is wrong with it.
QString entryFault(const QString &name, const QString &value)
{
    if (name == DefaultKeyName) {
        if (!value.startsWith(KeyTextTag) || !isBase64Of(value.mid(KeyTextTag.size()), -1))
            return QStringLiteral("DefaultKey is no \"MorCrypt0S|\" key text");
        return {};
    }
    static const QRegularExpression poolName(QStringLiteral("^Pool(\\d+)\\.(\\d+)$"));
    const auto match = poolName.match(name);
    if (!match.hasMatch())
        return QStringLiteral("no known entry"); // the line may be a key: not shown
    const int pool = match.captured(1).toInt();
    const int index = match.captured(2).toInt();
    if (!CryptKeyStore::isPool(pool) || index >= CryptKeyStore::PoolSize)
        return QStringLiteral("no such pool key \"%1\"").arg(name);
    if (value.size() != 32 || !isBase64Of(value, PoolKeyBytes))
        return QStringLiteral("%1 is no 24-byte key in Base64").arg(name);
    return {};
}

} // namespace

CryptKeyStore &CryptKeyStore::instance()
{
    static CryptKeyStore store;
    return store;
}

void CryptKeyStore::setKeyFile(const QString &path)
{
    CryptKeyStore &store = instance();
    const QMutexLocker lock(&store.m_mutex);
    g_keyFile = path;
    store.m_loaded = false;
}

QString CryptKeyStore::keyFile()
{
    return g_keyFile.isEmpty() ? qEnvironmentVariable("QOR5_CRYPT_KEY_FILE") : g_keyFile;
}

QString CryptKeyStore::defaultKeyText()
{
    const QMutexLocker lock(&m_mutex);
    ensureLoaded();
    return m_entries.value(DefaultKeyName);
}

QString CryptKeyStore::poolKey(int pool, int index)
{
    if (!isPool(pool) || index < 0 || index >= PoolSize)
        return {};
    const QMutexLocker lock(&m_mutex);
    ensureLoaded();
    return m_entries.value(poolEntryName(pool, index));
}

void CryptKeyStore::ensureLoaded()
{
    const QString path = keyFile();
    if (m_loaded && path == m_loadedFrom)
        return;
    m_entries.clear();
    addEntries(QString::fromUtf8(data::CryptKeysData, qsizetype(data::CryptKeysDataSize)),
               QStringLiteral("(built-in keys)"));
    if (!path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            throw RaisedError(Config_InvValue, QStringLiteral("CryptKeyStore/Load/"),
                              QStringLiteral("Key file cannot be read: \"%1\"").arg(path));
        }
        addEntries(QString::fromUtf8(file.readAll()), path);
    }
    m_loaded = true;
    m_loadedFrom = path;
}

void CryptKeyStore::addEntries(const QString &text, const QString &fileName)
{
    const QStringList lines = (text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString name = eq < 0 ? line : line.left(eq).trimmed();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        const QString fault = entryFault(name, value);
        if (!fault.isEmpty()) {
            m_entries.clear();
            m_loaded = false;
            throw RaisedError(Config_InvValue, QStringLiteral("CryptKeyStore/Load/"),
                              QStringLiteral("Key file \"%1\" line %2: %3")
                                  .arg(fileName)
                                  .arg(i + 1)
                                  .arg(fault));
        }
        m_entries.insert(name, value);
    }
}

} // namespace qor
