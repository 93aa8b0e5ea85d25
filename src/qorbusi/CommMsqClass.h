// The message-queue channel of a workstation to the interface server: the
// server's private queue to send into and the workstation's own queue to
// receive from, on the MQTT brokers of the two computers (MqttQueueClient).
// A probe every 4 s, answered by its receipt, tells whether the server is
// reading its queue (Sync) or not (Asyn); the server's records and every
// receipt arrive on the own queue.
#pragma once

#include "mqtt/MqttQueueClient.h"
#include "qorbusi/BusiLinkServices.h"
#include "qorbusi/CommWsMainClass.h"

#include <memory>

namespace qor {
class Timer;
}

namespace qor::busi {

class CommMsqClass : public CommWsMainClass
{
public:
    // The largest record taken from the own queue; a longer one is dropped
    // and reported.
    static constexpr qsizetype MaxRecordChars = 1024 * 1024;
    static constexpr int FirstProbeMs = 100;
    static constexpr int ProbeMs = 4000;
    static constexpr int ProbeWaitMs = 3000;
    // Asyn is told again after this long in it.
    static constexpr int RepeatAsynMs = 20000;

    // A refusal, when set, is why the channel may not be used (its broker
    // credentials cannot be read): Init reports it and fails.
    CommMsqClass(BusiLinkServices services, MqttSettings settings, QString refusal = QString());
    ~CommMsqClass() override;

    bool Init(const QString &psOutName, const QString &psInName, ParseBusiClass *poParse,
              SysTrayForm *poSysTray) override;
    bool Connect() override;
    bool Closed(qint32 piCommState) override;
    bool send(const QString &Buffer, bool pbSyncRec) override;
    qint32 State() override;

    // The client, for tests that look at what it did.
    MqttQueueClient *client() const { return m_client.get(); }

private:
    // Where a report is made. Inside a call of the owner (Init, Connect,
    // send) what the owner's handlers raise on it leaves that call, the
    // error of the owner's caller; from the event loop (an arrival, the
    // probe, the lost broker) it is reported in turn and goes no further.
    enum class Road { Call, EventLoop };

    void onTick();
    void arrived(const QueueMessage &message);
    void arrivedError(int code, const QString &text);
    bool sendMessage(Road road, const QString &label, const QString &body, int maxReceiveMs, bool recoverable);
    void report(Road road, qint32 number, const QString &source, const QString &text);

    BusiLinkServices m_services;
    MqttSettings m_settings;
    std::unique_ptr<MqttQueueClient> m_client;
    std::unique_ptr<Timer> m_timer;
    QString m_refusal;
    QString m_outName;
    QString m_inName;
    bool m_opened = false;
    bool m_sync = false;
    qint32 m_asynMs = 0;
};

} // namespace qor::busi
