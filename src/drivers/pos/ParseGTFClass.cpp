// The GTF point-of-sale driver.
#include "drivers/pos/ParseGTFClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/GtfDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Translates the register's two record types into PMS actions and each PMS answer into one reply
// record. receiveRecord reads fixed columns, with a shared part for both types and an extra part
// for postings, and puts the whole record into PostNum. When sendAction hands over the PMS's
// answer, answerList and answerPosting read the guest line, the record type and the terminal back
// out of that PostNum. Both end in sendAnswer, so a reply depends on the PMS returning PostNum as
// it was sent.
const DriverTable &gtfTable()
{
    static const DriverTable table(QStringLiteral("GTF"), data::GtfDriverTable, data::GtfDriverTableSize);
    return table;
}

const FixedRecordTable &gtfRecords()
{
    // Building the records calls gtfTable first, so the table is complete before them and, as
    // statics are destroyed in reverse order, also outlives them.
    static const FixedRecordTable records(gtfTable());
    return records;
}

DriverProfile gtfProfile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParseGTFClass"), QStringLiteral("1.2"), false);
    return profile;
}

// The first value of the attributes that has one, else "-".
QString FirstValue(const ActionRecord &record, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const Variant value = GetRecAttr(record, QString::fromLatin1(name));
        if (HasValue(value))
            return value.toString();
    }
    return QStringLiteral("-");
}

} // namespace

ParseGTFClass::ParseGTFClass(QObject *parent) : DeviceDriverClass(gtfProfile(), gtfTable(), parent) {}

ParseGTFClass::~ParseGTFClass() = default;

void ParseGTFClass::receiveRecord(const QString &record)
{
    const QString type = record.left(3);
    const bool inquiry = type == QLatin1String("ANF");
    // Any type other than ANF and VBR is reported and dropped; the register gets no reply to it.
    if (!inquiry && type != QLatin1String("VBR")) {
        monitor(MonMessLvl3, QStringLiteral("Received unexpected record type"));
        return;
    }
    ActionRecord action = inAction(inquiry ? QStringLiteral("PostInquiry") : QStringLiteral("PostRequest"));
    // Read once for both types: an inquiry sends it as PostInformation, a posting repeats it as
    // RoomNum.
    const QString room = GetField(record, 18, 4, true);
    SetRecAttr(action, QStringLiteral("PostInformation"), room);
    SetRecAttr(action, QStringLiteral("PostNum"), record);
    SetRecAttr(action, QStringLiteral("RequestType"), Variant(qint32(4)));
    SetRecAttr(action, QStringLiteral("Date"), ExtractYymmdd(record, 6, 8, 10, true, QString()));
    SetRecAttr(action, QStringLiteral("Time"), ExtractHhnnss(record, 12, 14, 16));
    if (inquiry) {
        SetRecAttr(action, QStringLiteral("MaximumGuestsNum"), Variant(qint16(6)));
    } else {
        const QString amount = GetFieldEx(record, 29, 12, true, true);
        SetRecAttr(action, QStringLiteral("RoomNum"), room);
        SetRecAttr(action, QStringLiteral("PostType"), QStringLiteral("C"));
        // The sign has a column of its own, separate from the digits, so it has to be put in front
        // by hand: "-" and "150" become "-150". Any other character there leaves the amount
        // positive.
        SetRecAttr(action, QStringLiteral("TotalAmount"),
                   record.mid(27, 1) == QLatin1String("-") ? u'-' + amount : amount);
        SetRecAttr(action, QStringLiteral("PostListItemNum"), GetFieldEx(record, 22, 2, true, true));
        // The outlet comes after the table in the record: mid counts from 0, so the table takes
        // indexes 41 to 45 and the outlet 46 to 50.
        SetRecAttr(action, QStringLiteral("SalesOutlet"), record.mid(46, 5));
        SetRecAttr(action, QStringLiteral("TableNum"), record.mid(41, 5));
        SetRecAttr(action, QStringLiteral("UserID"), record.mid(25, 2));
    }
    raiseAction(action);
}

bool ParseGTFClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("PostList"))
        answerList(piResult);
    else if (action == QLatin1String("PostAnswer"))
        answerPosting(piResult);
    else if (action != QLatin1String("LinkPmsConf"))
        monitor(MonMessLvl3, QStringLiteral("GTF-Parser is not configured to send this record"));
    return true;
}

// The register does not get the list itself but a single reply about the guest line it named, read
// from the same columns that receiveRecord uses for PostListItemNum in a posting.
void ParseGTFClass::answerList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QString postNum = GetRecAttr(list, QStringLiteral("PostNum")).toString();
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    bool numeric = false;
    int line = GetFieldEx(postNum, 22, 2, true, true).toInt(&numeric);
    // A field that is no number gets a value outside the list, so it ends as "Guest not found".
    if (!numeric)
        line = -1;
    if (line >= 1 && line <= items.size())
        sendAnswer(postNum, QStringLiteral("1"), FirstValue(items.at(line - 1), {"GuestFormattedname", "GuestName"}),
                   piResult);
    else
        sendAnswer(postNum, QStringLiteral("2"), QStringLiteral("Guest not found"), piResult);
}

// The status is tested before the record type, so a refusal is answered for inquiries and postings
// alike, whereas an acceptance is answered for a VBR record only.
void ParseGTFClass::answerPosting(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString postNum = GetRecAttr(answer, QStringLiteral("PostNum")).toString();
    const QString status = GetRecAttr(answer, QStringLiteral("AnswerStat")).toString();
    if (status != QLatin1String("OK")) {
        // CO and FX are told apart from the other refusals: they reach the register as status 3,
        // the rest as 2, each with the PMS's own text.
        const bool limit = status == QLatin1String("CO") || status == QLatin1String("FX");
        sendAnswer(postNum, limit ? QStringLiteral("3") : QStringLiteral("2"),
                   GetRecAttr(answer, QStringLiteral("ClearText")).toString(), piResult);
    } else if (postNum.startsWith(QLatin1String("VBR"))) {
        sendAnswer(postNum, QStringLiteral("1"), FirstValue(answer, {"GuestName", "RoomNum"}), piResult);
    } else {
        monitor(MonErrMsg, QStringLiteral("GTF-Parser - error parsing send record"));
    }
}

void ParseGTFClass::sendAnswer(const QString &postNum, const QString &status, const QString &text, qint32 &piResult)
{
    // The terminal is copied from the returned request, since the driver has no other record of
    // who asked.
    const QHash<QString, QString> values{
        {QStringLiteral("Status"), status},
        {QStringLiteral("Terminal"), GetField(postNum, 52, 3)},
        {QStringLiteral("Text"), text},
    };
    sendRecord(gtfRecords().write(QStringLiteral("Answer"), values, 0), piResult);
}

} // namespace qor
