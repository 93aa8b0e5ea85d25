// The failure reports, init line and poll timers of the serial, file, FTP
// and HTTP transports.
#include "transports/CommLinkBase.h"

#include "core/ObjPropertyCol.h"
#include "core/TimerControl.h"
#include "layers/LayerSettings.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"

#include <exception>

namespace qor {

bool IsReportedCommChange(qint16 previous, qint16 next)
{
    if (previous == next)
        return false;
    const bool offAsyn = (previous == CommAsyn && next == CommOff) || (previous == CommOff && next == CommAsyn);
    return !offAsyn;
}

CommLinkBase::CommLinkBase(const QString &className, QObject *parent) : CommTransport(className, parent) {}

void CommLinkBase::ReportFailure(const RaisedError &failure, const QString &member, const QString &action,
                                 qint32 msgBox, bool withInnerSource) const
{
    auto *self = const_cast<CommLinkBase *>(this);
    QString source = className() + QLatin1Char('/') + member;
    if (withInnerSource)
        source += failure.source();
    self->OnError(failure.number(), source, failure.description(), action, msgBox);
}

void CommLinkBase::ShowInitLine(const QString &commPath)
{
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init %1(%2:%3)-->done")
                                  .arg(className(), LayerSettings::read(commPath, QStringLiteral("Port"), true),
                                       LayerSettings::read(commPath, QStringLiteral("Param"), true)));
}

void CommLinkBase::AttachTimer(QPointer<TimerControl> &timer, const QString &suffix, ObjPropertyCol &col,
                               void (CommLinkBase::*handler)())
{
    if (timer)
        return;
    timer = GetLayerTimer(QStringLiteral("tim") + LayerObjName(col) + suffix, col,
                          className() + QStringLiteral("/Init/"));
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
