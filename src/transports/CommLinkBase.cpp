// The shared state report, error report and send-frame texts of the
// transports.
#include "transports/CommLinkBase.h"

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

} // namespace qor
