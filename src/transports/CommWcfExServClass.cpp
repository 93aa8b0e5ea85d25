// The web-service host transport.
#include "transports/CommWcfExServClass.h"

#include "core/SystemInfo.h"
#include "layers/LayerSettings.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/PortCredentials.h"
#include "transports/Qor5ComExWcfHostClass.h"

namespace qor {

namespace {
const QString ClassName = QStringLiteral("CommWcfExServClass");
} // namespace

CommWcfExServClass::CommWcfExServClass(QObject *parent) : CommWcfExBase(ClassName, parent) {}

CommWcfExServClass::~CommWcfExServClass() = default;

WcfComponent *CommWcfExServClass::component() const
{
    return moWcf.get();
}

void CommWcfExServClass::MakeComponent()
{
    if (moWcf)
        return;
    moWcf = Qor5ComExWcfHostClass::create();
    bindComponent(*moWcf);
}

bool CommWcfExServClass::InitComponent(ObjPropertyCol &, const QString &kindPath, QStringList settings)
{
    settings << LayerSettings::read(kindPath, QStringLiteral("FastSend"));
    // The peer check and the login are optional: without them any peer
    // that reaches the listening address gets through.
    moWcf->ListenAddress = LayerSettings::read(kindPath, QStringLiteral("ListenAddress"), true);
    moWcf->AllowedPeers = PeerFilter::parse(LayerSettings::read(kindPath, QStringLiteral("AllowedPeers"), true));
    moWcf->HostUser = LayerSettings::read(kindPath, QStringLiteral("HostUser"), true);
    moWcf->HostPwd = ReadProtectedSetting(kindPath, QStringLiteral("HostPwd"));
    moWcf->CertFile = LayerSettings::read(kindPath, QStringLiteral("CertFile"), true);
    moWcf->KeyFile = LayerSettings::read(kindPath, QStringLiteral("KeyFile"), true);
    return moWcf->Init(settings);
}

void CommWcfExServClass::AllowStep(qint16 piState, bool &result)
{
    if (piState == CommOff && piState < miCommState) {
        result = moWcf->HostClose();
        OnMonDisplay(MonMessLvl3, QStringLiteral("Wcf.HostClose=") + BoolText(result));
        NotifyCommState(CommOff);
    } else if (piState > CommOff && piState > miCommState) {
        if (moWcf->State() > CommOff)
            moWcf->HostClose();
        result = moWcf->HostOpen(0);
        OnMonDisplay(MonMessLvl3, QStringLiteral("Wcf.HostOpen=") + BoolText(result));
    }
    // Off, once closed, and a request that changed nothing answer False.
    result = State() > CommOff && result;
}

void CommWcfExServClass::ReportAllowFailure(qint16 piState, const RaisedError &e)
{
    QString descr = e.description();
    QString action = QStringLiteral("CommAllow unsuccessful!");
    qint32 style = 53;
    if (e.number() == WcfUrl_NotRegistered) {
        if (IsVistaOrLater()) {
            descr = QStringLiteral("WcfHost-URL is not properly registered\r\n(") + e.description() + QLatin1Char(')');
            action = QStringLiteral("Press \"Retry\" to try an automatic registration (this requires Admin privileges)!");
            style = 306;
        } else {
            action = QStringLiteral("Maybe restart of Qor5 with Admin privileges will solve the problem!");
            style = 48;
        }
    } else if (e.number() == Comm_Close) {
        descr = QStringLiteral("Error on WcfHostClose:\r\n(") + e.description() + QLatin1Char(')');
        action.clear();
        style = -1;
    }
    OnError(e.number(), AllowSource(piState, e), descr, action, style);
    // The state after the failure, as far as it can be read.
    RunGuarded([&] { State(); });
}

void CommWcfExServClass::FurtherConnectRequest()
{
    OnError(Comm_Connect, ClassName + QStringLiteral("/ConnectionRequest"),
            QStringLiteral("Reconnect for already connected port"),
            QStringLiteral("Connection to %1:%2 will be closed").arg(moWcf->Address()).arg(moWcf->Port()), -1);
}

} // namespace qor
