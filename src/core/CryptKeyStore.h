// The built-in keys of the crypt methods: the key text of the configuration
// protection and the two triple-DES key pools of the pool methods. Their
// delivered values are compiled in from a checked-in key file; an
// installation's own key file, named by a setting, overrides any of them.
#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

namespace qor {

class CryptKeyStore
{
public:
    static CryptKeyStore &instance();

    // The installation's key file. Empty selects the environment variable
    // QOR5_CRYPT_KEY_FILE; when that is empty too, only the built-in keys
    // count. Setting it makes the next lookup read the keys again.
    static void setKeyFile(const QString &path);
    static QString keyFile();

    // The key text of the configuration protection ("MorCrypt0S|" + Base64).
    QString defaultKeyText();
    // The 32 Base64 characters of a pool key; the empty text for a pool or
    // index that does not exist.
    QString poolKey(int pool, int index);

    // The pools that exist, with their number of keys.
    static constexpr int PoolSize = 100;
    static bool isPool(int pool) { return pool == 0 || pool == 20; }

private:
    CryptKeyStore() = default;
    void ensureLoaded();
    // Adds the entries of one file's text; a bad line raises a numbered
    // error that names the file and the line, never the key.
    void addEntries(const QString &text, const QString &fileName);

    QMutex m_mutex; // the store may be asked from more than one thread
    bool m_loaded = false;
    QString m_loadedFrom;
    QHash<QString, QString> m_entries;
};

} // namespace qor
