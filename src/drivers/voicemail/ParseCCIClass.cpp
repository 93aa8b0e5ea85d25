// The CCI voicemail driver.
#include "drivers/voicemail/ParseCCIClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "drivers/voicemail/VoicemailProfile.h"
#include "embedded/CciDriverTable.h"
#include "layers/BillDisplayChecks.h"
#include "monitor/MonLineTags.h"

#include <cmath>

namespace qor {

namespace {

// Turns actions of the PMS side into tagged records for the device, and the device's records back
// into actions. A record is a type letter, a two-digit count and then fields, which start with a
// tag letter and a three-digit length, such as R008 before 8 characters. sendAction builds the
// records and leaves a bill's amount to billTotal, which uses the multiplier read by initOptions.
// receiveRecord confirms fixed positions with literalsAt before it cuts out values, and has the
// time request answered by sendTimeAnswer.
const DriverTable &cciTable()
{
    static const DriverTable table(QStringLiteral("CCI"), data::CciDriverTable, data::CciDriverTableSize);
    return table;
}

QString text(const ActionRecord &record, const QString &name)
{
    return GetRecAttr(record, name).toString();
}

QString valueOr(const QString &value, const QString &fallback)
{
    return HasValue(Variant(value)) ? value : fallback;
}

QString right(const QString &value, qint32 width)
{
    return AlignRight(value, QStringLiteral(" "), width, true);
}

// A number text with "." or "," as its decimal separator.
double numberOf(const QString &value)
{
    QString t = value.trimmed();
    t.replace(u',', u'.');
    return t.toDouble();
}

// The R and # fields every record of a room carries.
QString roomAndGuest(const ActionRecord &record)
{
    return QStringLiteral("R008") + right(text(record, QStringLiteral("RoomNum")), 8) + QStringLiteral("#012")
           + right(text(record, QStringLiteral("GuestNum")), 12);
}

QString nameField(const ActionRecord &guest)
{
    const QString formatted = text(guest, QStringLiteral("GuestFormattedname"));
    const QString name = text(guest, QStringLiteral("GuestName"));
    const QString shown = HasValue(Variant(formatted)) ? formatted
                          : HasValue(Variant(name))    ? name
                                                       : QStringLiteral(" ");
    return AlignLeft(shown, QStringLiteral(" "), 30, true);
}

bool literalsAt(const QString &record, std::initializer_list<std::pair<qint32, const char *>> literals)
{
    // Positions count from 1, while mid counts from 0. A record that ends too early yields a
    // shorter piece and fails the comparison as well.
    for (const auto &[position, literal] : literals)
        if (record.mid(position - 1, qsizetype(qstrlen(literal))) != QLatin1String(literal))
            return false;
    return true;
}

} // namespace

ParseCCIClass::ParseCCIClass(QObject *parent)
    : DeviceDriverClass(VoicemailProfile(QStringLiteral("ParseCCIClass"), QStringLiteral("1.2")), cciTable(), parent)
{
    m_fktLogo = QStringLiteral("CCI");
}

ParseCCIClass::~ParseCCIClass() = default;

void ParseCCIClass::initOptions()
{
    const QString multiply = plainOption(QStringLiteral("BillViewMultiply"));
    // The setting may use a comma or a point. The fallback is one currency unit in minor units:
    // with two decimals the factor is 100, and 12.34 is shown as 1234.00.
    m_billViewMultiply = HasNumber(Variant(multiply), false) ? numberOf(multiply) : AmountToMinor(Variant(1));
}

// Adds up the items whose display flag is 1, each multiplied and rounded before it is added. With
// factor 1 an item of 0.125 becomes 12.5 cents, is rounded to 12 and adds 0.12.
QString ParseCCIClass::billTotal(const ActionRecord &bill)
{
    double total = 0;
    // Item width 0 leaves the single amounts unchecked; the total, with its minus sign, must fit
    // the 12 characters of the z field. If it does not, the sum stays 0 and the device gets 0.00
    // instead of a cut amount.
    if (CheckBillAmountLen(bill, 0, 12, m_billViewMultiply, false, true, 2, false, false)) {
        monitor(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded."));
    } else {
        const QList<ActionRecord> items
            = bill.itemList(QStringLiteral("GuestBillItem")).value_or(QList<ActionRecord>());
        for (const ActionRecord &item : items) {
            const Variant amount = GetRecAttr(item, QStringLiteral("ItemAmount"));
            const QString flag = text(item, QStringLiteral("ItemdisplayFlag"));
            if (!HasValue(amount) || !HasNumber(Variant(flag), true) || numberOf(flag) != 1 || !HasNumber(amount, true))
                continue;
            // Halves go to the even cent (the default rounding mode).
            total += RoundHalfEven(numberOf(amount.toString()) * m_billViewMultiply * 100) / 100;
        }
    }
    return FormatAmount(QString::number(total, 'f', 4), QStringLiteral("#0.00"), 12, QStringLiteral("."));
}

// Returns true for an action it knows, even when no record results from it; how the sending went
// is left to piResult.
bool ParseCCIClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        const QString record = attr(QStringLiteral("Cryptogram"));
        if (HasText(Variant(record)))
            sendRecord(record, piResult);
    } else if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(action);
        // A missing right counts as 3 for TV and 2 for video, so a guest without these members
        // gets Y in X, Q and I.
        const QString tv
            = StripStar(Variant(valueOr(text(guest, QStringLiteral("Tvright")), QStringLiteral("3")))).toString();
        const QString video
            = StripStar(Variant(valueOr(text(guest, QStringLiteral("VideoRight")), QStringLiteral("2")))).toString();
        const bool swap = text(guest, QStringLiteral("SwapFlag")) == QLatin1String("Y");
        const auto yn = [](bool yes) { return yes ? QStringLiteral("Y") : QStringLiteral("N"); };
        // Eight fields follow the head: R, #, G, g, X, l, Q and I. Video right 0 gives N in both Q
        // and I, 1 gives Y and N, another value Y in both.
        sendRecord((swap ? QStringLiteral("U08") : QStringLiteral("i08")) + roomAndGuest(guest) + QStringLiteral("G030")
                       + nameField(guest) + QStringLiteral("g010") + QString(10, u' ') + QStringLiteral("X001")
                       + yn(tv != QLatin1String("0")) + QStringLiteral("l001")
                       + langCode(text(guest, QStringLiteral("GuestLanguage"))) + QStringLiteral("Q001")
                       + yn(video != QLatin1String("0")) + QStringLiteral("I001")
                       + yn(video != QLatin1String("0") && video != QLatin1String("1")),
                   piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord guest = outAction(action);
        const QString oldRoom = text(guest, QStringLiteral("RoomOldNum"));
        // An old room number makes this a room move: R carries the room left and N the new one.
        // Without it only the guest's data changed, and the record names the current room.
        if (HasText(Variant(oldRoom)))
            sendRecord(QStringLiteral("V03R008") + right(oldRoom, 8) + QStringLiteral("#012")
                           + right(text(guest, QStringLiteral("GuestNum")), 12) + QStringLiteral("N008")
                           + right(text(guest, QStringLiteral("RoomNum")), 8),
                       piResult);
        else
            // The device expects the count "02" here although three fields follow.
            sendRecord(QStringLiteral("w02") + roomAndGuest(guest) + QStringLiteral("G030") + nameField(guest),
                       piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        if (valueOr(text(guest, QStringLiteral("SwapFlag")), QStringLiteral("N")) == QLatin1String("Y"))
            sendRecord(QStringLiteral("U02R008") + right(text(guest, QStringLiteral("RoomNum")), 8)
                           + QStringLiteral("#012") + QString(12, u' '),
                       piResult);
        else
            sendRecord(QStringLiteral("o02") + roomAndGuest(guest), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord equipment = outAction(action);
        const Variant status(text(equipment, QStringLiteral("MessageLightstatus")));
        // Equipment without a lamp status sends nothing. The m field is five wide: four blanks,
        // then 1 for status 1 and 0 for any other.
        if (HasRealValue(status))
            sendRecord(QStringLiteral("P03") + roomAndGuest(equipment) + QStringLiteral("m005    ")
                           + (StripStar(status).toString() == QLatin1String("1") ? u'1' : u'0'),
                       piResult);
    } else if (action == QLatin1String("GuestBillBalance")) {
        const ActionRecord bill = outAction(action);
        sendRecord(QStringLiteral("k03") + roomAndGuest(bill) + QStringLiteral("z012") + right(billTotal(bill), 12),
                   piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        // Nothing goes to the device.
    } else if (action == QLatin1String("DataresyncEnd")) {
        sendRecord(QStringLiteral("F00"), piResult);
    } else {
        return false;
    }
    return true;
}

// Cuts the date and time texts into the 14 characters that d014 announces: 240307 and 142530
// become "24/03/07 14:25", without the seconds.
void ParseCCIClass::sendTimeAnswer()
{
    const QString today = GetDateYymmdd();
    const QString now = GetTimeHhnnss();
    queueRecord(QStringLiteral("T01d014") + today.left(2) + u'/' + today.mid(2, 2) + u'/' + today.mid(4, 2) + u' '
                    + now.left(2) + u':' + now.mid(2, 2),
                2);
}

// Each branch either fills an action, which is raised once at the end, or leaves it unset, and
// then nothing is raised. The record must not be empty, because its first character is read
// straight away.
void ParseCCIClass::receiveRecord(const QString &record)
{
    const QChar type = record.at(0);
    const QString count = record.mid(1, 2);
    std::optional<ActionRecord> action;
    // Room and guest start at 8 and 20, right behind R008 and #012, in the record types that use
    // this; literalsAt has to confirm that layout first.
    const auto roomAndGuestIn = [&record](ActionRecord &target) {
        target.setMember(QStringLiteral("RoomNum"), GetField(record, 8, 8, false));
        target.setMember(QStringLiteral("GuestNum"), GetFieldEx(record, 20, 12, false, false));
    };
    if (type == u'T') {
        if (count == QLatin1String("00"))
            sendTimeAnswer();
    } else if (type == u'I') {
        // Only the first digit of the count is compared, so I00 to I09 all ask for a
        // resynchronisation.
        if (count.left(1) == QLatin1String("0")) {
            action = inAction(QStringLiteral("DataResync"));
            action->setMember(QStringLiteral("RequestType"), QStringLiteral("296"));
        }
    } else if (type == u'p') {
        // Each literal sits directly behind the value before it: the room fills 8 to 15, so #012
        // must start at 16. A mismatch drops the posting, which would otherwise be booked with
        // shifted values.
        if (!literalsAt(record, {{2, "06R008"}, {16, "#012"}, {32, "$012"}, {48, "d014"}, {66, "t012"}, {82, "r012"}}))
            return;
        action = inAction(QStringLiteral("PostSimple"));
        roomAndGuestIn(*action);
        action->setMember(QStringLiteral("TotalAmount"), AmountToDigits(GetFieldEx(record, 36, 12, false, false), 2));
        // The d field's value starts at 52 as yy/mm/dd hh:mm, so year, month and day stand at 52,
        // 55 and 58, the hour at 61 and the minute at 64.
        action->setMember(QStringLiteral("Date"), ExtractYymmdd(record, 52, 55, 58, true, QString()));
        action->setMember(QStringLiteral("Time"), ExtractHhnnss(record, 61, 64, 0));
        action->setMember(QStringLiteral("DialedDigits"), GetFieldEx(record, 86, 12, false, false));
        action->setMember(QStringLiteral("PostType"), QStringLiteral("C"));
    } else if (type == u'A') {
        if (!literalsAt(record, {{2, "03R008"}, {16, "#012"}, {32, "m005"}}))
            return;
        action = inAction(QStringLiteral("RoomEquipment"));
        roomAndGuestIn(*action);
        const QString value = GetFieldEx(record, 36, 5, true, true);
        // Only 0 means that no message waits; every other value of the m field sets Y.
        action->setMember(QStringLiteral("VoiceMail"),
                          value == QLatin1String("0") ? QStringLiteral("N") : QStringLiteral("Y"));
    } else if (type == u'q') {
        if (!literalsAt(record, {{2, "02R008"}, {16, "#012"}}))
            return;
        action = inAction(QStringLiteral("GuestBillRequest"));
        roomAndGuestIn(*action);
    } else {
        monitor(MonMessLvl3, QStringLiteral("Record not supported."));
    }
    if (action)
        raiseAction(*action);
}

} // namespace qor
