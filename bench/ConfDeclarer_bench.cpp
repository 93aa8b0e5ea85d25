// Declaring the driver node of a device object: the type code item offers
// every device type of the catalogue, so each run writes or completes a
// value list of well over a thousand entries.
#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"
#include "definitions/ConfDeclarer.h"
#include "definitions/DefinitionRun.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "xml/XmlDocClass.h"

#include <benchmark/benchmark.h>

using namespace qor;

namespace {

void declareTypeList(benchmark::State &state, bool refolder)
{
    InitFktLogoList();
    QStringList types;
    GetFktLogoList(QStringLiteral("QOR"), types);
    const QList<Variant> values = TextValues(types);
    GetConfDoc().LoadXml(QStringLiteral("<QOR5><QOR1><PARSE FktLogo=\"SIM\"/></QOR1><PMS1/><GENERAL/></QOR5>"));
    ConfDeclarer declarer;
    const QString path = QStringLiteral("./QOR5/QOR1/PARSE");
    QString desc;
    for (auto _ : state) {
        if (refolder)
            declarer.AddConfNode(TextValues({QStringLiteral("FolderClosed"), QStringLiteral("FolderOpen")}),
                                 QStringLiteral("Application Layer"), path, ConfFolder, desc, QString(), QString(),
                                 Variant(), Variant(), false);
        benchmark::DoNotOptimize(declarer.AddConfNode(values, QStringLiteral("FktLogo"), path, 24, desc, QString(),
                                                      QStringLiteral("SIM"), Variant(), Variant(), true));
    }
    state.counters["values"] = double(values.size());
}

// A fresh definition after the folder cleared the node's definitions.
void BM_DeclareTypeListFresh(benchmark::State &state)
{
    declareTypeList(state, true);
}
BENCHMARK(BM_DeclareTypeListFresh);

// The same declaration again: every value is already listed.
void BM_DeclareTypeListAgain(benchmark::State &state)
{
    declareTypeList(state, false);
}
BENCHMARK(BM_DeclareTypeListAgain);

} // namespace
