// The TCP client transport with connect hold.
#include "transports/CommTcpNpClienClass.h"

#include "core/ValueTests.h"
#include "core/CodePage.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "core/TimerControl.h"
#include "layers/LayerSettings.h"
#include "layers/QorQueueClass.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/TcpClientSocket.h"
#include "transports/TcpSettings.h"
#include "transports/TcpSocketPort.h"

#include <memory>
#include <optional>
#include <utility>

namespace qor {

namespace {
const QString Cls = QStringLiteral("CommTcpNpClienClass");
// Queue entries being sent (2) or waiting for their reply (4).
constexpr qint32 PendingStates = 6;
// A send's data counts as complete this long after it was handed over.
constexpr qint32 SendDeadlineMs = 100;
} // namespace

CommTcpNpClienClass::CommTcpNpClienClass(QObject *parent) : CommTcpClientBase(Cls, parent) {}

CommTcpNpClienClass::~CommTcpNpClienClass() = default;

bool CommTcpNpClienClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    m_col = &poComm;
    try {
        BindSocketAndTimer(poComm);
        m_deadline = EventLoop::current().monotonicMs();
        miCommState = CommOff;
        miAllowState = CommOff;
        m_timer->setEnabled(false);
        const QString comm = CommPath();
        mbCheckState = LayerSettings::read(comm, QStringLiteral("CheckState")) == QStringLiteral("Y");
        mlConnectHoldTime = qint32(qBound<qint64>(1, LayerSettings::readNumber(comm, QStringLiteral("ConnectHoldTime")),
                                                  qint64(65535)));
        m_sendQ = poComm.object<QorQueueClass>(QStringLiteral("Qor5FormSendQ"));
        msRemoteHost = LayerSettings::read(comm, QStringLiteral("Param"));
        ShowInitDone(comm);
        return true;
    } catch (const RaisedError &e) {
        ReportInitError(e);
        return false;
    }
}

qint32 CommTcpNpClienClass::PendingSendCount() const
{
    if (!m_sendQ)
        return 0;
    Variant item;
    Variant ref;
    qint32 oldState = PendingStates;
    return m_sendQ->GetQueue(item, ref, oldState, PendingStates);
}

qint16 CommTcpNpClienClass::TcpState() const
{
    return m_tcp ? SocketToCommState(m_tcp->state()) : qint16(CommOff);
}

bool CommTcpNpClienClass::CommAllow(qint16 piState)
{
    return AllowConnecting(piState);
}

void CommTcpNpClienClass::readConnectTarget(const QString &comm)
{
    msPort = LayerSettings::read(comm, QStringLiteral("Port"));
    msRemoteHost = RemoteHostOf(LayerSettings::read(comm, QStringLiteral("Param")));
    m_host = msRemoteHost;
    m_port = HasValue(msPort) ? TcpPortNumber(msPort) : 0;
}

void CommTcpNpClienClass::timerTick()
{
    // A send under way holds its connection, whatever the queue says.
    if (m_sending)
        return;
    const qint32 pending = PendingSendCount();
    if (miCommState != CommSync || pending > 0) {
        if (mbCheckState) {
            NotifyCommState(CommSync);
        } else if (HasValue(msRemoteHost) && HasValue(msPort) && miCommState != CommSync) {
            if (m_tcp->state() != TcpSocketPort::SockClosed) {
                TcpClose(true);
                NotifyCommState(CommOff);
            }
            m_tcp->connectTo(m_host, m_port);
            NotifyCommState(CommAsyn);
        }
        return;
    }
    if (m_tcp->state() == TcpSocketPort::SockClosed)
        return;
    // The hold time is over: the close drops what the socket still held,
    // and each send whose bytes were not all written fails.
    m_tcp->close();
    UnwrittenSendsFail();
    m_deadline = EventLoop::current().monotonicMs() + CloseWaitMs;
    TcpSocketPort *tcp = m_tcp;
    if (WaitUntil([tcp] { return tcp->state() == TcpSocketPort::SockClosed; }, CloseWaitMs))
        OnMonDisplay(MonMessLvl3, QStringLiteral("TcpClien --> Closed"));
    else
        OnError(Comm_Global, Cls + QStringLiteral("/moConnectTimer_Timer"),
                QStringLiteral("CLOSE_TIMEOUT on TCP.Close occurred"), QString(), -1);
}

qint16 CommTcpNpClienClass::State() const
{
    const qint16 state = qMin(miCommState, miAllowState);
    NotifyCommState(state);
    return state;
}

void CommTcpNpClienClass::closeBeforeConnect(bool olderGoesAgain, bool thisGoesAgain)
{
    // An earlier send whose bytes are still on their way goes first: its
    // connection is held for it up to the end of its hold time, as it would
    // be without this send. One that fails meanwhile or with the close below
    // fails this send too only when both go again (their sources journal
    // them): this one then goes after it, never before. When nothing sends
    // the earlier one again it is lost however this send goes, and when
    // nothing sends this one again, failing it would lose it too: this one
    // goes, ahead of an earlier one that comes again later.
    const auto olderOutcome = std::make_shared<std::optional<qint32>>();
    if (SendUnconfirmed()) {
        AwaitSendOutcome([olderOutcome](qint32 outcome) { *olderOutcome = outcome; });
        WaitUntil([this] { return !SendUnconfirmed(); },
                  qint32(qBound<qint64>(0, m_holdEnd - EventLoop::current().monotonicMs(), qint64(mlConnectHoldTime))));
    }
    if (m_tcp->state() != TcpSocketPort::SockClosed) {
        // The connection of an earlier send: what it had not written is
        // dropped.
        m_tcp->close();
        UnwrittenSendsFail();
        TcpSocketPort *tcp = m_tcp;
        m_deadline = EventLoop::current().monotonicMs() + CloseWaitMs;
        if (!WaitUntil([tcp] { return tcp->state() == TcpSocketPort::SockClosed; }, CloseWaitMs))
            throw RaisedError(Comm_Global, ProjectName, QStringLiteral("CLOSE_TIMEOUT on TCP.Close occurred"));
        OnMonDisplay(MonMessLvl3, QStringLiteral("TcpClien --> Closed"));
    }
    if (olderGoesAgain && thisGoesAgain && olderOutcome->value_or(0) != 0)
        throw RaisedError(Comm_Global, ProjectName,
                          QStringLiteral("An earlier send was not written: this one goes after it"));
}

bool CommTcpNpClienClass::Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendFrame(psBuffer, piResult, psMonBuffer, true, [&](qint32 &result) {
        struct Sending
        {
            bool &flag;
            ~Sending() { flag = false; }
        } sending{m_sending = true};
        const bool thisGoesAgain = SendsGoAgain();
        const bool olderGoesAgain = std::exchange(mbLastSendGoesAgain, thisGoesAgain);
        closeBeforeConnect(olderGoesAgain, thisGoesAgain);
        m_tcp->connectTo(m_host, m_port);
        m_deadline = EventLoop::current().monotonicMs() + ConnectWaitMs;
        if (!WaitUntil([this] { return TcpState() == CommSync; }, ConnectWaitMs)) {
            if (mbCheckState) {
                TcpClose(true);
                NotifyCommState(CommOff);
            }
            throw RaisedError(Comm_State, ProjectName,
                              QStringLiteral("Connect to \"") + m_host + QLatin1Char(':') + QString::number(m_port)
                                  + QStringLiteral("\" not possible, can't send:\"") + psMonBuffer + QLatin1Char('"'));
        }
        m_deadline = EventLoop::current().monotonicMs() + SendDeadlineMs;
        const QByteArray bytes = DeviceStringToBytes(psBuffer);
        SendCounted(result, psBuffer, psMonBuffer, bytes.size(), [&] { m_tcp->sendData(bytes); }, true);
        m_holdEnd = EventLoop::current().monotonicMs() + mlConnectHoldTime;
        m_timer->setEnabled(false);
        m_timer->setInterval(mlConnectHoldTime);
        m_timer->setEnabled(true);
    });
}

void CommTcpNpClienClass::onDisconnect(bool error)
{
    BusyScope busy(this);
    if (!error) {
        // The next send connects again. What the connection had not written
        // by its end never goes.
        OnMonDisplay(MonMessLvl3, QStringLiteral("TcpClien --> DisConnectEvent(Tcp_Close)"));
        UnwrittenSendsFail();
        return;
    }
    OnMonDisplay(MonMessLvl3, QStringLiteral("TcpClien --> DisConnectEvent(Tcp_Error)"));
    TcpClose(true);
    NotifyCommState(CommOff);
}

bool CommTcpNpClienClass::TcpClose(bool pbForce)
{
    TcpSocketPort *tcp = m_tcp;
    if (!tcp || tcp->state() == TcpSocketPort::SockClosed)
        return false;
    if (!pbForce) {
        const qint64 left = m_deadline - EventLoop::current().monotonicMs();
        WaitUntil([this] { return !SendUnconfirmed(); }, qint32(qMax<qint64>(0, left)));
        // The close below drops what is left, and fails its sends.
        if (SendUnconfirmed())
            OnError(Comm_Global, Cls + QStringLiteral("/TcpClose"), QStringLiteral("SEND_TIMEOUT on TCP.SendData occurred"),
                    QString(), -1);
    }
    m_deadline = EventLoop::current().monotonicMs() + CloseWaitMs;
    return CloseAndWait(CloseWaitMs);
}

} // namespace qor
