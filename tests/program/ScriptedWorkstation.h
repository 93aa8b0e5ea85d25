// A PMS workstation as the interface server sees it, played by the program
// tests: one TCP connection whose records are XML documents ended by U+0004,
// and the attribute and time-stamp helpers of the records they write.
#pragma once

#include "support/TestWaits.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>

namespace qortest {

class ScriptedWorkstation
{
public:
    // Connects, trying again until ms (times the wait factor) have passed.
    bool connectTo(quint16 port, int ms)
    {
        ms = WaitBound(ms);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            m_socket.connectToHost(QHostAddress::LocalHost, port);
            if (m_socket.waitForConnected(500))
                return true;
            m_socket.abort();
            QThread::msleep(100);
        }
        return false;
    }
    void send(const QString &document)
    {
        m_socket.write(document.toLatin1() + '\x04');
        m_socket.waitForBytesWritten(1000);
    }
    // The next record, or an empty text after ms (times the wait factor).
    QString next(int ms) { return nextWithin(WaitBound(ms)); }
    // The next record whose element is root, skipping others; an empty
    // text after ms (times the wait factor).
    QString take(const QString &root, int ms)
    {
        ms = WaitBound(ms);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QString record = nextWithin(int(ms - t.elapsed()));
            if (record.startsWith(u'<' + root + u' ') || record.startsWith(u'<' + root + u'/'))
                return record;
        }
        return QString();
    }

private:
    // The next record, or an empty text after ms as they stand.
    QString nextWithin(int ms)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            const qsizetype end = m_buffer.indexOf('\x04');
            if (end >= 0) {
                const QString record = QString::fromLatin1(m_buffer.left(end));
                m_buffer.remove(0, end + 1);
                return record;
            }
            const qint64 left = ms - t.elapsed();
            if (left <= 0)
                return QString();
            if (m_socket.waitForReadyRead(int(qMin<qint64>(left, 200))))
                m_buffer += m_socket.readAll();
        }
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
};

inline QString AttrOf(const QString &record, const QString &name)
{
    const QRegularExpression rx(u' ' + name + QStringLiteral("=\"([^\"]*)\""));
    const QRegularExpressionMatch m = rx.match(record);
    return m.hasMatch() ? m.captured(1) : QString();
}

inline QString Stamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QStringLiteral("Date=\"%1\" Time=\"%2\"")
        .arg(now.toString(QStringLiteral("yyMMdd")), now.toString(QStringLiteral("HHmmss")));
}

} // namespace qortest
