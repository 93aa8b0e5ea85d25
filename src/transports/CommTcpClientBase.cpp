// The shared part of the TCP client transports.
#include "transports/CommTcpClientBase.h"

#include "core/TimerControl.h"
#include "layers/LayerSettings.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/TcpClientSocket.h"
#include "transports/TcpSettings.h"
#include "transports/TcpSocketPort.h"

namespace qor {

CommTcpClientBase::CommTcpClientBase(const QString &className, QObject *parent) : CommTransport(className, parent) {}

CommTcpClientBase::~CommTcpClientBase()
{
    if (m_timer)
        m_timer->setEnabled(false);
}

void CommTcpClientBase::BindSocketAndTimer(ObjPropertyCol &poComm)
{
    const QString source = className() + QStringLiteral("/Init/");
    TcpSocketPort *tcp = GetClientSocket(poComm, source);
    if (tcp != m_tcp) {
        if (m_tcp)
            m_tcp->disconnect(this);
        m_tcp = tcp;
        connect(tcp, &TcpSocketPort::connected, this, [this] { onConnected(); });
        connect(tcp, &TcpSocketPort::dataArrival, this, [this](qint64) { onDataArrival(); });
        connect(tcp, &TcpSocketPort::bytesWritten, this, [this](qint64 bytes) { BytesWritten(bytes); });
        connect(tcp, &TcpSocketPort::closed, this, [this] { onDisconnect(false); });
        connect(tcp, &TcpSocketPort::error, this, [this](qint32, const QString &) { onDisconnect(true); });
    }
    TimerControl *timer = GetLayerTimer(QStringLiteral("tim") + ObjName() + className(), poComm, source);
    if (timer != m_timer) {
        if (m_timer)
            m_timer->disconnect(this);
        m_timer = timer;
        connect(timer, &TimerControl::tick, this, [this] {
            BusyScope tickBusy(this);
            try {
                timerTick();
            } catch (const RaisedError &e) {
                OnError(e.number(), className() + QStringLiteral("/moConnectTimer_Timer/") + e.source(), e.description(),
                        QString(), -1);
            }
        });
    }
}

bool CommTcpClientBase::AllowConnecting(qint16 piState)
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
            readConnectTarget(CommPath());
            m_timer->setInterval(ConnectIntervalMs);
            setConnectTimerOn(true);
            timerTick();
        }
        return true;
    } catch (const RaisedError &e) {
        ReportCommAllowError(piState, e);
        return false;
    }
}

void CommTcpClientBase::setConnectTimerOn(bool on) const
{
    if (m_timer)
        m_timer->setEnabled(on);
}

void CommTcpClientBase::ShowInitDone(const QString &comm)
{
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ") + className() + QLatin1Char('(')
                                  + LayerSettings::read(comm, QStringLiteral("Port")) + QLatin1Char(':') + msRemoteHost
                                  + QStringLiteral(")-->done"));
}

void CommTcpClientBase::onConnected()
{
    BusyScope busy(this);
    OnMonDisplay(MonMessLvl3, className() + QStringLiteral(" --> ConnectEvent"));
    NotifyCommState(CommSync);
}

void CommTcpClientBase::onDataArrival()
{
    BusyScope busy(this);
    try {
        const QString data = ReadSocketData(*m_tcp);
        if (!data.isEmpty())
            OnReceived(data);
    } catch (const RaisedError &e) {
        OnError(Comm_Global, className() + QStringLiteral("/moTcp_DataArrival"),
                DataFailureText(e.number(), e.description()), QString(), -1);
    }
}

bool CommTcpClientBase::CloseAndWait(qint32 ms)
{
    TcpSocketPort *tcp = m_tcp;
    // The close drops what the socket still held: each send whose bytes
    // were not all written fails.
    tcp->close();
    UnwrittenSendsFail();
    if (!WaitUntil([tcp] { return tcp->state() == TcpSocketPort::SockClosed; }, ms)) {
        OnError(Comm_Global, className() + QStringLiteral("/TcpClose/") + ProjectName,
                QStringLiteral("CLOSE_TIMEOUT on TCP.Close occurred"), QString(), -1);
        return false;
    }
    return true;
}

} // namespace qor
