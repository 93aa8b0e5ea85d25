// One action forwarded to another interface through the workstation library.
#include "server/SvrForwarding.h"

#include "actions/ActionNames.h"
#include "core/EventLoop.h"
#include "core/FileVersion.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrInterfaceConfig.h"

namespace qor {

namespace {

// Forwards one action at a time through a library object that is either installed with
// setForwarder or made by the program's factory at the first forwarding, and then kept. SendToBusi
// opens a connection for each call, waits for the channel and then for the link, offers the action
// by name and sends the record only when the offer is accepted. An outcome it returns is shown on
// the monitor, reported as a library error, or both.
QString TrueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool AtLeast(const QString &version, const QString &limit)
{
    // A version that CompareVersion rejects counts as too old, so the link wait is skipped and the
    // forwarding itself still goes on.
    try {
        return CompareVersion(version, limit) >= 0;
    } catch (const RaisedError &) {
        return false;
    }
}

SvrForwarding::ForwarderFactory &Factory()
{
    // The local static is built at first use, so the factory can be set at any point of the start.
    // Until then it is an empty function, which tests false in SendToBusi.
    static SvrForwarding::ForwarderFactory factory;
    return factory;
}

} // namespace

void SvrForwarding::SetForwarderFactory(ForwarderFactory factory)
{
    Factory() = std::move(factory);
}

void SvrForwarding::libraryError(BusiForwarder &busi) const
{
    m_ctx.error(busi.ErrorNumber(), QStringLiteral("SendToBusi/") + busi.ErrorSource(), busi.ErrorDescription(),
                busi.ErrorAction());
}

bool SvrForwarding::SendToBusi(const NotifyIcfgRow &target, const ActionValue &record, const QString &text)
{
    if (!m_madeOnce) {
        // Set before the factory runs, so that one which yields nullptr or throws is not asked
        // again at every notification.
        m_madeOnce = true;
        if (Factory())
            m_forwarder = Factory()(m_ctx);
    }
    BusiForwarder *busi = m_forwarder.get();
    if (!busi) {
        m_ctx.monitor(MonMessLvl3, text + QStringLiteral("False/") + CommStateToStr(Variant(qint32(-3)))
                                       + QStringLiteral(" (no workstation library)"));
        return false;
    }
    // The library is closed whatever happens; an error goes on to the caller.
    struct CloseAtEnd
    {
        BusiForwarder &busi;
        ~CloseAtEnd() { busi.Closed(); }
    } closeAtEnd{*busi};
    EventLoop &loop = EventLoop::current();
    bool result = false;
    // Cleared first, so that an error number found after a failed Connect belongs to this attempt
    // and decides between libraryError and the plain monitor line.
    busi->ClearError();
    const qint32 icfg = SvrHandlerContext::whole(target.IcfgId);
    if (busi->Connect(icfg)) {
        qint16 state = busi->GetCommState();
        qint64 deadline = loop.monotonicMs() + WaitMs;
        // Pumping lets events be handled while the call waits. A channel still out of step after
        // WaitMs does not stop the forwarding; its state only shows in the monitor line.
        while (state != 0 && loop.monotonicMs() < deadline) {
            loop.pump(10);
            state = busi->GetCommState();
        }
        bool alive = false;
        // The link wait gets a deadline of its own, so both waits together can take about 4000 ms.
        // With an older version or a channel out of step the link is not asked, and the line says
        // LinkAlive=False.
        if (state == 0 && AtLeast(busi->GetVersion(), QStringLiteral("7.1.20"))) {
            deadline = loop.monotonicMs() + WaitMs;
            alive = busi->GetLinkState(QStringLiteral("LinkAlive_Received"));
            while (!alive && loop.monotonicMs() < deadline) {
                loop.pump(10);
                alive = busi->GetLinkState(QStringLiteral("LinkAlive_Received"));
            }
        }
        const QString tail = QStringLiteral("/") + CommStateToStr(Variant(qint32(state)))
                             + QStringLiteral("/LinkAlive=") + TrueFalse(alive);
        const QString action = GetActionName(record);
        busi->ClearError();
        if (busi->ActionSet(action)) {
            busi->ClearError();
            result = busi->ActionSend(action, record);
            QString line = text + TrueFalse(result) + tail;
            if (!result && busi->ErrorNumber() == 0)
                line += QStringLiteral(" (Action not supported by interface/ExtNum)");
            m_ctx.monitor(MonMessLvl2, line);
            if (!result && busi->ErrorNumber() != 0)
                libraryError(*busi);
        } else {
            m_ctx.monitor(MonMessLvl3, text + QStringLiteral("False") + tail
                                           + (busi->ErrorNumber() != 0
                                                  ? QStringLiteral(" (BusiError: ") + busi->ErrorDescription() + u')'
                                                  : QStringLiteral(" (Action not supported by interface)")));
        }
    } else if (busi->ErrorNumber() != 0) {
        libraryError(*busi);
    } else {
        m_ctx.monitor(MonMessLvl3, text + QStringLiteral("False/") + CommStateToStr(Variant(qint32(-3)))
                                       + QStringLiteral(" (Busi.Connect=False)"));
    }
    return result;
}

} // namespace qor
