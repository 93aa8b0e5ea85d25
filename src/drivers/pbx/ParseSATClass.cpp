// The SAT driver.
#include "drivers/pbx/ParseSATClass.h"

#include "actions/XmlLogicModule.h"
#include "core/CheckedArithmetic.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "monitor/MonLineTags.h"
#include "embedded/SatDriverTable.h"

namespace qor {

namespace {

// The DataResync request types GuestIn, RoomEquipment and GuestOut.
constexpr qint32 ResyncRequestType = 8 | 32 | 256;

// Built once on the first call and shared by all drivers of this class, since the constructor
// takes it by reference from here.
const DriverTable &satTable()
{
    static const DriverTable table(QStringLiteral("SAT"), data::SatDriverTable, data::SatDriverTableSize);
    return table;
}

DriverProfile satProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseSATClass");
    profile.version = QStringLiteral("1.5");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = false;
    return profile;
}

// Replaces an empty text and nothing else: a text of blanks is kept as it is.
QString orDefault(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

// Filler for the columns a record leaves unused, so that the fields behind them stay in place.
QString blanks(qint32 n)
{
    return QString(n, u' ');
}

// An empty text is refused explicitly, because the loop alone would accept it. recordDate() and
// recordTime() rely on this for fields missing from a short record.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// A field of the record trimmed, its leading zeros removed; "0" when empty.
QString amountField(const QString &record, qint32 position, qint32 length)
{
    const QString text = TrimLeadZeros(GetField(record, position, length));
    return text.isEmpty() ? QStringLiteral("0") : text;
}

} // namespace

ParseSATClass::ParseSATClass(QObject *parent) : DeviceDriverClass(satProfile(), satTable(), parent) {}

ParseSATClass::~ParseSATClass() = default;

// The mode is read in two ways: newProtocol() takes each value above 0 for the new layout of
// outgoing records, while receiveRecord() reads the additional incoming fields in mode 1 alone.
// Mode 2 thus writes the new layout but reads without those fields.
void ParseSATClass::initOptions()
{
    // A 16-bit mode: one beyond is the overflow error of the Init rather
    // than a mode that selects the new layout.
    m_protocolMode = FitOrOverflow<qint16>(numberOption(QStringLiteral("_ProtocolMode"), 0));
}

QString ParseSATClass::FormatDepartureDate(const QString &date)
{
    const QString text = date.isEmpty() ? QStringLiteral(" ") : date.trimmed();
    // Turns the parts round: "240315" is cut into "15", "03" and "24" and gives "15/03/24".
    if (text.size() > 5)
        return date.mid(4, 2) + u'/' + date.mid(2, 2) + u'/' + date.mid(0, 2);
    // The substitute has the same eight characters as a converted date, so the group and guest
    // numbers behind it keep their columns.
    return QStringLiteral("31/12/10");
}

// Pads the attribute with blanks on the right to its column width. A missing attribute becomes a
// blank field, not a gap.
QString ParseSATClass::field(const QString &name, qint32 width) const
{
    return AlignLeft(attr(name), QStringLiteral(" "), width, true);
}

// The formatted name takes precedence, then the plain one, then a blank. Upper case is applied
// before the alignment to 30 characters because it can lengthen a text: "ß" becomes "SS".
QString ParseSATClass::guestName() const
{
    QString name = attr(QStringLiteral("GuestFormattedname"));
    if (name.isEmpty())
        name = attr(QStringLiteral("GuestName"));
    return AlignLeft(orDefault(name, QStringLiteral(" ")).toUpper(), QStringLiteral(" "), 30, true);
}

// Two characters, the language and then the VIP code. A VIP code of "0" is written as a blank, the
// same as no code.
QString ParseSATClass::guestCodes() const
{
    const QString language = AlignLeft(langCode(attr(QStringLiteral("GuestLanguage"))), QStringLiteral(" "), 1, true);
    QString vip = vipCode(attr(QStringLiteral("GuestVip")));
    if (vip == QLatin1String("0"))
        vip = QStringLiteral(" ");
    return language + AlignLeft(vip, QStringLiteral(" "), 1, true);
}

// Both branches yield eight characters, so the old layout has blanks where the new one has the
// date.
QString ParseSATClass::departure() const
{
    return newProtocol() ? FormatDepartureDate(attr(QStringLiteral("GuestDeparture"))) : blanks(8);
}

double ParseSATClass::numberAttr(const QString &name) const
{
    return flagNumber(attr(name), name);
}

// The code says whether the number is switched on ("08") or off ("98"). Number 4711 switched on in
// room 101 gives "08", "101" with two blanks, then "4711" with one blank.
void ParseSATClass::SendEquipmentRecord(bool on, const QString &room, const QString &number, qint32 &piResult)
{
    sendRecord((on ? QStringLiteral("08") : QStringLiteral("98")) + AlignLeft(room, QStringLiteral(" "), 5, true)
                   + AlignLeft(number, QStringLiteral(" "), 5, true),
               piResult);
}

// Walks through the numbers attached to a room and sends at most one record for each. The prefix
// chooses the attributes: empty reads EquipmentNumber, "Old" reads EquipmentOldNumber, and
// likewise for pool and status. The callback holds the rule of the action: true switches on, false
// switches off, and no value leaves the number alone.
void ParseSATClass::sendEquipment(const QString &prefix, const QString &room, qint32 &piResult,
                                  const std::function<std::optional<bool>(qint32 status)> &onFor)
{
    const QString base = QStringLiteral("Equipment") + prefix;
    for (const EquipmentEntry &entry :
         equipmentEntries(attr(base + QStringLiteral("Number")), attr(base + QStringLiteral("PoolId")),
                          attr(base + QStringLiteral("Status")), true)) {
        // The condition tests whether the callback gave an answer, not what the answer is. An
        // answer of false enters the branch and sends the "98" record.
        if (const std::optional<bool> on = onFor(entry.status))
            SendEquipmentRecord(*on, room, entry.number, piResult);
    }
}

bool ParseSATClass::sendAction(const QString &action, qint32 &piResult)
{
    // Padded for the two wake-up records built in this method. The other handlers read the room
    // again for themselves, as they also need it unpadded or in another place.
    const QString room = field(QStringLiteral("RoomNum"), 5);
    if (action == QLatin1String("GuestIn")) {
        sendGuestIn(piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        sendGuestdataChange(piResult);
    } else if (action == QLatin1String("GuestOut")) {
        sendGuestOut(piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        sendRoomEquipment(piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        const QString time = attr(QStringLiteral("Time"));
        // The switch takes hours and minutes with a colon, so "073000" goes out as "07:30" and the
        // seconds are dropped.
        sendRecord(QStringLiteral("11") + room + time.mid(0, 2) + u':' + time.mid(2, 2), piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        sendRecord(QStringLiteral("12") + room, piResult);
    } else if (action == QLatin1String("DataresyncEnd")) {
        sendRecord(QStringLiteral("16"), piResult);
    } else {
        return false;
    }
    return true;
}

// Sends the guest record first and the direct-dial numbers after it. With values that fit their
// widths, a record without swap has the code in columns 1 to 2, room 3 to 7, name 8 to 37,
// language and VIP 38 to 39, departure 40 to 47, group 48 to 54 and guest number 55 to 61. The new
// layout adds ten more characters, 71 in all.
void ParseSATClass::sendGuestIn(qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    const QString swap = orDefault(attr(QStringLiteral("SwapFlag")), QStringLiteral("N"));
    const QString share = orDefault(attr(QStringLiteral("GuestShareflag")), QStringLiteral("N"));
    QString record = (swap == QLatin1String("N") ? QStringLiteral("03") : QStringLiteral("06"))
                     + AlignLeft(room, QStringLiteral(" "), 5, true) + guestName() + guestCodes() + departure();
    // The swap form has 16 more columns between the departure and the group number, which moves
    // everything behind them to the right.
    if (swap == QLatin1String("Y"))
        record += blanks(16);
    record += AlignLeft(orDefault(attr(QStringLiteral("GuestGroupNum")), QStringLiteral(" ")), QStringLiteral(" "), 7,
                        true)
              + field(QStringLiteral("GuestNum"), 7);
    // The tail of the new layout: eight blanks, a fixed "O", and a last character that is "O" for
    // a shared room and "N" for a room with one guest.
    if (newProtocol())
        record += blanks(8) + u'O' + (share != QLatin1String("N") ? u'O' : u'N');
    sendRecord(record, piResult);
    sendEquipment(QString(), room, piResult, [](qint32 status) -> std::optional<bool> {
        // A check-in switches on the numbers of status 1, 2 and 3. Status 0, which other actions
        // use to switch off, sends nothing here.
        if (status >= 1 && status <= 3)
            return true;
        return std::nullopt;
    });
}

// Covers both a plain change and a room move, told apart by the old room number. In a move, the
// numbers of the old room are dealt with first, then the guest record goes out, then the numbers
// of the new room.
void ParseSATClass::sendGuestdataChange(qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    const QString oldRoom = attr(QStringLiteral("RoomOldNum"));
    const QString share = orDefault(attr(QStringLiteral("GuestShareflag")), QStringLiteral("N"));
    const bool move = HasText(Variant(oldRoom));
    if (move) {
        sendEquipment(QStringLiteral("Old"), oldRoom, piResult, [](qint32 status) -> std::optional<bool> {
            // In the old room, status 0 and 3 switch the number off and status 2 switches it on.
            // Any other status sends nothing.
            if (status == 0 || status == 3)
                return false;
            if (status == 2)
                return true;
            return std::nullopt;
        });
    }
    QString record = QStringLiteral("04") + AlignLeft(room, QStringLiteral(" "), 5, true) + guestName() + guestCodes()
                     + departure();
    // Five characters in each of the three cases: the old room in a move, the room itself again in
    // the new layout, blanks in the old one. The group number behind them therefore starts in the
    // same column.
    if (move)
        record += AlignLeft(oldRoom, QStringLiteral(" "), 5, true);
    else if (newProtocol())
        record += AlignLeft(room, QStringLiteral(" "), 5, true);
    else
        record += blanks(5);
    record += AlignLeft(orDefault(attr(QStringLiteral("GuestGroupNum")), QStringLiteral(" ")), QStringLiteral(" "), 7,
                        true)
              + field(QStringLiteral("GuestNum"), 7);
    if (newProtocol()) {
        // With an old room given, the last character of the record follows the share flag of that
        // room. Without one, it follows the flag of the current room.
        const bool shared = HasValue(Variant(oldRoom)) ? attr(QStringLiteral("GuestShareflagOld")) != QLatin1String("N")
                                                       : share != QLatin1String("N");
        record += blanks(8) + u'O' + (shared ? u'O' : u'N');
    }
    sendRecord(record, piResult);
    sendEquipment(QString(), room, piResult, [move](qint32 status) -> std::optional<bool> {
        // After a move the numbers of the new room are switched on for status 1 to 3, and none is
        // switched off. Without a move, 0 switches off, 1 switches on, and 2 and 3 send nothing.
        if (move)
            return status >= 1 && status <= 3 ? std::optional<bool>(true) : std::nullopt;
        if (status == 0)
            return false;
        if (status == 1)
            return true;
        return std::nullopt;
    });
}

// Reverses the order of the check-in: the numbers are switched off while the guest is still
// registered, then the check-out follows. Its last character is "0" when the room is shared and
// "1" when it is not.
void ParseSATClass::sendGuestOut(qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    sendEquipment(QString(), room, piResult, [](qint32 status) -> std::optional<bool> {
        if (status == 0 || status == 3)
            return false;
        return std::nullopt;
    });
    const QString share = orDefault(attr(QStringLiteral("GuestShareflag")), QStringLiteral("N"));
    sendRecord(
        QStringLiteral("05") + AlignLeft(room, QStringLiteral(" "), 5, true) + blanks(7)
            + AlignLeft(orDefault(attr(QStringLiteral("GuestNum")), QStringLiteral(" ")), QStringLiteral(" "), 7, true)
            + (share != QLatin1String("N") ? u'0' : u'1'),
        piResult);
}

// Class of service and message lamp are independent: the action may send both records, one or
// none, depending on which attributes carry a value.
void ParseSATClass::sendRoomEquipment(qint32 &piResult)
{
    const QString room = field(QStringLiteral("RoomNum"), 5);
    const QString cos = attr(QStringLiteral("ClassofService"));
    if (HasValue(Variant(cos)) && HasRealValue(Variant(cos))) {
        const double value = numberAttr(QStringLiteral("ClassofService"));
        // The switch's digits do not follow the order of the classes: 0 gives "5", 1 gives "3", 2
        // gives "4" and any other number "1". Class 2 for room 101 is sent as "15", the padded
        // room and "4".
        const QChar code = value == 0 ? u'5' : value == 1 ? u'3' : value == 2 ? u'4' : u'1';
        sendRecord(QStringLiteral("15") + room + code, piResult);
    }
    const QString lamp = attr(QStringLiteral("MessageLightstatus"));
    // Zero sends "5"; any other number sends "4".
    if (HasValue(Variant(lamp)) && HasRealValue(Variant(lamp)))
        sendRecord(QStringLiteral("07") + room + (numberAttr(QStringLiteral("MessageLightstatus")) == 0 ? u'5' : u'4'),
                   piResult);
}

// ---------------------------------------------------------- from the switch

QString ParseSATClass::recordDate(const QString &date)
{
    // Checks for at least six characters, all digits, but not whether they form a real date. A
    // record cut short gives fewer characters and so falls back on the system date.
    if (date.size() > 5 && allDigits(date))
        return date;
    monitor(MonMessLvl2, QStringLiteral("Error in date: \"") + date + QStringLiteral("\", using system date"));
    return GetDateYymmdd();
}

QString ParseSATClass::recordTime(const QString &time)
{
    // The same test as for dates. The callers add "00" for the seconds, so a time whose hours or
    // minutes are missing stays below six characters and is replaced.
    if (time.size() > 5 && allDigits(time))
        return time;
    monitor(MonMessLvl2, QStringLiteral("Error in time: \"") + time + QStringLiteral("\", using system time"));
    return GetTimeHhnnss();
}

// Takes one record and raises at most one action from it. Two ways of counting are mixed here:
// GetField() counts characters from 1, whereas mid() and at() count from 0, so mid(33, 2) reads
// characters 34 and 35.
void ParseSATClass::receiveRecord(const QString &record)
{
    const QString code = record.left(2);
    const QString room = GetField(record, 3, 5);
    const bool newForm = m_protocolMode == 1;
    if (code == QLatin1String("00")) {
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("SalesOutlet"), GetField(record, 8, 4));
        action.setMember(QStringLiteral("DialedDigits"), GetField(record, 12, 16));
        // The record has the day first, so the parts are taken from back to front: "15/03/24"
        // starting at offset 27 becomes "240315".
        action.setMember(QStringLiteral("Date"), recordDate(record.mid(33, 2) + record.mid(30, 2) + record.mid(27, 2)));
        action.setMember(QStringLiteral("Time"),
                         recordTime(record.mid(35, 2) + record.mid(38, 2) + QStringLiteral("00")));
        action.setMember(QStringLiteral("MeterPulse"), orDefault(GetField(record, 41, 6), QStringLiteral("0")));
        action.setMember(QStringLiteral("TotalAmount"), amountField(record, 47, 8));
        action.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
        raiseAction(action);
    } else if (code == QLatin1String("01")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("RoomStatus"), amountField(record, 8, 2));
        // The user is taken from the record in mode 1 alone; otherwise the action has no UserID
        // member.
        if (newForm)
            action.setMember(QStringLiteral("UserID"), GetField(record, 11, 4));
        raiseAction(action);
    } else if (code == QLatin1String("02")) {
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("MinibarArticle"), GetField(record, 12, 3));
        if (newForm) {
            action.setMember(QStringLiteral("ClearText"), GetField(record, 15, 20));
            action.setMember(QStringLiteral("UserID"), GetField(record, 66, 4));
        }
        // The same date and time picture as in the call record, starting at offset 44 instead of
        // 27.
        action.setMember(QStringLiteral("Date"), recordDate(record.mid(50, 2) + record.mid(47, 2) + record.mid(44, 2)));
        action.setMember(QStringLiteral("Time"),
                         recordTime(record.mid(52, 2) + record.mid(55, 2) + QStringLiteral("00")));
        action.setMember(QStringLiteral("TotalAmount"), amountField(record, 58, 8));
        action.setMember(QStringLiteral("MinibarArtNum"), QStringLiteral("1"));
        action.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
        raiseAction(action, QString(), true);
    } else if (code == QLatin1String("07")) {
        // The length is checked before at(), which must not be called beyond the end. A short
        // record leaves a null character, which matches neither "2" nor "3" and ends the handling
        // without an action.
        const QChar state = record.size() >= 8 ? record.at(7) : QChar();
        if (state != u'2' && state != u'3')
            return;
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("VoiceMail"), state == u'2' ? QStringLiteral("Y") : QStringLiteral("N"));
        raiseAction(action);
    } else if (code == QLatin1String("10")) {
        ActionRecord action = inAction(QStringLiteral("DataResync"));
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        // The three bits are sent as one decimal number: 8, 32 and 256 give "296".
        action.setMember(QStringLiteral("RequestType"), QString::number(ResyncRequestType));
        raiseAction(action);
    } else if (code == QLatin1String("11")) {
        const QString time = ExtractHhnnss(record, 8, 11, 0);
        // A wake-up time already past today is tomorrow's.
        const QDateTime now = EventLoop::current().now();
        // Both times are six-digit texts, so comparing them as text orders them correctly. At
        // 22:00:00 an order for "063000" is dated tomorrow, and one for exactly the present time
        // stays today. addDays() carries over the ends of months and years.
        const QString date
            = time < GetTimeHhnnss() ? now.date().addDays(1).toString(QStringLiteral("yyMMdd")) : GetDateYymmdd();
        ActionRecord action = inAction(QStringLiteral("WakeupSet"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("Time"), time);
        action.setMember(QStringLiteral("Date"), date);
        raiseAction(action);
    } else if (code == QLatin1String("12")) {
        ActionRecord action = inAction(QStringLiteral("WakeupClear"));
        action.setMember(QStringLiteral("RoomNum"), room);
        raiseAction(action);
    } else if (code == QLatin1String("97")) {
        // The result is character 13. A record too short to hold it leaves a null character, which
        // ends up as "UR" below, like any result other than "1" and "2".
        const QChar result = record.size() >= 13 ? record.at(12) : QChar();
        ActionRecord action = inAction(QStringLiteral("WakeupResult"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 8, 11, 0));
        action.setMember(QStringLiteral("AnswerStat"), result == u'1'   ? QStringLiteral("OK")
                                                       : result == u'2' ? QStringLiteral("NR")
                                                                        : QStringLiteral("UR"));
        raiseAction(action);
    } else if (code == QLatin1String("99")) {
        const QString status = GetField(record, 3, 4);
        bool numeric = false;
        const qint64 value = status.toLongLong(&numeric);
        // "0000" passes in silence. Another number is reported, and so is a status that cannot be
        // read as a number, including an empty one.
        if (!numeric || value != 0)
            monitor(MonMessLvl2, QStringLiteral("Received error status: ") + status);
    } else {
        monitor(MonMessLvl3, QStringLiteral("Record ignored"));
    }
}

} // namespace qor
