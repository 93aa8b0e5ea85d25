// Parking of undelivered actions and the link-start loop.
#include "drivers/common/LinkRecordParking.h"

#include "core/EventLoop.h"
#include "layers/DriverHost.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"

namespace qor {

namespace {

// Bits of the main window's stop request that end a link start's resends.
constexpr qint32 StopOrRestart = 2 | 4;
// The pause between two attempts that did not go through: a transport that
// refuses at once would otherwise spin the window thread.
constexpr int ResendPauseMs = 1000;

} // namespace

void LinkRecordParking::park(const QString &objName, const QString &psXmlOut, qint32 piResult)
{
    if (undelivered(piResult) && !HasLinkProtRec(objName))
        SaveLinkProtRec(objName, psXmlOut);
}

void LinkRecordParking::resend(const QString &objName, const SendAction &send, qint32 &piResult)
{
    piResult &= ~Undelivered;
    QString kept;
    if (!GetLinkProtRec(objName, kept) || kept.isEmpty())
        return;
    send(kept, piResult);
    if (!undelivered(piResult))
        ClearLinkProtRec(objName);
}

bool LinkRecordParking::startLoop(DriverHost *host, const StartStep &step, qint32 &piResult)
{
    for (;;) {
        step(piResult);
        if (!host || host->ProtReInitOnExpEnq() == 0 || !undelivered(piResult))
            return true;
        if ((MonStartStopReq() & StopOrRestart) != 0 || host->ProtReInitOnExpEnq() == 2
            || host->LinkState() <= LinkCommOn)
            return false;
        EventLoop::current().pump(ResendPauseMs);
    }
}

bool LinkRecordParking::holdsBack(const DriverHost *host, qint32 piResult)
{
    return host && host->ProtReInitOnExpEnq() != 0 && undelivered(piResult);
}

} // namespace qor
