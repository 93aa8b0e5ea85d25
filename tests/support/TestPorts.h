// Loopback ports for the tests' own servers and for the programs they start.
// A port asked of the system (port 0) and closed again comes from the range
// the system also hands to outgoing connections and to every other test run
// at the same time: before the program binds it, another test may take it,
// and the peers then talk to that test's program. The ports here lie below
// that range, and each is claimed on this machine for as long as the test
// process lives (a lock on a file named after the port, which the system
// drops when the process ends), so that no two test processes share one.
#pragma once

#include <QDir>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qortest {

// A free loopback port claimed for this process; 0 when none is left.
inline quint16 ClaimPort()
{
    constexpr int first = 20000;
    constexpr int count = 12000; // below the system's range of 32768 and up
    const QString folder = QDir::temp().filePath(QStringLiteral("qor5-test-ports"));
    QDir().mkpath(folder);
    const int start = int(QRandomGenerator::global()->bounded(count));
    for (int i = 0; i < count; ++i) {
        const quint16 port = quint16(first + (start + i) % count);
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + QString::number(port));
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, port)) {
            ::close(fd);
            continue;
        }
        // The descriptor stays open: the claim lasts until the process ends.
        return port;
    }
    return 0;
}

} // namespace qortest
