// Abstract server transport: the bodies that a server transport does not
// override.
#include "layers/CommMainSvrClass.h"

namespace qor {

// Events go up to the bound owner together with the client's index, which the relays pass on
// unread. The remaining members are neutral defaults that keep no record per client.
CommMainSvrClass::CommMainSvrClass(QObject *parent) : LayerObject(parent) {}

CommMainSvrClass::~CommMainSvrClass() = default;

void CommMainSvrClass::ChangeCommState(qint16 State, const Variant &MsqIdx)
{
    if (CommMainSvrEvents *sink = CommEvt())
        sink->ChangeCommState(State, MsqIdx);
}

void CommMainSvrClass::OnReceived(const QString &psBuffer, const Variant &piOutMsqIdx)
{
    if (CommMainSvrEvents *sink = CommEvt())
        sink->OnReceived(psBuffer, piOutMsqIdx);
}

void CommMainSvrClass::OnSend(const QString &psBuffer, const Variant &piMsqIdx, bool pbSync)
{
    if (CommMainSvrEvents *sink = CommEvt())
        sink->OnSend(psBuffer, piMsqIdx, pbSync);
}

bool CommMainSvrClass::Init(const QString &, ObjPropertyCol &)
{
    return false;
}

qint16 CommMainSvrClass::Connect()
{
    // 0 is not below -1, so this default does not count as a failed opening.
    return 0;
}

bool CommMainSvrClass::Closed()
{
    return false;
}

// Raises no OnSend either; an overriding transport has to do that itself.
void CommMainSvrClass::Send(const QString &, const Variant &, bool) {}

QString CommMainSvrClass::MsqName(const Variant &) const
{
    return QString();
}

qint16 CommMainSvrClass::State(const Variant &) const
{
    return 0;
}

// The state is dropped, so the default State still answers 0 for that index afterwards.
void CommMainSvrClass::SetState(const Variant &, qint16) {}

} // namespace qor
