// Private queues on MQTT brokers through libmosquitto.
#include "mqtt/MqttQueueClient.h"

#include "core/EventLoop.h"
#include "core/Timer.h"

#include <QMetaObject>
#include <QUuid>

#include <condition_variable>
#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <mutex>

namespace qor {

namespace {

// At least once: the broker acknowledges each publication, and handlePublished reads its verdict
// from that acknowledgement.
constexpr int kQos = 1;
// Messages a link that is still connecting holds at most.
constexpr qsizetype kOutboxLimit = 1000;
// How long the broker keeps the own queue's session while it is closed.
constexpr int kSessionExpirySeconds = 7 * 24 * 3600;

// Creating clients needs the library set up first. The flag is shared by the whole process, so
// several MqttQueueClient objects still initialise it once.
void libraryInit()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QString mosqError(int rc)
{
    return QString::fromUtf8(mosquitto_strerror(rc));
}

// The user properties of a message.
QHash<QString, QString> userProperties(const mosquitto_property *props)
{
    // Walks the property list with the library's own cursor. The first read may return the element
    // the pointer stands on; each later read has to skip it, or the loop would find the same pair
    // forever. A null list ends it at once, and of two pairs with the same name the later value
    // wins.
    QHash<QString, QString> values;
    bool skipFirst = false;
    for (const mosquitto_property *p = props;;) {
        char *name = nullptr;
        char *value = nullptr;
        p = mosquitto_property_read_string_pair(p, MQTT_PROP_USER_PROPERTY, &name, &value, skipFirst);
        if (!p)
            break;
        values.insert(QString::fromUtf8(name), QString::fromUtf8(value));
        // The library allocates both strings for the caller, so they are released here after the
        // copy into QString.
        free(name);
        free(value);
        skipFirst = true;
    }
    return values;
}

} // namespace

// A publication as it goes to the broker.
struct MqttQueueClient::OutMessage
{
    QByteArray topic;
    QByteArray payload;
    QList<std::pair<QByteArray, QByteArray>> user;
    int expirySeconds = 0;
    QString id; // tracked for its receipts when set
};

// One connection to one broker; its callbacks run on the network thread.
struct MqttQueueClient::Link
{
    // Callbacks reach the client through this pointer only to post calls to its thread. It stays
    // valid because close() destroys the links, and with them their threads, before the client
    // goes.
    MqttQueueClient *owner = nullptr;
    QString host;
    mosquitto *mosq = nullptr;
    bool started = false;

    // Guards the three answers below: the network thread writes them, the owner thread waits for
    // them. -1 means that no answer has come yet, since 0 is already a success code.
    std::mutex mutex;
    std::condition_variable changed;
    int connack = -1;
    int suback = -1;
    bool unsubscribed = false;

    // Owner thread only: a link that only sends connects in the background
    // and holds what is sent meanwhile.
    bool ready = false;
    QList<OutMessage> outbox;

    // The order matters: the disconnect lets the network loop end, the unforced stop waits for its
    // thread, and only then may the handle that the callbacks use be destroyed. started is false
    // when the thread never ran or deleteQueue has already stopped it.
    ~Link()
    {
        if (!mosq)
            return;
        if (started) {
            mosquitto_disconnect(mosq);
            mosquitto_loop_stop(mosq, false);
        }
        mosquitto_destroy(mosq);
    }

    // Blocks the calling thread until the predicate holds or the time is up, and returns the
    // predicate's last value. The predicate is tested under the lock before waiting, so an answer
    // that came earlier is not missed. Calls queued to the owner thread do not run meanwhile.
    template <typename Pred> bool waitFor(int ms, Pred pred)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), pred);
    }
};

MqttQueueClient::MqttQueueClient(const MqttSettings &settings, QObject *parent) : QObject(parent), m_settings(settings)
{
    libraryInit();
}

MqttQueueClient::~MqttQueueClient()
{
    // Ends the network threads while this object is still whole, because their callbacks post to
    // it.
    close();
}

bool MqttQueueClient::isOpen() const
{
    // Tells that the queue was opened, not that the broker is reachable now: a lost connection
    // leaves the link in place while the library reconnects.
    return m_ownLink != nullptr;
}

MqttQueueClient::Link *MqttQueueClient::findLink(const QString &host) const
{
    // Host names match without regard to case here, and m_links is keyed by the upper-case host,
    // so "pc7" and "PC7" share one connection.
    if (m_ownLink && m_ownLink->host.compare(host, Qt::CaseInsensitive) == 0)
        return m_ownLink.get();
    const auto it = m_links.find(host.toUpper());
    return it == m_links.end() ? nullptr : it->get();
}

MqttQueueClient::Link *MqttQueueClient::linkFor(const QString &host, QString &error)
{
    // Compares with m_own, which open() therefore sets before it calls this. The own host gets a
    // connection that is waited for and ends in m_ownLink; another host gets a background one in
    // m_links. An existing link is reused in both cases.
    const bool own = m_own.isValid() && host.compare(m_own.host, Qt::CaseInsensitive) == 0;
    if (own && m_ownLink)
        return m_ownLink.get();
    if (!own) {
        if (auto it = m_links.find(host.toUpper()); it != m_links.end())
            return it->get();
    }

    auto link = std::make_unique<Link>();
    link->owner = this;
    link->host = host;
    // The own queue keeps its session at the broker, so that messages sent
    // while it is closed wait for it; a link that only sends keeps none.
    const QString clientId = own ? m_own.name : m_own.name + QStringLiteral(">") + host.toUpper();
    // The broker drops an older connection when a second one arrives with the same client id, so
    // the links of one queue to several brokers carry different ids. The Link pointer passed here
    // comes back as obj in every callback.
    link->mosq = mosquitto_new(clientId.toUtf8().constData(), !own, link.get());
    if (!link->mosq) {
        error = QStringLiteral("The MQTT client could not be made");
        return nullptr;
    }
    // Must be set before connecting: user properties, message expiry and the detailed reason codes
    // exist only in MQTT 5.
    mosquitto_int_option(link->mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    if (!m_settings.user.isEmpty())
        mosquitto_username_pw_set(link->mosq, m_settings.user.toUtf8().constData(),
                                  m_settings.password.isEmpty() ? nullptr : m_settings.password.toUtf8().constData());
    // After a lost connection the network thread tries again by itself, with pauses growing from 1
    // to at most 30 seconds.
    mosquitto_reconnect_delay_set(link->mosq, 1, 30, true);

    // Serves both kinds of link: the stored code wakes linkFor when it waits for the own broker,
    // and the queued call lets linkConnected empty the outbox of a background link. The host is
    // passed on instead of the Link, since the link may be gone when the call runs.
    mosquitto_connect_v5_callback_set(link->mosq, [](mosquitto *, void *obj, int rc, int, const mosquitto_property *) {
        auto *l = static_cast<Link *>(obj);
        {
            std::lock_guard<std::mutex> lock(l->mutex);
            l->connack = rc;
        }
        l->changed.notify_all();
        MqttQueueClient *client = l->owner;
        const QString host = l->host;
        QMetaObject::invokeMethod(
            client, [client, host, rc] { client->linkConnected(host, rc); }, Qt::QueuedConnection);
    });
    mosquitto_subscribe_v5_callback_set(
        link->mosq, [](mosquitto *, void *obj, int, int count, const int *granted, const mosquitto_property *) {
            auto *l = static_cast<Link *>(obj);
            // One answer covers both topics, and the highest code is kept because failures start
            // at 0x80: granted codes of 1 and 0x87 give 0x87, which open() takes as a refusal.
            int worst = 0;
            for (int i = 0; i < count; ++i)
                worst = qMax(worst, granted[i]);
            {
                std::lock_guard<std::mutex> lock(l->mutex);
                l->suback = worst;
            }
            l->changed.notify_all();
        });
    mosquitto_unsubscribe_v5_callback_set(link->mosq, [](mosquitto *, void *obj, int, const mosquitto_property *) {
        auto *l = static_cast<Link *>(obj);
        {
            std::lock_guard<std::mutex> lock(l->mutex);
            l->unsubscribed = true;
        }
        l->changed.notify_all();
    });
    mosquitto_message_v5_callback_set(
        link->mosq, [](mosquitto *, void *obj, const mosquitto_message *msg, const mosquitto_property *props) {
            auto *l = static_cast<Link *>(obj);
            // The library releases the message and its properties when the callback returns, so
            // everything the owner thread needs is copied first. A receipt has no payload and
            // gives an empty array.
            const QString topic = QString::fromUtf8(msg->topic);
            const QByteArray payload(static_cast<const char *>(msg->payload), msg->payloadlen);
            const QHash<QString, QString> values = userProperties(props);
            MqttQueueClient *client = l->owner;
            QMetaObject::invokeMethod(
                client, [client, topic, payload, values] { client->handleMessage(topic, payload, values); },
                Qt::QueuedConnection);
        });
    mosquitto_publish_v5_callback_set(
        link->mosq, [](mosquitto *, void *obj, int mid, int reason, const mosquitto_property *) {
            // The link is looked up inside the queued call, because m_links and m_ownLink belong
            // to the owner thread.
            auto *l = static_cast<Link *>(obj);
            MqttQueueClient *client = l->owner;
            const QString host = l->host;
            QMetaObject::invokeMethod(
                client, [client, host, mid, reason] { client->handlePublished(client->findLink(host), mid, reason); },
                Qt::QueuedConnection);
        });
    mosquitto_disconnect_v5_callback_set(link->mosq, [](mosquitto *, void *obj, int rc, const mosquitto_property *) {
        auto *l = static_cast<Link *>(obj);
        MqttQueueClient *client = l->owner;
        const QString host = l->host;
        // Zero is a disconnect this client asked for, as in close(), and is no fault.
        if (rc == 0)
            return;
        QMetaObject::invokeMethod(
            client,
            [client, host, rc] {
                // Only the own queue's connection is reported. A background link that drops stays
                // silent here.
                if (client->m_ownLink && client->m_ownLink->host == host && client->onArrivedError)
                    client->onArrivedError(
                        rc, QStringLiteral("The connection to the broker on %1 was lost: %2").arg(host, mosqError(rc)));
            },
            Qt::QueuedConnection);
    });

    if (!own) {
        // Connected in the background: a broker that is slow or away holds
        // up nothing here; what is sent waits in the link's outbox, and the
        // deadlines tell the senders when it did not get through.
        const int rc = mosquitto_connect_bind_async(link->mosq, host.toUtf8().constData(), m_settings.port,
                                                    m_settings.keepAliveSeconds, nullptr);
        // A system error, such as a host that does not answer now, is let through because the
        // network thread started below goes on trying. Other codes give the link up.
        if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_ERRNO) {
            error = QStringLiteral("The broker on %1:%2 cannot be reached: %3")
                        .arg(host)
                        .arg(m_settings.port)
                        .arg(mosqError(rc));
            return nullptr;
        }
        if (mosquitto_loop_start(link->mosq) != MOSQ_ERR_SUCCESS) {
            error = QStringLiteral("The MQTT network thread did not start");
            return nullptr;
        }
        link->started = true;
        // The hash copies its values, which a unique_ptr does not allow, so ownership moves into a
        // shared_ptr.
        Link *raw = link.get();
        std::shared_ptr<Link> shared(link.release());
        m_links.insert(host.toUpper(), shared);
        return raw;
    }

    // MQTT 5 ends a session together with its connection unless an expiry is given. With 604800
    // seconds the subscriptions and waiting messages outlast a closed client by up to a week.
    mosquitto_property *props = nullptr;
    mosquitto_property_add_int32(&props, MQTT_PROP_SESSION_EXPIRY_INTERVAL, kSessionExpirySeconds);
    const int rc = mosquitto_connect_bind_v5(link->mosq, host.toUtf8().constData(), m_settings.port,
                                             m_settings.keepAliveSeconds, nullptr, props);
    mosquitto_property_free_all(&props);
    if (rc != MOSQ_ERR_SUCCESS) {
        error = QStringLiteral("The broker on %1:%2 cannot be reached: %3")
                    .arg(host)
                    .arg(m_settings.port)
                    .arg(mosqError(rc));
        return nullptr;
    }
    if (mosquitto_loop_start(link->mosq) != MOSQ_ERR_SUCCESS) {
        error = QStringLiteral("The MQTT network thread did not start");
        return nullptr;
    }
    // Set before the waits below, so that an early return destroys the link with its thread
    // stopped first.
    link->started = true;
    Link *raw = link.get();
    if (!raw->waitFor(m_settings.connectWaitMs, [raw] { return raw->connack >= 0; })) {
        error = QStringLiteral("The broker on %1:%2 did not answer in time").arg(host).arg(m_settings.port);
        return nullptr;
    }
    if (raw->connack != 0) {
        error = QStringLiteral("The broker on %1:%2 refused the connection: %3")
                    .arg(host)
                    .arg(m_settings.port)
                    .arg(QString::fromUtf8(mosquitto_reason_string(raw->connack)));
        return nullptr;
    }
    // The broker has accepted the login by now, so publish() sends directly on this link and its
    // outbox stays empty.
    raw->ready = true;
    m_ownLink = std::move(link);
    return raw;
}

void MqttQueueClient::linkConnected(const QString &host, int rc)
{
    Link *link = findLink(host);
    // The own link needs nothing here, as linkFor waited for its answer itself. A missing link was
    // closed while this call was queued.
    if (!link || link == m_ownLink.get())
        return;
    if (rc != 0) {
        // The broker refused this computer's login: nothing waiting gets
        // through.
        const QList<OutMessage> waiting = std::exchange(link->outbox, {});
        // The outbox was emptied first because failPending runs the program's handler, which may
        // send again and append to it. The link stays in m_links unready, so later messages
        // collect until the next connect answer.
        for (const OutMessage &out : waiting)
            if (!out.id.isEmpty())
                failPending(out.id, QueueMessage::NackBadDestination);
        return;
    }
    // Has to come before the loop, or publish() would put each message back into the outbox. On a
    // later reconnect the outbox is empty and nothing is sent twice.
    link->ready = true;
    const QList<OutMessage> waiting = std::exchange(link->outbox, {});
    for (const OutMessage &out : waiting)
        publish(link, out);
}

bool MqttQueueClient::publish(Link *link, const OutMessage &out)
{
    // True means handed to the library or held, not delivered. With 1000 messages already held the
    // next one is refused, and send() reports that to its caller at once.
    if (!link->ready) {
        if (link->outbox.size() >= kOutboxLimit)
            return false;
        link->outbox.append(out);
        return true;
    }
    mosquitto_property *props = nullptr;
    for (const auto &[name, value] : out.user)
        mosquitto_property_add_string_pair(&props, MQTT_PROP_USER_PROPERTY, name.constData(), value.constData());
    // send() rounds the limit up to whole seconds, so 2500 ms becomes 3 and 1 ms becomes 1: the
    // broker does not drop a message before the sender's own deadline. Without a limit the
    // property is left out.
    if (out.expirySeconds > 0)
        mosquitto_property_add_int32(&props, MQTT_PROP_MESSAGE_EXPIRY_INTERVAL, uint32_t(out.expirySeconds));
    int mid = 0;
    const int rc = mosquitto_publish_v5(link->mosq, &mid, out.topic.constData(), int(out.payload.size()),
                                        out.payload.constData(), kQos, false, props);
    // The library has made its own copy of the properties, so the list is freed whether or not the
    // publication succeeded.
    mosquitto_property_free_all(&props);
    if (rc != MOSQ_ERR_SUCCESS)
        return false;
    // Message numbers are unique only within one connection, hence the host in the key: number 12
    // on "pc7" is stored as "PC7#12". The acknowledgement is handled by a queued call on this same
    // thread, so it cannot overtake this insert. Receipts have no id and are not tracked.
    if (!out.id.isEmpty())
        m_midToId.insert(link->host.toUpper() + u'#' + QString::number(mid), out.id);
    return true;
}

bool MqttQueueClient::open(const QString &ownPathName, QString &error)
{
    // Reopening starts afresh: messages still pending from the earlier queue are forgotten without
    // a receipt.
    close();
    m_own = QueueAddress::parse(ownPathName);
    if (!m_own.isValid()) {
        error = QStringLiteral("\"%1\" is no queue path").arg(ownPathName);
        return false;
    }
    Link *link = linkFor(m_own.host, error);
    if (!link) {
        m_ownLink.reset();
        return false;
    }
    // Both byte arrays must outlive the subscribe call, since the topics array only points into
    // them.
    const QByteArray queue = m_own.topic().toUtf8();
    const QByteArray receipts = m_own.receiptTopic().toUtf8();
    char *topics[] = {const_cast<char *>(queue.constData()), const_cast<char *>(receipts.constData())};
    const int rc = mosquitto_subscribe_multiple(link->mosq, nullptr, 2, topics, kQos, 0, nullptr);
    if (rc != MOSQ_ERR_SUCCESS || !link->waitFor(m_settings.connectWaitMs, [link] { return link->suback >= 0; })) {
        error = QStringLiteral("The queue \"%1\" could not be subscribed: %2").arg(m_own.name, mosqError(rc));
        m_ownLink.reset();
        return false;
    }
    // One refused topic is enough to fail: without the receipt topic the queue could not learn
    // what became of its messages.
    if (link->suback >= 0x80) {
        error = QStringLiteral("The broker does not let this computer read the queue \"%1\"").arg(m_own.name);
        m_ownLink.reset();
        return false;
    }
    return true;
}

void MqttQueueClient::close()
{
    // Destroying the links waits for their network threads. Calls those threads had already queued
    // may still run afterwards, so the handlers check for a missing link or message. m_reached is
    // kept, and a reopened client still knows which queues existed.
    m_ownLink.reset();
    m_links.clear();
    m_pending.clear();
    m_midToId.clear();
}

void MqttQueueClient::deleteQueue()
{
    if (m_ownLink && m_ownLink->started) {
        // Once the broker confirms the queue has no reader, a sender is
        // told it is gone; ending the session with no expiry then makes the
        // broker drop it with what waits in it.
        Link *link = m_ownLink.get();
        const QByteArray queue = m_own.topic().toUtf8();
        const QByteArray receipts = m_own.receiptTopic().toUtf8();
        char *topics[] = {const_cast<char *>(queue.constData()), const_cast<char *>(receipts.constData())};
        // The wait is bounded and its result is not used: if the broker does not confirm in time,
        // the session is ended all the same.
        if (mosquitto_unsubscribe_multiple(link->mosq, nullptr, 2, topics, nullptr) == MOSQ_ERR_SUCCESS)
            link->waitFor(m_settings.connectWaitMs, [link] { return link->unsubscribed; });
        mosquitto_property *props = nullptr;
        mosquitto_property_add_int32(&props, MQTT_PROP_SESSION_EXPIRY_INTERVAL, 0);
        mosquitto_disconnect_v5(m_ownLink->mosq, MQTT_RC_NORMAL_DISCONNECTION, props);
        mosquitto_property_free_all(&props);
        // Waits for the thread, which ends once the disconnect has gone out. Clearing started
        // keeps ~Link from disconnecting and stopping a second time.
        mosquitto_loop_stop(m_ownLink->mosq, false);
        m_ownLink->started = false;
    }
    close();
}

bool MqttQueueClient::send(const QString &destination, QueueMessage message, QString &error)
{
    const QueueAddress to = QueueAddress::parse(destination);
    if (!to.isValid()) {
        error = QStringLiteral("\"%1\" is no queue").arg(destination);
        return false;
    }
    // The own queue is needed even for pure sending, since its address goes out as the place for
    // receipts.
    if (!m_ownLink) {
        error = QStringLiteral("The own queue is not open");
        return false;
    }
    Link *link = linkFor(to.host, error);
    if (!link)
        return false;
    // Replaces whatever the caller had set: the id is the key under which the acknowledgement, the
    // receipt and the deadline find this message again.
    message.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    message.adminQueue = m_own.formatName();
    message.msgClass = QueueMessage::Ordinary;

    OutMessage out;
    out.topic = to.topic().toUtf8();
    out.payload = message.body.toUtf8();
    out.user = {{"label", message.label.toUtf8()},
                {"class", QByteArray::number(message.msgClass)},
                {"admin", message.adminQueue.toUtf8()},
                {"id", message.id.toUtf8()},
                {"receipt", message.wantsReceipt ? "1" : "0"},
                {"recoverable", message.recoverable ? "1" : "0"}};
    // The broker drops a timed message nobody took in its time.
    out.expirySeconds = message.maxReceiveMs > 0 ? (message.maxReceiveMs + 999) / 1000 : 0;
    out.id = message.id;

    auto pending = std::make_shared<Pending>();
    pending->destination = to.formatName();
    pending->message = message;
    // The clock starts now and also covers time spent in an outbox, so a message to a broker that
    // is never reached still ends with a timeout receipt. The handler captures the id, not the
    // Pending, and finds nothing if the message was settled before.
    if (message.maxReceiveMs > 0) {
        pending->deadline = EventLoop::current().createTimer();
        pending->deadline->setInterval(message.maxReceiveMs);
        const QString id = message.id;
        pending->deadline->setTickHandler([this, id] { expire(id); });
        pending->deadline->setEnabled(true);
    }
    m_pending.insert(message.id, pending);
    if (!publish(link, out)) {
        // Also destroys the deadline, so that a message reported as failed here does not bring a
        // timeout receipt later.
        m_pending.remove(message.id);
        error = QStringLiteral("The message could not be sent to \"%1\"").arg(to.name);
        return false;
    }
    return true;
}

void MqttQueueClient::handlePublished(Link *link, int mid, int reasonCode)
{
    if (!link)
        return;
    // The entry is removed at once because the library uses message numbers again, and an old
    // entry would then point to the wrong message.
    const QString id = m_midToId.take(link->host.toUpper() + u'#' + QString::number(mid));
    auto it = m_pending.find(id);
    if (id.isEmpty() || it == m_pending.end())
        return;
    // This code lies below 0x80 and counts as a success in MQTT, so it has to be tested before the
    // general failure check.
    if (reasonCode == MQTT_RC_NO_MATCHING_SUBSCRIBERS) {
        // A queue that took messages before and has no reader now was
        // deleted; the next message to it finds no queue at all.
        failPending(id, m_reached.remove((*it)->destination) ? QueueMessage::NackQueueDeleted
                                                              : QueueMessage::NackBadDestination);
        return;
    }
    if (reasonCode >= 0x80) {
        failPending(id, reasonCode == MQTT_RC_QUOTA_EXCEEDED ? QueueMessage::NackQueueExceedQuota
                                                             : QueueMessage::NackBadDestination);
        return;
    }
    // Kept across close(). It decides what a later publication without a reader means: deleted if
    // the queue is in this set, else a bad destination.
    m_reached.insert((*it)->destination);
    (*it)->brokerTook = true;
    // Without a deadline nothing more is waited for: a receipt that comes
    // later is delivered on its own.
    if (!(*it)->deadline)
        m_pending.erase(it);
}

void MqttQueueClient::failPending(const QString &id, qint32 msgClass)
{
    // Taking the entry out makes the first outcome count: the broker's refusal, the receiver's
    // receipt and the deadline all remove it, and whichever comes later finds nothing. The receipt
    // made here carries the original body, unlike one that came over the wire.
    const std::shared_ptr<Pending> pending = m_pending.take(id);
    if (!pending)
        return;
    QueueMessage receipt;
    receipt.msgClass = msgClass;
    receipt.label = pending->message.label;
    receipt.body = pending->message.body;
    receipt.responseQueue = pending->destination;
    receipt.id = id;
    deliver(receipt);
}

void MqttQueueClient::expire(const QString &id)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    // The timer is running this tick: it is let go only after it.
    std::shared_ptr<Pending> keep = *it;
    keep->deadline->setEnabled(false);
    // failPending drops the map's reference and keep ends with this method, so the empty task
    // holds the last one until the event loop lets it go.
    EventLoop::current().post([keep] {});
    // A message the broker accepted was not taken in time by the receiver; otherwise it did not
    // even reach the queue.
    failPending(id, keep->brokerTook ? QueueMessage::NackReceiveTimeout : QueueMessage::NackReachQueueTimeout);
}

void MqttQueueClient::handleMessage(const QString &topic, const QByteArray &payload,
                                    const QHash<QString, QString> &props)
{
    // A message queued before close() may still land here.
    if (!m_ownLink)
        return;
    QueueMessage message;
    message.body = QString::fromUtf8(payload);
    message.label = props.value(QStringLiteral("label"));
    // A missing or unreadable class becomes 0, which is Ordinary, so on the receipt topic such a
    // message is ignored. A missing "receipt" means none is wanted, while a missing "recoverable"
    // means true.
    message.msgClass = props.value(QStringLiteral("class")).toInt();
    message.adminQueue = props.value(QStringLiteral("admin"));
    message.responseQueue = props.value(QStringLiteral("response"));
    message.id = props.value(QStringLiteral("id"));
    message.wantsReceipt = props.value(QStringLiteral("receipt")) == QLatin1String("1");
    message.recoverable = props.value(QStringLiteral("recoverable")) != QLatin1String("0");

    if (topic == m_own.receiptTopic()) {
        // A receipt may only tell of a message: it never is one.
        if (message.msgClass == QueueMessage::Ordinary)
            return;
        // A receipt for an unknown id is still delivered: untimed messages leave m_pending as soon
        // as the broker takes them.
        if (const std::shared_ptr<Pending> pending = m_pending.take(message.id); pending && pending->deadline)
            pending->deadline->setEnabled(false);
        deliver(message);
        return;
    }
    if (topic != m_own.topic())
        return;
    // Only the receipt topic carries receipts.
    message.msgClass = QueueMessage::Ordinary;
    // The receipt is handed over before the program's handler runs, so it does not depend on what
    // the handler does.
    if (message.wantsReceipt)
        sendReceipt(message);
    deliver(message);
}

void MqttQueueClient::sendReceipt(const QueueMessage &taken)
{
    const QueueAddress sender = QueueAddress::parse(taken.adminQueue);
    if (!sender.isValid())
        return;
    QString error;
    Link *link = linkFor(sender.host, error);
    if (!link)
        return;
    // The id stays empty, so publish() does not track the receipt and its acknowledgement is
    // ignored. On a link that is still connecting it waits in the outbox like a message.
    OutMessage out;
    out.topic = sender.receiptTopic().toUtf8();
    out.user = {{"label", taken.label.toUtf8()},
                {"class", QByteArray::number(QueueMessage::AckReceive)},
                {"response", m_own.formatName().toUtf8()},
                {"id", taken.id.toUtf8()}};
    publish(link, out);
}

void MqttQueueClient::deliver(const QueueMessage &message)
{
    // Runs directly on the owner thread, so the handler is inside a method of this client when it
    // calls back into it.
    if (onArrived)
        onArrived(message);
}

} // namespace qor
