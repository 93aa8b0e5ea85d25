// Cost of a monitor line in a full box (the oldest text cut in large steps)
// and of saving and loading a rich-text log of a full box.
#include "core/ControlHost.h"
#include "core/ObjPropertyCol.h"
#include "core/UserSettings.h"
#include "core/VirtualEventLoop.h"
#include "monitor/LinkMaskDecision.h"
#include "monitor/Masking.h"
#include "monitor/MonClass.h"
#include "monitor/MonLineTags.h"
#include "monitor/MonRtfLog.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qor;

namespace {

struct MonitorRig
{
    explicit MonitorRig(qint32 boxLimit)
    {
        SetSettingsFolder(settingsDir.path());
        QDir::setCurrent(work.path());
        col.set(QStringLiteral("ObjName"), Variant(QStringLiteral("QOR1")));
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        settings.logLength = boxLimit;
        settings.savPeriod = QStringLiteral("-1");
        mon.Init(col, settings);
    }
    ~MonitorRig() { SetSettingsFolder(QString()); }

    VirtualEventLoop loop;
    ScopedEventLoop scope{&loop};
    QTemporaryDir settingsDir;
    QTemporaryDir work;
    ControlHost host;
    ObjPropertyCol col;
    MonSettings settings;
    MonClass mon;
};

void BM_LineIntoFullBox(benchmark::State &state)
{
    MonitorRig rig(qint32(state.range(0)));
    const QString record = QStringLiteral("GI|RN1234|G#5678|GNSmith John|GLEA|") + QString(60, u'x');
    qint32 type = MonRecSend;
    for (auto _ : state) {
        rig.mon.Display(type, record);
        type = type == MonRecSend ? MonRecReceived : MonRecSend;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineIntoFullBox)->Arg(50000)->Arg(2000000);

void BM_SaveAndLoadRichTextLog(benchmark::State &state)
{
    MonitorRig rig(2000000);
    for (int i = 0; i < 20000; ++i)
        rig.mon.Display(i % 2 ? MonRecSend : MonErr, QStringLiteral("line %1 Gr\u00FC\u00DFe ").arg(i) + QString(60, u'y'));
    for (auto _ : state) {
        const QByteArray rtf = WriteRtfLog(*rig.mon.box());
        QString text;
        QList<MonRun> runs;
        benchmark::DoNotOptimize(ReadRtfLog(rtf, text, runs));
        state.SetBytesProcessed(state.bytes_processed() + rtf.size());
    }
}
BENCHMARK(BM_SaveAndLoadRichTextLog)->Unit(benchmark::kMillisecond);

// Whether a record's monitor line is masked: read from the object's
// collection for every record (0) or decided once per link (1), on a
// collection of the size an object carries.
void BM_MaskDecision(benchmark::State &state)
{
    ObjPropertyCol col;
    for (const char *key : {"ObjForm", "ObjMon", "ObjComm", "ObjProt", "ObjParse", "ObjErr", "LinkState"})
        col.set(QLatin1String(key), Variant(1));
    col.set(QStringLiteral("ObjName"), QStringLiteral("PMS1"));
    col.set(QStringLiteral("MonMask"), Variant(2));
    const bool once = state.range(0) == 1;
    state.SetLabel(once ? "once per link" : "per record");
    LinkMaskDecision decision;
    for (auto _ : state) {
        const bool masked = once ? decision.needed(col, MonRecSend) : IsMaskNeeded(col, MonRecSend);
        benchmark::DoNotOptimize(masked);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MaskDecision)->Arg(0)->Arg(1);

} // namespace
