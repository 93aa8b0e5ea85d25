// The private queues of the workstation exchange on MQTT brokers (MQTT 5,
// QoS 1, persistent sessions): one client owns one receive queue on the
// broker of its own computer and sends into the queues of others on theirs.
// Every message asks for receipts: the broker's acknowledgement says it took
// the message, the receiving client sends a receipt into the sender's receipt
// topic when its program takes it, and a timed message that is not receipted
// in time gets a "not received in time" receipt from the sender's own
// deadline. Receipts arrive like messages, with their class, through the
// same arrival event. Broker callbacks run on the client library's network
// thread and are carried over to the thread that owns the client.
//
// On the wire a message is its body as UTF-8 with the MQTT 5 user
// properties "label", "class" (decimal, 0 for a message), "admin" (the
// sender's queue as a format name), "id", "receipt" ("1" when receipts are
// wanted) and "recoverable"; a timed message also carries its message-expiry
// interval. A receipt is an empty publication on the sender's receipt topic
// with "label", "class", "id" (of the receipted message) and "response" (the
// queue that took it).
#pragma once

#include "mqtt/QueueAddress.h"
#include "mqtt/QueueMessage.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

struct mosquitto;

namespace qor {

class Timer;

struct MqttSettings
{
    int port = 1883;
    // The credentials of this computer on the brokers; the brokers' access
    // lists decide who may write which queue.
    QString user;
    QString password;
    int keepAliveSeconds = 30;
    // How long opening a queue waits for the broker.
    int connectWaitMs = 5000;
};

class MqttQueueClient : public QObject
{
    Q_OBJECT
public:
    explicit MqttQueueClient(const MqttSettings &settings, QObject *parent = nullptr);
    ~MqttQueueClient() override;

    // Connects to the broker of the own queue's computer and subscribes the
    // queue and its receipts; what was sent to the queue while it was closed
    // is delivered after. False with the reason when the broker refuses or
    // does not answer in time.
    bool open(const QString &ownPathName, QString &error);
    // Closes every broker connection; the broker keeps the queue.
    void close();
    // Closes and deletes the own queue at its broker: what waits in it is
    // dropped, and a sender that had reached it is told the queue is gone.
    void deleteQueue();
    bool isOpen() const;
    const QueueAddress &ownQueue() const { return m_own; }

    // Sends into the queue of that format or path name. The message's id,
    // administration queue and receipts are filled in here. False when the
    // address is no queue or its broker cannot be reached.
    bool send(const QString &destination, QueueMessage message, QString &error);

    // A message or a receipt that arrived for the own queue.
    std::function<void(const QueueMessage &)> onArrived;
    // A fault of the broker connection of the own queue, with its code.
    std::function<void(int code, const QString &text)> onArrivedError;

private:
    struct Link;
    struct OutMessage;
    struct Pending
    {
        QString destination; // format name
        QueueMessage message;
        bool brokerTook = false;
        std::unique_ptr<Timer> deadline;
    };

    Link *linkFor(const QString &host, QString &error);
    Link *findLink(const QString &host) const;
    void linkConnected(const QString &host, int rc);
    bool publish(Link *link, const OutMessage &out);
    void handleMessage(const QString &topic, const QByteArray &payload, const QHash<QString, QString> &props);
    void handlePublished(Link *link, int mid, int reasonCode);
    void sendReceipt(const QueueMessage &taken);
    void deliver(const QueueMessage &message);
    void expire(const QString &id);
    void failPending(const QString &id, qint32 msgClass);

    MqttSettings m_settings;
    QueueAddress m_own;
    std::unique_ptr<Link> m_ownLink;
    QHash<QString, std::shared_ptr<Link>> m_links;      // other computers' brokers
    QHash<QString, std::shared_ptr<Pending>> m_pending; // by message id
    QHash<QString, QString> m_midToId;                  // "<host>#<mid>" to message id
    // Queues (format names) a broker has delivered to: when one has no
    // reader any more, it was deleted rather than never there.
    QSet<QString> m_reached;
};

} // namespace qor
