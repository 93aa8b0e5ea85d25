// Cost of a line in a full monitor box (the oldest text cut in large steps,
// as the monitor cuts it), and of a line of a plain-text log, on its own and
// through a monitor whose log is plain text.
#include "MonitorBenchRig.h"

#include "monitor/MonBox.h"
#include "monitor/MonClass.h"
#include "monitor/MonLineTags.h"
#include "monitor/PlainLogFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qor;

namespace {

const QString kLine = QStringLiteral("[03.05/10:00:00] -> GI|RN1234|G#5678|GNSmith John|GLEA|") + QString(60, u'x');

void BM_BoxLineWithCuts(benchmark::State &state)
{
    MonBox box;
    const qint64 limit = state.range(0);
    const qint64 margin = MonClass::CutMargin(qint32(limit));
    // The text with its break (1), or the line alone as the monitor hands it.
    const bool withBreak = state.range(1) == 1;
    state.SetLabel(withBreak ? "append" : "appendLine");
    bool red = false;
    for (auto _ : state) {
        box.setInsertColor(red ? MonColor{255, 0, 0} : MonColor{0, 0, 255});
        red = !red;
        if (withBreak)
            box.append(kLine + QStringLiteral("\r\n"));
        else
            box.appendLine(kLine);
        if (box.length() > limit + margin)
            box.removeFront(box.length() - (limit - margin));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoxLineWithCuts)->ArgsProduct({{50000, 2000000, 20000000}, {1, 0}});

// A line in parts as the monitor hands it: a stamp, counters and tags that
// many lines share, and the text of the line, without a view (1) or with
// one that mirrors the box (0: every line is put together).
void BM_BoxLineInPartsWithCuts(benchmark::State &state)
{
    MonBox box;
    const qint64 limit = state.range(0);
    const qint64 margin = MonClass::CutMargin(qint32(limit));
    const bool unviewed = state.range(1) == 1;
    QString mirrored;
    if (!unviewed)
        QObject::connect(&box, &MonBox::appended, [&mirrored](const QString &text, const MonCharFormat &) {
            mirrored = text;
        });
    state.SetLabel(unviewed ? "no view" : "viewed");
    const QString stamp = QString::fromLatin1("[03.05/10:00:00]");
    const QString refNums[] = {QString::fromLatin1("#1/0"), QString::fromLatin1("#0/1")};
    const QString tags[] = {GetMessTypeTag(MonRecSend), GetMessTypeTag(MonRecReceived)};
    const QString text = QStringLiteral("GI|RN1234|G#5678|GNSmith John|GLEA|") + QString(60, u'x');
    int n = 0;
    for (auto _ : state) {
        box.setInsertColor(n % 2 ? MonColor{255, 0, 0} : MonColor{0, 0, 255});
        box.appendLine(MonLineParts{stamp, refNums[n % 2], tags[n % 2], text, true});
        ++n;
        if (box.length() > limit + margin)
            box.removeFront(box.length() - (limit - margin));
    }
    benchmark::DoNotOptimize(mirrored);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoxLineInPartsWithCuts)->ArgsProduct({{50000, 2000000}, {1, 0}});

void BM_PlainLogFileLine(benchmark::State &state)
{
    QTemporaryDir dir;
    PlainLogFile log;
    log.open(dir.filePath(QStringLiteral("bench.TXT")));
    for (auto _ : state)
        log.appendLine(kLine);
    log.close();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainLogFileLine);

// A record line through a monitor with a plain-text log; the virtual clock
// moves 10 ms every 64 lines, as on a busy link.
void BM_MonitorLineToPlainLog(benchmark::State &state)
{
    MonSettings settings;
    settings.logFileType = QStringLiteral("TXT");
    settings.logLength = -1;
    settings.logFileName = QStringLiteral(".\\<FktLogo>_<ObjName>.TXT");
    settings.savPeriod = QStringLiteral("-1");
    {
        qorbench::MonitorRig rig(settings);
        const QString record = QStringLiteral("GI|RN1234|G#5678|GNSmith John|GLEA|") + QString(60, u'x');
        qint32 type = MonRecSend;
        qint64 n = 0;
        for (auto _ : state) {
            rig.mon.Display(type, record);
            type = type == MonRecSend ? MonRecReceived : MonRecSend;
            if (++n % 64 == 0)
                rig.loop.advance(10);
        }
        rig.mon.Closed();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MonitorLineToPlainLog);

} // namespace
