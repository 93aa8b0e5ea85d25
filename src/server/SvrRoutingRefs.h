// The routing references of the interface server: for each outstanding
// workstation request, the workstation entry it came from and a copy of the
// request, so that its answer, coming back later from the device side or
// from the server's own handlers, goes to that workstation alone.
//
// A reference is kept per action, workstation, WSNum, KeyCoder and
// SequenceNum, so two outstanding requests never share one; it goes with
// the answer that finds it, expires after a time, and all go at link end.
// The table is capped: a request past the cap is refused.
#pragma once

#include "actions/ActionValue.h"

#include <QList>
#include <functional>

namespace qor {

class ParseMainClass;
class XmlDocClass;

struct RoutingRef
{
    qint64 RefTime = 0; // ms of the clock when written; 0 never written
    Variant MsqIdx;
    ActionValue ActionRec;
};

class SvrRoutingRefs
{
public:
    static constexpr int DefaultMaxRefs = 1024;
    static constexpr qint64 DefaultLifetimeMs = 30 * 60 * 1000;

    SvrRoutingRefs();

    // Back to the one empty element (initialisation and link end).
    void Clear();
    // Writes the reference of the request; fields its schema towards the
    // device side lacks are cleared in the request. False (reported) when
    // the table is full.
    bool SetLastQorOut(ActionValue &request, const Variant &msqIdx, const XmlDocClass &schemasOut,
                       ParseMainClass &driver);
    // The newest reference matching the answer; with consume it is removed.
    // found is false when none matched: then element 0 comes back (the
    // latest link record) and an error line is shown.
    RoutingRef GetLastQorOut(const QString &actionPattern, const QString &schemaName, const Variant &keyCoder,
                             const Variant &sequenceNum, const Variant &wsNum, const XmlDocClass &schemasIn,
                             ParseMainClass &driver, bool &found, bool consume = true);

    // Wildcards: "*" any text, "?" one character, "#" one digit, "[...]"
    // one of the characters ("[!...]" none of them); case-sensitive.
    static bool LikeMatch(const QString &text, const QString &pattern);

    int count() const { return int(m_refs.size()); }
    void setLimits(int maxRefs, qint64 lifetimeMs);
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

private:
    void dropExpired(qint64 now);

    QList<RoutingRef> m_refs;
    int m_maxRefs = DefaultMaxRefs;
    qint64 m_lifetimeMs = DefaultLifetimeMs;
    std::function<qint64()> m_clock;
};

} // namespace qor
