// The path of every record: load a typical action document (GuestIn with ten
// attributes) against its schema, read and write attributes, and write it as
// one line; beside it a plain pugixml parse of the same text for scale.
#include "xml/XmlDocClass.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

using namespace qor;

namespace {

// These benchmarks split the handling of an action document into its steps, so that the cost of
// each can be told apart. The usual order is Init, AddSchemaCache, LoadXml and then attribute
// access, a query or Xml. What stands before the loop is not timed. The document benchmarks share
// only the constant texts and each set up their own XmlDocClass, so a change made in one is not
// seen by another.
const QString GuestInSchema = QStringLiteral(
    "<?xml version=\"1.0\"?>\r\n"
    "<Schema name=\"GuestInSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">\r\n"
    "<ElementType name=\"GuestIn\" model=\"closed\">\r\n"
    "<AttributeType name=\"RoomNum\"/>\r\n<attribute type=\"RoomNum\"/>\r\n"
    "<AttributeType name=\"GuestNum\" required=\"yes\"/>\r\n<attribute type=\"GuestNum\"/>\r\n"
    "<AttributeType name=\"DefRef0\" required=\"yes\"/>\r\n<attribute type=\"DefRef0\"/>\r\n"
    "<AttributeType name=\"DefRef1\"/>\r\n<attribute type=\"DefRef1\"/>\r\n"
    "<AttributeType name=\"GuestName\"/>\r\n<attribute type=\"GuestName\"/>\r\n"
    "<AttributeType name=\"GuestFormattedname\"/>\r\n<attribute type=\"GuestFormattedname\"/>\r\n"
    "<AttributeType name=\"NoPost\"/>\r\n<attribute type=\"NoPost\"/>\r\n"
    "<AttributeType name=\"GuestArrival\"/>\r\n<attribute type=\"GuestArrival\"/>\r\n"
    "<AttributeType name=\"GuestDeparture\"/>\r\n<attribute type=\"GuestDeparture\"/>\r\n"
    "<AttributeType name=\"GuestLanguage\"/>\r\n<attribute type=\"GuestLanguage\"/>\r\n"
    "<AttributeType name=\"GuestVip\"/>\r\n<attribute type=\"GuestVip\"/>\r\n"
    "<AttributeType name=\"VideoRight\"/>\r\n<attribute type=\"VideoRight\"/>\r\n"
    "</ElementType>\r\n</Schema>");

// The x-schema name must equal the name in GuestInSchema. Both required attributes, GuestNum and
// DefRef0, are present; GuestVip and VideoRight are declared in the schema but left out here.
const QString GuestIn = QStringLiteral(
    "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"1204\" GuestNum=\"884512\" DefRef0=\"A\" "
    "DefRef1=\"B\" GuestName=\"M\u00FCller\" GuestFormattedname=\"Dr. Hans M\u00FCller\" NoPost=\"N\" "
    "GuestArrival=\"251219\" GuestDeparture=\"251224\" GuestLanguage=\"EA\"/>");

void BM_LoadValidateWrite(benchmark::State &state)
{
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    // The schema goes into the cache before the first LoadXml, because the text refers to it by
    // name only.
    doc.AddSchemaCache(GuestInSchema);
    for (auto _ : state) {
        doc.LoadXml(GuestIn);
        benchmark::DoNotOptimize(doc.GetAttrNameVal(QStringLiteral("RoomNum")));
        // GuestVip is not in the loaded text, so this adds an attribute rather than replacing one.
        // The closed model declares it, and the next LoadXml starts again from the text without
        // it.
        doc.SetAttrNameVal(QStringLiteral("GuestVip"), QStringLiteral("1"));
        benchmark::DoNotOptimize(doc.Xml(false, true));
    }
}
BENCHMARK(BM_LoadValidateWrite);

// The same load as in BM_LoadValidateWrite without the read, the set and the output; the
// difference between the two times is the cost of those three.
void BM_LoadValidate(benchmark::State &state)
{
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    doc.AddSchemaCache(GuestInSchema);
    for (auto _ : state)
        doc.LoadXml(GuestIn);
}
BENCHMARK(BM_LoadValidate);

void BM_WriteCompact(benchmark::State &state)
{
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    doc.AddSchemaCache(GuestInSchema);
    doc.LoadXml(GuestIn);
    // The document is loaded once and not changed, so each round writes the same ten attributes.
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.Xml(false, true));
}
BENCHMARK(BM_WriteCompact);

void BM_AttributeReadWrite(benchmark::State &state)
{
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    doc.AddSchemaCache(GuestInSchema);
    doc.LoadXml(GuestIn);
    const QString name = QStringLiteral("GuestLanguage");
    const Variant value(QStringLiteral("EA"));
    for (auto _ : state) {
        // The value equals the one already loaded, so the document keeps its content and size
        // however many rounds run.
        doc.SetAttrNameVal(name, value);
        benchmark::DoNotOptimize(doc.GetAttrNameVal(name));
    }
}
BENCHMARK(BM_AttributeReadWrite);

void BM_PlainPugixmlParse(benchmark::State &state)
{
    const QByteArray text = GuestIn.toUtf8();
    pugi::xml_document doc;
    for (auto _ : state) {
        // load_buffer parses a private copy and discards the document's previous content, so text
        // can be used again each round. No schema and no conversion from QString are part of this
        // time.
        const pugi::xml_parse_result result = doc.load_buffer(text.constData(), std::size_t(text.size()));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_PlainPugixmlParse);

} // namespace

namespace {

// A configuration lookup by path, as every configuration read does.
void BM_SelectItemListPath(benchmark::State &state)
{
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    // This text names no schema, so none is put into the cache.
    doc.LoadXml(QStringLiteral("<QOR5><QOR1><PARSE FktLogo=\"SIM\"/><PROT/><COMM/><MON/></QOR1>"
                               "<PMS1><PARSE FktLogo=\"KOVA\"/><PROT/><COMM/><MON/></PMS1><GENERAL/></QOR5>"));
    // Both QOR1 and PMS1 have a PARSE node; the full path matches only the second, the one with
    // KOVA.
    const QString path = QStringLiteral("./QOR5/PMS1/PARSE");
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.SelectItemList(path));
}
BENCHMARK(BM_SelectItemListPath);

// Every attribute of an action, as the action conversions walk it.
void BM_WalkAllAttributes(benchmark::State &state)
{
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    doc.AddSchemaCache(GuestInSchema);
    doc.LoadXml(GuestIn);
    const QString query = QStringLiteral(".//@*");
    for (auto _ : state) {
        // The query runs again in every round, so its cost is measured together with the walk; the
        // indexes below count from 0 within its result.
        doc.SelectItemList(query);
        for (int i = 0, n = doc.GetItemCount(); i < n; ++i)
            benchmark::DoNotOptimize(doc.GetItemNumVal(i));
    }
}
BENCHMARK(BM_WalkAllAttributes);

} // namespace
