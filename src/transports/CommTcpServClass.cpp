// The one-peer TCP server transport.
#include "transports/CommTcpServClass.h"

#include "core/CodePage.h"
#include "core/CollectionRoutines.h"
#include "core/EventLoop.h"
#include "layers/LayerSettings.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/CommTcpServForm.h"
#include "transports/TcpSettings.h"
#include "transports/TcpSocketPort.h"

namespace qor {

namespace {
const QString Cls = QStringLiteral("CommTcpServClass");

QString peerOf(const TcpSocketPort *socket)
{
    return socket->remoteHostIp() + QLatin1Char(':') + QString::number(socket->remotePort());
}
} // namespace

CommTcpServClass::CommTcpServClass(QObject *parent) : CommTransport(Cls, parent) {}

CommTcpServClass::~CommTcpServClass()
{
    delete m_form;
}

bool CommTcpServClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    m_col = &poComm;
    try {
        delete m_form;
        m_form = new CommTcpServForm(this);
        SetColItem(poComm, Variant::object(m_form), QStringLiteral("CommTcpSvrFrm") + ObjName());
        connect(m_form, &CommTcpServForm::connectionRequest, this, &CommTcpServClass::onConnectionRequest);
        connect(m_form, &CommTcpServForm::dataArrival, this, [this](int index, qint64) { onDataArrival(index); });
        // Only the peer connection carries sends.
        connect(m_form, &CommTcpServForm::bytesWritten, this, [this](int index, qint64 bytes) {
            if (index == 1)
                BytesWritten(bytes);
        });
        connect(m_form, &CommTcpServForm::closedEvent, this, [this](int index) { onClosed(index, false); });
        connect(m_form, &CommTcpServForm::errorEvent, this,
                [this](int index, qint32, const QString &) { onClosed(index, true); });

        const QString comm = CommPath();
        const QString layer1 = LayerSettings::read(comm, QStringLiteral("Layer1"));
        m_sendTimeOutMs = qint32(qBound<qint64>(0, LayerSettings::readNumber(KindPath(layer1), QStringLiteral("SendTimeOut")),
                                                qint64(3600000)));
        const QString checkState = LayerSettings::read(comm, QStringLiteral("CheckState"));
        const QString port = LayerSettings::read(comm, QStringLiteral("Port"));
        const QString param = LayerSettings::read(comm, QStringLiteral("Param"));
        miCommState = CommOff;
        miAllowState = CommOff;
        mbCheckState = !(layer1 == QStringLiteral("TCP/S") && checkState == QStringLiteral("N"));
        OnMonDisplay(MonMessLvl3, QStringLiteral("Init CommTcpServClass(") + port + QLatin1Char(':') + param
                                      + QStringLiteral(")-->done"));
        return true;
    } catch (const RaisedError &e) {
        ReportInitError(e);
        return false;
    }
}

bool CommTcpServClass::CommAllow(qint16 piState)
{
    BusyScope busy(this);
    if (piState == miAllowState)
        return true;
    try {
        miAllowState = piState;
        if (!m_form)
            throw RaisedError(Comm_State, ProjectName, QStringLiteral("Transport not initialised"));
        if (piState == CommOff && piState < miCommState) {
            TcpClose(false);
            NotifyCommState(CommOff);
        } else if ((piState == CommAsyn || piState == CommSync) && piState > miCommState) {
            TcpClose(true);
            msPort = ServerPortPart(LayerSettings::read(CommPath(), QStringLiteral("Port")));
            const quint16 port = TcpPortNumber(msPort);
            m_allowedPeers = TcpAllowedPeers(CommPath());
            TcpSocketPort *listener = m_form->element(0);
            listener->setBindAddress(TcpListenAddress(CommPath()));
            if (listener->state() == TcpSocketPort::SockClosed)
                listener->listen(port);
        }
        return State() >= CommAsyn;
    } catch (const RaisedError &e) {
        ReportCommAllowError(piState, e);
        return false;
    }
}

qint16 CommTcpServClass::State() const
{
    qint16 state = CommOff;
    if (m_form) {
        if (const TcpSocketPort *peer = m_form->element(1))
            state = peer->state() == TcpSocketPort::SockConnected ? CommSync : (mbCheckState ? CommAsyn : CommSync);
        else
            state = m_form->element(0)->state() == TcpSocketPort::SockListening ? CommAsyn : CommOff;
    }
    state = qMin(state, miAllowState);
    NotifyCommState(state);
    return state;
}

void CommTcpServClass::onConnectionRequest(int index, qint64 requestId)
{
    BusyScope busy(this);
    try {
        TcpSocketPort *listener = m_form->element(index);
        OnMonDisplay(MonMessLvl3, Cls + QStringLiteral(" --> ConnectEvent: ") + peerOf(listener));
        // A peer that is not allowed is never accepted (the request is then
        // closed) and never replaces the connected one.
        if (!TcpPeerAllowed(m_allowedPeers, listener->remoteHostIp())) {
            OnMonDisplay(MonErrMsg, Cls + QStringLiteral(" --> Connection from ") + peerOf(listener)
                                        + QStringLiteral(" refused (not in AllowedPeers)"));
            return;
        }
        TcpSocketPort *peer = m_form->element(1);
        if (peer && peer->state() != TcpSocketPort::SockClosed) {
            OnError(Comm_Connect, Cls + QStringLiteral("/ConnectionRequest"),
                    QStringLiteral("Reconnect for already connected port"),
                    QStringLiteral("Connection to ") + peerOf(peer) + QStringLiteral(" will be closed"), -1);
            peer->close();
            loseUnconfirmed();
        }
        if (!peer)
            peer = m_form->load();
        peer->accept(*listener, requestId);
        // An accepted socket is connected at once.
        State();
    } catch (const RaisedError &e) {
        OnError(e.number(), Cls + QStringLiteral("/ConnectionRequest/") + e.source(), e.description(), QString(), -1);
    }
}

void CommTcpServClass::onDataArrival(int index)
{
    BusyScope busy(this);
    try {
        State();
        TcpSocketPort *socket = m_form->element(index);
        const QByteArray data = socket->getData();
        if (!data.isEmpty())
            OnReceived(BytesToDeviceString(data));
    } catch (const RaisedError &e) {
        OnError(e.number(), Cls + QStringLiteral("/moTcp_DataArrival/") + e.source(), e.description(), QString(), -1);
    }
}

void CommTcpServClass::onClosed(int index, bool error)
{
    BusyScope busy(this);
    const QString handler = error ? QStringLiteral("Tcp_Error") : QStringLiteral("Tcp_Closed");
    try {
        OnMonDisplay(MonMessLvl3, Cls + QStringLiteral(" --> DisConnectEvent(")
                                      + (error ? QStringLiteral("Tcp_Error") : QStringLiteral("Tcp_Close"))
                                      + QLatin1Char(')'));
        TcpSocketPort *socket = m_form->element(index);
        // Bytes that came before the close still go up.
        if (socket->bytesAvailable() > 0)
            onDataArrival(index);
        socket->close();
        // What the connection had not written yet is gone with it.
        if (index == 1)
            loseUnconfirmed();
        const bool closed = WaitUntil([socket] { return socket->state() == TcpSocketPort::SockClosed; }, 1000);
        const TcpSocketPort *peer = m_form->element(1);
        if (peer && peer->state() == TcpSocketPort::SockConnected && index == 1) {
            OnError(Comm_Connect, Cls + QLatin1Char('/') + handler + QStringLiteral("/Close"),
                    QStringLiteral("CloseTimeOut, Client reconnected before close at \"Tcp_Error\" is done"), QString(),
                    -1);
            return;
        }
        if (!closed)
            OnMonDisplay(MonErrMsg, QStringLiteral("CloseTimeOut, TcpClose(%1) not possible").arg(index));
        if (error) {
            TcpSocketPort *listener = m_form->element(0);
            if (listener->state() != TcpSocketPort::SockListening && miAllowState >= CommAsyn) {
                listener->close();
                listener->listen(TcpPortNumber(msPort));
                OnMonDisplay(MonMessLvl3, QStringLiteral("Reset the tcpServ to ListenMode"));
            }
        }
        if (mbCheckState)
            NotifyCommState(CommAsyn);
    } catch (const RaisedError &e) {
        OnError(e.number(), Cls + QLatin1Char('/') + handler + QLatin1Char('/') + e.source(), e.description(),
                QString(), -1);
    }
}

bool CommTcpServClass::Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendFrame(psBuffer, piResult, psMonBuffer, true, [&](qint32 &result) {
        const QByteArray bytes = DeviceStringToBytes(psBuffer);
        SendCounted(result, psBuffer, psMonBuffer, bytes.size(), [&] { m_form->element(1)->sendData(bytes); }, true,
                    m_sendTimeOutMs);
    });
}

bool CommTcpServClass::TcpClose(bool pbForce)
{
    TcpSocketPort *listener = m_form->element(0);
    if (listener->state() == TcpSocketPort::SockClosed && m_form->count() < 2)
        return false;
    if (!pbForce && m_sendTimeOutMs == 0)
        WaitPendingSend();
    for (int i = m_form->count() - 1; i >= 0; --i)
        m_form->element(i)->close();
    loseUnconfirmed();
    if (!WaitUntil([listener] { return listener->state() == TcpSocketPort::SockClosed; }, 1000)) {
        OnError(Comm_Global, Cls + QStringLiteral("/TcpClose/") + ProjectName,
                QStringLiteral("CLOSE_TIMEOUT on TCP.Close occurred"), QString(), -1);
        return false;
    }
    return true;
}

void CommTcpServClass::loseUnconfirmed()
{
    UnwrittenSendsFail();
}

void CommTcpServClass::releaseResources()
{
    if (!m_form)
        return;
    for (int i = m_form->count() - 1; i >= 0; --i)
        if (TcpSocketPort *socket = m_form->element(i))
            socket->close();
}

} // namespace qor
