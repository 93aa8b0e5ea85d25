// The room equipment that devices report to the interface server: class of
// service and do-not-disturb stored in the interface's rooms where the room
// lets the device set them, the room status handed to the PMS, voicemail
// states passed to the front office, and print-outs sent to the workstation
// named in the record.
#pragma once

#include "actions/ActionValue.h"

namespace qor {

class SvrHandlerContext;

class SvrRoomEquipment
{
public:
    explicit SvrRoomEquipment(SvrHandlerContext &context) : m_context(context) {}

    // True when rooms were found and every hand-over to the PMS succeeded,
    // or when the record carries only a print-out.
    bool RoomEquipment_I(ActionValue &rec);

    // The voicemail state as the PMS takes it: "new|old" counts, "Y"/"N",
    // a number, else 1.
    static Variant NormaliseVoiceMail(const Variant &voiceMail);

private:
    SvrHandlerContext &m_context;
};

} // namespace qor
