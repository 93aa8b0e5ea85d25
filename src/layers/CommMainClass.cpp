// Abstract transport: the bodies that a transport does not override.
#include "layers/CommMainClass.h"

namespace qor {

// Three relays carry a transport's events up to the bound owner, and an event raised while none is
// bound is dropped. The virtual members refuse or answer empty until a derived transport replaces
// them.
CommMainClass::CommMainClass(QObject *parent) : LayerObject(parent) {}

CommMainClass::~CommMainClass() = default;

void CommMainClass::OnReceived(const QString &psBuffer)
{
    if (CommMainEvents *sink = CommEvt())
        sink->OnReceived(psBuffer);
}

void CommMainClass::OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    // piResult goes up by reference, so a value the owner writes there is seen by whoever raised
    // the event.
    if (CommMainEvents *sink = CommEvt())
        sink->OnSend(psBuffer, piResult, psMonBuffer);
}

void CommMainClass::ChangeCommState(qint16 piState)
{
    if (CommMainEvents *sink = CommEvt())
        sink->ChangeCommState(piState);
}

bool CommMainClass::Init(ObjPropertyCol &)
{
    return false;
}

bool CommMainClass::CommAllow(qint16)
{
    return false;
}

bool CommMainClass::Send(const QString &, qint32 &, const QString &)
{
    return false;
}

bool CommMainClass::Send(const QString &psBuffer)
{
    qint32 result = 0;
    // Dispatches to the derived transport's Send; the result bits end here, leaving the caller
    // only the bool.
    return Send(psBuffer, result, QString());
}

qint16 CommMainClass::State() const
{
    return 0;
}

bool CommMainClass::SendUnconfirmed() const
{
    return false;
}

void CommMainClass::AwaitSendOutcome(const std::function<void(qint32)> &outcome)
{
    // Settled before the call returns, in line with SendUnconfirmed answering false. The test
    // matters because calling an empty std::function throws.
    if (outcome)
        outcome(0);
}

bool CommMainClass::GetNextId(const QString &, Variant &)
{
    return false;
}

bool CommMainClass::Query(const QString &, qint32, qint32, const Variant &)
{
    return false;
}

Variant CommMainClass::ReadField(const Variant &, qint32)
{
    return Variant();
}

bool CommMainClass::FieldExist(const Variant &, qint32)
{
    return false;
}

bool CommMainClass::NextRec(qint32)
{
    return false;
}

bool CommMainClass::PostSimple(QObject *, qint32, QObject *)
{
    return false;
}

bool CommMainClass::MorAction(QObject *, qint32, qint32, const Variant &, const Variant &, const Variant &)
{
    return false;
}

} // namespace qor
