// Test kit of the transport tests: a socket control whose network the test
// plays (peers connect, send and go away when the test says), a recording
// sink for each transport interface, and a rig that gives a transport its
// object's collection, window, settings and a virtual clock.
#pragma once

#include "monitor/MonLineTags.h"
#include "support/LayerTestKit.h"

#include "core/ControlHost.h"
#include "support/FakeDriverHost.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "core/VirtualEventLoop.h"
#include "layers/CommMainClass.h"
#include "layers/CommMainSvrClass.h"
#include "layers/ProtMainClass.h"
#include "core/RaisedError.h"
#include "transports/TcpSocketPort.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <utility>
#include <vector>

namespace qortest {

// What the fake network lets happen.
struct FakeNet
{
    QSet<quint16> accepting; // ports on which a connect succeeds
    QSet<quint16> taken;     // ports that cannot be listened on
    bool autoComplete = true; // every write is told written on the next event
    bool closeHangs = false; // close leaves the socket closing
    bool peerClosesAtConnect = false; // a peer closes as soon as it took a connect

    static FakeNet &get()
    {
        static FakeNet net;
        return net;
    }
};

class FakeSocketPort : public qor::TcpSocketPort
{
public:
    FakeSocketPort(const QString &name, QObject *parent) : TcpSocketPort(name, parent) { all().append(this); }
    ~FakeSocketPort() override { all().removeAll(this); }

    static QList<FakeSocketPort *> &all()
    {
        static QList<FakeSocketPort *> sockets;
        return sockets;
    }
    // The newest socket of that name.
    static FakeSocketPort *find(const QString &name)
    {
        for (qsizetype i = all().size() - 1; i >= 0; --i)
            if (all().at(i)->name().compare(name, Qt::CaseInsensitive) == 0)
                return all().at(i);
        return nullptr;
    }

    qint32 state() const override { return m_state; }
    void listen(quint16 port) override
    {
        if (FakeNet::get().taken.contains(port))
            throw qor::RaisedError(10048, name(), QStringLiteral("Address in use"));
        m_state = SockListening;
        m_localPort = port;
    }
    void connectTo(const QString &host, quint16 port) override
    {
        m_state = SockConnecting;
        m_closedByPeer = false;
        m_remoteIp = host;
        m_remotePort = port;
        ++connects;
        const int attempt = connects;
        if (FakeNet::get().accepting.contains(port)) {
            qor::EventLoop::current().post([this, attempt] {
                if (m_state == SockConnecting && attempt == connects)
                    completeConnect();
            });
        }
    }
    void accept(qor::TcpSocketPort &listener, qint64 requestId) override
    {
        auto &from = static_cast<FakeSocketPort &>(listener);
        if (!from.m_pending.contains(requestId))
            throw qor::RaisedError(40006, name(), QStringLiteral("No such request"));
        const auto peer = from.m_pending.take(requestId);
        m_state = SockConnected;
        m_closedByPeer = false;
        m_remoteIp = peer.first;
        m_remotePort = peer.second;
        m_inbox.clear();
    }
    bool closedByPeer() const override { return m_closedByPeer; }
    void writeData(const QByteArray &bytes) override
    {
        if (m_state != SockConnected)
            throw qor::RaisedError(40006, name(), QStringLiteral("Wrong protocol or connection state"));
        if (resetByPeer) {
            // As Qt's socket: the write to a connection the peer reset fails
            // inside the call, the socket aborts and its close event runs
            // there; the call itself returns as after any write.
            resetByPeer = false;
            m_state = SockClosing;
            emit closed();
            return;
        }
        written.append(bytes);
        m_unreported += bytes.size();
        if (FakeNet::get().autoComplete)
            qor::EventLoop::current().post([this] { writeOut(); });
    }
    // Tells bytes written: count of them (all not yet told when -1).
    void writeOut(qint64 count = -1)
    {
        const qint64 n = count < 0 ? m_unreported : qMin(count, m_unreported);
        if (n <= 0)
            return;
        m_unreported -= n;
        emit bytesWritten(n);
    }
    QByteArray getData(qint64 maxLength = -1) override
    {
        const QByteArray out = maxLength < 0 ? m_inbox : m_inbox.left(maxLength);
        m_inbox.remove(0, out.size());
        return out;
    }
    qint64 bytesAvailable() const override { return m_inbox.size(); }
    void close() override
    {
        ++closes;
        m_pending.clear();
        // What was not told written is dropped with the connection.
        m_unreported = 0;
        m_closedByPeer = false;
        m_state = FakeNet::get().closeHangs ? SockClosing : SockClosed;
    }
    QString remoteHostIp() const override { return m_remoteIp; }
    quint16 remotePort() const override { return m_remotePort; }
    QString localIp() const override { return QStringLiteral("127.0.0.1"); }
    quint16 localPort() const override { return m_localPort; }

    // The test's side of the network.
    qint64 request(const QString &ip, quint16 port)
    {
        const qint64 id = m_nextId++;
        m_pending.insert(id, {ip, port});
        m_remoteIp = ip;
        m_remotePort = port;
        emit connectionRequest(id);
        return id;
    }
    void peerSends(const QByteArray &bytes)
    {
        m_inbox += bytes;
        emit dataArrival(bytes.size());
    }
    void peerCloses()
    {
        m_closedByPeer = true;
        m_state = SockClosing;
        emit closed();
    }
    // The peer closes its end in order (or resets it) after sending
    // lastBytes, and the system knows at once; the program learns of it only
    // when it runs its events (closeSeen). A write meanwhile is taken, as
    // the system takes it.
    void peerHalfCloses(const QByteArray &lastBytes = {})
    {
        m_inbox += lastBytes;
        m_closedByPeer = true;
    }
    // The events of a close the peer made: its last bytes arrive, then the
    // close follows, as on a Qt socket.
    void closeSeen()
    {
        if (!m_closedByPeer || m_state != SockConnected)
            return;
        if (!m_inbox.isEmpty())
            emit dataArrival(m_inbox.size());
        if (m_closedByPeer && m_state == SockConnected)
            peerCloses();
    }
    void fail(qint32 number, const QString &text)
    {
        m_state = SockError;
        emit error(number, text);
    }
    void completeConnect()
    {
        m_state = SockConnected;
        emit connected();
        if (FakeNet::get().peerClosesAtConnect && m_state == SockConnected)
            peerHalfCloses();
    }
    QByteArray allWritten() const { return written.join(); }

    QList<QByteArray> written;
    // The next write finds the connection reset by the peer.
    bool resetByPeer = false;
    int connects = 0;
    int closes = 0;

private:
    qint32 m_state = SockClosed;
    bool m_closedByPeer = false;
    QString m_remoteIp;
    quint16 m_remotePort = 0;
    quint16 m_localPort = 0;
    QByteArray m_inbox;
    qint64 m_unreported = 0;
    QHash<qint64, QPair<QString, quint16>> m_pending;
    qint64 m_nextId = 1;
};

// Everything a transport raises.
class RecordingCommSink : public qor::CommMainEvents
{
public:
    struct Sent
    {
        QString bytes;
        qint32 result = 0;
        QString mon;
    };
    void ChangeCommState(qint16 piState) override { states.push_back(piState); }
    void OnReceived(const QString &psBuffer) override { received.append(psBuffer); }
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) override
    {
        sent.push_back({psBuffer, piResult, psMonBuffer});
    }
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &psAction,
                 qint32 piMsgBox) override
    {
        errors.push_back({piNumber, psSource, psDescr, piMsgBox});
        actions.append(psAction);
    }
    void OnMonDisplay(qint32 piMessType, const qor::Variant &psBuffer) override { mon.push_back({piMessType, psBuffer}); }

    // The texts of the monitor lines of a type.
    QStringList lines(qint32 type) const
    {
        QStringList out;
        for (const MonLine &m : mon)
            if (m.type == type)
                out << m.value.toString();
        return out;
    }
    // The comm-state panel values, in order.
    QList<qint32> panel() const
    {
        QList<qint32> out;
        for (const MonLine &m : mon)
            if (m.type == qor::MonCommState)
                out << qint32(m.value.integerValue());
        return out;
    }
    void clear()
    {
        states.clear();
        received.clear();
        sent.clear();
        errors.clear();
        actions.clear();
        mon.clear();
    }

    std::vector<qint16> states;
    QStringList received;
    std::vector<Sent> sent;
    std::vector<ErrorLine> errors;
    QStringList actions;
    std::vector<MonLine> mon;
};

// A sink that also keeps the order of the records that came up and of the
// state changes.
struct OrderedSink : RecordingCommSink
{
    void OnReceived(const QString &psBuffer) override
    {
        RecordingCommSink::OnReceived(psBuffer);
        order << QStringLiteral("received ") + psBuffer;
    }
    void ChangeCommState(qint16 piState) override
    {
        RecordingCommSink::ChangeCommState(piState);
        order << QStringLiteral("state");
    }
    QStringList order;
};

// The transport's events as the link controller routes them: received bytes
// go up to the framing.
class FramingAbove : public RecordingCommSink
{
public:
    explicit FramingAbove(qor::ProtMainClass &framing) : m_framing(framing) {}
    void OnReceived(const QString &psBuffer) override
    {
        RecordingCommSink::OnReceived(psBuffer);
        m_framing.Received(psBuffer);
    }

private:
    qor::ProtMainClass &m_framing;
};

// The FDX framing with the XOR check on the object's node, waiting 30 ms
// on the loop before each ACK, as a framing that sends its acknowledgement
// late does.
inline void SetAckDelayingFdx(SettingsTable &settings, const QString &objName)
{
    using Values = std::vector<std::pair<const char *, const char *>>;
    const QString prot = QStringLiteral("./QOR5/") + objName + QStringLiteral("/PROT");
    const std::pair<QString, Values> framingSettings[] = {
        {prot,
         {{"Layer2", "LLC_FDX"},
          {"CheckSum", "LRC"},
          {"RecBuffTimeOut", "500"},
          {"RecMaxLength", "1000"},
          {"MaxStackCount", "32"}}},
        {prot + QStringLiteral("/LLC_FDX"),
         {{"LLC_ACKTimeOut", "3000"},
          {"LLC_ENQTimeOut", "3000"},
          {"LLC_ACKValidity", "4000"},
          {"LLC_XONTimeout", "10000"},
          {"LLC_ENQRetries", "3"},
          {"LLC_SendRetries", "3"},
          {"FDX_PostACKDelay", "30"}}},
    };
    for (const auto &[path, values] : framingSettings)
        for (const auto &[key, value] : values)
            settings.set(path, QString::fromLatin1(key), QString::fromLatin1(value));
}

// STX, data, ETX and the XOR of data and ETX.
inline QByteArray XorFrame(const char *data)
{
    QByteArray bytes = QByteArray(data) + '\x03';
    char check = 0;
    for (const char c : bytes)
        check = char(check ^ c);
    return '\x02' + bytes + check;
}

// Everything a multi-client server raises.
class RecordingSvrSink : public qor::CommMainSvrEvents
{
public:
    struct Record
    {
        QString text;
        int index = 0;
        QString label;
    };
    void ChangeCommState(qint16 piState, const qor::Variant &piMsqIdx) override
    {
        states.push_back({piState, int(piMsqIdx.integerValue())});
    }
    void OnReceived(const QString &psBuffer, const qor::Variant &piOutMsqIdx) override
    {
        const QList<qor::Variant> &e = piOutMsqIdx.elements();
        records.push_back({psBuffer, int(e.value(0).integerValue()), e.value(1).toString()});
        if (onRecord)
            onRecord();
    }
    void OnSend(const QString &, const qor::Variant &, bool) override { ++sends; }
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &psAction,
                 qint32 piMsgBox) override
    {
        errors.push_back({piNumber, psSource, psDescr, piMsgBox});
        actions.append(psAction);
    }
    void OnMonDisplay(qint32 piMessType, const qor::Variant &psBuffer) override { mon.push_back({piMessType, psBuffer}); }

    QStringList texts() const
    {
        QStringList out;
        for (const Record &r : records)
            out << r.text;
        return out;
    }

    std::vector<std::pair<qint16, int>> states;
    std::vector<Record> records;
    std::function<void()> onRecord;
    int sends = 0;
    std::vector<ErrorLine> errors;
    QStringList actions;
    std::vector<MonLine> mon;
};

// A transport's surroundings on the fake network and a virtual clock.
class TransportRig
{
public:
    explicit TransportRig(const QString &objName = QStringLiteral("QOR1")) : scope(&loop)
    {
        FakeNet::get() = FakeNet();
        qor::ControlHost::registerControlClass(qor::TcpSocketPort::ClassId, [](const QString &name, QObject *parent) {
            return new FakeSocketPort(name, parent);
        });
        col.set(QStringLiteral("ObjName"), objName);
        col.set(QStringLiteral("ObjForm"), qor::Variant::object(&host));
        col.set(QStringLiteral("MonMask"), 0);
    }
    ~TransportRig() { qor::RegisterQtTcpSocketClass(); }

    QString commPath() const
    {
        return QStringLiteral("./QOR5/") + col.value(QStringLiteral("ObjName")).toString() + QStringLiteral("/COMM");
    }
    void setComm(const QString &attr, const QString &value) { settings.set(commPath(), attr, value); }
    void setKind(const QString &kind, const QString &attr, const QString &value)
    {
        settings.set(commPath() + QLatin1Char('/') + kind, attr, value);
    }

    qor::VirtualEventLoop loop;
    qor::ScopedEventLoop scope;
    qor::ObjPropertyCol col;
    // The object's window, also the link controller its drivers see.
    qortest::FakeDriverHost host;
    SettingsTable settings;
};

} // namespace qortest
