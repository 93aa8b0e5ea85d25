// The multi-client TCP server of the interface server and the payment
// gateway: one listening socket (connection index 0) and one socket per
// accepted workstation (indexes 1 and up, reused once closed). Records travel
// as text ended by U+0004, or for the payment gateway between U+0002 and
// U+0003; every complete record goes up with its connection's index and
// label. The object's driver owns it, outside the controller's transport slot.
#pragma once

#include "layers/CommMainSvrClass.h"
#include "transports/CommTcpServForm.h"
#include "transports/SendLedger.h"

#include <QHash>
#include <QList>
#include <QPointer>

namespace qor {

class CommTcpSvrClass : public CommMainSvrClass
{
    Q_OBJECT
public:
    explicit CommTcpSvrClass(QObject *parent = nullptr);
    ~CommTcpSvrClass() override;

    // The interface type whose records travel between U+0002 and U+0003.
    static const QString EftTypeCode;
    // The highest connection index.
    static constexpr int MaxIndex = 32767;
    // Connections open at once unless MaxConnections says otherwise.
    static constexpr int DefaultMaxConnections = 256;
    // A record that grows past this many characters without its end is
    // dropped: a peer that never ends its records cannot fill the memory.
    static constexpr qsizetype MaxRecordLength = 1 << 20;

    // Failures go to the caller (raised).
    bool Init(const QString &psInName, ObjPropertyCol &poCol) override;
    qint16 Connect() override;
    bool Closed() override;
    void Send(const QString &Buffer, const Variant &piMsqIdx, bool pbSync) override;
    QString MsqName(const Variant &piMsqIdx) const override;
    qint16 State(const Variant &piMsqIdx = 0) const override;
    void SetState(const Variant &piMsqIdx, qint16 piState) override;

    // The address listened on when the transport node names none; empty
    // listens on every address.
    void setDefaultListenAddress(const QString &address) { m_defaultListenAddress = address; }
    // The peers let in when the transport node has no AllowedPeers; empty
    // lets every peer in.
    void setDefaultAllowedPeers(const QString &peers) { m_defaultAllowedPeers = peers; }

    // "TCP(Idx:2/WS:host[port])".
    QString ConnectionLabel(int index) const;
    CommTcpServForm *hostWindow() const { return m_form; }

protected:
    // Closes the listener and its connections at once, so that a rebuilt
    // object can listen on the same port before this one is deleted.
    void releaseResources() override;

private:
    struct Connection
    {
        QString inbox;   // read from the socket, not yet looked at
        QString record;  // the record being collected
        bool draining = false;
    };

    static int indexOf(const Variant &piMsqIdx);
    void notifyState(qint16 state, int index) const;
    void onConnectionRequest(int index, qint64 requestId);
    void onDataArrival(int index);
    void drain(int index);
    void onClosed(int index);
    void onError(int index, qint32 number, const QString &description);
    void resetConnection(int index);
    // The connection went: its records not yet written are not sent.
    void sendsGone(int index);

    QPointer<CommTcpServForm> m_form;
    mutable QList<qint16> mlMsqState;
    QList<Connection> m_connections;
    quint16 mlPort = 0;
    QString m_listenAddress;
    QString m_defaultListenAddress;
    QString m_defaultAllowedPeers;
    QString m_allowedPeers;
    int m_maxConnections = DefaultMaxConnections;
    ObjPropertyCol *moCol = nullptr;
    QString msTypeCode;
    // Each connection's records on their way, with their monitor lines.
    QHash<int, SendLedger> m_sends;
    bool mbBusy = false;
};

} // namespace qor
