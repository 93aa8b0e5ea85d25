// The items of the payment-terminal control transport ("OCX_SRP"): the
// terminal's address or serial port, its TCP port or baud rate, and the
// options of the terminal vendor's control component.
#pragma once

namespace qor {

struct CommNodeRun;

void DefTerminalItems(CommNodeRun &node);

} // namespace qor
