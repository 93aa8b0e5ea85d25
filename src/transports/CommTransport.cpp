// The shared part of the transports.
#include "transports/CommTransport.h"

#include "core/ValueTests.h"
#include "core/ObjPropertyCol.h"
#include "layers/LayerSettings.h"
#include "monitor/LinkStateNames.h"
#include "layers/SendResult.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/EventLoop.h"
#include "transports/TcpSettings.h"

#include <utility>

namespace qor {

namespace {
// Message-box style of Init and CommAllow failures: Retry and Cancel.
constexpr qint32 RetryCancelBox = 53;
} // namespace

const QString CommTransport::ProjectName = QStringLiteral("Qor5Project");

CommTransport::CommTransport(const QString &className, QObject *parent)
    : CommMainClass(parent), m_className(className)
{
}

CommTransport::~CommTransport() = default;

void CommTransport::NotifyCommState(qint16 piState) const
{
    auto *self = const_cast<CommTransport *>(this);
    self->OnMonDisplay(MonCommState, int(piState));
    const qint16 previous = miCommState;
    miCommState = piState;
    const bool offAsyn = (previous == CommAsyn && piState == CommOff) || (previous == CommOff && piState == CommAsyn);
    if (piState != previous && !offAsyn)
        self->ChangeCommState(piState);
}

bool CommTransport::SendFrame(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer,
                              bool checkState, const std::function<void(qint32 &)> &body)
{
    BusyScope busy(this);
    bool sent = false;
    if (HasValue(psBuffer)) {
        try {
            if (checkState) {
                const qint16 state = State();
                if (state != CommSync)
                    RaiseInsufficientState(state, psMonBuffer);
            }
            body(piResult);
            sent = true;
        } catch (const RaisedError &e) {
            piResult |= SendCommFailed;
            OnError(e.number(), m_className + QStringLiteral("/Send"), e.description(), QString(), -1);
        }
    }
    OnSend(psBuffer, piResult, psMonBuffer);
    return sent;
}

void CommTransport::HandedOver(qint32 &piResult, const QString &psBuffer, const QString &psMonBuffer)
{
    piResult &= ~qint32(SendAckInReceive);
    OnMonDisplay(MonRecReceived, psMonBuffer.isEmpty() ? psBuffer : psMonBuffer);
}

bool CommTransport::SendUnconfirmed() const
{
    return m_ledger.HasPending();
}

void CommTransport::AwaitSendOutcome(const std::function<void(qint32)> &outcome)
{
    m_ledger.AwaitNewest(outcome);
}

void CommTransport::showSettled(bool written, const QString &text)
{
    if (written)
        OnMonDisplay(MonRecReceived, text);
    else
        OnMonDisplay(MonErrMsg, m_className + QStringLiteral(".SendComplete=False, not sent: ") + text);
}

void CommTransport::BytesWritten(qint64 bytes)
{
    m_ledger.BytesWritten(bytes, [this](bool written, const QString &text) { showSettled(written, text); });
}

void CommTransport::UnwrittenSendsFail()
{
    m_ledger.ConnectionGone([this](bool written, const QString &text) { showSettled(written, text); });
}

void CommTransport::reportAtRelease()
{
    UnwrittenSendsFail();
}

void CommTransport::SendCounted(qint32 &piResult, const QString &psBuffer, const QString &psMonBuffer, qint64 bytes,
                                const std::function<void()> &write, bool letEventsRun, qint32 waitMs)
{
    const SendLedger::Ticket send = m_ledger.Begin(bytes, psMonBuffer.isEmpty() ? psBuffer : psMonBuffer);
    // The connection may go inside the write (its close event runs there)
    // or while events run: the send then failed, and Send says so.
    const auto raiseWhenLost = [&send] {
        if (*send == SendLedger::Failed)
            throw RaisedError(Comm_Global, ProjectName,
                              QStringLiteral("The connection went before the data was written"));
    };
    try {
        write();
    } catch (const RaisedError &) {
        m_ledger.Refused(send);
        throw;
    }
    raiseWhenLost();
    piResult &= ~qint32(SendAckInReceive);
    if (!letEventsRun)
        return;
    EventLoop::current().pump(0);
    raiseWhenLost();
    if (waitMs <= 0)
        return;
    if (WaitUntil([&send] { return *send != SendLedger::Pending; }, waitMs)) {
        raiseWhenLost();
        OnMonDisplay(MonMessLvl4, m_className + QStringLiteral(".SendComplete=True"));
        return;
    }
    // The bytes may still go: the send stays on its way.
    OnMonDisplay(MonErrMsg, QStringLiteral("SendTimeOut in ") + m_className + QStringLiteral(".SendComplete=False"));
}

void CommTransport::WaitPendingSend()
{
    if (!m_ledger.HasPending() || WaitUntil([this] { return !m_ledger.HasPending(); }, 1000))
        return;
    OnError(Comm_Global, m_className + QStringLiteral("/TcpClose"),
            QStringLiteral("SendComplete=False on TCP.SendData"), QStringLiteral("Some data was not sent properly"), -1);
}

void CommTransport::RaiseInsufficientState(qint16 state, const QString &psMonBuffer) const
{
    throw RaisedError(Comm_State, ProjectName,
                      QStringLiteral("Insufficient CommState:\"") + CommStateToStr(int(state))
                          + QStringLiteral("\" to send:\"") + psMonBuffer + QLatin1Char('"'));
}

void CommTransport::ReportInitError(const RaisedError &e)
{
    OnError(e.number(), m_className + QStringLiteral("/Init/") + e.source(), e.description(),
            QStringLiteral("Init unsuccessful!"), RetryCancelBox);
}

void CommTransport::ReportCommAllowError(qint16 piState, const RaisedError &e)
{
    OnError(e.number(),
            m_className + QStringLiteral("/CommAllow(") + CommStateToStr(int(piState)) + QStringLiteral(")/")
                + e.source(),
            e.description(), QStringLiteral("CommAllow unsuccessful!"), RetryCancelBox);
}

QString CommTransport::CommPath() const
{
    return m_col ? LayerCommPath(*m_col) : QString();
}

QString CommTransport::KindPath(const QString &layer1) const
{
    return CommPath() + QLatin1Char('/') + QString(layer1).replace(QLatin1Char('/'), QLatin1Char('_'));
}

QString CommTransport::ObjName() const
{
    return m_col ? LayerObjName(*m_col) : QString();
}

} // namespace qor
