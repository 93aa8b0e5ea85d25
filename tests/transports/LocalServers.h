// Real servers on the loopback interface for the transport tests: a Python
// module run as a child process (FTP with pyftpdlib, HTTP with http.server),
// started on a free port and waited for with a bounded loop. Tests skip when
// no Python with the module is installed.
#pragma once

#include "support/TestPorts.h"
#include "support/TestWaits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace qortest {

// A python3 that can import the module, or the empty text.
inline QString PythonWithModule(const QString &module)
{
    for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import ") + module});
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return QString();
}

// A port no other test process holds; see ClaimPort.
inline quint16 FreeLoopbackPort()
{
    return qortest::ClaimPort();
}

// Runs the Qt event loop until done() holds or ms real milliseconds (times
// the wait factor) passed.
inline bool SpinUntil(const std::function<bool()> &done, int ms = 10000)
{
    const int bound = WaitBound(ms);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > bound)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class PythonServer
{
public:
    ~PythonServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Starts python -m args on port; true once the port takes connections.
    bool start(const QString &python, const QStringList &args, quint16 port)
    {
        m_port = port;
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(python, args);
        if (!m_process.waitForStarted(10000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < WaitBound(15000)) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(200))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return false;
    }
    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace qortest
