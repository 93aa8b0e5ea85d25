// The Prodac pay-TV driver.
#include "drivers/paytv/ParseProdacClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/PpcDriverTable.h"
#include "layers/BillDisplayChecks.h"
#include "monitor/MonLineTags.h"

#include <cmath>

namespace qor {

namespace {

// The priority of the answers the driver puts into its own send road.
constexpr qint32 AnswerPriority = 4;
// The most lines a message text gives, and the width of one line.
constexpr qint32 MaxMessageLines = 10;
// Lines are cut at 38 although their field in the record is 40 wide, so each line ends with at
// least two blanks.
constexpr qint32 MessageLineWidth = 38;
// DataResync request type of the system's resynchronisation request.
constexpr qint32 ResyncRequestType = 40;

// Built on the first call and shared by all instances of the driver.
const DriverTable &ppcTable()
{
    static const DriverTable table(QStringLiteral("PPC"), data::PpcDriverTable, data::PpcDriverTableSize);
    return table;
}

DriverProfile prodacProfile()
{
    return PayTvAnsweringProfile(QStringLiteral("ParseProdacClass"), QStringLiteral("2.8"));
}

// Today as the device writes dates, "dd.mm.yyyy".
QString DevDate()
{
    const QString d = GetDateYyyymmdd();
    // Without a usable date the field still gets a text of ten characters, so the fields behind it
    // keep their places.
    if (d.size() != 8)
        return QStringLiteral("31.12.2099");
    // "20240315" becomes "15.03.2024".
    return d.mid(6, 2) + u'.' + d.mid(4, 2) + u'.' + d.left(4);
}

// The current time as the device writes it, "hh:mm".
QString DevTime()
{
    const QString t = GetTimeHhnnss();
    // As with the date, the fallback keeps the field at its five characters. Normally "073015"
    // becomes "07:30".
    if (t.size() != 6)
        return QStringLiteral("12:00");
    return t.left(2) + u':' + t.mid(2, 2);
}

// This and Right() fix the fill to a blank. The device finds fields by position, so each value in
// a record has to go through one of them or have a fixed length of its own.
QString Left(const QString &text, qint32 width)
{
    return AlignLeft(text, QStringLiteral(" "), width, true);
}

QString Right(const QString &text, qint32 width)
{
    return AlignRight(text, QStringLiteral(" "), width, true);
}

QString Text(const ActionRecord &record, const char *name)
{
    return GetRecAttr(record, QString::fromLatin1(name)).toString();
}

// Applied to names and item descriptions, so that control characters in free text do not reach the
// record.
QString CleanText(const QString &text)
{
    return ReplaceCtrlChars(text, 32, QStringLiteral("."));
}

// A number text with "." or "," as its decimal separator.
double NumberOf(const QString &text)
{
    // "12,50" gives 12.5. A text that cannot be read gives 0, and so does one with a thousands
    // mark: "1.234,50" turns into "1.234.50".
    QString t = text.trimmed();
    t.replace(u',', u'.');
    return t.toDouble();
}

// An empty text is not a number here, and a sign is not accepted; a caller that allows a minus has
// to take it off first.
bool IsDigitsText(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// A Tvright or VideoRight as a number: trimmed, one leading "*" removed;
// the fallback when it has no value.
qint32 RightValue(const Variant &value, qint32 fallback)
{
    if (!HasValue(value))
        return fallback;
    // "*3" gives 3. A value that is present but not numeric gives 0, not the fallback.
    return StripStar(value).toString().trimmed().toInt();
}

// The day, month and year of a device date "dd.mm.yyyy" at the position as
// "yymmdd".
QString DeviceDateYymmdd(const QString &record, qint32 position)
{
    // Positions count from 1, while mid() counts from 0. For "5315.03.2024" and position 3 the
    // parts are "24", "03" and "15", giving "240315".
    const qint32 p = position - 1;
    return record.mid(p + 8, 2) + record.mid(p + 3, 2) + record.mid(p, 2);
}

// The hour and minute of a device time "hh:mm" at the position as "hhnn00".
QString DeviceTimeHhnnss(const QString &record, qint32 position)
{
    // "07:30" becomes "073000"; the device gives no seconds.
    const qint32 p = position - 1;
    return record.mid(p, 2) + record.mid(p + 3, 2) + QStringLiteral("00");
}

} // namespace

ParseProdacClass::ParseProdacClass(QObject *parent) : DeviceDriverClass(prodacProfile(), ppcTable(), parent) {}

ParseProdacClass::~ParseProdacClass() = default;

// Settles the variant first, since the wake-up flags after it depend on it, and then the values
// that the bill and guest fields use.
void ParseProdacClass::initOptions()
{
    const qint32 recordType = numberOption(QStringLiteral("_Wakeup_RecordType"), std::nullopt);
    const qint32 dateForm = numberOption(QStringLiteral("_Wakeup_Date"), std::nullopt);
    const QString acceptResults = option(QStringLiteral("_Accept_WakeupResults"));
    // "CI2" must match exactly, while "PLV" needs only to begin the name. Any other name runs as
    // Prodac.
    if (m_fktLogo == QLatin1String("CI2"))
        m_variant = Ciscom;
    else if (m_fktLogo.startsWith(QLatin1String("PLV")))
        m_variant = PLabor;
    else
        m_variant = Prodac;
    // Only the Prodac variant can turn wake-up results off; for the others the option has no
    // effect.
    m_noWakeupResult = m_variant == Prodac && acceptResults == QLatin1String("N");
    // Chooses record 18 over 08 for wake-up calls: always for PLabor, never for Ciscom, and by the
    // option for Prodac.
    m_wakeupSetTime = m_variant == PLabor || (m_variant == Prodac && recordType == 1);
    // The year is left out of wake-up dates only for Prodac, unless the option is 1.
    m_wakeupDateLong = m_variant != Prodac || dateForm == 1;
    const QString multiply = plainOption(QStringLiteral("BillViewMultiply"));
    // Bill amounts are multiplied by this on the way out, and the check-out balance is divided by
    // it on the way in. Both directions must use the same value.
    m_billViewMultiply = HasNumber(multiply, false) ? NumberOf(multiply) : AmountToMinor(1);
    m_guestNumSelector = option(QStringLiteral("_GuestNumSelector"));
}

// Answers the named conditions from the members that initOptions() sets, so it depends on that
// having run. An unknown name is false.
bool ParseProdacClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("PLabor"))
        return m_variant == PLabor;
    // False only for Ciscom without an explicit "Y" in the selector.
    if (name == QLatin1String("RoomOldNum"))
        return m_variant != Ciscom || m_guestNumSelector == QLatin1String("Y");
    if (name == QLatin1String("WakeupResults"))
        return !m_noWakeupResult;
    return false;
}

QString ParseProdacClass::guestField(const QString &guestNum, const QString &roomNum) const
{
    // With an explicit "N", Ciscom gets the room number in the guest field. An empty selector
    // keeps the guest number, though other tests in this class treat everything but "Y" alike.
    if (m_variant == Ciscom && m_guestNumSelector == QLatin1String("N"))
        return Right(roomNum, 7);
    return Right(guestNum, 7);
}

// The position counts from 1. An empty record yields a single blank and not an empty room.
QString ParseProdacClass::roomFromDevice(const QString &record, qint32 position, qint32 length) const
{
    if (record.isEmpty())
        return QStringLiteral(" ");
    try {
        const bool cut = option(QStringLiteral("_RoomNum_LeadingZeros")) == QLatin1String("R");
        return GetField(record, position, length, cut);
    } catch (const RaisedError &) {
        // A field that GetField() rejects is taken as it stands, trimmed, so an odd room number
        // does not stop the whole record from being handled.
        return record.mid(position - 1, length).trimmed();
    }
}

QString ParseProdacClass::formatBillAmount(const Variant &amount) const
{
    QString text = amount.toString();
    // Only a numeric amount is scaled: 12.5 with a multiplier of 100 becomes "1250.00". Any other
    // text goes to the formatting unchanged.
    if (HasNumber(amount, true))
        text = QString::number(NumberOf(text) * m_billViewMultiply, 'f', 2);
    return FormatAmount(text, QStringLiteral("#0.00"), 8, QStringLiteral("."));
}

QString ParseProdacClass::FormatDepDate(const QString &departure)
{
    const QString d = departure.trimmed();
    // A departure shorter than yymmdd counts as unknown and gets a date far ahead. Otherwise
    // "240315" becomes "15.03.2024", always in the 2000s.
    if (d.size() <= 5)
        return QStringLiteral("31.12.2099");
    return d.mid(4, 2) + u'.' + d.mid(2, 2) + QStringLiteral(".20") + d.left(2);
}

// Actions with names and texts are read in the device's code page, so that
// the records carry the device's characters.
bool ParseProdacClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        sendGuestRecord(QStringLiteral("21"), outAction(action), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord guest = outAction(action);
        // An old room number marks a move, which has its own short record: old room, guest, new
        // room, and no date. All other changes resend the full guest data as type 31, in the
        // layout of the check-in.
        if (HasText(GetRecAttr(guest, QStringLiteral("RoomOldNum"))))
            sendRecord(QStringLiteral("22") + Right(Text(guest, "RoomOldNum"), 4) + Right(Text(guest, "GuestNum"), 7)
                           + Right(Text(guest, "RoomNum"), 4),
                       piResult);
        else
            sendGuestRecord(QStringLiteral("31"), guest, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        // The result is ignored on purpose of the flow: a check-out held back by its swap or share
        // flag still counts as handled. The bill below, in contrast, passes its result on.
        sendGuestOut(outAction(action), piResult);
    } else if (action == QLatin1String("GuestRemoteChko")) {
        const ActionRecord answer = outAction(action);
        const QString room = Left(Text(answer, "RoomNum"), 4);
        const QString guest = Right(Text(answer, "GuestNum"), 7);
        // A granted remote check-out is written as an ordinary check-out record. A refusal is a 17
        // that ends in 62, the type of the device's request, with hour and minute without a colon.
        if (Text(answer, "AnswerStat") == QLatin1String("OK")) {
            sendRecord(QStringLiteral("12") + DevDate() + room + guest, piResult);
        } else {
            const QString time = Text(answer, "Time");
            sendRecord(QStringLiteral("17") + DevDate() + room + guest + Right(time.left(2), 2)
                           + Right(time.mid(2, 2), 2) + QStringLiteral("62"),
                       piResult);
        }
    } else if (action == QLatin1String("GuestBillBalance")) {
        return sendBill(outAction(action), piResult);
    } else if (action == QLatin1String("GuestMess")) {
        const ActionRecord message = outAction(action);
        const QString text = Text(message, "MessageText");
        // A message without text sends nothing and still counts as handled.
        if (!text.isEmpty())
            sendMessageLines(text, Text(message, "Time"),
                             QStringLiteral("34") + DevDate() + Left(Text(message, "RoomNum"), 4)
                                 + guestField(Text(message, "GuestNum"), Text(message, "RoomNum")),
                             piResult);
    } else if (action == QLatin1String("GuestMessText")) {
        // The other variants had their "no message" answer in receiveRecord() as soon as they
        // asked, so a text list is only sent to PLabor.
        if (m_variant == PLabor)
            sendMessText(outAction(action), piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        sendWakeup(outAction(action), piResult);
    } else if (action == QLatin1String("DataresyncStart")) {
        // Start and end of a resynchronisation are the same record type and differ in the last
        // digit, 1 or 0.
        sendRecord(QStringLiteral("411"), piResult);
    } else if (action == QLatin1String("DataresyncEnd")) {
        sendRecord(QStringLiteral("410"), piResult);
    } else if (action != QLatin1String("RoomEquipment")) {
        // PostAnswer and unknown actions: nothing is sent and nothing kept.
        return false;
    }
    // RoomEquipment also arrives here: it is accepted although no record is sent for it.
    return true;
}

// Builds the common record for check-in (21) and data change (31). The fields are joined without
// separators, so their order and widths are the format.
void ParseProdacClass::sendGuestRecord(const QString &type, const ActionRecord &guest, qint32 &piResult)
{
    QString name = Text(guest, "GuestFormattedname");
    if (name.isEmpty())
        name = Text(guest, "GuestName");
    if (name.isEmpty())
        name = QStringLiteral(" ");
    // A guest without rights counts as video 2 and TV 3, which sets all five flags below.
    const qint32 video = RightValue(GetRecAttr(guest, QStringLiteral("VideoRight")), 2);
    const qint32 tv = RightValue(GetRecAttr(guest, QStringLiteral("Tvright")), 3);
    // Five flags: the first needs video 2, the next two are fixed, the fourth needs TV 2 or 3 and
    // the fifth TV 3. Video 0 with TV 2 gives "01110".
    const QString rights = QString(video == 2 ? u'1' : u'0') + QStringLiteral("11")
                           + QChar(tv == 2 || tv == 3 ? u'1' : u'0') + QChar(tv == 3 ? u'1' : u'0');
    // Both fillers are four characters long, so the language behind them stays in its place for
    // Ciscom too.
    const QString filler
        = m_variant == Ciscom ? QStringLiteral("00") + QChar(0x99) + QChar(0x99) : QStringLiteral("0000");
    const QString room = Text(guest, "RoomNum");
    sendRecord(type + DevDate() + Left(room, 4) + guestField(Text(guest, "GuestNum"), room) + Left(CleanText(name), 40)
                   + Left(FormatDepDate(Text(guest, "GuestDeparture")), 10) + rights + filler
                   + Left(langCode(Text(guest, "GuestLanguage")), 1),
               piResult);
}

// Returns true only when a check-out record was sent.
bool ParseProdacClass::sendGuestOut(const ActionRecord &guest, qint32 &piResult)
{
    const QString swap = DefaultIfEmpty(Text(guest, "SwapFlag"), QStringLiteral("N"));
    QString share = DefaultIfEmpty(Text(guest, "GuestShareflag"), QStringLiteral("N"));
    // The share flag counts only for Ciscom without "Y" in the selector. Everywhere else it is
    // overruled, and each sharing guest is checked out on his own.
    if (!(m_variant == Ciscom && m_guestNumSelector != QLatin1String("Y")))
        share = QStringLiteral("N");
    if (swap != QLatin1String("N") || share != QLatin1String("N"))
        return false;
    const QString room = Text(guest, "RoomNum");
    sendRecord(QStringLiteral("12") + DevDate() + Left(room, 4) + guestField(Text(guest, "GuestNum"), room), piResult);
    return true;
}

// Sends one 23 record per item and then the balance. False means that no part of the bill was
// sent; the reason is in the monitor.
bool ParseProdacClass::sendBill(const ActionRecord &bill, qint32 &piResult)
{
    const QString status = DefaultIfEmpty(Text(bill, "AnswerStat"), QStringLiteral("OK"));
    if (status != QLatin1String("OK")) {
        monitor(MonMessLvl2, QStringLiteral("Bill display not possible - request unsuccessfull."));
        return false;
    }
    // Checked before the first item goes out, because an amount too long for its nine characters
    // would otherwise show up in the middle of a bill.
    if (CheckBillAmountLen(bill, 9, 9, m_billViewMultiply, true, true, 2, true, true)) {
        monitor(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded."));
        return false;
    }
    const QString room = Left(Text(bill, "RoomNum"), 4);
    const QString guest = Right(Text(bill, "GuestNum"), 7);
    const QList<ActionRecord> items = bill.itemList(QStringLiteral("GuestBillItem")).value_or(QList<ActionRecord>());
    for (const ActionRecord &item : items) {
        const Variant amount = GetRecAttr(item, QStringLiteral("ItemAmount"));
        // An item without an amount is passed over, while the balance further down is still sent
        // as the bill states it.
        if (!HasValue(amount))
            continue;
        QString date = DevDate();
        const QString itemDate = Text(item, "Date");
        // The item date has no century, so it is borrowed from today's date: "240309" on
        // 15.03.2024 takes the "20" and gives "09.03.2024". An item without a six-character date
        // keeps today's.
        if (itemDate.size() == 6)
            date = itemDate.mid(4, 2) + u'.' + itemDate.mid(2, 2) + u'.' + date.mid(6, 2) + itemDate.left(2);
        // The department shows only when the item asks for it; otherwise two blanks hold its
        // place.
        const QString department = Text(item, "ItemdisplayFlag").trimmed() == QLatin1String("1")
                                       ? Left(Text(item, "DepartmentCode"), 2)
                                       : QStringLiteral("  ");
        sendRecord(QStringLiteral("23") + date + room + guest + department
                       + Left(CleanText(Text(item, "ItemDescription")), 32) + Right(formatBillAmount(amount), 9),
                   piResult);
    }
    // The balance record closes the bill. Its amount is the bill's own figure, not a sum of the
    // items sent, and an empty bill consists of this record alone.
    sendRecord(QStringLiteral("33") + DevDate() + room + guest
                   + Right(formatBillAmount(GetRecAttr(bill, QStringLiteral("BalanceAmount"))), 9),
               piResult);
    return true;
}

// Splits a text into lines and sends each under the same head and time stamp. At least one record
// goes out, even for an empty text.
void ParseProdacClass::sendMessageLines(const QString &text, const QString &time, const QString &head, qint32 &piResult)
{
    // A time without seconds is replaced by the current time as a whole, as the stamp needs all
    // six digits: "073015" becomes "07:30:15".
    const QString t = time.size() >= 6 ? time : GetTimeHhnnss();
    const QString stamp = t.left(2) + u':' + t.mid(2, 2) + u':' + t.mid(4, 2);
    QString rest = text;
    // After ten records the rest of the text is dropped without notice, so at most 380 characters
    // are shown.
    for (qint32 line = 0; line < MaxMessageLines; ++line) {
        // The pair is looked for before the single marks, so that it counts as one break and not
        // as two with an empty line between them.
        qsizetype end = rest.indexOf(QLatin1String("\r\n"));
        qsizetype skip = 2;
        for (const QChar mark : {QChar(u'\r'), QChar(u'\n'), QChar(u'\f')}) {
            if (end >= 0)
                break;
            end = rest.indexOf(mark);
            skip = 1;
        }
        QString part;
        // When the break lies beyond 38 characters, the line is cut there and the break waits for
        // a later round: a line of 50 gives 38 and 12. A break right after the 38th character is
        // still consumed with its line, which avoids an empty record.
        if (end < 0 || end > MessageLineWidth) {
            part = rest.left(MessageLineWidth);
            rest = rest.mid(MessageLineWidth);
        } else {
            part = rest.left(end);
            rest = rest.mid(end + skip);
        }
        sendRecord(head + stamp + Left(part, 40), piResult);
        if (rest.isEmpty())
            break;
    }
}

void ParseProdacClass::sendMessText(const ActionRecord &messages, qint32 &piResult)
{
    const QList<ActionRecord> items
        = messages.itemList(QStringLiteral("GuestMessTextItem")).value_or(QList<ActionRecord>());
    const QString room = Text(messages, "RoomNum");
    const QString head = DevDate() + Left(room, 4) + guestField(Text(messages, "GuestNum"), room);
    // An empty list, or a single item without text, means there are no messages. The answer is
    // then a 17 ending in 54, as noMessageAnswer() writes it for the same request.
    if (items.isEmpty() || (items.size() == 1 && !HasValue(GetRecAttr(items.first(), QStringLiteral("MessageText"))))) {
        sendRecord(QStringLiteral("17") + head + DevTime() + QStringLiteral("54"), piResult);
        return;
    }
    for (const ActionRecord &item : items) {
        const QString text = Text(item, "MessageText");
        sendMessageLines(text.isEmpty() ? QStringLiteral(" ") : text, Text(item, "Time"), QStringLiteral("34") + head,
                         piResult);
    }
}

void ParseProdacClass::sendWakeup(const ActionRecord &wakeup, qint32 &piResult)
{
    const QString date = Text(wakeup, "Date");
    const QString time = Text(wakeup, "Time");
    // Both parts are needed to place the call. Without them the record is only reported in the
    // monitor, yet sendAction() still returns true.
    if (!HasText(date) || !HasText(time)) {
        monitor(MonErrMsg, QStringLiteral("Invalid date or time, record ignored."));
        return;
    }
    // For date "240315" and time "0730" the short form of type 08 is "0815.03", the room in four
    // characters and "07:30". The long form puts the year before the room.
    QString record
        = (m_wakeupSetTime ? QStringLiteral("18") : QStringLiteral("08")) + date.mid(4, 2) + u'.' + date.mid(2, 2);
    if (m_wakeupDateLong)
        record += u'.' + GetCentury() + date.left(2);
    record += Left(Text(wakeup, "RoomNum"), 4) + time.left(2) + u':' + time.mid(2, 2);
    sendRecord(record, piResult);
}

// Sorts a device record by its first two characters and either raises an action or queues an
// answer. The field helpers count positions from 1, the direct mid() calls from 0; keep this in
// mind when moving a field.
void ParseProdacClass::receiveRecord(const QString &record)
{
    QString guestText = record.mid(6, 7);
    // Ciscom fills guest numbers with zeros. They are removed before the number is aligned again,
    // so "0000123" becomes "    123".
    if (m_variant == Ciscom)
        guestText = TrimLeadZeros(guestText.trimmed());
    const QString guest = Right(guestText, 7);
    const QString type = record.left(2);

    // Type 71 is a room state for PLabor only; from the others it falls through to the end and is
    // ignored. The two types hold the room at different positions.
    if (type == QLatin1String("19") || (type == QLatin1String("71") && m_variant == PLabor)) {
        ActionRecord room = inAction(QStringLiteral("RoomEquipment"));
        const bool plabor = type == QLatin1String("71");
        SetRecAttr(room, QStringLiteral("RoomNum"), roomFromDevice(record, plabor ? 13 : 18, 4));
        SetRecAttr(room, QStringLiteral("RoomStatus"),
                   plabor ? GetFieldEx(record, 25, 2, true, true) : record.mid(25, 2).trimmed());
        raiseAction(room);
    } else if (type == QLatin1String("53") || type == QLatin1String("73")) {
        receiveCharge(record, guest);
    } else if (type == QLatin1String("54")) {
        // These variants are told at once that there is no message, and no action is raised.
        if (m_variant != PLabor) {
            queueRecord(noMessageAnswer(record, guest, QStringLiteral("54")), AnswerPriority);
            return;
        }
        ActionRecord request = inAction(QStringLiteral("GuestMessRequest"));
        SetRecAttr(request, QStringLiteral("RoomNum"), roomFromDevice(record, 3, 4));
        SetRecAttr(request, QStringLiteral("GuestNum"), TrimLeadZeros(record.mid(6, 7).trimmed()));
        SetRecAttr(request, QStringLiteral("RequestType"), QStringLiteral("0"));
        // The device waits for some reply, so if the request cannot be raised it gets the "no
        // message" answer in its place.
        try {
            raiseAction(request);
        } catch (const RaisedError &) {
            queueRecord(noMessageAnswer(record, guest, QStringLiteral("54")), AnswerPriority);
        }
    } else if (type == QLatin1String("56")) {
        // The device's request for the clock is answered by the driver itself, without raising an
        // action.
        queueRecord(QStringLiteral("06") + DevDate() + DevTime(), AnswerPriority);
    } else if (type == QLatin1String("58")) {
        // With results turned off, the device still gets an answer, a 17 ending in 58, but the
        // result goes no further.
        if (m_noWakeupResult) {
            queueRecord(noMessageAnswer(record, guest, QStringLiteral("58")), AnswerPriority);
            return;
        }
        ActionRecord result = inAction(QStringLiteral("WakeupResult"));
        // Year, month and day lie at positions 11, 6 and 3 of a "dd.mm.yyyy" date that starts
        // behind the type.
        SetRecAttr(result, QStringLiteral("Date"), ExtractYymmdd(record, 11, 6, 3, true, QString()));
        SetRecAttr(result, QStringLiteral("RoomNum"), roomFromDevice(record, 13, 4));
        SetRecAttr(result, QStringLiteral("Time"), ExtractHhnnss(record, 17, 20, 0));
        // PLabor has the status three characters further on. Only "0" means no reply; anything
        // else, a missing character included, is taken as answered.
        const QString status = record.mid(m_variant == PLabor ? 24 : 21, 1);
        SetRecAttr(result, QStringLiteral("AnswerStat"),
                   status == QLatin1String("0") ? QStringLiteral("NR") : QStringLiteral("OK"));
        raiseAction(result);
    } else if (type == QLatin1String("62")) {
        ActionRecord checkout = inAction(QStringLiteral("GuestRemoteChko"));
        SetRecAttr(checkout, QStringLiteral("RoomNum"), roomFromDevice(record, 3, 4));
        SetRecAttr(checkout, QStringLiteral("GuestNum"), guest.trimmed());
        QString digits = AmountToDigits(record.mid(13, 9), 2);
        // Undoes the factor applied to bill amounts: with a multiplier of 100, the digits "125000"
        // become "1250". A field that is not a number is passed on as it came.
        if (IsDigitsText(digits) || (digits.startsWith(u'-') && IsDigitsText(digits.mid(1))))
            digits = QString::number(RoundToIntegerOrOverflow<qint64>(digits.toDouble() / m_billViewMultiply));
        SetRecAttr(checkout, QStringLiteral("BalanceAmount"), DigitsToAmount(digits, 2));
        raiseAction(checkout);
    } else if (type == QLatin1String("63")) {
        ActionRecord request = inAction(QStringLiteral("GuestBillRequest"));
        SetRecAttr(request, QStringLiteral("RoomNum"), roomFromDevice(record, 3, 4));
        SetRecAttr(request, QStringLiteral("GuestNum"), guest.trimmed());
        raiseAction(request);
    } else if (type == QLatin1String("64")) {
        ActionRecord deleted = inAction(QStringLiteral("GuestMessDelete"));
        // In this record the guest number comes straight after the type, ahead of the date, so the
        // value cut out at the top does not fit. For Ciscom the field is left empty.
        SetRecAttr(deleted, QStringLiteral("GuestNum"), m_variant == Ciscom ? QString() : record.mid(2, 7).trimmed());
        // A date of "15.03.2024" at offset 9 gives "240315"; the time "07:30:15" follows directly
        // and loses its colons.
        SetRecAttr(deleted, QStringLiteral("Date"), record.mid(17, 2) + record.mid(12, 2) + record.mid(9, 2));
        SetRecAttr(deleted, QStringLiteral("Time"), record.mid(19, 2) + record.mid(22, 2) + record.mid(25, 2));
        SetRecAttr(deleted, QStringLiteral("RoomNum"), roomFromDevice(record, 28, 4));
        raiseAction(deleted);
    } else if (type == QLatin1String("91")) {
        ActionRecord resync = inAction(QStringLiteral("DataResync"));
        SetRecAttr(resync, QStringLiteral("Date"), GetDateYymmdd());
        SetRecAttr(resync, QStringLiteral("Time"), GetTimeHhnnss());
        SetRecAttr(resync, QStringLiteral("RequestType"), QString::number(ResyncRequestType));
        // Type 57, and 71 outside PLabor, are known and dropped silently; other unhandled types
        // leave a line in the monitor.
        raiseAction(resync);
    } else if (type != QLatin1String("57") && type != QLatin1String("71")) {
        monitor(MonMessLvl3, QStringLiteral("Received unsupported record."));
    }
}

// Turns a charge into a PostSimple. Type 53 has one layout, type 73 has two, depending on the
// variant, and each branch must also supply the time for the common end.
void ParseProdacClass::receiveCharge(const QString &record, const QString &guest)
{
    Q_UNUSED(guest);
    ActionRecord posting = inAction(QStringLiteral("PostSimple"));
    const QString date = DeviceDateYymmdd(record, 3);
    QString time;
    if (record.startsWith(QLatin1String("53"))) {
        // Ciscom's amount is one character longer, which moves the code behind it: it starts at
        // position 31 instead of 30.
        const qint32 width = m_variant == Ciscom ? 9 : 8;
        SetRecAttr(posting, QStringLiteral("RoomNum"), roomFromDevice(record, 13, 4));
        time = DeviceTimeHhnnss(record, 17);
        SetRecAttr(posting, QStringLiteral("TotalAmount"), AmountToDigits(record.mid(21, width), 2));
        const QString code = GetFieldEx(record, 22 + width, 2, false, false);
        SetRecAttr(posting, QStringLiteral("ClearText"), code);
        SetRecAttr(posting, QStringLiteral("SalesOutlet"), code);
        SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    } else if (m_variant == PLabor) {
        // For PLabor a 73 is a minibar posting: it names an article and carries no amount, hence
        // type "M" and not "C".
        SetRecAttr(posting, QStringLiteral("RoomNum"), roomFromDevice(record, 13, 4));
        time = DeviceTimeHhnnss(record, 17);
        SetRecAttr(posting, QStringLiteral("MinibarArtNum"), record.mid(24, 1));
        SetRecAttr(posting, QStringLiteral("MinibarArticle"), record.mid(25, 2).trimmed());
        SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("M"));
    } else {
        // Here the time comes before the room, the reverse of the two layouts above.
        time = DeviceTimeHhnnss(record, 13);
        SetRecAttr(posting, QStringLiteral("RoomNum"), roomFromDevice(record, 18, 4));
        SetRecAttr(posting, QStringLiteral("SalesOutlet"), record.mid(21, 5).trimmed());
        SetRecAttr(posting, QStringLiteral("ClearText"), record.mid(26, 32).trimmed());
        SetRecAttr(posting, QStringLiteral("TotalAmount"), AmountToDigits(record.mid(58, 9), 2));
        SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    }
    SetRecAttr(posting, QStringLiteral("Date"), checkedDate(date));
    SetRecAttr(posting, QStringLiteral("Time"), checkedTime(time));
    raiseAction(posting);
}

QString ParseProdacClass::noMessageAnswer(const QString &record, const QString &guest, const QString &code) const
{
    // Echoes the room as the device sent it, padded to four so that a short request does not shift
    // the fields behind. The code at the end repeats the type of the request being answered.
    return QStringLiteral("17") + DevDate() + record.mid(2, 4).leftJustified(4, u' ') + guest + DevTime() + code;
}

} // namespace qor
