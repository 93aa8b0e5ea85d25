// Declaring a driver's options from the option tables on a node that holds
// every value already (the declaration of each object start): a
// telephone-switch group with its pools and shared folders, and the
// field-position layout with its defaults by type code.
#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"
#include "definitions/CallRecordLayout.h"
#include "definitions/ConfDeclarer.h"
#include "definitions/DriverFactory.h"
#include "definitions/PbxDriverOptions.h"
#include "drivers/messaging/MessagingDrivers.h"
#include "layers/ParseMainClass.h"
#include "xml/XmlDocClass.h"

#include <benchmark/benchmark.h>

using namespace qor;

namespace {

void declareGroup(benchmark::State &state, const QString &fktLogo, const QString &stem,
                  qint32 (*group)(DriverNodeRun &))
{
    GetConfDoc().LoadXml(QStringLiteral("<QOR5><QOR1><PARSE FktLogo=\"%1\"><%1><DID_PoolTypes/></%1></PARSE></QOR1>"
                                        "<PMS1/><GENERAL/></QOR5>")
                             .arg(fktLogo));
    ConfDeclarer declarer;
    ObjPropertyCol objects;
    std::unique_ptr<ParseMainClass> driver;
    QString desc;
    const QString parsePath = QStringLiteral("./QOR5/QOR1/PARSE");
    DriverNodeRun node{driver,  objects,   declarer, desc, false, QStringLiteral("QOR"), QStringLiteral("QOR1"),
                       parsePath, fktLogo, stem,     parsePath + QLatin1Char('/') + fktLogo};
    group(node); // the first run writes the defaults
    for (auto _ : state)
        benchmark::DoNotOptimize(group(node));
}

void BM_DeclareA44Options(benchmark::State &state)
{
    declareGroup(state, QStringLiteral("A44"), QStringLiteral("ParseA44"), DefPbxDriverOptions);
}
BENCHMARK(BM_DeclareA44Options);

void BM_DeclareFieldPositionLayout(benchmark::State &state)
{
    // The layout is declared only for a driver that can be created.
    static const bool registered = [] {
        RegisterMessagingDrivers(DriverFactory::instance());
        return true;
    }();
    (void)registered;
    declareGroup(state, QStringLiteral("CBX"), QStringLiteral("ParseUNI"), DefUniRecFormat);
}
BENCHMARK(BM_DeclareFieldPositionLayout);

} // namespace
