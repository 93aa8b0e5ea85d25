// The lookups that the device-request handlers share with the posting and
// front-office handlers: the extension of a virtual number, the room and
// reservation searches, the front-office notification, the encoder of a
// workstation and the virtual-number assignments. They are built beside those handlers; the device-request
// handlers reach them only through this interface, so either side can be
// tested with the other stood in.
#pragma once

#include "actions/ActionValue.h"
#include "core/Variant.h"

namespace qor {

class SvrDeviceLookups
{
public:
    virtual ~SvrDeviceLookups() = default;

    // The extension to use for the record's RoomNum (a virtual number
    // resolved); empty when the record has no RoomNum.
    virtual Variant GetExtByDidNum(ActionValue &rec) = 0;
    // Positions the interface room of the destination or room text (for
    // the direction 1 from devices, 2 towards them) as the current row of
    // query slot 0; with raise, not found raises DataBase_NotFound.
    virtual bool SetRoomQuery(Variant &destType, Variant &destId, qint32 direction, Variant &roomText, bool raise,
                              bool pmsRoomFallback) = 0;
    // Positions the reservation of the record (its RoomNum or GuestNum, in
    // the states of statusSet) as the current row of query slot 0 and fills
    // a missing destination from it.
    virtual bool SetFoResQuery(ActionValue &rec, Variant &destType, Variant &destId, qint32 direction, bool raise,
                               qint32 statusSet) = 0;
    // Hands a guest-message or voicemail change to the PMS and to the
    // interfaces that want it; true when one of those was served.
    virtual bool FoNotify(ActionValue &rec) = 0;
    // Fills KeyCoder (a request towards the device) or WSNum (an answer from
    // it) from the workstation-encoder mapping; raises when none fits.
    virtual bool GetIDMP(ActionValue &rec) = 0;
    // Completes the record from the PMS's virtual-number assignments of its
    // number, using query slot; false when none was found.
    virtual bool FillDidAssignments(ActionValue &rec, qint32 slot) = 0;
};

} // namespace qor
