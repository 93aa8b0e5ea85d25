// The interface's table of the guests it has announced to its devices
// (IGST): one row per guest in a room, inserted at check-in, updated on
// guest data changes and room moves, marked at check-out and removed at the
// next check-in into the room. Names are matched as they stand, never as
// patterns.
#pragma once

#include "actions/ActionValue.h"
#include "server/SvrLookupContext.h"

#include <QList>

namespace qor {

class XmlDocClass;

// The detail of a guest action as the guest handlers fill it: the room's
// IRMS_ID (and the old room's on a room move) and the guest's values.
struct SvrGuestDetail
{
    Variant IRMS_ID;
    Variant IRMS_ID_OLD;
    Variant GuestNum;
    Variant DefRef0;
    Variant GuestLanguage;
    Variant GuestName;
    Variant GuestShareflag;
    Variant GuestVip;
};

class SvrGuestTable
{
public:
    // True when the guest's row in the room (by extension) exists; the
    // joined IGST and IRMS row is then current in query slot 0.
    static bool FindIgst(const SvrLookupContext &ctx, const Variant &roomNum, const Variant &guestNum,
                         const Variant &profileNum);
    // A guest data change (detail Db_Out_Action_GuestdataChange): the room
    // move and the changed values.
    static void UpdateIgstGuestdataChange(const SvrLookupContext &ctx, const SvrGuestDetail &detail,
                                          const ActionValue &data);
    // A check-out (detail Db_Out_Action_GuestOut).
    static void UpdateIgstGuestOut(const SvrLookupContext &ctx, const SvrGuestDetail &detail, const ActionValue &data);
    // The guests of a post list: their swap counters rise by one.
    static void UpdateIgstPostList(const SvrLookupContext &ctx, const QList<ActionValue> &items,
                                   const XmlDocClass *publishedSchemas);
    // Before a check-in: the room's earlier rows go; the previous swap
    // counter (0 none) with swapFlag "Y", else -1.
    static qint32 DeleteIgst(const SvrLookupContext &ctx, const SvrGuestDetail &detail, const Variant &swapFlag);
    // The check-in's counter from the previous one (DeleteIgst's): one
    // more, held at the largest counter the table keeps, so that a row that
    // reached it keeps it and the table never holds a counter that wrapped.
    static qint32 NextSwapNum(qint32 previous);
    // The check-in's row.
    static bool InsertIgst(const SvrLookupContext &ctx, const SvrGuestDetail &detail, const ActionValue &guest,
                           qint32 swapNum);
};

} // namespace qor
