// Machine and login facts from the kernel, the user database and the login
// environment.
#include "core/SystemInfo.h"

#include <QFile>
#include <QProcessEnvironment>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace qor {

namespace {

// Answers questions about the machine and the login from os-release, the kernel, the user database
// and the SSH variables. GetSessionInfo settles which session is meant, takes its flag from
// GetOsVersion and hands each item to a helper; GetClientName asks through it. The system name is
// built once into a static OsVersionCache, while the other answers are read afresh on each call. A
// source that cannot be read gives an empty text, not an error.
struct OsVersionCache
{
    QString name;
    bool supported = true;
    bool version6Kernel = false;
};

QByteArray readOsRelease()
{
    // The first file that opens wins, even when it is empty; the second is tried only when the
    // first cannot be opened.
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return QByteArray();
}

// A value of an os-release line, its quotes and escapes removed.
QString osReleaseValue(const QByteArray &osRelease, const QByteArray &key)
{
    for (const QByteArray &line : osRelease.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // The "=" belongs to the match: without it VERSION would also match a VERSION_ID line.
        if (!trimmed.startsWith(key + '='))
            continue;
        QByteArray value = trimmed.mid(key.size() + 1);
        // The size test keeps a lone quote from counting as its own closing quote.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        QByteArray unescaped;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            unescaped += value[i];
        }
        return QString::fromUtf8(unescaped).trimmed();
    }
    return QString();
}

// The first field of the remote-login variables: the client's address.
QString remoteClient()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"SSH_CONNECTION", "SSH_CLIENT"}) {
        const QString value = env.value(QString::fromLatin1(name)).trimmed();
        if (!value.isEmpty())
            return value.section(u' ', 0, 0);
    }
    return QString();
}

QString userName()
{
    // The entry lies in storage that a later lookup may overwrite, so the name is copied out at
    // once. USER serves only when the user number has no entry.
    if (const passwd *entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QProcessEnvironment::systemEnvironment().value(QStringLiteral("USER"));
}

} // namespace

qint32 GetCurrProcessId()
{
    return qint32(getpid());
}

QString GetSessionInfo(qint32 infoClass, qint32 &sessionNumber, qint32 &version6Flag)
{
    const qint32 ownSession = qint32(getsid(0));
    if (sessionNumber == -1 || infoClass == SessionNumberInfo)
        sessionNumber = ownSession;

    // Done before the session is checked, so version6Flag is set even when the query itself gives
    // nothing.
    bool supported = false;
    bool version6Kernel = false;
    GetOsVersion(supported, version6Kernel);
    version6Flag = version6Kernel ? 1 : 0;

    if (sessionNumber == ownSession) {
        switch (infoClass) {
        case SessionNumberInfo:
            return QString::number(sessionNumber);
        case SessionUserInfo:
            return userName();
        case SessionDomainInfo:
            return GetMachineName();
        case SessionClientInfo:
            return remoteClient();
        default:
            break;
        }
    }
    sessionNumber = -1;
    return QString();
}

QString OsVersionName(const QByteArray &osRelease, const QString &kernelName, const QString &kernelRelease)
{
    QString description = osReleaseValue(osRelease, "PRETTY_NAME");
    if (description.isEmpty())
        description = (osReleaseValue(osRelease, "NAME") + u' ' + osReleaseValue(osRelease, "VERSION")).trimmed();
    const QString kernel = (kernelName + u' ' + kernelRelease).trimmed();
    if (description.isEmpty())
        return kernel;
    if (kernel.isEmpty())
        return description;
    return description + QStringLiteral(", ") + kernel;
}

QString GetOsVersion(bool &supported, bool &version6Kernel)
{
    // The static initialiser runs once, even with several threads calling, so a name left empty by
    // a failed read stays empty until the process ends.
    static const OsVersionCache cache = [] {
        OsVersionCache c;
        utsname names{};
        QString kernelName;
        QString kernelRelease;
        if (uname(&names) == 0) {
            kernelName = QString::fromLocal8Bit(names.sysname);
            kernelRelease = QString::fromLocal8Bit(names.release);
        }
        c.name = OsVersionName(readOsRelease(), kernelName, kernelRelease);
        return c;
    }();
    supported = cache.supported;
    version6Kernel = cache.version6Kernel;
    return cache.name;
}

bool IsVistaOrLater()
{
    return false;
}

QString GetClientName(bool useOwnName)
{
    qint32 session = -1;
    qint32 version6 = 0;
    const QString client = GetSessionInfo(SessionClientInfo, session, version6);
    if (client.isEmpty() && useOwnName)
        return GetMachineName();
    return client;
}

QString GetMachineName()
{
    // gethostname may leave a cut name without an end mark; the zeroed array and the byte held
    // back supply one.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return QString();
    return QString::fromLocal8Bit(name).section(u'.', 0, 0);
}

} // namespace qor
