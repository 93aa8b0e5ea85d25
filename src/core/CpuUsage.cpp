// Processor load from the kernel's statistics.
#include "core/CpuUsage.h"

#include "core/Rounding.h"

#include <QFile>
#include <QList>
#include <cmath>
#include <unistd.h>

namespace qor {

namespace {

constexpr quint64 unitsPerSecond = 10'000'000; // 100-ns units
constexpr double unitsPerMs = 10'000.0;

double roundTo4(double value)
{
    return std::round(value * 10'000.0) / 10'000.0;
}

CpuSample &lastSample()
{
    static CpuSample sample;
    return sample;
}

} // namespace

std::optional<CpuReading> ReadCpuSample(const QByteArray &procStat, long ticksPerSecond)
{
    if (ticksPerSecond <= 0)
        return std::nullopt;
    std::optional<QList<quint64>> summary;
    int processors = 0;
    for (const QByteArray &line : procStat.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.isEmpty() || !fields[0].startsWith("cpu"))
            continue;
        if (fields[0] != "cpu") {
            ++processors;
            continue;
        }
        QList<quint64> counters;
        for (qsizetype i = 1; i < fields.size(); ++i) {
            bool ok = false;
            counters.append(fields[i].toULongLong(&ok));
            if (!ok)
                return std::nullopt;
        }
        if (counters.size() < 4)
            return std::nullopt;
        summary = counters;
    }
    if (!summary || processors == 0)
        return std::nullopt;

    // Fields: user nice system idle iowait irq softirq steal guest guest_nice;
    // guest time is already counted in user and nice.
    const QList<quint64> &c = *summary;
    quint64 total = 0;
    for (qsizetype i = 0; i < qMin<qsizetype>(c.size(), 8); ++i)
        total += c[i];
    const quint64 idleTicks = c[3] + (c.size() > 4 ? c[4] : 0);

    const auto toUnits = [ticksPerSecond](quint64 ticks) {
        return ticks / quint64(ticksPerSecond) * unitsPerSecond
               + ticks % quint64(ticksPerSecond) * unitsPerSecond / quint64(ticksPerSecond);
    };
    CpuReading reading;
    reading.processors = processors;
    reading.sample.idle = toUnits(idleTicks);
    reading.sample.time = toUnits(total) / quint64(processors);
    return reading;
}

int CpuLoad(const CpuSample &previous, const CpuSample &current, int processors)
{
    if (processors <= 0)
        processors = 1;
    const double idleDiff = double(qint64(current.idle - previous.idle));
    const double timeDiff = double(qint64(current.time - previous.time));
    const double idleShare = timeDiff != 0 ? roundTo4(idleDiff / timeDiff) : idleDiff / unitsPerMs;
    const double load = std::floor(roundTo4(100.0 - idleShare * 100.0 / processors + 0.5));
    return RoundToIntegerWithin<int>(load, 0, 100).value_or(0);
}

int GetCpuUsage()
{
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const std::optional<CpuReading> reading = ReadCpuSample(file.readAll(), sysconf(_SC_CLK_TCK));
    if (!reading)
        return -1;
    const int load = CpuLoad(lastSample(), reading->sample, reading->processors);
    lastSample() = reading->sample;
    return load;
}

} // namespace qor
