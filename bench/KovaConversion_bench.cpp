// Cost of the Kova conversions both ways (guest in, guest out, a posting, a
// room equipment change and posting lists of growing length), beside a
// plain pugixml parse of the resulting document and a hand split of the
// record on "|", which bound what a conversion can cost.
#include "core/ConfStoreHost.h"
#include "core/ObjPropertyCol.h"
#include "layers/ParseMainClass.h"
#include "pmslink/ActionToKova.h"
#include "pmslink/KovaLinkContext.h"
#include "pmslink/KovaToAction.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <memory>
#include <vector>

using namespace qor;

namespace {

// Swallows what the driver raises.
class QuietSink : public ParseMainEvents
{
public:
    void OnSend(const QString &, qint32 &, const QString &) override {}
    void OnReceived(XmlDocClass *) override {}
    void OnError(qint32, const QString &, const QString &, const QString &, qint32) override { ++errors; }
    void OnMonDisplay(qint32, const Variant &) override {}
    int errors = 0;
};

// A configuration of one PMS-side Kova object (and objects more to make the
// document the size of a large site), the link context and documents with
// the declared schemas of the records below.
struct KovaRig
{
    explicit KovaRig(int extraObjects = 0)
    {
        QString objects;
        for (int i = 0; i < extraObjects; ++i)
            objects += QStringLiteral("<PMS%1><PARSE FktLogo=\"KOVA\" ParseCharSet=\"-1\"><KOVA/></PARSE>"
                                      "<COMM Layer1=\"TCP_SVR\"/></PMS%1>")
                           .arg(i + 2);
        const QString xml = QStringLiteral("<QOR5><QOR1/><PMS1><PARSE FktLogo=\"KOVA\" ParseCharSet=\"-1\" "
                                           "XmlPackEmptyAttr=\"Y\" XmlDecl=\"N\" InLineSchema=\"N\"><KOVA/>"
                                           "</PARSE><COMM Layer1=\"TCP_SVR\"/></PMS1>%1<GENERAL/></QOR5>")
                                .arg(objects);
        const QString path = dir.filePath(QStringLiteral("Qor5Config.Xml"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(xml.toUtf8());
        file.close();
        ConfStoreHost::current().setConfigXmlName(false, path);
        OpenConf(path);
        SetConfFileName(path);
        SetConfChanged(false);

        col.set(QStringLiteral("ObjName"), QStringLiteral("PMS1"));
        driver.SetParseEvt(&sink);
        link = std::make_unique<KovaLinkContext>(&driver, &col, QStringLiteral("./QOR5/PMS1/PARSE"));
        linkDescription.Init(QStringLiteral("N"), true);
        linkDescription.LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA\"/>"));
        link->linkDescription = &linkDescription;
        doc.Init(QStringLiteral("N"), true);
        for (const char *declaration :
             {"LR|RIGI|FLRNG#GNGFGTGLGVGAGDGGGSDNMRTVVRCSNP|", "LR|RIGO|FLRNG#GSSF|",
              "LR|RIPS|FLRNG#TAPTP#DATIIDSOWSC#|", "LR|RIRE|FLRNDNMLMRTVVRCS|", "LR|RIPL|FLP#RNG#GN|"})
            declare(QLatin1String(declaration));
    }
    ~KovaRig()
    {
        SetConfFileName(QString());
        SetConfChanged(false);
    }

    void declare(const QString &record)
    {
        XmlDocClass scratch;
        scratch.Init(QStringLiteral("N"), true);
        KovaToXml(record, scratch, *link);
        doc.AddSchemaCache(scratch.Xml(false, true));
    }

    // An empty document knowing the schema of what doc holds now, to load
    // the converted document into on the way back to Kova.
    void initReply(XmlDocClass &out)
    {
        out.Init(QStringLiteral("N"), true);
        out.AddSchemaCache(doc.GetSchemaNameXml(doc.SchemaName()));
    }

    void skipOnErrors(benchmark::State &state) const
    {
        if (sink.errors)
            state.SkipWithError("the conversion reported errors");
    }

    QTemporaryDir dir;
    ObjPropertyCol col;
    ParseMainClass driver;
    QuietSink sink;
    std::unique_ptr<KovaLinkContext> link;
    XmlDocClass linkDescription;
    XmlDocClass doc;
};

const char *const Records[] = {
    "GI|RN1204|G#884211|GNSmith|GFJohn|GTMr|GLEA|GV2|GA240101|GD240105|GG77|GSN|DNN|MRMU|TVTU|VRVA|CS2|NPN|",
    "GO|RN1204|G#884211|GSN|SF|",
    "PS|RN1204|G#884211|TA1250|PT1|P#4411|DA240101|TI101010|ID17|SO3|WS2|C#90122|",
    "RE|RN1204|DNY|MLN|MRMN|TVTM|VRVB|CS3|",
};

// The posting list of that many guests.
QString postList(int items)
{
    QString record = QStringLiteral("PL|P#9|");
    for (int i = 0; i < items; ++i)
        record += QStringLiteral("RN%1|G#%2|GNGuest %3|").arg(1000 + i % 8000).arg(50000 + i).arg(i);
    return record;
}

void BM_KovaToAction(benchmark::State &state)
{
    KovaRig rig;
    const QString record = QLatin1String(Records[state.range(0)]);
    state.SetLabel(record.left(2).toStdString());
    for (auto _ : state) {
        const bool ok = KovaToXml(record, rig.doc, *rig.link);
        benchmark::DoNotOptimize(ok);
    }
    rig.skipOnErrors(state);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KovaToAction)->DenseRange(0, 3);

void BM_ActionToKova(benchmark::State &state)
{
    KovaRig rig;
    const QString record = QLatin1String(Records[state.range(0)]);
    state.SetLabel(record.left(2).toStdString());
    KovaToXml(record, rig.doc, *rig.link);
    const QString xml = rig.doc.Xml(false, true);
    XmlDocClass out;
    rig.initReply(out);
    for (auto _ : state) {
        out.LoadXml(xml);
        const QString text = XmlToKova(out, *rig.link);
        benchmark::DoNotOptimize(text);
    }
    rig.skipOnErrors(state);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ActionToKova)->DenseRange(0, 3);

// Guest in with the configuration of a large site: the per-record road must
// not grow with the document.
void BM_KovaToActionLargeConfig(benchmark::State &state)
{
    KovaRig rig(int(state.range(0)));
    const QString record = QLatin1String(Records[0]);
    for (auto _ : state) {
        const bool ok = KovaToXml(record, rig.doc, *rig.link);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KovaToActionLargeConfig)->Arg(0)->Arg(500);

// Items per second must stay about the same as the list grows.
void BM_PostListToAction(benchmark::State &state)
{
    KovaRig rig;
    const int items = int(state.range(0));
    const QString record = postList(items);
    for (auto _ : state) {
        const bool ok = KovaToXml(record, rig.doc, *rig.link);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_PostListToAction)->Arg(1)->Arg(17)->Arg(173)->Arg(2537)->Unit(benchmark::kMicrosecond);

void BM_PostListToKova(benchmark::State &state)
{
    KovaRig rig;
    const int items = int(state.range(0));
    KovaToXml(postList(items), rig.doc, *rig.link);
    const QString xml = rig.doc.Xml(false, true);
    XmlDocClass out;
    rig.initReply(out);
    for (auto _ : state) {
        out.LoadXml(xml);
        const QString text = XmlToKova(out, *rig.link);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_PostListToKova)->Arg(1)->Arg(17)->Arg(173)->Arg(2537)->Unit(benchmark::kMicrosecond);

// A record with one value of 60 kB, both ways.
void BM_LongValue(benchmark::State &state)
{
    KovaRig rig;
    const QString record = QStringLiteral("GI|RN1204|G#884211|GN%1|GLEA|").arg(QString(60000, QLatin1Char('x')));
    const bool toKova = state.range(0) == 1;
    state.SetLabel(toKova ? "action to Kova" : "Kova to action");
    KovaToXml(record, rig.doc, *rig.link);
    const QString xml = rig.doc.Xml(false, true);
    XmlDocClass out;
    rig.initReply(out);
    for (auto _ : state) {
        if (toKova) {
            out.LoadXml(xml);
            const QString text = XmlToKova(out, *rig.link);
            benchmark::DoNotOptimize(text);
        } else {
            const bool ok = KovaToXml(record, rig.doc, *rig.link);
            benchmark::DoNotOptimize(ok);
        }
    }
    rig.skipOnErrors(state);
    state.SetBytesProcessed(state.iterations() * record.size());
}
BENCHMARK(BM_LongValue)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What a parse of the converted document costs on its own.
void BM_PlainPugixmlParse(benchmark::State &state)
{
    KovaRig rig;
    KovaToXml(QLatin1String(Records[state.range(0)]), rig.doc, *rig.link);
    const QByteArray xml = rig.doc.Xml(false, true).toUtf8();
    for (auto _ : state) {
        pugi::xml_document parsed;
        const pugi::xml_parse_result result = parsed.load_buffer(xml.constData(), size_t(xml.size()));
        benchmark::DoNotOptimize(result.status);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainPugixmlParse)->DenseRange(0, 3);

// The record split into its fields by hand.
void BM_HandSplit(benchmark::State &state)
{
    const QString record = QLatin1String(Records[state.range(0)]);
    std::vector<QStringView> fields;
    for (auto _ : state) {
        fields.clear();
        const QStringView view(record);
        qsizetype start = 0;
        for (qsizetype p = 0; p < view.size(); ++p)
            if (view.at(p) == QLatin1Char('|')) {
                fields.push_back(view.sliced(start, p - start));
                start = p + 1;
            }
        benchmark::DoNotOptimize(fields.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandSplit)->DenseRange(0, 3);

} // namespace
