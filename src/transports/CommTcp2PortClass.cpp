// The two-port TCP transport.
#include "transports/CommTcp2PortClass.h"

#include "core/CollectionRoutines.h"
#include "core/ConfStoreHost.h"
#include "layers/LayerSettings.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/CommTcpClienClass.h"
#include "transports/CommTcpServClass.h"

namespace qor {

namespace {
const QString Cls = QStringLiteral("CommTcp2PortClass");

bool betweenOffAndAsyn(qint16 from, qint16 to)
{
    return (from == CommOff && to == CommAsyn) || (from == CommAsyn && to == CommOff);
}
} // namespace

// The events of one inner transport, handed to the two-port transport.
class CommTcp2PortClass::InnerSink : public CommMainEvents
{
public:
    InnerSink(CommTcp2PortClass &owner, bool sender) : m_owner(owner), m_sender(sender) {}

    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &psAction,
                 qint32 piMsgBox) override
    {
        m_owner.OnError(piNumber, psSource, psDescr, psAction, piMsgBox);
    }
    void OnMonDisplay(qint32 piMessType, const Variant &psBuffer) override { m_owner.OnMonDisplay(piMessType, psBuffer); }
    void ChangeCommState(qint16 piState) override
    {
        if (m_sender)
            m_owner.senderStateChanged(piState);
        else
            m_owner.receiverStateChanged(piState);
    }
    void OnReceived(const QString &psBuffer) override
    {
        if (m_sender)
            m_owner.OnError(Comm_Global, Cls + QStringLiteral("/OnReceived"),
                            QStringLiteral("Data received on TcpSend port"), QString(), -1);
        m_owner.OnReceived(psBuffer);
    }
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) override
    {
        if (m_sender)
            m_owner.OnSend(psBuffer, piResult, psMonBuffer);
    }

private:
    CommTcp2PortClass &m_owner;
    bool m_sender;
};

CommTcp2PortClass::CommTcp2PortClass(QObject *parent) : CommTransport(Cls, parent) {}

CommTcp2PortClass::~CommTcp2PortClass()
{
    if (moCommR)
        moCommR->SetCommEvt(nullptr);
    if (moCommS)
        moCommS->SetCommEvt(nullptr);
}

bool CommTcp2PortClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    m_col = &poComm;
    try {
        const QString comm = CommPath();
        mbCheckState = LayerSettings::read(comm, QStringLiteral("CheckState")) != QStringLiteral("N");
        const QStringList parts = LayerSettings::read(comm, QStringLiteral("Port")).split(QLatin1Char('|'));
        if (parts.size() != 2)
            throw RaisedError(Config_InvValue_CommPort, QStringLiteral("ReadConf"),
                              QStringLiteral("Invalid value in: \"") + ConfStoreHost::current().configXmlName()
                                  + QStringLiteral("\" XmlPath:<") + comm + QStringLiteral("/Port>"));
        if (moCommR)
            moCommR->SetCommEvt(nullptr);
        if (moCommS)
            moCommS->SetCommEvt(nullptr);
        if (parts.at(0).startsWith(QLatin1Char('S'))) {
            moCommR = std::make_unique<CommTcpServClass>();
            moCommS = std::make_unique<CommTcpClienClass>();
        } else {
            moCommR = std::make_unique<CommTcpClienClass>();
            moCommS = std::make_unique<CommTcpServClass>();
        }
        for (ObjPropertyCol *col : {&moColS, &moColR}) {
            SetColItem(*col, poComm.value(QStringLiteral("ObjForm")), QStringLiteral("ObjForm"));
            SetColItem(*col, poComm.value(QStringLiteral("ObjName")), QStringLiteral("ObjName"));
        }
        moCommEvtS = std::make_unique<InnerSink>(*this, true);
        moCommEvtR = std::make_unique<InnerSink>(*this, false);
        moCommS->SetCommEvt(moCommEvtS.get());
        moCommR->SetCommEvt(moCommEvtR.get());
        const bool senderOk = moCommS->Init(moColS);
        const bool receiverOk = moCommR->Init(moColR);
        miCommState = CommOff;
        return senderOk && receiverOk;
    } catch (const RaisedError &e) {
        ReportInitError(e);
        return false;
    }
}

bool CommTcp2PortClass::CommAllow(qint16 piState)
{
    BusyScope busy(this);
    if (!moCommS || !moCommR)
        return false;
    const bool senderOk = moCommS->CommAllow(piState);
    const bool receiverOk = moCommR->CommAllow(piState);
    miAllowState = piState;
    return senderOk && receiverOk;
}

bool CommTcp2PortClass::Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (!moCommS) {
        piResult |= 1;
        OnError(Comm_State, Cls + QStringLiteral("/Send"), QStringLiteral("Transport not initialised"), QString(), -1);
        return false;
    }
    return moCommS->Send(psBuffer, piResult, psMonBuffer);
}

bool CommTcp2PortClass::SendUnconfirmed() const
{
    return moCommS && moCommS->SendUnconfirmed();
}

void CommTcp2PortClass::AwaitSendOutcome(const std::function<void(qint32)> &outcome)
{
    if (moCommS)
        moCommS->AwaitSendOutcome(outcome);
    else
        CommTransport::AwaitSendOutcome(outcome);
}

void CommTcp2PortClass::reportAtRelease()
{
    // The inner connections are not released on their own.
    if (moCommS)
        moCommS->UnwrittenSendsFail();
    CommTransport::reportAtRelease();
}

qint16 CommTcp2PortClass::State() const
{
    if (!moCommS || !moCommR)
        return CommOff;
    const bool a = moCommS->State() != CommSync || mbCheckState;
    const qint16 s2 = moCommS->State();
    const bool b = moCommR->State() != CommSync || s2 != CommSync;
    if (a && b)
        return moCommS->State() <= CommOff ? CommOff : CommAsyn;
    return CommSync;
}

void CommTcp2PortClass::showCombined(qint16 state, bool raise)
{
    miCommState = state;
    OnMonDisplay(MonCommState, int(state));
    if (raise)
        ChangeCommState(state);
}

void CommTcp2PortClass::senderStateChanged(qint16 piState)
{
    if (piState == miCommState || betweenOffAndAsyn(miCommState, piState)) {
        miCommState = piState;
        return;
    }
    const qint16 r = moCommR ? moCommR->State() : qint16(CommOff);
    if (piState == CommSync && r < CommSync && mbCheckState)
        showCombined(CommAsyn, false);
    else
        showCombined(piState, true);
}

void CommTcp2PortClass::receiverStateChanged(qint16 piState)
{
    if (piState == miCommState || betweenOffAndAsyn(miCommState, piState) || !mbCheckState)
        return;
    const qint16 s = moCommS ? moCommS->State() : qint16(CommOff);
    if (piState == CommSync && s < CommSync)
        showCombined(CommAsyn, false);
    else
        showCombined(piState, true);
}

} // namespace qor
