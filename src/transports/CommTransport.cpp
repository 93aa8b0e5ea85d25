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

void CommTransport::HandedOverUnconfirmed(qint32 &piResult, const QString &psBuffer, const QString &psMonBuffer)
{
    piResult &= ~qint32(SendAckInReceive);
    m_unconfirmed.append(psMonBuffer.isEmpty() ? psBuffer : psMonBuffer);
}

bool CommTransport::SendUnconfirmed() const
{
    return !m_unconfirmed.isEmpty();
}

void CommTransport::AwaitSendOutcome(const std::function<void(qint32)> &outcome)
{
    if (!outcome)
        return;
    if (m_unconfirmed.isEmpty())
        outcome(0);
    else
        m_outcomes.push_back(outcome);
}

void CommTransport::SendsWritten()
{
    // Taken out before anything is told: an outcome may send again.
    const QStringList shown = std::exchange(m_unconfirmed, {});
    const auto outcomes = std::exchange(m_outcomes, {});
    for (const QString &text : shown)
        OnMonDisplay(MonRecReceived, text);
    for (const auto &outcome : outcomes)
        outcome(0);
}

void CommTransport::SendsLost()
{
    const QStringList lost = std::exchange(m_unconfirmed, {});
    const auto outcomes = std::exchange(m_outcomes, {});
    for (const QString &text : lost)
        OnMonDisplay(MonErrMsg, m_className + QStringLiteral(".SendComplete=False, not sent: ") + text);
    for (const auto &outcome : outcomes)
        outcome(SendCommFailed);
}

void CommTransport::reportAtRelease()
{
    SendsLost();
}

void CommTransport::WaitSendComplete(bool &complete, qint32 ms, qint32 &piResult)
{
    if (WaitUntil([&complete] { return complete; }, ms)) {
        OnMonDisplay(MonMessLvl4, m_className + QStringLiteral(".SendComplete=True"));
        return;
    }
    OnMonDisplay(MonErrMsg, QStringLiteral("SendTimeOut in ") + m_className + QStringLiteral(".SendComplete=False"));
    complete = true;
    // Never confirmed: the record did not get through.
    piResult |= SendCommFailed;
    SendsLost();
}

void CommTransport::WaitPendingSend(bool &complete)
{
    if (!WaitUntil([&complete] { return complete; }, 1000)) {
        OnError(Comm_Global, m_className + QStringLiteral("/TcpClose"), QStringLiteral("SendComplete=False on TCP.SendData"),
                QStringLiteral("Some data was not sent properly"), -1);
        SendsLost();
    }
    complete = true;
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
