// A virtual X display (Xvfb) of a test's own, for a program that the test
// starts with its windows: the display lives as long as the object, and the
// environment it gives makes the program draw its windows there.
#pragma once

#include "support/TestWaits.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

namespace qortest {

class VirtualDisplay
{
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;
    ~VirtualDisplay()
    {
        if (m_xvfb.state() == QProcess::NotRunning)
            return;
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(5000))
            m_xvfb.kill();
        m_xvfb.waitForFinished(5000);
    }

    // Starts the display on the first free number; false, with the reason
    // in why(), when Xvfb is missing or does not come up.
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            m_why = QStringLiteral("Xvfb is not installed (scripts/install-deps)");
            return false;
        }
        // A number another test takes at the same moment makes this server
        // give up at once; the next free one is tried then.
        for (int number = 121; number < 200; ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
                || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            const QString display = QStringLiteral(":%1").arg(number);
            m_xvfb.start(xvfb, {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            QDeadlineTimer deadline(WaitBound(10000));
            while (!QFile::exists(socket) && !deadline.hasExpired() && m_xvfb.state() != QProcess::NotRunning)
                QThread::msleep(20);
            // Still running a moment after its socket came: the display is ours.
            m_xvfb.waitForFinished(100);
            if (m_xvfb.state() == QProcess::Running && QFile::exists(socket)) {
                m_display = display;
                return true;
            }
            if (m_xvfb.state() != QProcess::NotRunning) {
                m_xvfb.kill();
                m_xvfb.waitForFinished(5000);
            }
        }
        m_why = QStringLiteral("the virtual display did not start");
        return false;
    }

    // The environment with this display and the X platform in place of the
    // tests' offscreen one.
    QProcessEnvironment environment(QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const
    {
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    // True when the windows on the display can be listed (xwininfo, of
    // x11-utils, is installed).
    static bool CanListWindows() { return !QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty(); }
    // The names of the top-level windows on the display (xwininfo's tree);
    // empty without xwininfo.
    QStringList windowNames() const
    {
        const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
        if (xwininfo.isEmpty())
            return {};
        QProcess tree;
        tree.start(xwininfo, {QStringLiteral("-display"), m_display, QStringLiteral("-root"), QStringLiteral("-tree")});
        if (!tree.waitForFinished(WaitBound(5000)))
            return {};
        QStringList names;
        static const QRegularExpression named(QStringLiteral("^\\s*0x[0-9a-f]+ \"([^\"]+)\""));
        for (const QString &line : QString::fromLocal8Bit(tree.readAllStandardOutput()).split(u'\n'))
            if (const QRegularExpressionMatch m = named.match(line); m.hasMatch())
                names << m.captured(1);
        return names;
    }

    const QString &why() const { return m_why; }

private:
    QProcess m_xvfb;
    QString m_display;
    QString m_why;
};

} // namespace qortest
