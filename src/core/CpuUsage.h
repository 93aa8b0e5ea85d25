// The processor load since the previous look, for the start delay that waits
// until the machine has calmed down. Counters come from the kernel's
// processor statistics; the arithmetic is a pure function of two samples.
#pragma once

#include <QByteArray>
#include <optional>

namespace qor {

// Idle time of all processors and elapsed time, both in 100-ns units.
struct CpuSample
{
    quint64 idle = 0;
    quint64 time = 0;
};

struct CpuReading
{
    CpuSample sample;
    int processors = 0;
};

// The counters of a processor-statistics text (the format of /proc/stat):
// idle is the idle and I/O-wait time of the summary line, elapsed time its
// total over the number of processors; ticksPerSecond is the unit of the
// text. Nothing when the text has no summary line.
std::optional<CpuReading> ReadCpuSample(const QByteArray &procStat, long ticksPerSecond);

// Load in percent between two samples: 100 minus the idle share per
// processor, rounded to a whole number, within 0..100. With no elapsed time
// the idle difference in milliseconds stands for the share, so two samples
// of the same instant give 100.
int CpuLoad(const CpuSample &previous, const CpuSample &current, int processors);

// Load since the previous call (the first call measures since start-up);
// -1, keeping the previous sample, when the counters cannot be read.
int GetCpuUsage();

} // namespace qor
