// The items of the serial-port transports ("COM" and "COMEx"): the port
// number, the line parameters, the folder of the layer node with the buffer
// mode of a device and the receive polling, and the port-in-use check.
#pragma once

namespace qor {

struct CommNodeRun;

void DefSerialItems(CommNodeRun &node);

} // namespace qor
