// The TCP client transport.
#include "transports/CommTcpClienClass.h"

#include "core/ValueTests.h"
#include "core/CodePage.h"
#include "core/EventLoop.h"
#include "core/TimerControl.h"
#include "layers/LayerSettings.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/TcpClientSocket.h"
#include "transports/TcpSettings.h"
#include "transports/TcpSocketPort.h"

namespace qor {

namespace {
const QString Cls = QStringLiteral("CommTcpClienClass");
} // namespace

CommTcpClienClass::CommTcpClienClass(QObject *parent) : CommTcpClientBase(Cls, parent) {}

CommTcpClienClass::~CommTcpClienClass() = default;

bool CommTcpClienClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    m_col = &poComm;
    try {
        BindSocketAndTimer(poComm);
        const QString comm = CommPath();
        const QString layer1 = LayerSettings::read(comm, QStringLiteral("Layer1"));
        m_sendTimeOutMs = qint32(qBound<qint64>(0, LayerSettings::readNumber(KindPath(layer1), QStringLiteral("SendTimeOut")),
                                                qint64(3600000)));
        miCommState = CommOff;
        miAllowState = CommOff;
        setConnectTimerOn(false);
        msRemoteHost = LayerSettings::read(comm, QStringLiteral("Param"));
        ShowInitDone(comm);
        return true;
    } catch (const RaisedError &e) {
        ReportInitError(e);
        return false;
    }
}

void CommTcpClienClass::setConnectTimerOn(bool on) const
{
    m_connectTimerOn = on;
    CommTcpClientBase::setConnectTimerOn(on);
}

bool CommTcpClienClass::CommAllow(qint16 piState)
{
    return AllowConnecting(piState);
}

void CommTcpClienClass::readConnectTarget(const QString &comm)
{
    msPort = ClientPortPart(LayerSettings::read(comm, QStringLiteral("Port")));
    msRemoteHost = RemoteHostOf(LayerSettings::read(comm, QStringLiteral("Param")));
}

void CommTcpClienClass::timerTick()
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
    if (m_timer)
        m_timer->setEnabled(false);
    CommTcpClientBase::onConnected();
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
        const QByteArray bytes = DeviceStringToBytes(psBuffer);
        SendCounted(result, psBuffer, psMonBuffer, bytes.size(), [&] { m_tcp->sendData(bytes); }, true,
                    m_sendTimeOutMs);
    });
}

bool CommTcpClienClass::TcpClose(bool pbForce)
{
    TcpSocketPort *tcp = m_tcp;
    if (!tcp || tcp->state() == TcpSocketPort::SockClosed)
        return false;
    if (!pbForce && m_sendTimeOutMs == 0)
        WaitPendingSend();
    return CloseAndWait(1000);
}

} // namespace qor
