// The TCP channel of a workstation to the interface server: one client
// connection that the channel's timer opens and opens again, each record
// sent followed by U+0004 and the incoming stream cut at U+0004. While the
// connection is down and the PMS database answers, records that wait for
// no answer go into table IACT instead.
#pragma once

#include "core/ReadAnnouncer.h"
#include "qorbusi/BusiLinkServices.h"
#include "qorbusi/CommWsMainClass.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QTcpSocket;

namespace qor {
class Timer;
}

namespace qor::busi {

class CommTcpClass : public CommWsMainClass
{
public:
    // The timing of the channel, from the feature item "TCP/<timer s>/
    // <report s>/<tolerance>".
    struct Options
    {
        qint32 timerMs = 3000;
        qint32 reportMs = 20000;
        qint16 tolerance = 3;
    };
    static Options ReadOptions(const QString &featureItem);

    // Cuts the stream into records. A record that grows past the cap
    // without its end is dropped whole (the stream goes on after its end).
    class Splitter
    {
    public:
        static constexpr qsizetype MaxRecordBytes = 1024 * 1024;
        // The records the bytes complete; dropped is set when a record was
        // dropped for its size.
        QStringList feed(const QByteArray &bytes, bool &dropped);
        qsizetype pending() const { return m_buffer.size(); }

    private:
        QByteArray m_buffer;
        bool m_skipping = false;
    };

    explicit CommTcpClass(BusiLinkServices services);
    ~CommTcpClass() override;

    bool Init(const QString &psOutName, const QString &psInName, ParseBusiClass *poParse,
              SysTrayForm *poSysTray) override;
    bool Connect() override;
    bool Closed(qint32 piCommState) override;
    bool send(const QString &Buffer, bool pbSyncRec) override;
    qint32 State() override;

    const Options &options() const { return m_options; }

private:
    // Runs a road of the event loop (the timer's tick, a socket's event):
    // every report on it is guarded, and what the road itself raises is
    // reported under source and goes no further.
    void onLoop(const QString &source, const std::function<void()> &step);
    void onTick();
    void onReadyRead();
    void readArrival();
    qint64 bytesWaiting() const;
    void onBytesWritten();
    void closeSocket(int waitMs);
    void messLine(const QString &text);
    QString timeText() const;

    BusiLinkServices m_services;
    CommWsDbsClass *m_dbs = nullptr;
    Options m_options;
    QString m_host;
    quint16 m_port = 0;
    QPointer<QTcpSocket> m_socket;
    std::unique_ptr<Timer> m_timer;
    Splitter m_splitter;
    bool m_sendComplete = false;
    qint32 m_notSyncMs = 0;
    qint32 m_connectingPeriods = 0;
    // A record's handling may wait on the loop (an answer being sent): the
    // bytes that came meanwhile are read once it has returned.
    ReadAnnouncer m_reader{[this] { onReadyRead(); }, [this] { return bytesWaiting(); }};
};

} // namespace qor::busi
