// Waits that keep the program alive: while they last, pending events and the
// timers of every object run on the window thread, so a caller must expect
// other handlers to run during the call. Time is taken from the event loop's
// monotonic clock, so a wait is not disturbed by midnight or clock changes.
#pragma once

#include <QtGlobal>
#include <functional>

namespace qor {

// No wait of the program lasts longer than this.
constexpr int MaxWaitSeconds = 3600;

// Waits waitMs milliseconds (at most MaxWaitSeconds) in cycles of pauseMs,
// letting pending events run in each; at least one cycle is made. A failure
// raised while events run ends the wait; nothing is raised.
void WaitMs(qint32 waitMs, qint32 pauseMs);

// Waits until the processor load is below percent, for at most maxSeconds,
// looking once a second. load gives the load since its previous call in
// percent, -1 when it cannot be read (default: GetCpuUsage). True when the
// load came down; false when the time ran out or the load cannot be read.
bool WaitForCpuLoadBelow(int percent, int maxSeconds = MaxWaitSeconds, const std::function<int()> &load = {});

// The start delay of the "+W<n>" switch: waits for a load below n percent,
// at most MaxWaitSeconds; returns at once (true) without the switch.
bool WaitForCmdCpuLoad(const std::function<int()> &load = {});

} // namespace qor
