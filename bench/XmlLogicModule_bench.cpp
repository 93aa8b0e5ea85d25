// The conversions that every record of a driver goes through: an action
// record into its document and a document into its record, for a GuestIn
// with the values a check-in carries and a PostList of twenty items, with and
// without a code page; beside them the empty document of the schema alone,
// and with the simulation's sample values.
#include "actions/ActionAttributes.h"
#include "actions/ActionRecord.h"
#include "actions/BuiltInSchemas.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"

#include <QHash>

#include <benchmark/benchmark.h>

using namespace qor;

namespace {

struct Documents
{
    Documents()
    {
        outDoc.Init(QStringLiteral("N"), true);
        inDoc.Init(QStringLiteral("N"), true);
        SetStdSchemaCache(outDoc, inDoc);
    }
    XmlDocClass outDoc;
    XmlDocClass inDoc;
};

void set(ActionRecord &record, const char *field, const char *value)
{
    SetRecAttr(record, QString::fromLatin1(field), Variant(QString::fromLatin1(value)));
}

ActionRecord guestIn()
{
    ActionRecord record = *ActionRecord::create(QStringLiteral("Qor_Out_Action_GuestIn"));
    set(record, "RoomNum", "1204");
    set(record, "GuestNum", "884512");
    set(record, "DefRef0", "1");
    set(record, "GuestName", "M\xfcller");
    set(record, "GuestFormattedname", "Dr. Hans M\xfcller");
    set(record, "GuestArrival", "251219");
    set(record, "GuestDeparture", "251224");
    set(record, "GuestLanguage", "EA");
    return record;
}

ActionRecord postList(int items)
{
    ActionRecord record = *ActionRecord::create(QStringLiteral("Qor_Out_Action_PostList"));
    set(record, "WSNum", "3");
    QList<ActionRecord> list;
    for (int i = 0; i < items; ++i) {
        ActionRecord item = *ActionRecord::create(QStringLiteral("Qor_Out_Action_PostListItem"));
        SetRecAttr(item, QStringLiteral("RoomNum"), Variant(QString::number(100 + i)));
        SetRecAttr(item, QStringLiteral("GuestNum"), Variant(QString::number(5000 + i)));
        set(item, "GuestName", "Guest");
        list.append(item);
    }
    record.setItemList(QStringLiteral("PostListItem"), list);
    return record;
}

void BM_CreateActionXml(benchmark::State &state)
{
    Documents docs;
    Variant requestType(QStringLiteral("0"));
    for (auto _ : state)
        benchmark::DoNotOptimize(CreateActionXml(QStringLiteral("GuestInSchema_O"), docs.outDoc, false, requestType));
}
BENCHMARK(BM_CreateActionXml);

// The empty document with the simulation's sample values, as the simulated
// device builds every reply: a GuestIn (0) and a PostList with its item (1),
// with a configuration holding sample keys of every kind.
void BM_CreateActionXmlWithSamples(benchmark::State &state)
{
    XmlDocClass &conf = GetConfDoc();
    conf.Init(QStringLiteral("N"), true);
    conf.LoadXml(QStringLiteral("<QOR5><GENERAL><SimAttrDef RequestType=\"4\" GuestName_GuestIn_4=\"Key1\" "
                                "RoomNum_GuestIn=\"101\" GuestNum_4=\"4711\" GuestArrival=\"(Date)\" "
                                "SequenceNum=\"(SequenceNum)\" WSNum=\"3\" GuestLanguage=\"EN\"/></GENERAL></QOR5>"));
    Documents docs;
    const QString schema = state.range(0) == 0 ? QStringLiteral("GuestInSchema_O") : QStringLiteral("PostListSchema_O");
    for (auto _ : state) {
        Variant requestType;
        benchmark::DoNotOptimize(CreateActionXml(schema, docs.outDoc, true, requestType));
    }
}
BENCHMARK(BM_CreateActionXmlWithSamples)->Arg(0)->Arg(1);

// A reply as the simulated key encoder makes it: the KeyAnswer with its
// samples, its root fields taken over from a request where it has them.
void BM_CreateActionXmlTakingOver(benchmark::State &state)
{
    XmlDocClass &conf = GetConfDoc();
    conf.Init(QStringLiteral("N"), true);
    conf.LoadXml(QStringLiteral("<QOR5><GENERAL><SimAttrDef KeyCoder=\"1\" SequenceNum=\"(SequenceNum)\" "
                                "WSNum=\"3\"/></GENERAL></QOR5>"));
    Documents docs;
    const QHash<QString, QString> request = {
        {QStringLiteral("WSNum"), QStringLiteral("1")},
        {QStringLiteral("RoomNum"), QStringLiteral("101")},
        {QStringLiteral("GuestNum"), QStringLiteral("4711")},
        {QStringLiteral("KeyCoder"), QStringLiteral("1")},
    };
    const ActionRootValue takeOver = [&](const QString &field, QString &value) {
        const auto found = request.constFind(field);
        if (found != request.constEnd())
            value = *found;
    };
    for (auto _ : state) {
        Variant requestType;
        benchmark::DoNotOptimize(
            CreateActionXml(QStringLiteral("KeyAnswerSchema_I"), docs.inDoc, true, requestType, takeOver));
    }
}
BENCHMARK(BM_CreateActionXmlTakingOver);

void BM_ActionTypeToXml_GuestIn(benchmark::State &state)
{
    Documents docs;
    const ActionRecord record = guestIn();
    const CharSetArg charSet(qint32(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ActionTypeToXml(record, docs.outDoc, charSet));
}
BENCHMARK(BM_ActionTypeToXml_GuestIn)->Arg(-1)->Arg(1252);

void BM_XmlToActionType_GuestIn(benchmark::State &state)
{
    Documents docs;
    const CharSetArg charSet(qint32(state.range(0)));
    ActionTypeToXml(guestIn(), docs.outDoc, charSet);
    for (auto _ : state) {
        ActionRecord record = *ActionRecord::create(QStringLiteral("Qor_Out_Action_GuestIn"));
        benchmark::DoNotOptimize(XmlToActionType(docs.outDoc, record, charSet));
    }
}
BENCHMARK(BM_XmlToActionType_GuestIn)->Arg(-1)->Arg(1252);

void BM_PostListRoundTrip(benchmark::State &state)
{
    Documents docs;
    const ActionRecord record = postList(int(state.range(0)));
    for (auto _ : state) {
        ActionTypeToXml(record, docs.outDoc, CharSetArg(-1));
        ActionRecord back = *ActionRecord::create(QStringLiteral("Qor_Out_Action_PostList"));
        benchmark::DoNotOptimize(XmlToActionType(docs.outDoc, back, CharSetArg(-1)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PostListRoundTrip)->Arg(1)->Arg(20);

} // namespace
