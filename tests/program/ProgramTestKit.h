// The built qor5 program run as a child process on a copy of a configuration:
// its output read line by line, waits for a line with a deadline (times the
// wait factor of TestWaits.h), signals, and a notify socket that plays the
// service manager.
#pragma once

#include "support/ChildSignal.h"
#include "support/TestWaits.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qortest {

inline QString ProgramPath()
{
    return QStringLiteral(QOR5_PROGRAM);
}

inline QString SourcePath(const QString &relative)
{
    return QStringLiteral(QOR_SOURCE_DIR) + QLatin1Char('/') + relative;
}

class Qor5Process
{
public:
    explicit Qor5Process(const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // The output goes to a file, so that a test busy with a peer never
        // holds the program up on a full pipe.
        m_outFile = m_outDir.filePath(QStringLiteral("stdout.txt"));
        m_process.setStandardOutputFile(m_outFile);
    }
    ~Qor5Process()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool start(const QStringList &args)
    {
        m_process.start(ProgramPath(), args);
        return m_process.waitForStarted(WaitBound(5000));
    }

    // Waits until a line of the output matches, at most ms (times the wait
    // factor); the line or an empty text.
    QString waitFor(const QRegularExpression &rx, int ms)
    {
        ms = WaitBound(ms);
        QElapsedTimer t;
        t.start();
        for (;;) {
            for (; m_scanned < m_lines.size(); ++m_scanned)
                if (rx.match(m_lines.at(m_scanned)).hasMatch())
                    return m_lines.at(m_scanned++);
            if (t.elapsed() >= ms || m_process.state() == QProcess::NotRunning) {
                read();
                for (; m_scanned < m_lines.size(); ++m_scanned)
                    if (rx.match(m_lines.at(m_scanned)).hasMatch())
                        return m_lines.at(m_scanned++);
                return QString();
            }
            m_process.waitForFinished(50);
            read();
        }
    }
    QString waitFor(const QString &text, int ms)
    {
        return waitFor(QRegularExpression(QRegularExpression::escape(text)), ms);
    }

    // Signals the program while it runs; a signal for a program that has
    // already ended fails the test and goes to no one (support/ChildSignal.h).
    bool signal(int sig) { return SignalChild(m_process, sig); }

    // Waits for the end, at most ms (times the wait factor); the exit code,
    // or -1 when it did not end in time or crashed.
    int finish(int ms)
    {
        ms = WaitBound(ms);
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(ms)) {
            read();
            std::fprintf(stderr, "qor5 did not end within %d ms\n", ms);
            return -1;
        }
        read();
        if (m_process.exitStatus() != QProcess::NormalExit)
            std::fprintf(stderr, "qor5 crashed: %s\n", qPrintable(m_process.errorString()));
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    const QStringList &lines() const { return m_lines; }
    QString errorText() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }
    QProcess &process() { return m_process; }

private:
    void read()
    {
        QFile out(m_outFile);
        if (out.open(QIODevice::ReadOnly) && out.seek(m_outPos)) {
            const QByteArray more = out.readAll();
            m_outPos += more.size();
            m_partial += more;
        }
        qsizetype nl;
        while ((nl = m_partial.indexOf('\n')) >= 0) {
            m_lines << QString::fromLocal8Bit(m_partial.left(nl));
            m_partial.remove(0, nl + 1);
        }
    }

    QTemporaryDir m_outDir;
    QString m_outFile;
    qint64 m_outPos = 0;
    QProcess m_process;
    QByteArray m_partial;
    QStringList m_lines;
    qsizetype m_scanned = 0;
};

// A datagram socket that receives what the program tells the service
// manager.
class NotifySocket
{
public:
    explicit NotifySocket(const QString &path) : m_path(path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path);
        ::strncpy(addr.sun_path, p.constData(), sizeof(addr.sun_path) - 1);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    }
    ~NotifySocket()
    {
        ::close(m_fd);
        ::unlink(QFile::encodeName(m_path).constData());
    }
    // Every datagram received so far.
    QStringList messages()
    {
        char buf[4096];
        ssize_t n;
        while ((n = ::recv(m_fd, buf, sizeof buf, 0)) > 0)
            m_messages << QString::fromUtf8(buf, int(n));
        return m_messages;
    }
    bool received(const QString &line)
    {
        for (const QString &m : messages())
            if (m.split(u'\n').contains(line))
                return true;
        return false;
    }

private:
    QString m_path;
    int m_fd = -1;
    QStringList m_messages;
};

// The environment of a program on the embedded database in the test's own
// folder, without database aliases and without a display.
inline QProcessEnvironment EmbeddedDatabaseEnvironment(const QTemporaryDir &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOR5_DBS_DIR"), dir.filePath(QStringLiteral("db")));
    env.insert(QStringLiteral("QOR5_DBS_ALIASES"), dir.filePath(QStringLiteral("no-aliases.ini")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Every IPv4 address of this host, separated by ",": a server publishes its
// own LAN address to the workstations, so it listens and admits there.
inline QString LocalAddresses()
{
    QStringList list;
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            list << a.toString();
    return list.join(u',');
}

inline QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a copy of a checked-in example configuration into dir with each
// text replaced; the copy's path, or an empty text when the example is
// missing or does not hold a text to replace.
inline QString CopyExample(const QTemporaryDir &dir, const QString &example,
                           const QList<QPair<QString, QString>> &replacements)
{
    QString text = QString::fromUtf8(FileBytes(SourcePath(example)));
    for (const auto &[from, to] : replacements) {
        if (!text.contains(from))
            return QString();
        text.replace(from, to);
    }
    const QString path = dir.filePath(QStringLiteral("Qor5Config.Xml"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
        return QString();
    return path;
}

} // namespace qortest
