// Cost of a monitor line in a full box (the oldest text cut in large steps),
// of a line whose items come from the configuration as the program's objects
// take them, and of saving and loading a rich-text log of a full box.
#include "MonitorBenchRig.h"

#include "core/ConfStoreHost.h"
#include "monitor/LinkMaskDecision.h"
#include "monitor/Masking.h"
#include "monitor/MonClass.h"
#include "monitor/MonLineTags.h"
#include "monitor/MonRtfLog.h"
#include "xml/XmlConfigModule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qor;
using qorbench::MonitorRig;

namespace {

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

// A message line and a line of an action document, as the links write
// them between their records, in the default character display mode.
void BM_MessageLine(benchmark::State &state)
{
    MonitorRig rig(2000000);
    const QString message = QStringLiteral("ControllerSendRoad/handToDriver: KeyRequest to QOR1 (1 of 1)");
    const QString document = QStringLiteral(
        "<?xml version=\"1.0\"?>\r\n<KeyRequest x-schema=\"KeyRequest.xdr\" RoomNum=\"101\" GuestNum=\"4711\""
        " WSNum=\"1\" KeyType=\"1\"/>\r\n");
    const bool xml = state.range(0) == 1;
    state.SetLabel(xml ? "action document" : "message");
    for (auto _ : state)
        rig.mon.Display(xml ? MonXmlSend : MonMessLvl3, xml ? document : message);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MessageLine)->Arg(0)->Arg(1);

// The reference-number panel, as the controller updates it for every
// request sent and answered.
void BM_RefNumPanel(benchmark::State &state)
{
    MonitorRig rig(2000000);
    const QString values[] = {QStringLiteral("1|0"), QStringLiteral("0|1"), QStringLiteral("|0")};
    int i = 0;
    for (auto _ : state)
        rig.mon.Display(MonRefNum, values[i++ % 3]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefNumPanel);

// A line of a monitor set up from the configuration (its monitor node holds
// no items, as in the examples), with 1 or 500 objects in the configuration.
void BM_LineWithItemsFromConfiguration(benchmark::State &state)
{
    VirtualEventLoop loop;
    ScopedEventLoop scope{&loop};
    QTemporaryDir settingsDir;
    QTemporaryDir work;
    SetSettingsFolder(settingsDir.path());
    QDir::setCurrent(work.path());
    HeadlessConfStoreHost confHost;
    ScopedConfStoreHost confScope(&confHost);
    QByteArray text = "<QOR5><GENERAL/>";
    for (int i = 1; i <= state.range(0); ++i)
        text += QStringLiteral("<QOR%1 RefNum=\"20\"><PARSE/><MON/></QOR%1>").arg(i).toUtf8();
    text += "<PMS1><PARSE/><MON/></PMS1></QOR5>";
    const QString confName = work.filePath(QStringLiteral("Qor5Config.Xml"));
    {
        QFile f(confName);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    confHost.setConfigXmlName(false, confName);
    OpenConf(confName);
    SetConfFileName(confName);

    ControlHost host;
    ObjPropertyCol col;
    col.set(QStringLiteral("ObjName"), Variant(QStringLiteral("QOR1")));
    col.set(QStringLiteral("ObjForm"), Variant::object(&host));
    MonClass mon;
    mon.Init(col);
    const QString record = QStringLiteral("GI|RN1234|G#5678|GNSmith John|GLEA|") + QString(60, u'x');
    qint32 type = MonRecSend;
    for (auto _ : state) {
        mon.Display(type, record);
        type = type == MonRecSend ? MonRecReceived : MonRecSend;
    }
    state.SetItemsProcessed(state.iterations());
    SetConfFileName(QString());
    SetSettingsFolder(QString());
}
BENCHMARK(BM_LineWithItemsFromConfiguration)->Arg(1)->Arg(500);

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
