// The shared state report, error report and send-frame texts of the
// transports.
#include "transports/CommLinkBase.h"

#include "actions/ValueTests.h"
#include "core/ObjPropertyCol.h"
#include "core/TimerControl.h"
#include "layers/LayerSettings.h"
#include "layers/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "monitor/QorErrorModule.h"

#include <exception>

namespace qor {

bool IsReportedCommChange(qint16 previous, qint16 next)
{
    if (previous == next)
        return false;
    const bool offAsyn = (previous == CommAsyn && next == CommOff) || (previous == CommOff && next == CommAsyn);
    return !offAsyn;
}

RaisedError InsufficientStateError(qint16 state, const QString &monBuffer, const QString &source)
{
    return RaisedError(Comm_State, source,
                       QStringLiteral("Insufficient CommState:\"%1\" to send:\"%2\"")
                           .arg(CommStateToStr(Variant(qint32(state))), monBuffer));
}

std::optional<RaisedError> RunGuarded(const std::function<void()> &fn)
{
    try {
        fn();
        return std::nullopt;
    } catch (const RaisedError &error) {
        return error;
    } catch (const std::exception &error) {
        return RaisedError(Err_Global, QString(), QString::fromLocal8Bit(error.what()));
    }
}

CommLinkBase::CommLinkBase(const QString &className, QObject *parent)
    : CommMainClass(parent), m_className(className)
{
}

void CommLinkBase::NotifyCommState(qint16 piState) const
{
    auto *self = const_cast<CommLinkBase *>(this);
    self->OnMonDisplay(MonCommState, Variant(qint32(piState)));
    const qint16 previous = miCommState;
    miCommState = piState;
    if (IsReportedCommChange(previous, piState))
        self->ChangeCommState(piState);
}

void CommLinkBase::ReportFailure(const RaisedError &failure, const QString &member, const QString &action,
                                 qint32 msgBox, bool withInnerSource) const
{
    auto *self = const_cast<CommLinkBase *>(this);
    QString source = m_className + QLatin1Char('/') + member;
    if (withInnerSource)
        source += failure.source();
    self->OnError(failure.number(), source,
                  failure.description(), action, msgBox);
}

bool CommLinkBase::SendFrame(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer,
                             const std::function<void()> &handOver)
{
    bool result = false;
    if (HasValue(Variant(psBuffer))) {
        if (const auto failure = RunGuarded(handOver)) {
            MarkSendFailed(piResult);
            ReportFailure(*failure, QStringLiteral("Send"), QString(), -1, false);
        } else {
            MarkHandedOver(piResult);
            OnMonDisplay(MonRecReceived, psMonBuffer);
            result = true;
        }
    }
    OnSend(psBuffer, piResult, psMonBuffer);
    return result;
}

void CommLinkBase::ShowInitLine(const QString &commPath)
{
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init %1(%2:%3)-->done")
                                  .arg(m_className, LayerSettings::read(commPath, QStringLiteral("Port"), true),
                                       LayerSettings::read(commPath, QStringLiteral("Param"), true)));
}

void CommLinkBase::AttachTimer(QPointer<TimerControl> &timer, const QString &suffix, ObjPropertyCol &col,
                               void (CommLinkBase::*handler)())
{
    if (timer)
        return;
    timer = GetLayerTimer(QStringLiteral("tim") + LayerObjName(col) + suffix, col,
                          m_className + QStringLiteral("/Init/"));
    connect(timer, &TimerControl::tick, this, handler);
}

void CommLinkBase::SwitchTimer(TimerControl *timer, bool on, int intervalMs)
{
    if (!timer)
        return;
    timer->setEnabled(on);
    if (on)
        timer->setInterval(intervalMs);
}

} // namespace qor
