// What the benchmarks of many link objects share: the resident memory of
// the process and the Kova example with its one encoder repeated.
#pragma once

#include <QFile>
#include <QString>

#include <unistd.h>

namespace qorbench {

// Resident memory of this process in KiB; 0 where /proc is not there.
inline long ResidentKiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The configuration of examples/kova-tcp with its encoder QOR1 repeated as
// QOR1..QOR<devices>; the caller sets what the PMS side's transport is.
inline QString RepeatedKovaExample(const QString &exampleFile, int devices)
{
    QFile f(exampleFile);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(f.readAll());
    const qsizetype a = text.indexOf(QStringLiteral("<QOR1 "));
    const qsizetype b = text.indexOf(QStringLiteral("</QOR1>")) + 7;
    const QString node = text.mid(a, b - a);
    QString nodes;
    for (int i = 1; i <= devices; ++i)
        nodes += QString(node).replace(QStringLiteral("QOR1"), QStringLiteral("QOR%1").arg(i));
    text.replace(a, b - a, nodes);
    return text;
}

} // namespace qorbench
