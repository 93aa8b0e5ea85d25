// Test set-up shared by the crypt tests: the host key of the configuration
// protection lives in a temporary folder, never in the user's own settings,
// and the built-in keys are used unless a test names a key file.
#pragma once

#include "core/CryptCipher.h"
#include "core/CryptKeyStore.h"

#include <QTemporaryDir>

namespace qortest {

inline QTemporaryDir &cryptTempDir()
{
    static QTemporaryDir dir;
    return dir;
}

inline void useTestCryptFiles()
{
    qor::CryptCipher::setHostKeyFile(cryptTempDir().filePath(QStringLiteral("keys/HostKey.bin")));
    qor::CryptKeyStore::setKeyFile(QString());
}

} // namespace qortest
