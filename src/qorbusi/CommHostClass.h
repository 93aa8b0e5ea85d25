// A channel that the host program carries itself: every record the parser
// sends is handed to the host's send function, the host reports the
// channel's state and hands in what arrives. It serves hosts that bring
// their own connection to the interface server, and the tests. What
// arrives goes straight to the parser (BusiConnection::hostChannelReceived).
#pragma once

#include "qorbusi/CommWsMainClass.h"

#include <functional>

namespace qor::busi {

class CommHostClass : public CommWsMainClass
{
public:
    // True when the host took the record.
    using SendFunction = std::function<bool(const QString &record, bool syncRec)>;

    CommHostClass(SendFunction send, qint32 hostState) : m_send(std::move(send)), m_hostState(hostState) {}

    bool Init(const QString &psOutName, const QString &psInName, ParseBusiClass *poParse,
              SysTrayForm *poSysTray) override;
    bool Connect() override;
    bool Closed(qint32 piCommState) override;
    bool send(const QString &Buffer, bool pbSyncRec) override;
    qint32 State() override { return reportState(m_hostState); }

    // The host's view of the channel (0 Sync, -1 Asyn, -2 Off).
    void setHostState(qint32 state);

private:
    SendFunction m_send;
    qint32 m_hostState = -2;
};

} // namespace qor::busi
