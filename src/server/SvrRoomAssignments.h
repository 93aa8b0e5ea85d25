// The virtual (direct-dial) numbers of guests: assignments a device reports
// go to the PMS, are answered to the workstation when needed and become a
// guest message when the device reports a new PIN; the assignments of a
// check-in, check-out or guest change go to the PMS number by number.
#pragma once

#include "actions/ActionValue.h"

namespace qor {

class SvrHandlerContext;

class SvrRoomAssignments
{
public:
    explicit SvrRoomAssignments(SvrHandlerContext &context) : m_context(context) {}

    // The result of the last hand-over to the PMS; false when none ran.
    bool RoomAssignment_I(ActionValue &rec);
    // True when nothing was to be done, else the last hand-over's result.
    bool RoomAssignmentToPms(ActionValue &rec);

private:
    SvrHandlerContext &m_context;
};

} // namespace qor
