// The track 2 of guests' key and payment cards: a condition on the
// interface's reservation view that finds the reservation of an incoming
// track 2, and the track 2 written into an outgoing action from the
// reservation row just read. The interface's track-2 mode decides the form:
// 1 the standard 16 characters (hotel digit, room, reservation), 2 a
// definable-reference column, 4 as stored with the key card.
#pragma once

#include "actions/ActionValue.h"
#include "core/Variant.h"
#include "server/SvrLookupContext.h"

#include <QString>

namespace qor {

class SvrTrack2
{
public:
    // Appends " AND Y6_QOR_RES_<n>...." to sql and its bound parameters to
    // params; true when a condition was appended. Failures are reported
    // through the driver and give false.
    static bool GetTrack2Sql(const SvrLookupContext &ctx, ActionValue &rec, QString &sql, Variant &params);
    // Sets the action's Track2 from the current row of query slot 0; true
    // when Track2 has a value afterwards. With catchErrors false a failure
    // is raised to the caller.
    static bool SetTrack2(const SvrLookupContext &ctx, ActionValue &rec, bool catchErrors);
};

} // namespace qor
