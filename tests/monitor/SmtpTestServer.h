// SMTP servers for tests on loopback: a real one (aiosmtpd, started with
// Python, keeping every mail in a mail folder) and one that takes the
// connection and never says a word.
#pragma once

#include "support/TestWaits.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qortest {

// A loopback socket bound to a port of the system's choice.
inline int boundLoopbackSocket(quint16 &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A failure at either step returns -1 and leaves the caller's port untouched, so callers test
    // the descriptor and not the port.
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname reads this length as the room it may fill and writes the used size back, so it
    // must be set before the call.
    socklen_t length = sizeof address;
    // The zeroed struct leaves sin_port at 0, which makes bind pick a free port; getsockname then
    // reads the chosen number back into the same struct.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    // The socket address holds the port in network byte order, while the rest of the code works
    // with the host's order.
    port = ntohs(address.sin_port);
    return fd;
}

// Makes one blocking connect and drops it again. A true result means the system completed the
// connection, not that a program accepted it or sent a greeting.
inline bool loopbackPortAnswers(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// Listens and never accepts: the connection is made by the system, and the
// server's greeting never comes.
class SilentSmtpServer
{
public:
    SilentSmtpServer()
    {
        m_fd = boundLoopbackSocket(m_port);
        // With a backlog the kernel finishes the handshake by itself, so a client sees a
        // connection and then waits for a greeting.
        if (m_fd >= 0)
            ::listen(m_fd, 4);
    }
    ~SilentSmtpServer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isListening() const { return m_fd >= 0; }
    quint16 port() const { return m_port; }

private:
    // Stays -1 when no socket could be bound, which is what isListening() tests and what keeps the
    // destructor from closing anything.
    int m_fd = -1;
    quint16 m_port = 0;
};

// Runs aiosmtpd as a child process for the life of the object. start() has to succeed before
// port() and mails() are of use: it picks the port, starts the child and waits until the port
// answers. The child then files mails in a folder below m_dir, and mails() reads them from there.
class SmtpTestServer
{
public:
    ~SmtpTestServer()
    {
        // Asks the child to end first and kills it after five seconds, so a hanging server holds
        // the test run up by about seven seconds at most.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(2000);
            }
        }
    }

    // A Python that has aiosmtpd, or empty.
    static QString python()
    {
        // The system's Python is tried before the one on the path, which may be a different
        // installation with other modules.
        QStringList candidates{QStringLiteral("/usr/bin/python3")};
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (!onPath.isEmpty())
            candidates << onPath;
        for (const QString &candidate : candidates) {
            if (!QFile::exists(candidate))
                continue;
            QProcess probe;
            // Importing the module is the test: Python ends with a non-zero code when the import
            // fails, and the next candidate gets its turn.
            probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
            if (probe.waitForFinished(WaitBound(20000)) && probe.exitStatus() == QProcess::NormalExit &&
                probe.exitCode() == 0)
                return candidate;
        }
        return QString();
    }

    // Starts the server; false with the reason when it cannot run here.
    bool start(QString &whyNot)
    {
        const QString program = python();
        if (program.isEmpty()) {
            whyNot = QStringLiteral("python3 with aiosmtpd is not installed");
            return false;
        }
        // This socket serves to learn a free port number. It is closed before the child starts,
        // because aiosmtpd has to bind the same number itself.
        const int fd = boundLoopbackSocket(m_port);
        if (fd < 0) {
            whyNot = QStringLiteral("no free loopback port");
            return false;
        }
        ::close(fd);
        // Python's error output goes straight to the test's own, so the cause of a failed start
        // can be read there.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"),
                                  QStringLiteral("-l"), QStringLiteral("127.0.0.1:%1").arg(m_port),
                                  QStringLiteral("-c"), QStringLiteral("aiosmtpd.handlers.Mailbox"), mailFolder()});
        if (!m_process.waitForStarted(WaitBound(10000))) {
            whyNot = QStringLiteral("aiosmtpd did not start");
            return false;
        }
        // A started process is not yet a listening one, as Python still has to load its modules,
        // so the port is tried every 50 ms until it answers.
        const QDeadlineTimer opened(WaitBound(10000));
        while (!opened.hasExpired()) {
            if (loopbackPortAnswers(m_port))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                break;
            QThread::msleep(50);
        }
        whyNot = QStringLiteral("aiosmtpd did not open its port");
        return false;
    }

    quint16 port() const { return m_port; }
    QString mailFolder() const { return m_dir.filePath(QStringLiteral("mail")); }

    // The mails received so far, as they arrived.
    QList<QByteArray> mails() const
    {
        QList<QByteArray> result;
        // The handler keeps a Maildir, where a mail moves to "new" once it is completely written,
        // so half a mail is not read here.
        const QDir folder(mailFolder() + QStringLiteral("/new"));
        // Sorting by time puts the newest first, and Reversed turns that into the order of
        // arrival.
        for (const QString &name : folder.entryList(QDir::Files, QDir::Time | QDir::Reversed)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                result << file.readAll();
        }
        return result;
    }

private:
    // Declared before the process and so destroyed after it; the folder goes away when the child
    // has already been stopped.
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace qortest
