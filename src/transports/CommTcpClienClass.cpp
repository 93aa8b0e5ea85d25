// The TCP client transport.
#include "transports/CommTcpClienClass.h"

#include "actions/ValueTests.h"
#include "core/CodePage.h"
#include "core/EventLoop.h"
#include "core/TimerControl.h"
#include "layers/LayerSettings.h"
#include "monitor/MonLineTags.h"
#include "monitor/QorErrorModule.h"
#include "monitor/RaisedError.h"
#include "transports/TcpClientSocket.h"
#include "transports/TcpSettings.h"
#include "transports/TcpSocketPort.h"

namespace qor {

namespace {
const QString Cls = QStringLiteral("CommTcpClienClass");
} // namespace

CommTcpClienClass::CommTcpClienClass(QObject *parent) : CommTransport(Cls, parent) {}

CommTcpClienClass::~CommTcpClienClass()
{
    if (m_timer)
        m_timer->setEnabled(false);
}

bool CommTcpClienClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    m_col = &poComm;
    try {
        TcpSocketPort *tcp = GetClientSocket(poComm, Cls + QStringLiteral("/Init/"));
        if (tcp != m_tcp) {
            if (m_tcp)
                m_tcp->disconnect(this);
            m_tcp = tcp;
            connect(tcp, &TcpSocketPort::connected, this, &CommTcpClienClass::onConnected);
            connect(tcp, &TcpSocketPort::dataArrival, this, [this](qint64) { onDataArrival(); });
            connect(tcp, &TcpSocketPort::sendComplete, this, [this] { m_sendComplete = true; });
            connect(tcp, &TcpSocketPort::closed, this, [this] { onDisconnect(false); });
            connect(tcp, &TcpSocketPort::error, this, [this](qint32, const QString &) { onDisconnect(true); });
        }
        TimerControl *timer = GetLayerTimer(QStringLiteral("tim") + ObjName() + Cls, poComm, Cls + QStringLiteral("/Init/"));
        if (timer != m_timer) {
            if (m_timer)
                m_timer->disconnect(this);
            m_timer = timer;
            connect(timer, &TimerControl::tick, this, [this] {
                BusyScope tickBusy(this);
                try {
                    connectTick();
                } catch (const RaisedError &e) {
                    OnError(e.number(), Cls + QStringLiteral("/moConnectTimer_Timer/") + e.source(), e.description(),
                            QString(), -1);
                }
            });
        }
        const QString comm = CommPath();
        const QString layer1 = LayerSettings::read(comm, QStringLiteral("Layer1"));
        m_sendTimeOutMs = qint32(qBound<qint64>(0, LayerSettings::readNumber(KindPath(layer1), QStringLiteral("SendTimeOut")),
                                                qint64(3600000)));
        miCommState = CommOff;
        miAllowState = CommOff;
        setConnectTimerOn(false);
        m_sendComplete = true;
        msRemoteHost = LayerSettings::read(comm, QStringLiteral("Param"));
        OnMonDisplay(MonMessLvl3, QStringLiteral("Init CommTcpClienClass(") + LayerSettings::read(comm, QStringLiteral("Port"))
                                      + QLatin1Char(':') + msRemoteHost + QStringLiteral(")-->done"));
        return true;
    } catch (const RaisedError &e) {
        ReportInitError(e);
        return false;
    }
}

void CommTcpClienClass::setConnectTimerOn(bool on) const
{
    m_connectTimerOn = on;
    if (m_timer)
        m_timer->setEnabled(on);
}

bool CommTcpClienClass::CommAllow(qint16 piState)
{
    BusyScope busy(this);
    if (piState == miAllowState)
        return true;
    try {
        miAllowState = piState;
        if (!m_tcp || !m_timer)
            throw RaisedError(Comm_State, ProjectName, QStringLiteral("Transport not initialised"));
        if (piState == CommOff) {
            setConnectTimerOn(false);
            if (CommOff < miCommState) {
                TcpClose(false);
                NotifyCommState(CommOff);
            }
        } else if ((piState == CommAsyn || piState == CommSync) && piState > miCommState) {
            const QString comm = CommPath();
            msPort = ClientPortPart(LayerSettings::read(comm, QStringLiteral("Port")));
            msRemoteHost = RemoteHostOf(LayerSettings::read(comm, QStringLiteral("Param")));
            m_timer->setInterval(ConnectIntervalMs);
            setConnectTimerOn(true);
            connectTick();
        }
        return true;
    } catch (const RaisedError &e) {
        ReportCommAllowError(piState, e);
        return false;
    }
}

void CommTcpClienClass::connectTick()
{
    if (!HasValue(msPort) || !HasValue(msRemoteHost))
        return;
    const quint16 port = TcpPortNumber(msPort);
    if (m_tcp->state() != TcpSocketPort::SockClosed) {
        TcpClose(true);
        NotifyCommState(CommOff);
    }
    m_tcp->connectTo(msRemoteHost, port);
    NotifyCommState(CommAsyn);
}

void CommTcpClienClass::onConnected()
{
    BusyScope busy(this);
    if (m_timer)
        m_timer->setEnabled(false);
    OnMonDisplay(MonMessLvl3, Cls + QStringLiteral(" --> ConnectEvent"));
    NotifyCommState(CommSync);
}

qint16 CommTcpClienClass::State() const
{
    qint16 state = m_tcp ? SocketToCommState(m_tcp->state()) : qint16(CommOff);
    if (state == CommSync)
        setConnectTimerOn(false);
    state = qMin(state, miAllowState);
    NotifyCommState(state);
    return state;
}

void CommTcpClienClass::onDataArrival()
{
    BusyScope busy(this);
    try {
        const QString data = ReadSocketData(*m_tcp);
        if (!data.isEmpty())
            OnReceived(data);
    } catch (const RaisedError &e) {
        OnError(Comm_Global, Cls + QStringLiteral("/moTcp_DataArrival"), DataFailureText(e.number(), e.description()),
                QString(), -1);
    }
}

void CommTcpClienClass::onDisconnect(bool error)
{
    BusyScope busy(this);
    OnMonDisplay(MonMessLvl3, error ? QStringLiteral("TcpClien --> DisConnectEvent(Tcp_Error)")
                                    : QStringLiteral("TcpClien --> DisConnectEvent(Tcp_Close)"));
    // Bytes that came before the close still go up.
    if (m_tcp->bytesAvailable() > 0)
        onDataArrival();
    TcpClose(true);
    NotifyCommState(CommOff);
}

bool CommTcpClienClass::Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendFrame(psBuffer, piResult, psMonBuffer, true, [&](qint32 &result) {
        m_sendComplete = false;
        m_tcp->sendData(DeviceStringToBytes(psBuffer));
        HandedOver(result, psBuffer, psMonBuffer);
        EventLoop::current().pump(0);
        if (m_sendTimeOutMs > 0)
            WaitSendComplete(m_sendComplete, m_sendTimeOutMs);
    });
}

bool CommTcpClienClass::TcpClose(bool pbForce)
{
    TcpSocketPort *tcp = m_tcp;
    if (!tcp || tcp->state() == TcpSocketPort::SockClosed)
        return false;
    if (!pbForce && m_sendTimeOutMs == 0 && !m_sendComplete)
        WaitPendingSend(m_sendComplete);
    tcp->close();
    if (!WaitUntil([tcp] { return tcp->state() == TcpSocketPort::SockClosed; }, 1000)) {
        OnError(Comm_Global, Cls + QStringLiteral("/TcpClose/") + ProjectName,
                QStringLiteral("CLOSE_TIMEOUT on TCP.Close occurred"), QString(), -1);
        return false;
    }
    return true;
}

} // namespace qor
