// The host-carried channel.
#include "qorbusi/CommHostClass.h"

#include "qorbusi/ParseBusiClass.h"

namespace qor::busi {

// Passes records to the host's send function once sendAllowed accepts them, while the channel's
// state is whatever the host last set. Init fails when no send function was given.
bool CommHostClass::Init(const QString &, const QString &, ParseBusiClass *poParse, SysTrayForm *)
{
    m_parse = poParse;
    m_lastState = -2;
    return bool(m_send);
}

bool CommHostClass::Connect()
{
    const qint32 state = State();
    return state == 0 || state == -1;
}

bool CommHostClass::Closed(qint32)
{
    return true;
}

bool CommHostClass::send(const QString &Buffer, bool pbSyncRec)
{
    if (!sendAllowed(Buffer, pbSyncRec, QStringLiteral("CommHost/Send")))
        return false;
    return m_send(Buffer, pbSyncRec);
}

void CommHostClass::setHostState(qint32 state)
{
    m_hostState = state;
    // State() hands the new value to reportState at once.
    State();
}

} // namespace qor::busi
