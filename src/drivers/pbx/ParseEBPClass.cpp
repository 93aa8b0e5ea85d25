// The EBP driver.
#include "drivers/pbx/ParseEBPClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/EbpDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Writes PMS actions as typed records for the switch and reads calls, wake-ups and room states
// back from it. Outbound records start with head, which takes the next sequence number, and some
// add a body laid out by the record table. Inbound, receiveRecord branches on the first two
// characters and cuts fields by fixed position, without queueing an answer. The sequence counter
// is the state shared by the senders. Charge positions depend on an option that is read again for
// each record.
const DriverTable &ebpTable()
{
    static const DriverTable table(QStringLiteral("EBP"), data::EbpDriverTable, data::EbpDriverTableSize);
    return table;
}

const FixedRecordTable &ebpRecords()
{
    // Built from ebpTable on first use, which guarantees that the table exists before the layouts
    // do. The names given to write, such as "Head" or "Guest", and their field names must match
    // those in the table. Only outgoing records use it.
    static const FixedRecordTable records(ebpTable());
    return records;
}

DriverProfile ebpProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseEBPClass");
    profile.version = QStringLiteral("1.8");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkFktLogo = QStringLiteral("EBP");
    profile.dataThrough = false;
    return profile;
}

// The record types of the switch that carry nothing for the PMS.
const QStringList &ignoredTypes()
{
    // The list only keeps the monitor quiet: a type missing here and without a branch in
    // receiveRecord is logged as not supported.
    static const QStringList types = {
        QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("31"), QStringLiteral("32"),
        QStringLiteral("43"), QStringLiteral("44"), QStringLiteral("45"), QStringLiteral("51"), QStringLiteral("52")};
    return types;
}

bool realValue(const QString &value)
{
    return HasValue(Variant(value)) && HasRealValue(Variant(value));
}

QString yymmdd(const QDate &date)
{
    // Two digits each for year, month and day: 5 March 2024 gives "240305".
    return date.toString(QStringLiteral("yyMMdd"));
}

// The characters at a position (from 1) of the record, as they stand.
QString at(const QString &record, qint32 position, qint32 length)
{
    // A record that ends early gives a shorter or empty string, so the callers have to check the
    // length themselves where an empty field would do harm, as receiveCharge does.
    return record.mid(position - 1, length);
}

} // namespace

ParseEBPClass::ParseEBPClass(QObject *parent) : DeviceDriverClass(ebpProfile(), ebpTable(), parent) {}

ParseEBPClass::~ParseEBPClass() = default;

QString ParseEBPClass::GetSeqNum()
{
    // The number is returned first and stepped afterwards, padded to three digits: 7 gives "007".
    // After 999 comes 1, so the field does not outgrow its width and the wrap skips 0.
    const QString text = AlignRight(QString::number(m_sequence), QStringLiteral("0"), 3);
    m_sequence = m_sequence >= 999 ? 1 : m_sequence + 1;
    return text;
}

QString ParseEBPClass::head(const QString &type, const QString &room)
{
    // Date and time come from one reading of the clock, so a record built at midnight cannot pair
    // the old date with the new time. Each call uses up a sequence number, so call this once for
    // each record sent.
    const QDateTime now = EventLoop::current().now();
    return ebpRecords().write(QStringLiteral("Head"),
                              {{QStringLiteral("Type"), type},
                               {QStringLiteral("Seq"), GetSeqNum()},
                               {QStringLiteral("Date"), yymmdd(now.date())},
                               {QStringLiteral("Time"), now.time().toString(QStringLiteral("HHmm"))},
                               {QStringLiteral("Room"), room}},
                              0);
}

bool ParseEBPClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        sendGuest(QStringLiteral("61"), false, piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        sendGuest(QStringLiteral("62"), false, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        // Missing flags count as "N". A sharer's check-out without a swap sends nothing, yet the
        // action is still reported as handled.
        const QString share = attr(QStringLiteral("GuestShareflag"));
        const QString swap = attr(QStringLiteral("SwapFlag"));
        // A guest who shares the room leaves it to the others unless the
        // room is swapped.
        if ((share.isEmpty() ? QStringLiteral("N") : share) == QLatin1String("N")
            || (swap.isEmpty() ? QStringLiteral("N") : swap) == QLatin1String("Y"))
            sendGuest(QStringLiteral("60"), true, piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        sendRoomEquipment(piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        sendWakeup(QStringLiteral("65"), piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        sendWakeup(QStringLiteral("66"), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseEBPClass::sendGuest(const QString &type, bool checkOut, qint32 &piResult)
{
    const QDate today = EventLoop::current().now().date();
    QHash<QString, QString> values;
    if (checkOut) {
        // A check-out uses the same body as a check-in but fills it with neutral values: today as
        // both arrival and departure, language "000" and no VIP mark. The guest's name is not
        // passed.
        values = {{QStringLiteral("Arrival"), yymmdd(today)},
                  {QStringLiteral("Departure"), yymmdd(today)},
                  {QStringLiteral("Lang"), QStringLiteral("000")},
                  {QStringLiteral("Vip"), QStringLiteral("0")}};
    } else {
        QString name = attr(QStringLiteral("GuestFormattedname"));
        if (!HasValue(Variant(name)))
            name = attr(QStringLiteral("GuestName"));
        // The single blank gives the name field a value even when neither form of the name has
        // one.
        if (!HasValue(Variant(name)))
            name = QStringLiteral(" ");
        // These characters mean something to the switch's display.
        for (const QChar c : {u'*', u'#', u'/', u'\\'})
            name.replace(c, u' ');
        QString arrival = attr(QStringLiteral("GuestArrival"));
        if (!HasValue(Variant(arrival)))
            arrival = yymmdd(today);
        // The default stay of seven days counts from today, not from the arrival: with no
        // departure given on 240305, "240312" is sent whatever the arrival says.
        QString departure = attr(QStringLiteral("GuestDeparture"));
        if (!HasValue(Variant(departure)))
            departure = yymmdd(today.addDays(7));
        // Only the first character of the code decides, and the switch gets a plain yes or no: "2"
        // gives "1", while "0", "01" or an empty code give "0".
        const QString vip = vipCode(attr(QStringLiteral("GuestVip"))).trimmed();
        values
            = {{QStringLiteral("Name"), name},
               {QStringLiteral("Arrival"), arrival},
               {QStringLiteral("Departure"), departure},
               {QStringLiteral("Lang"), langCode(attr(QStringLiteral("GuestLanguage"))).trimmed()},
               {QStringLiteral("Vip"), !vip.isEmpty() && vip.at(0) > u'0' ? QStringLiteral("1") : QStringLiteral("0")}};
    }
    sendRecord(head(type, attr(QStringLiteral("RoomNum"))) + ebpRecords().write(QStringLiteral("Guest"), values, 0),
               piResult);
}

void ParseEBPClass::sendRoomEquipment(qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    const QString service = attr(QStringLiteral("ClassofService"));
    // Each attribute with a real value sends a record of its own, with its own sequence number, so
    // one action can send up to three. For service and lamp the state lies in the record type
    // itself and the head is the whole record: service 0 is 67 and any other 68, lamp 1 is 63 and
    // any other 64.
    if (realValue(service))
        sendRecord(head(flagNumber(service, QStringLiteral("ClassofService")) == 0 ? QStringLiteral("67")
                                                                                      : QStringLiteral("68"),
                        room),
                   piResult);
    const QString lamp = attr(QStringLiteral("MessageLightstatus"));
    if (realValue(lamp))
        sendRecord(head(flagNumber(lamp, QStringLiteral("MessageLightstatus")) == 1 ? QStringLiteral("63")
                                                                                       : QStringLiteral("64"),
                        room),
                   piResult);
    const QString dnd = attr(QStringLiteral("DoNotdisturb"));
    if (realValue(dnd)) {
        // Do-not-disturb has one type for both states, so the state goes into the body: 0 writes
        // "11", any other number "10".
        const bool off = flagNumber(dnd, QStringLiteral("DoNotdisturb")) == 0;
        sendRecord(
            head(QStringLiteral("69"), room)
                + ebpRecords().write(QStringLiteral("DoNotDisturb"),
                                     {{QStringLiteral("Dnd"), off ? QStringLiteral("11") : QStringLiteral("10")}}, 0),
            piResult);
    }
}

void ParseEBPClass::sendWakeup(const QString &type, qint32 &piResult)
{
    // The time is expected as hhnnss: "063000" gives hour 06 and minute 30, and the seconds are
    // dropped. The body holds no date; the one in the head is the day of sending.
    const QString time = attr(QStringLiteral("Time"));
    sendRecord(head(type, attr(QStringLiteral("RoomNum")))
                   + ebpRecords().write(
                       QStringLiteral("Wakeup"),
                       {{QStringLiteral("Hour"), time.mid(0, 2)}, {QStringLiteral("Minute"), time.mid(2, 2)}}, 0),
               piResult);
}

QString ParseEBPClass::GetCharge(const QString &record, qint32 position, qint32 length)
{
    const QString field = at(record, position, length).trimmed();
    QString charge = field;
    // Dropping the point turns the amount into hundredths, provided two decimals follow: "0012.50"
    // becomes "001250" and then "1250". Further decimals are cut off, not rounded. A field without
    // a point is logged and keeps its digits.
    const qsizetype point = field.indexOf(u'.');
    if (point >= 0) {
        charge = field.left(point) + field.mid(point + 1, 2);
    } else {
        monitor(MonErrMsg, QStringLiteral("ParseEBPClass/GetCharge/ decimal point not found") + field);
    }
    charge = TrimLeadZeros(charge);
    // An amount made up of zeros is empty once they are trimmed, so "0" is put back to keep
    // TotalAmount a number.
    return charge.isEmpty() ? QStringLiteral("0") : charge;
}

QString ParseEBPClass::nextDate(const QString &time)
{
    const QDate today = EventLoop::current().now().date();
    // Both times must be six digits, as only then does comparing text give the order of time. At
    // 221500 an order for "063000" is already past and falls on tomorrow; one for "230000" stays
    // today, and so does an equal time.
    return time < GetTimeHhnnss() ? yymmdd(today.addDays(1)) : yymmdd(today);
}

void ParseEBPClass::receiveRecord(const QString &record)
{
    const QString code = record.left(2);
    if (code == QLatin1String("00")) {
        receiveCharge(record);
    } else if (code == QLatin1String("40") || code == QLatin1String("41") || code == QLatin1String("42")) {
        receiveWakeup(code, record);
    } else if (code == QLatin1String("50")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        // Leading zeros stay in the room number here, since the field is only trimmed: "0101" is
        // raised as "0101".
        action.setMember(QStringLiteral("RoomNum"), at(record, 20, 4).trimmed());
        action.setMember(QStringLiteral("RoomStatus"), at(record, 83, 4).trimmed());
        raiseAction(action);
    } else if (!ignoredTypes().contains(code)) {
        monitor(MonMessLvl3, QStringLiteral("Record not supported."));
    }
}

void ParseEBPClass::receiveCharge(const QString &record)
{
    // With the option at "1" the dialed number is four characters longer, 24 instead of 20, and
    // the call type, amount and route behind it move by the same four: 62 to 66, 92 to 96 and 106
    // to 110. Change these positions together.
    const bool cil3 = option(QStringLiteral("_UseCLI3Charge")) == QLatin1String("1");
    const QString typeField = at(record, cil3 ? 66 : 62, 1);
    const QChar callType = typeField.isEmpty() ? QChar() : typeField.at(0);
    // Records of other call types are dropped without a line. A record too short to have the type
    // field at all ends here too, as the null character is in neither range.
    if (!((callType >= u'a' && callType <= u'l') || (callType >= u'1' && callType <= u'8')))
        return;
    // A record cut short would post a charge of nothing.
    const qint32 chargeEnd = cil3 ? 106 : 102;
    if (record.size() < chargeEnd) {
        monitor(MonMessLvl2, QStringLiteral("ParseEBPClass/Received/ - Charge record too short (")
                                 + QString::number(record.size()) + QStringLiteral(" of ") + QString::number(chargeEnd)
                                 + QStringLiteral(" characters):\"") + record + u'"');
        return;
    }
    QString room = at(record, 20, 4).trimmed();
    if (cil3 && at(record, 94, 1) == QLatin1String("n"))
        room = at(record, 145, 20).trimmed();
    // This asks for exactly "0", not merely for anything but "1": with another value the short
    // positions apply but the account code is left alone. An account code, when present, replaces
    // the extension as the room to be charged.
    if (option(QStringLiteral("_UseCLI3Charge")) == QLatin1String("0")
        && option(QStringLiteral("_AccountCode_Usage")) == QLatin1String("1")) {
        const QString account = at(record, 64, 15).trimmed();
        if (!account.isEmpty())
            room = account;
    }
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), room);
    action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 8, 10, 12, true, QString()));
    action.setMember(QStringLiteral("Time"), at(record, 15, 4) + QStringLiteral("00"));
    const QString duration = at(record, 25, 5).trimmed();
    // Only a full field of five has the single-digit hour that a leading zero completes to hhnnss:
    // "10230" becomes "010230", one hour, two minutes and 30 seconds. With a shorter field the
    // action goes out without a duration.
    if (duration.size() > 4)
        action.setMember(QStringLiteral("Duration"), QStringLiteral("0") + duration);
    const QString pulses = at(record, 31, 4).trimmed();
    bool numeric = false;
    pulses.toLongLong(&numeric);
    // Text that is not a number counts as no pulses instead of reaching the action: "0012" gives
    // "12", while "0000", blanks or letters all give "0".
    const QString meter = numeric ? TrimLeadZeros(pulses) : QString();
    action.setMember(QStringLiteral("MeterPulse"), meter.isEmpty() ? QStringLiteral("0") : meter);
    action.setMember(QStringLiteral("DialedDigits"), at(record, 41, cil3 ? 24 : 20).trimmed());
    action.setMember(QStringLiteral("PostRoute"), at(record, cil3 ? 110 : 106, 4).trimmed());
    action.setMember(QStringLiteral("TotalAmount"), GetCharge(record, cil3 ? 96 : 92, 11));
    action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    raiseAction(action, QStringLiteral("Rec(00)"));
}

void ParseEBPClass::receiveWakeup(const QString &code, const QString &record)
{
    const QString room = at(record, 20, 4).trimmed();
    // The switch sends hours and minutes only; the added seconds bring the time to the six digits
    // nextDate compares.
    const QString time = at(record, 88, 4) + QStringLiteral("00");
    const QString mark = at(record, 93, 1);
    if (code == QLatin1String("40")) {
        const qint32 setter = mark == QLatin1String("0") ? 1 : mark == QLatin1String("1") ? 2 : 0;
        if ((numberOption(QStringLiteral("_IgnoreWakeupOrder"), std::nullopt) & setter) == 0) {
            monitor(MonMessLvl3, QStringLiteral("Wakeup order from telephone system ignored."));
            return;
        }
        ActionRecord action = inAction(QStringLiteral("WakeupSet"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("Time"), time);
        // Orders and their clearing take the date from nextDate, the next time the clock reaches
        // the hour, whereas the result below uses the date in the record because that call has
        // already taken place.
        action.setMember(QStringLiteral("Date"), nextDate(time));
        raiseAction(action, QStringLiteral("Rec(40)"));
    } else if (code == QLatin1String("41")) {
        ActionRecord action = inAction(QStringLiteral("WakeupResult"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 8, 10, 12, true, QString()));
        action.setMember(QStringLiteral("Time"), time);
        // Both marks 0 and 1 count as answered; any other mark, or a record that ends before it,
        // is reported as NR.
        action.setMember(QStringLiteral("AnswerStat"), mark == QLatin1String("0") || mark == QLatin1String("1")
                                                           ? QStringLiteral("OK")
                                                           : QStringLiteral("NR"));
        raiseAction(action, QStringLiteral("Rec(41)"));
    } else {
        ActionRecord action = inAction(QStringLiteral("WakeupClear"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("Time"), time);
        // The same rule as for the set makes the two agree: an order for 06:30 made at 22:00 on
        // the 4th gets the 5th, and a clear at 05:00 on the 5th gets the 5th too.
        action.setMember(QStringLiteral("Date"), nextDate(time));
        raiseAction(action, QStringLiteral("Rec(42)"));
    }
}

} // namespace qor
