// What the web-service host and client classes of the extension component
// share: the endpoint settings they are given ("ws://" address ":" port path,
// "wss://" when the host has a certificate), their one WebSocket connection
// over which each record text travels as one text message (of at most 16
// MiB), the send and close waits, and their events. A send waits until the peer has answered a
// ping that follows the message (so the peer has read it) unless FastSend is
// on. The classes run on the Qt event loop; the transports' tests put
// classes of their own in their place through setMaker.
#pragma once

#include "core/Variant.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QWebSocket;

namespace qor {

class WcfComponent : public QObject
{
    Q_OBJECT
public:
    // The path of the endpoint on the host.
    static const QString EndpointPath;
    // The longest message taken from a peer.
    static constexpr quint64 MaxMessageBytes = 16 * 1024 * 1024;

    explicit WcfComponent(const QString &className, QObject *parent = nullptr);
    ~WcfComponent() override;

    virtual QString Version() const;
    virtual QString Address() const { return m_address; }
    virtual qint32 Port() const { return m_port; }
    virtual QString Path() const { return EndpointPath; }
    // "ws://", or "wss://" for an endpoint with TLS.
    virtual QString Scheme() const;
    // Delivers one record text to the peer; raises Comm_State without a
    // connection and Comm_Global when the peer did not take it in time.
    virtual bool Send(const QString &psBuffer);
    // Off closed, Asyn open without a peer, Sync connected.
    virtual qint16 State() const = 0;

    // True on connecting, False on losing the connection, an empty value on
    // a further connection request while connected.
    std::function<void(const Variant &vState)> OnChangeState;
    std::function<void(const QString &psBuffer)> OnReceived;
    // Lines the class shows itself (a refused peer, for instance).
    std::function<void(qint32 piMessType, const QString &psBuffer)> OnMonDisplayMess;

protected:
    // Reads the texts common to both lists: 0 address, 1 port, 3 send and
    // 4 close time-out. Raises Config_InvValue for a text that is no number.
    void readCommonSettings(const QStringList &settings);
    // Takes the socket as the connection (deleting a former one without its
    // events) and relays its messages and its end.
    void attach(QWebSocket *socket);
    // Ends the connection, waiting up to the close time-out for the peer's
    // answer; raises Comm_Close when it did not come.
    void closeConnection();
    bool connected() const;
    void changeState(const Variant &value);
    void monLine(qint32 type, const QString &text);
    [[noreturn]] void raise(qint32 number, const QString &member, const QString &text) const;
    // Called when the connection ended by itself.
    virtual void connectionLost() {}

    QString m_className;
    QString m_address;
    qint32 m_port = 0;
    qint32 m_sendTimeOut = 3000;
    qint32 m_closeTimeOut = 10000;
    bool m_fastSend = false;
    bool m_secure = false;
    QPointer<QWebSocket> m_socket;

private:
    quint64 m_pings = 0;
    quint64 m_pongs = 0;
};

} // namespace qor
