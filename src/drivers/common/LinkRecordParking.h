// The parking of an action whose device record the framing could not
// deliver: the action is kept as the object's LinkProtRec (one at most, in
// the configuration file, so it outlives a restart), sent again through the
// driver's own Send at the next link start, and removed once it went
// through; only then is the link reported alive. While the framing starts
// again on expired ENQs the further records of the failed Send are held
// back, so the kept action is repeated whole. Drivers without parking run
// the same link-start loop around a probe record of their own.
#pragma once

#include <QString>
#include <functional>

namespace qor {

class DriverHost;

class LinkRecordParking
{
public:
    // Bits of the send-result word that mark a record as not delivered.
    static constexpr qint32 Undelivered = 4 | 8;

    // The driver's own Send of an action document.
    using SendAction = std::function<void(const QString &psXmlOut, qint32 &piResult)>;
    // One attempt of the link-start loop.
    using StartStep = std::function<void(qint32 &piResult)>;

    static bool undelivered(qint32 piResult) { return (piResult & Undelivered) != 0; }
    // Keeps the action when its send was not delivered and the object keeps
    // none yet (and the action is of a kind that may be repeated).
    static void park(const QString &objName, const QString &psXmlOut, qint32 piResult);
    // Clears the undelivered bits and sends the kept action again, if there
    // is one; removes it when it went through.
    static void resend(const QString &objName, const SendAction &send, qint32 &piResult);
    // The link-start loop around step: true when the link may be reported
    // alive. Without a restart of the framing on expired ENQs one attempt is
    // made whatever its outcome. With it, a failed attempt is repeated a
    // pause apart until it goes through; the loop gives up (false) on a shut
    // down or restart request, on the setting that restarts always, and
    // when the link falls meanwhile.
    static bool startLoop(DriverHost *host, const StartStep &step, qint32 &piResult);
    // True when a further record of a Send is to be dropped: an earlier one
    // was not delivered and the framing starts again on expired ENQs.
    static bool holdsBack(const DriverHost *host, qint32 piResult);
};

} // namespace qor
