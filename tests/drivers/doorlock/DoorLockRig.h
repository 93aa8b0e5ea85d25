// The stage of the door-lock drivers' tests: the driver stage, where every
// record of the lock comes after the event loop has turned, as an
// encoder's answer does.
#pragma once

#include "drivers/common/DriverRig.h"

namespace qortest {

class DoorLockRig : public DriverRig
{
protected:
    // An encoder answers a few milliseconds after the request went out.
    static constexpr int EncoderTurnMs = 5;

    DoorLockRig() { answerTurnMs = EncoderTurnMs; }
};

} // namespace qortest
