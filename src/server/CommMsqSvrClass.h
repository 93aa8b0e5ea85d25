// The interface server's end of the workstation message queues: one receive
// queue of its own, into which every workstation writes, and one send queue
// per workstation, known by the index it got when its first message came
// (0 is the server's own queue). Each index keeps a communication state
// (CommStateEnum) that synchronous messages, heartbeats and receipts move.
// The queues live on MQTT brokers (MqttQueueClient); the broker settings
// are read from the object's DBS node: MsqBrokerPort, MsqBrokerUser and the
// protected MsqBrokerPwd.
#pragma once

#include "layers/CommMainSvrClass.h"
#include "mqtt/MqttQueueClient.h"

#include <QHash>
#include <QList>
#include <memory>

namespace qor {

class CommMsqSvrClass : public CommMainSvrClass
{
    Q_OBJECT
public:
    // The most workstation queues the table holds, as the TCP server holds
    // connections: a message from one more is refused, not taken in.
    static constexpr int MaxIndex = 32767;

    explicit CommMsqSvrClass(QObject *parent = nullptr);
    ~CommMsqSvrClass() override;

    // Tries the own queue once and closes it again; a queue that cannot be
    // opened is reported ("Program terminates!"). Always true.
    bool Init(const QString &psInName, ObjPropertyCol &poCol) override;
    // Opens the own queue for receiving; a failure is raised.
    qint16 Connect() override;
    bool Closed() override;
    void Send(const QString &Buffer, const Variant &piMsqIdx, bool pbSync) override;
    QString MsqName(const Variant &piMsqIdx) const override;
    qint16 State(const Variant &piMsqIdx = 0) const override;
    void SetState(const Variant &piMsqIdx, qint16 piState) override;

    // The broker settings as Init read them (for the tests and the views).
    const MqttSettings &settings() const { return m_settings; }
    // How many workstation queues the table holds.
    int queueCount() const { return int(m_outNames.size()); }
    // The queue client, through which the tests also hand in arrivals.
    MqttQueueClient *client() const { return m_client.get(); }

private:
    void arrived(const QueueMessage &message);
    void arrivedError(int code, const QString &text);
    int ackIndex(const QueueMessage &message) const;
    void raiseState(qint16 state, int index);
    QString wsText(const QString &formatName) const;
    void readSettings(ObjPropertyCol &poCol);

    ObjPropertyCol *moCol = nullptr;
    QString msInName;
    MqttSettings m_settings;
    std::unique_ptr<MqttQueueClient> m_client;
    QList<QString> m_outNames;     // format names of indexes 1..n, upper case
    QHash<QString, int> m_indexOf; // the same names to their index
    mutable QList<qint16> m_state; // 0..n
    int mvMsqIdx = 0;
    // After Init and Closed: the next message starts the table anew.
    bool m_tableEmpty = true;
};

} // namespace qor
