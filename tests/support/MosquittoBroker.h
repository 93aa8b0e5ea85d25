// A private Mosquitto broker for one test: a child process on a free
// loopback port with its own configuration, password file and access list
// in a temporary folder, stopped when the object goes. Nobody may connect
// without a password; each user may read and write only the topics its
// access lines name.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include "support/TestPorts.h"
#include "support/TestWaits.h"

namespace qortest {

class MosquittoBroker
{
public:
    struct User
    {
        QString name;
        QString password;
        QStringList access; // access-list lines, such as "topic read qor5/q/X"
    };

    static bool installed()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin")}).isEmpty()
               && !QStandardPaths::findExecutable(QStringLiteral("mosquitto_passwd")).isEmpty();
    }

    ~MosquittoBroker() { stop(); }

    // Starts the broker on a loopback address (another one stands for
    // another computer) and a port, a free one when 0; false with the
    // reason when it does not come up within five seconds.
    bool start(const QList<User> &users, QString &why, const QString &address = QStringLiteral("127.0.0.1"),
               int port = 0)
    {
        const QString root = m_dir.path();
        m_address = QHostAddress(address);
        if (port > 0) {
            m_port = port;
        } else {
            // A loopback broker takes a port no other test process takes
            // meanwhile; one on another address asks the system.
            QTcpServer probe;
            m_port = 0;
            if (m_address == QHostAddress::LocalHost) {
                m_port = ClaimPort();
            } else if (probe.listen(m_address, 0)) {
                m_port = probe.serverPort();
            }
            if (m_port == 0) {
                why = QStringLiteral("no free port on ") + address;
                return false;
            }
        }
        QString acl;
        for (const User &user : users) {
            QStringList args = {QStringLiteral("-b"), root + QStringLiteral("/passwd"), user.name, user.password};
            if (!QFile::exists(root + QStringLiteral("/passwd")))
                args.prepend(QStringLiteral("-c"));
            if (QProcess::execute(QStringLiteral("mosquitto_passwd"), args) != 0) {
                why = QStringLiteral("mosquitto_passwd failed");
                return false;
            }
            acl += QStringLiteral("user ") + user.name + u'\n' + user.access.join(u'\n') + u'\n';
        }
        writeFile(root + QStringLiteral("/acl"), acl);
        QString conf = QStringLiteral("listener %1 %3\nallow_anonymous false\npassword_file %2/passwd\n"
                                      "acl_file %2/acl\npersistence false\nlog_dest stderr\n")
                           .arg(m_port)
                           .arg(root, m_address.toString());
        if (geteuid() == 0)
            conf += QStringLiteral("user root\n");
        writeFile(root + QStringLiteral("/mosquitto.conf"), conf);
        QFile::setPermissions(root + QStringLiteral("/passwd"), QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(root + QStringLiteral("/acl"), QFile::ReadOwner | QFile::WriteOwner);

        const QString program
            = QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin")});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, {QStringLiteral("-c"), root + QStringLiteral("/mosquitto.conf")});
        if (!m_process.waitForStarted(WaitBound(5000))) {
            why = QStringLiteral("mosquitto did not start");
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < WaitBound(10000)) {
            QTcpSocket socket;
            socket.connectToHost(m_address, m_port);
            if (socket.waitForConnected(100))
                return true;
            if (m_process.state() != QProcess::Running)
                break;
            QThread::msleep(100);
        }
        why = QStringLiteral("mosquitto did not listen: ") + QString::fromLocal8Bit(m_process.readAll());
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    int port() const { return m_port; }
    QString log() { return QString::fromLocal8Bit(m_process.readAll()); }

private:
    static void writeFile(const QString &path, const QString &text)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text.toUtf8());
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QHostAddress m_address{QHostAddress::LocalHost};
    int m_port = 0;
};

} // namespace qortest
