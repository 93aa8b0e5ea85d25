// What the program tells about the machine and the login it runs in: its
// process number, the operating system's name, the session's user, domain
// and remote client, and the computer's name. The link controller writes
// them into the monitor, the credential prompt and the service installation
// read the session's user and domain.
#pragma once

#include <QByteArray>
#include <QString>

namespace qor {

// Items of GetSessionInfo.
enum SessionInfoClass : qint32 {
    SessionNumberInfo = 4,
    SessionUserInfo = 5,
    SessionDomainInfo = 7,
    SessionClientInfo = 10,
};

qint32 GetCurrProcessId();

// One item of a login session. A session number of -1, and every query of
// the session number, stand for this process's session, whose number is
// written back. The user is this process's user; the domain is this
// computer's name (accounts are local); the client is the remote computer
// of a remote login, "" on the console. Another session, or another class,
// gives "" with the session number set to -1. version6Flag is set from
// GetOsVersion's kernel flag (1 or 0).
QString GetSessionInfo(qint32 infoClass, qint32 &sessionNumber, qint32 &version6Flag);

// The name of the operating system, from its release description and the
// kernel (such as "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64").
// The first call fills a cache that later calls return. supported is true;
// version6Kernel names a kernel line of another platform and is false here.
QString GetOsVersion(bool &supported, bool &version6Kernel);

// The system name from an os-release text and the kernel's name and release;
// the description is PRETTY_NAME, else NAME and VERSION.
QString OsVersionName(const QByteArray &osRelease, const QString &kernelName, const QString &kernelRelease);

// False: the platform line that the answer tells apart does not exist here.
bool IsVistaOrLater();

// The remote client computer of this session; when there is none and
// useOwnName is set, this computer's name.
QString GetClientName(bool useOwnName);

// This computer's short host name (before the first "."), or "".
QString GetMachineName();

} // namespace qor
