// The web-service client transport.
#include "transports/CommWcfExClienClass.h"

#include "core/SystemInfo.h"
#include "core/TimerControl.h"
#include "xml/XmlConfigModule.h"
#include "layers/LayerSettings.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/PortCredentials.h"
#include "transports/Qor5ComExWcfClienClass.h"

namespace qor {

namespace {
const QString ClassName = QStringLiteral("CommWcfExClienClass");
// Between two connect attempts, and before the first one.
constexpr int RetryIntervalMs = 7000;
constexpr int FirstAttemptMs = 100;
} // namespace

CommWcfExClienClass::CommWcfExClienClass(QObject *parent) : CommWcfExBase(ClassName, parent) {}

CommWcfExClienClass::~CommWcfExClienClass() = default;

WcfComponent *CommWcfExClienClass::component() const
{
    return moWcf.get();
}

bool CommWcfExClienClass::ConnectTimerOn() const
{
    return moConnectTimer && moConnectTimer->isEnabled();
}

void CommWcfExClienClass::setConnectTimerOn(bool on)
{
    if (!moConnectTimer)
        return;
    moConnectTimer->setInterval(RetryIntervalMs);
    moConnectTimer->setEnabled(on);
}

void CommWcfExClienClass::MakeComponent()
{
    if (moWcf)
        return;
    moWcf = Qor5ComExWcfClienClass::create();
    bindComponent(*moWcf);
}

bool CommWcfExClienClass::InitComponent(ObjPropertyCol &poComm, const QString &kindPath, QStringList settings)
{
    AttachTimer(moConnectTimer, ClassName, poComm, &CommWcfExClienClass::moConnectTimer_Timer);
    setConnectTimerOn(false);
    const auto item = [&](const QString &attr) { return LayerSettings::read(kindPath, attr); };
    // Missing is an error; the value itself may be stored enciphered.
    item(QStringLiteral("HostPwd"));
    const QString password = ReadProtectedSetting(kindPath, QStringLiteral("HostPwd"));
    settings << item(QStringLiteral("HostUser")) << password << item(QStringLiteral("HostDomain"))
             << item(QStringLiteral("ClientBaseAddr")) + QLatin1Char(':') + item(QStringLiteral("ClientBasePort"));
    // TLS is optional: without it the connection is plain "ws".
    moWcf->UseTls = LayerSettings::read(kindPath, QStringLiteral("UseTls"), true).trimmed().compare(
                        QLatin1String("Y"), Qt::CaseInsensitive) == 0;
    moWcf->CaFile = LayerSettings::read(kindPath, QStringLiteral("CaFile"), true);
    return moWcf->Init(settings);
}

void CommWcfExClienClass::AllowStep(qint16 piState, bool &result)
{
    // The owner may not have read the state since the channel was set up:
    // the component's own state counts too, so Off always stops the
    // attempts of an open channel.
    const qint16 current = qMax(miCommState, moWcf->State());
    if (piState == CommOff && piState < current) {
        setConnectTimerOn(false);
        result = moWcf->ClienClose();
        OnMonDisplay(MonMessLvl3, QStringLiteral("Wcf.ClienClose=") + BoolText(result));
        NotifyCommState(CommOff);
    } else if (piState > CommOff && piState > miCommState) {
        if (moWcf->State() > CommOff)
            moWcf->ClienClose();
        result = moWcf->ClienInit();
        OnMonDisplay(MonMessLvl3, QStringLiteral("Wcf.ClienInit=") + BoolText(result));
        if (moConnectTimer) {
            moConnectTimer->setInterval(FirstAttemptMs);
            moConnectTimer->setEnabled(true);
        }
    }
}

void CommWcfExClienClass::ReportAllowFailure(qint16 piState, const RaisedError &e)
{
    const bool closing = e.number() == Comm_Close;
    OnError(e.number(), AllowSource(piState, e),
            closing ? QStringLiteral("Error on WcfClienClose:\r\n(") + e.description() + QLatin1Char(')')
                    : e.description(),
            closing ? QString() : QStringLiteral("CommAllow unsuccessful!"), closing ? -1 : 53);
}

void CommWcfExClienClass::moConnectTimer_Timer()
{
    BusyScope busy(this);
    if (!moWcf || !ConnectTimerOn())
        return;
    setConnectTimerOn(false);
    const auto failure = RunGuarded([&] {
        qint32 mode = 0;
        if (moWcf->ConnectHost(mode))
            return;
        OnMonDisplay(MonMessLvl3, ClassName + QStringLiteral(" --> requesting Host connection failed (TimeOut)"));
        // A closing CommAllow during the attempt stops the attempts.
        if (miAllowState > CommOff)
            setConnectTimerOn(true);
    });
    if (!failure)
        return;
    const RaisedError &e = *failure;
    if (e.number() == WcfUrl_NotRegistered) {
        const bool vista = IsVistaOrLater();
        OnError(e.number(), ClassName + QStringLiteral("/ConnectTimer/") + e.source(),
                vista ? QStringLiteral("WcfClientBase-URL is not properly registered\r\n(") + e.description() +
                            QLatin1Char(')')
                      : e.description(),
                vista ? QStringLiteral("Press \"Retry\" to try an automatic registration (this requires Admin privileges)!")
                      : QStringLiteral("Maybe restart of Qor5 with Admin privileges will solve the problem!"),
                vista ? 306 : 48);
        return;
    }
    QString line = ClassName + QStringLiteral(" --> requesting Host connection failed (SystemErrNum:") +
                   QString::number(e.number());
    const QString detail = m_col ? LayerSettings::read(GetMonPath(*m_col), QStringLiteral("MonDetail"), true) : QString();
    if (detail.trimmed().toInt() > 3)
        line += QStringLiteral("):\r\n") + e.description();
    else
        line += QLatin1Char(')');
    OnMonDisplay(MonMessLvl3, line);
    if (miAllowState > CommOff)
        setConnectTimerOn(true);
}

void CommWcfExClienClass::FurtherConnectRequest()
{
    // A client is told of no further connection; nothing is pending to show.
}

} // namespace qor
