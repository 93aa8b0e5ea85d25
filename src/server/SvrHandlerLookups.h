// What the action handlers know of a device's room, extension, virtual
// number or guest, turned into what the PMS database knows: the virtual
// number's extension and destination, the interface's room row, the guest's
// reservation. Each lookup leaves the row it found current in query slot 0.
#pragma once

#include "actions/ActionValue.h"
#include "core/Variant.h"
#include "server/SvrLookupContext.h"

#include <QString>

namespace qor {

class SvrHandlerLookups
{
public:
    // The extension to use for the record's RoomNum; a virtual number is
    // replaced by the extension it rings and its destination.
    static Variant GetExtByDidNum(const SvrLookupContext &ctx, ActionValue &rec, Variant &destType, Variant &destId,
                                  Variant &extType, Variant &poolId);
    // The interface's room row for a destination, an extension or a
    // destination written as "type|id"; raises DataBase_NotFound with
    // raise set.
    static bool SetRoomQuery(const SvrLookupContext &ctx, Variant &destType, Variant &destId, qint32 direction,
                             Variant &roomText, bool raise, bool pmsRoomFallback);
    // The guest's reservation in the interface's reservation view by
    // destination, GuestNum and DefRef0 and the reservation states of the
    // status set (bits 1, 2, 4).
    static bool FoResQuery(const SvrLookupContext &ctx, const ActionValue &rec, Variant &destType, Variant &destId,
                           bool raise, qint32 statusSet);
    // One timed trace line: the seconds since the handler's start mark and,
    // on a continued line, since the previous one. A line that does not
    // continue (a handler's first and last) starts the count anew.
    static void TraceStep(const SvrLookupContext &ctx, const QString &startMark, const QString &text, bool continued,
                          qint32 messType);
};

} // namespace qor
