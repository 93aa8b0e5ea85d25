// The per-configuration lock, an flock on "<configuration>.lock".
#include "app/InstanceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qor {

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString InstanceLock::LockFile(const QString &psConfigPath)
{
    const QFileInfo info(psConfigPath);
    // The real file, so two spellings of one path share the lock.
    const QString path = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    return path + QStringLiteral(".lock");
}

bool InstanceLock::Acquire(const QString &psConfigPath)
{
    if (m_fd >= 0)
        return true;
    const QString file = LockFile(psConfigPath);
    int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A folder the program may not write to: the lock lives in the
        // temporary folder under a name made from the configuration path.
        const QByteArray hash = QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Sha1).toHex();
        const QString other = QDir::temp().filePath(QStringLiteral("qor5-") + QString::fromLatin1(hash) + QStringLiteral(".lock"));
        fd = ::open(QFile::encodeName(other).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    }
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

} // namespace qor
