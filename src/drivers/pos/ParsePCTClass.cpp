// The PCT point-of-sale driver.
#include "drivers/pos/ParsePCTClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/CheckedArithmetic.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/PctDriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <array>
#include <limits>

namespace qor {

namespace {

// The function-local static is built on the first call and shared from then on, so the base class
// constructor can take it whatever the order of static initialisation.
const DriverTable &pctTable()
{
    static const DriverTable table(QStringLiteral("PCT"), data::PctDriverTable, data::PctDriverTableSize);
    return table;
}

DriverProfile pctProfile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParsePCTClass"), QStringLiteral("1.5"), false);
    return profile;
}

// An attribute without a value comes back as an empty string, so callers compare the result
// directly and need no separate test for absence.
QString text(const ActionRecord &record, const char *name)
{
    const Variant value = GetRecAttr(record, QString::fromLatin1(name));
    return HasValue(value) ? value.toString().trimmed() : QString();
}

// A value as the device reads it: a "|" would end it and start a pair.
QString clean(const QString &value)
{
    return QString(value).replace(u'|', u' ');
}

// Works on a whole incoming record and equally on the context cut from PostNum, as both carry a
// tele pair. The fallback "0" covers a missing pair; a pair with nothing after its colon gives an
// empty string.
QString teleOf(const QString &record)
{
    return ParsePCTClass::PCTGetKeyValue(record, QStringLiteral("tele")).value_or(QStringLiteral("0"));
}

struct SplitKind
{
    const char *prefix;
    int count;
};
// The position here is the first index of sums in readSplitAmounts and the count the highest
// second index. Another kind needs another row there, and a count above 20 a wider row.
constexpr SplitKind SplitKinds[] = {{"Tax", 8}, {"Subtotal", 20}, {"ServiceCharge", 8}};

} // namespace

ParsePCTClass::ParsePCTClass(QObject *parent) : DeviceDriverClass(pctProfile(), pctTable(), parent) {}

ParsePCTClass::~ParsePCTClass() = default;

void ParsePCTClass::initOptions()
{
    // Drops the first three characters of the object name; what remains goes out as WSNum with
    // inquiries and postings.
    m_objectNumber = m_objName.mid(3);
    m_splitPath = m_driverPath + QStringLiteral("/POS_Splitting");
    m_resyncTele = QStringLiteral("0");
}

// Cuts at the first colon of a pair, so a value may contain colons itself: "info:a:b" gives "a:b"
// for info. Pieces without a colon, such as the empty one after a closing "|", are skipped. Keys
// compare case-sensitively.
std::optional<QString> ParsePCTClass::PCTGetKeyValue(const QString &record, const QString &key)
{
    if (record.trimmed().isEmpty() || key.trimmed().isEmpty())
        return std::nullopt;
    for (const QString &pair : record.split(u'|')) {
        const qsizetype colon = pair.indexOf(u':');
        if (colon < 0)
            continue;
        if (pair.left(colon).trimmed() == key)
            return pair.mid(colon + 1).trimmed();
    }
    return std::nullopt;
}

// ---- From the point-of-sale system ----

void ParsePCTClass::receiveRecord(const QString &record)
{
    const QString tele = teleOf(record);
    // The presence of the key decides, even with an empty value, and it is tested first: a record
    // with both booking and getroom is a posting.
    if (PCTGetKeyValue(record, QStringLiteral("booking"))) {
        post(record, tele);
        return;
    }
    const std::optional<QString> room = PCTGetKeyValue(record, QStringLiteral("getroom"));
    // A record with neither key is dropped without an answer.
    if (!room)
        return;
    if (*room != QLatin1String("0")) {
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), *room);
        // The first three characters tell sendAnswer what is being answered, and the rest is sent
        // back as it stands. For tele 5, "INQtele:5|" returns as "tele:5|", where the closing "|"
        // lets further pairs be appended directly.
        SetRecAttr(inquiry, QStringLiteral("PostNum"), QStringLiteral("INQtele:") + tele + u'|');
        SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(qint32(4)));
        SetRecAttr(inquiry, QStringLiteral("WSNum"), m_objectNumber);
        raiseAction(inquiry);
        return;
    }
    ActionRecord resync = inAction(QStringLiteral("DataResync"));
    SetRecAttr(resync, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(resync, QStringLiteral("Time"), GetTimeHhnnss());
    SetRecAttr(resync, QStringLiteral("RequestType"), Variant(qint32(8)));
    // The resync action carries no PostNum, so the tele is kept here for the start, room and stop
    // records. It is set before the action is raised, so that an answer finds it however soon it
    // comes.
    m_resyncTele = tele;
    raiseAction(resync);
}

void ParsePCTClass::post(const QString &record, const QString &tele)
{
    const QString booking = PCTGetKeyValue(record, QStringLiteral("booking")).value_or(QString());
    ActionRecord posting = inAction(QStringLiteral("PostSimple"));
    SetRecAttr(posting, QStringLiteral("CheckNum"), booking);
    SetRecAttr(posting, QStringLiteral("PostNum"),
               QStringLiteral("PSTtele:") + tele + QStringLiteral("|booking:") + booking + u'|');
    SetRecAttr(posting, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(posting, QStringLiteral("Time"), GetTimeHhnnss());
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("WSNum"), m_objectNumber);
    // A missing finwayno counts as "0", meaning no payment method. With any other value the
    // record's roomno and guestno are not passed on.
    const QString way = PCTGetKeyValue(record, QStringLiteral("finwayno")).value_or(QStringLiteral("0"));
    if (way != QLatin1String("0")) {
        SetRecAttr(posting, QStringLiteral("PaymentMethod"), way);
    } else {
        for (const auto &[key, attrName] : {std::pair{"roomno", "RoomNum"}, std::pair{"guestno", "GuestNum"}})
            if (const std::optional<QString> value = PCTGetKeyValue(record, QString::fromLatin1(key)))
                SetRecAttr(posting, QString::fromLatin1(attrName), *value);
    }
    for (const auto &[key, attrName] :
         {std::pair{"branchno", "SalesOutlet"}, std::pair{"waiterno", "UserID"}, std::pair{"districtno", "PostRoute"}})
        if (const std::optional<QString> value = PCTGetKeyValue(record, QString::fromLatin1(key)))
            SetRecAttr(posting, QString::fromLatin1(attrName), *value);
    // A failed split does not hold the posting back: it is reported and the posting is raised with
    // whatever amounts were set.
    if (!readSplitAmounts(record, posting))
        monitor(MonErrMsg, QStringLiteral("Error reading split amounts!"));
    raiseAction(posting);
}

// The default is read first and replaced if the category has an entry of its own. If the
// configuration raises an error at any point, even while the default is read, the result is
// Subtotal1.
QString ParsePCTClass::splitNumber(const QString &category) const
{
    try {
        QString target = ReadConf(m_splitPath, m_fktLogo + QStringLiteral("_SplitNumber_Default"));
        const QString key = m_fktLogo + QStringLiteral("_SplitNumber_") + category.trimmed();
        if (ConfExist(m_splitPath, key))
            target = ReadConf(m_splitPath, key);
        return target;
    } catch (const RaisedError &) {
        return QStringLiteral("Subtotal1");
    }
}

bool ParsePCTClass::readSplitAmounts(const QString &record, ActionRecord &posting) const
{
    // Set before anything can fail, so each early return leaves a TotalAmount of "0" and no split
    // attributes.
    SetRecAttr(posting, QStringLiteral("TotalAmount"), QStringLiteral("0"));
    if (record.isEmpty())
        return false;
    // The total and every split are 32-bit sums: an amount or a sum beyond
    // that range refuses the splits.
    qint32 total = 0;
    // One row for each entry of SplitKinds. Split numbers start at 1 and index directly, so column
    // 0 stays unused and Subtotal20 needs the 21st.
    std::array<std::array<qint32, 21>, 3> sums{};
    bool done = false;
    QString category;
    // The text before the first "[" is examined as a group too. A group without a maincategoryno
    // takes the category of the groups before it, as category outlives the loop pass.
    for (const QString &group : record.split(u'[')) {
        if (const std::optional<QString> c = PCTGetKeyValue(group, QStringLiteral("maincategoryno")))
            category = *c;
        std::optional<QString> amountText = PCTGetKeyValue(group, QStringLiteral("pricetotal"));
        if (!amountText)
            continue;
        // Splitting at "[" leaves the closing bracket on the last value of a group: "3]" must
        // become "3" before it serves as a configuration key, and "12.50]" must become "12.50"
        // before conversion.
        const QString groupCategory = QString(category).remove(u']').trimmed();
        const QString digits = AmountToDigits(amountText->remove(u']').trimmed(), 2);
        bool numeric = false;
        const qint64 wide = digits.toLongLong(&numeric);
        if (!numeric) {
            // Digits beyond 64 bits are a number all the same, beyond the range.
            if (WholeDigits(digits))
                return false;
            continue;
        }
        const std::optional<qint32> amount = CheckedFit<qint32>(wide);
        // With a total of 2147483600, an amount of 100 would pass 2147483647, so the addition
        // yields nothing and the function gives up.
        const std::optional<qint32> grown = amount ? CheckedAdd<qint32>(total, *amount) : std::nullopt;
        if (!grown)
            return false;
        // The total grows before the split is looked up, so an amount whose target fits no split
        // still counts in TotalAmount.
        total = *grown;
        const QString target = splitNumber(groupCategory);
        for (std::size_t k = 0; k < std::size(SplitKinds); ++k) {
            const QString prefix = QLatin1String(SplitKinds[k].prefix);
            // The target "Subtotal3" passes over Tax, matches Subtotal and leaves "3", so the
            // amount is added to sums[1][3].
            if (!target.startsWith(prefix))
                continue;
            bool isNumber = false;
            const int n = target.mid(prefix.size()).toInt(&isNumber);
            if (isNumber) {
                // The number indexes the row, so it must be checked first: Tax9 or Subtotal21 ends
                // the reading. A target whose rest is no number, such as plain "Tax", merely books
                // no split.
                if (n < 1 || n > SplitKinds[k].count)
                    return false;
                qint32 &sum = sums[k][std::size_t(n)];
                const std::optional<qint32> split = CheckedAdd<qint32>(sum, *amount);
                if (!split)
                    return false;
                sum = *split;
                done = true;
            }
            break;
        }
    }
    SetRecAttr(posting, QStringLiteral("TotalAmount"), QString::number(total));
    for (std::size_t k = 0; k < std::size(SplitKinds); ++k)
        for (int n = 1; n <= SplitKinds[k].count; ++n) {
            // Every split attribute is set, and a sum of zero is written as empty, also when
            // amounts such as 500 and -500 cancel out.
            const qint32 sum = sums[k][std::size_t(n)];
            SetRecAttr(posting, QLatin1String(SplitKinds[k].prefix) + QString::number(n),
                       sum != 0 ? QString::number(sum) : QString());
        }
    // False here means that no amount reached a split; TotalAmount and the empty splits have been
    // set all the same.
    return done;
}

// ---- Towards the point-of-sale system ----

bool ParsePCTClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(QStringLiteral("GuestIn"));
        const QString swap = text(guest, "SwapFlag");
        // A GuestIn with an empty SwapFlag or "N" sends nothing, yet counts as handled.
        if (!swap.isEmpty() && swap != QLatin1String("N"))
            sendRecord(QStringLiteral("tele:") + m_resyncTele + u'|' + roomRecord(guest, false), piResult);
    } else if (action == QLatin1String("PostList")) {
        sendList(piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        sendAnswer(piResult);
    } else if (action == QLatin1String("DataresyncStart") || action == QLatin1String("DataresyncEnd")) {
        sendStartStop(action == QLatin1String("DataresyncStart"), m_resyncTele, piResult);
    } else {
        // These two actions are accepted without sending anything; false tells the caller that the
        // action is not handled here.
        return action == QLatin1String("GuestOut") || action == QLatin1String("LinkPmsConf");
    }
    return true;
}

// Sends for example "tele:5|start|". An error raised while sending is reported and goes no
// further, so sendList carries on with its rooms after a failed start.
void ParsePCTClass::sendStartStop(bool start, const QString &tele, qint32 &piResult)
{
    try {
        sendRecord(QStringLiteral("tele:") + clean(tele) + u'|'
                       + (start ? QStringLiteral("start") : QStringLiteral("stop")) + u'|',
                   piResult);
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("PCTSendStartStopRecord"));
    }
}

// The guest number fills both accountno and guestno. The text has no tele pair of its own and no
// closing "|"; callers put the context in front.
QString ParsePCTClass::roomRecord(const ActionRecord &guest, bool noPost) const
{
    return QStringLiteral("roomno:") + clean(text(guest, "RoomNum")) + QStringLiteral("|roomstat:")
           + (noPost ? QStringLiteral("notok") : QStringLiteral("ok")) + QStringLiteral("|accountno:")
           + clean(text(guest, "GuestNum")) + QStringLiteral("|guestno:") + clean(text(guest, "GuestNum"))
           + QStringLiteral("|lastname:") + clean(text(guest, "GuestName")) + QStringLiteral("|firstname:")
           + clean(text(guest, "GuestFirstname")) + QStringLiteral("|depart:")
           + DateToYyyymmdd(text(guest, "GuestDeparture")) + QStringLiteral("|info:")
           + clean(text(guest, "GuestFormattedname"));
}

void ParsePCTClass::sendList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const std::optional<QList<ActionRecord>> items = list.itemList(QStringLiteral("PostListItem"));
    // Tested before the start record goes out, so a list that cannot be read never opens a frame.
    // An empty list still sends start and stop.
    if (!items)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
    const QString prefix = GetRecAttr(list, QStringLiteral("PostNum")).toString().mid(3);
    const QString tele = teleOf(prefix);
    sendStartStop(true, tele, piResult);
    for (const ActionRecord &item : *items)
        sendRecord(prefix + roomRecord(item, text(item, "NoPost") == QLatin1String("1")), piResult);
    sendStartStop(false, tele, piResult);
}

void ParsePCTClass::sendAnswer(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString postNum = GetRecAttr(answer, QStringLiteral("PostNum")).toString();
    const QString kind = postNum.left(3);
    const QString prefix = postNum.mid(3);
    const bool accepted = text(answer, "AnswerStat") == QLatin1String("OK");
    if (kind == QLatin1String("INQ")) {
        // An accepted inquiry sends nothing from here; room records for the device come from
        // sendList. A refusal returns the PostInformation as roomno, with the clear text as info.
        if (!accepted)
            sendRecord(prefix + QStringLiteral("roomno:") + clean(text(answer, "PostInformation"))
                           + QStringLiteral("|roomstat:notok|info:") + clean(text(answer, "ClearText")),
                       piResult);
    } else if (kind == QLatin1String("PST")) {
        // A posting the PMS refuses is refused to the system.
        sendRecord(prefix + (accepted ? QStringLiteral("ok") : QStringLiteral("notok")), piResult);
    } else {
        // Without a known tag there is no telling which reply the device expects, so none is sent.
        monitor(MonErrMsg, QStringLiteral("Error: unexpected type in PostAnswer->PostNum!"));
    }
}

} // namespace qor
