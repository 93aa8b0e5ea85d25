// The shared part of the web-service transports.
#include "transports/CommWcfExBase.h"

#include "core/ValueTests.h"
#include "core/ComExVersion.h"
#include "core/CommandLine.h"
#include "core/ObjPropertyCol.h"
#include "layers/LayerSettings.h"
#include "monitor/LinkStateNames.h"
#include "layers/SendResult.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/WcfComponent.h"

namespace qor {

CommWcfExBase::CommWcfExBase(const QString &className, QObject *parent) : CommLinkBase(className, parent) {}

CommWcfExBase::~CommWcfExBase() = default;

bool CommWcfExBase::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    miCommState = CommOff;
    miAllowState = CommOff;
    bool result = false;
    const auto failure = RunGuarded([&] {
        MakeComponent();
        WcfComponent &wcf = *component();
        CheckVersion(wcf);
        const QString commPath = LayerCommPath(poComm);
        const QString kindPath =
            commPath + QLatin1Char('/') +
            LayerSettings::read(commPath, QStringLiteral("Layer1")).replace(QLatin1Char('/'), QLatin1Char('_'));
        QStringList settings{LayerSettings::read(commPath, QStringLiteral("Param")),
                             LayerSettings::read(commPath, QStringLiteral("Port")), QString(),
                             LayerSettings::read(kindPath, QStringLiteral("SendTimeOut")),
                             LayerSettings::read(kindPath, QStringLiteral("CloseTimeOut"))};
        result = InitComponent(poComm, kindPath, std::move(settings));
        m_col = &poComm;
        ShowInitLine(wcf);
    });
    if (failure) {
        ReportInitError(*failure);
        return false;
    }
    return result;
}

bool CommWcfExBase::CommAllow(qint16 piState)
{
    BusyScope busy(this);
    if (piState == miAllowState)
        return true;
    miAllowState = piState;
    bool result = false;
    const auto failure = RunGuarded([&] {
        if (!component())
            throw RaisedError(Comm_Global, ProjectName, QStringLiteral("Not initialised"));
        AllowStep(piState, result);
    });
    if (failure)
        ReportAllowFailure(piState, *failure);
    return result;
}

QString CommWcfExBase::AllowSource(qint16 piState, const RaisedError &e) const
{
    return className() + QStringLiteral("/CommAllow(") + CommStateToStr(Variant(qint32(piState))) +
           QStringLiteral(")/") + e.source();
}

qint16 CommWcfExBase::State() const
{
    WcfComponent *wcf = component();
    qint16 state = CommOff;
    if (wcf) {
        try {
            state = wcf->State();
        } catch (const RaisedError &e) {
            throw e.withSource(className() + QStringLiteral("/State/"));
        }
    }
    if (miAllowState < state)
        state = miAllowState;
    NotifyCommState(state);
    return state;
}

bool CommWcfExBase::Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    bool sent = false;
    if (HasValue(psBuffer)) {
        try {
            const qint16 state = State();
            if (state != CommSync)
                RaiseInsufficientState(state, psMonBuffer);
            component()->Send(psBuffer);
            HandedOver(piResult, psBuffer, psMonBuffer);
            sent = true;
        } catch (const RaisedError &e) {
            piResult |= SendCommFailed;
            OnError(e.number(), className() + QStringLiteral("/Send/") + e.source(), e.description(), QString(), -1);
            try {
                State();
            } catch (const RaisedError &) {
                // The state stays as last reported.
            }
        }
    }
    OnSend(psBuffer, piResult, psMonBuffer);
    return sent;
}

void CommWcfExBase::bindComponent(WcfComponent &wcf)
{
    wcf.OnChangeState = [this](const Variant &v) { wcfChangeState(v); };
    wcf.OnReceived = [this](const QString &text) { OnReceived(text); };
    wcf.OnMonDisplayMess = [this](qint32 type, const QString &text) { OnMonDisplay(type, text); };
}

void CommWcfExBase::CheckVersion(WcfComponent &wcf)
{
    QString message;
    if (!CheckComExVer(wcf.Version(), message) && !CheckCmdSwitch(CmdSwitch_Unattended))
        OnError(ComObj_Incompatible, className() + QStringLiteral("/Init"), message,
                QStringLiteral("Update the Qor5ComEx.dll or press \"Retry\" to ignore on own risk!"), 53);
}

void CommWcfExBase::ShowInitLine(WcfComponent &wcf)
{
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init %1(V%2/%3%4:%5%6)-->done")
                                  .arg(className(), wcf.Version(), wcf.Scheme(), wcf.Address())
                                  .arg(wcf.Port())
                                  .arg(wcf.Path()));
}

void CommWcfExBase::ReportComponentState()
{
    WcfComponent *wcf = component();
    NotifyCommState(wcf ? wcf->State() : qint16(CommOff));
}

QString CommWcfExBase::BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

void CommWcfExBase::wcfChangeState(const Variant &vState)
{
    BusyScope busy(this);
    if (vState.kind() != Variant::Kind::Boolean) {
        FurtherConnectRequest();
        return;
    }
    OnMonDisplay(MonMessLvl3, className() + (vState.boolValue() ? QStringLiteral(" --> ConnectEvent")
                                                                 : QStringLiteral(" --> DisConnectEvent")));
    ReportComponentState();
}

} // namespace qor
