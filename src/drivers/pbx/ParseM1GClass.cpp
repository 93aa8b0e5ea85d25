// The M1G driver.
#include "drivers/pbx/ParseM1GClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/M1gDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// The groups are bits of the port selection, so 1 serves the PMS group, 2 the charges and 3 both.
constexpr qint32 PmsGroup = 1;
constexpr qint32 ChargeGroup = 2;

const DriverTable &m1gTable()
{
    // One table for all instances, made when the first driver is constructed.
    static const DriverTable table(QStringLiteral("M1G"), data::M1gDriverTable, data::M1gDriverTableSize);
    return table;
}

DriverProfile m1gProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseM1GClass");
    profile.version = QStringLiteral("1.2");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.dataThrough = false;
    profile.keepNoticesOnly = true;
    return profile;
}

// The comma closes the item instead of separating it from the next, so items can simply be joined
// and a record ends with a comma too. An empty value still leaves its tag: "NH" with no title
// gives "NH,".
QString item(const QString &tag, const QString &value)
{
    return tag + value + u',';
}

// A comma inside a name would start a new item on the wire, so it is taken out: "Smith, J" becomes
// "Smith J".
QString withoutCommas(const QString &text)
{
    QString t = text;
    return t.remove(u',').trimmed();
}

} // namespace

ParseM1GClass::ParseM1GClass(QObject *parent) : DeviceDriverClass(m1gProfile(), m1gTable(), parent) {}

ParseM1GClass::~ParseM1GClass() = default;

void ParseM1GClass::initOptions()
{
    // Until this has run, the member keeps its initial 1, which serves the PMS group alone.
    // schemaCondition and receiveRecord both go by this value.
    m_portSelection = numberOption(QStringLiteral("_PortSelection"), std::nullopt);
}

// Only the "pms" condition depends on the port selection; every other name holds.
bool ParseM1GClass::schemaCondition(const QString &name) const
{
    return name != QLatin1String("pms") || (m_portSelection & PmsGroup) != 0;
}

// The tag must have two letters, as the value is cut at a fixed offset: "TC,EX 101,CO1250" gives
// "101" for EX. The record type is the first part of the split and is searched like an item, so a
// tag equal to the type would find that part first.
QString ParseM1GClass::GetTaggedField(const QString &record, const QString &tag)
{
    for (const QString &part : record.split(u',')) {
        if (part.startsWith(tag))
            return part.mid(2).trimmed();
    }
    return QString();
}

// Works on the action last stored in m_action; sendAction stores it in each branch before reading
// members.
QString ParseM1GClass::value(const QString &name) const
{
    return MemberText(m_action, name);
}

// A flag that is missing reads as N, so an action without share flags is treated as that of a
// guest alone in the room.
QString ParseM1GClass::flagOf(const QString &name) const
{
    const QString v = value(name);
    return HasValue(Variant(v)) ? v : QStringLiteral("N");
}

// The common tail of the check-in, room-move and guest-data records; the caller puts the type and
// the room items in front. Name parts lose their commas here, and a missing language goes to
// langCode as "0".
QString ParseM1GClass::guestItems() const
{
    QString language = value(QStringLiteral("GuestLanguage"));
    if (!HasText(Variant(language)))
        language = QStringLiteral("0");
    return item(QStringLiteral("NL"), withoutCommas(value(QStringLiteral("GuestName"))))
           + item(QStringLiteral("NF"), withoutCommas(value(QStringLiteral("GuestFirstname"))))
           + item(QStringLiteral("NH"), withoutCommas(value(QStringLiteral("GuestTitle"))))
           + item(QStringLiteral("LA"), langCode(language))
           + item(QStringLiteral("RE"), value(QStringLiteral("GuestNum")).trimmed());
}

// When the room is empty piResult stays as it was, so the skipped record does not show up as a
// failed delivery.
void ParseM1GClass::sendForRoom(const QString &room, const QString &record, qint32 &piResult)
{
    if (!HasText(Variant(room))) {
        monitor(MonMessLvl2, QStringLiteral("Invalid RoomNum. Processing aborted."));
        return;
    }
    sendRecord(record, piResult);
}

// True means the action is dealt with, even if no record was due; false means it is unknown or,
// for a shared check-in, that there is nothing to do with it.
bool ParseM1GClass::sendAction(const QString &action, qint32 &piResult)
{
    // The lambda reads m_action when it is called, not here, so it sees the action each branch
    // stores first.
    const auto room = [this] { return value(QStringLiteral("RoomNum")).trimmed(); };
    if (action == QLatin1String("GuestIn")) {
        m_action = outAction(action);
        // A second guest of an occupied room: nothing to send or keep.
        if (flagOf(QStringLiteral("GuestShareflag")) == QLatin1String("Y"))
            return false;
        sendForRoom(room(), QStringLiteral("CI,") + item(QStringLiteral("EX"), room()) + guestItems(), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        m_action = outAction(action);
        sendGuestdataChange(piResult);
    } else if (action == QLatin1String("GuestOut")) {
        m_action = outAction(action);
        // Only the last guest's departure checks the room out; while others stay, the action ends
        // without a record.
        if (flagOf(QStringLiteral("GuestShareflag")) == QLatin1String("N"))
            sendForRoom(room(), QStringLiteral("CO,") + item(QStringLiteral("EX"), room()), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        m_action = outAction(action);
        const QString lamp = value(QStringLiteral("MessageLightstatus"));
        if (HasRealValue(Variant(lamp))) {
            bool numeric = false;
            // The lamp is on only for a number equal to 1, so "1" and "1.0" both give ST1. Any
            // other number, or text that is no number, switches it off.
            const double v = StripStar(Variant(lamp)).toString().trimmed().toDouble(&numeric);
            sendRecord(QStringLiteral("ML,") + item(QStringLiteral("EX"), room())
                           + item(QStringLiteral("ST"), numeric && v == 1 ? QStringLiteral("1") : QStringLiteral("0")),
                       piResult);
        }
    } else if (action == QLatin1String("WakeupSet")) {
        m_action = outAction(action);
        // The switch wants day, month, year, so the parts are turned round: 20301224 is sent as
        // DA24122030. The time keeps its first four characters.
        const QString date = DateToYyyymmdd(value(QStringLiteral("Date")).trimmed());
        sendRecord(QStringLiteral("WO,") + item(QStringLiteral("EX"), room())
                       + item(QStringLiteral("DA"), date.mid(6, 2) + date.mid(4, 2) + date.left(4))
                       + item(QStringLiteral("TI"), value(QStringLiteral("Time")).trimmed().left(4)),
                   piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        m_action = outAction(action);
        sendRecord(QStringLiteral("WC,") + item(QStringLiteral("EX"), room()), piResult);
    } else {
        return false;
    }
    return true;
}

// Chooses the record by old room and share flags. No old room means changed data in place (NS). A
// guest leaving others behind is checked in to the new room unless that is shared too. One who was
// alone and joins others empties the old room (CO), and one alone before and after moves with RS.
void ParseM1GClass::sendGuestdataChange(qint32 &piResult)
{
    const QString room = value(QStringLiteral("RoomNum")).trimmed();
    const QString oldRoom = value(QStringLiteral("RoomOldNum")).trimmed();
    const bool sharedNow = flagOf(QStringLiteral("GuestShareflag")) == QLatin1String("Y");
    // This test comes first because without an old room there is no move, and the share flags then
    // have no say.
    if (!HasText(Variant(oldRoom))) {
        sendForRoom(room, QStringLiteral("NS,") + item(QStringLiteral("EX"), room) + guestItems(), piResult);
    } else if (flagOf(QStringLiteral("GuestShareflagOld")) != QLatin1String("N")) {
        // The old room keeps its other guests.
        if (!sharedNow)
            sendForRoom(room, QStringLiteral("CI,") + item(QStringLiteral("EX"), room) + guestItems(), piResult);
    } else if (sharedNow) {
        // The guest joins an occupied room: the old one empties.
        sendForRoom(oldRoom, QStringLiteral("CO,") + item(QStringLiteral("EX"), oldRoom), piResult);
    } else {
        // A move names both rooms, the new one first: from 101 to 205 the record starts
        // "RS,EX205,OE101,".
        sendForRoom(room,
                    QStringLiteral("RS,") + item(QStringLiteral("EX"), room) + item(QStringLiteral("OE"), oldRoom)
                        + guestItems(),
                    piResult);
    }
}

// ----------------------------------------------------------- from the switch

void ParseM1GClass::receiveRecord(const QString &record)
{
    // The type alone picks the branch, and each branch also needs its group in the port selection;
    // a record of a group not served is dropped without a message.
    const QString type = record.left(2);
    const bool pms = (m_portSelection & PmsGroup) != 0;
    const auto field = [&record](const char *tag) { return GetTaggedField(record, QString::fromLatin1(tag)); };
    if (type == QLatin1String("EM") && pms) {
        monitor(MonMessLvl2, QStringLiteral("Received error message for room ") + field("EX") + QStringLiteral(": ")
                                 + field("TX"));
    } else if (type == QLatin1String("TC") && (m_portSelection & ChargeGroup) != 0) {
        ActionRecord posting = inAction(QStringLiteral("PostSimple"));
        posting.setMember(QStringLiteral("RoomNum"), field("EX"));
        posting.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
        const QString cost = field("CO");
        // The whole item is the field, so its own length is passed as the width.
        posting.setMember(QStringLiteral("TotalAmount"), GetFieldEx(cost, 1, qint32(cost.size()), true, true));
        posting.setMember(QStringLiteral("PostCalltype"), field("FL"));
        // The positions are those of year, month and day in a day-first date: in 24122030 the year
        // digits start at 7, the month at 3 and the day at 1, which gives 301224. It is the
        // reverse of the order written for a wake-up.
        posting.setMember(QStringLiteral("Date"), ExtractYymmdd(field("DA"), 7, 3, 1, true, QString()));
        posting.setMember(QStringLiteral("Time"), ExtractHhnnss(field("TI"), 1, 3, 0));
        // DU counts seconds, and text that gives no number counts as 0.
        posting.setMember(QStringLiteral("Duration"), SecToTime(StrToLong(field("DU"), 0), false));
        posting.setMember(QStringLiteral("DialedDigits"), field("NU"));
        raiseAction(posting);
    } else if ((type == QLatin1String("CS") || type == QLatin1String("RS")) && pms) {
        ActionRecord status = inAction(QStringLiteral("RoomEquipment"));
        // The two status types differ only in where the room stands: CS has it under CA, RS under
        // EX.
        status.setMember(QStringLiteral("RoomNum"), field(type == QLatin1String("CS") ? "CA" : "EX"));
        status.setMember(QStringLiteral("RoomStatus"), field("ST"));
        status.setMember(QStringLiteral("UserID"), field("PI"));
        raiseAction(status);
    } else if (type == QLatin1String("MB") && pms) {
        ActionRecord posting = inAction(QStringLiteral("PostSimple"));
        posting.setMember(QStringLiteral("RoomNum"), field("EX"));
        posting.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
        // NU is the quantity here, while in a TC record the same tag holds the dialled number; a
        // tag has its meaning only together with the record type.
        posting.setMember(QStringLiteral("MinibarArtNum"), field("NU"));
        posting.setMember(QStringLiteral("MinibarArticle"), field("AR"));
        posting.setMember(QStringLiteral("UserID"), field("PI"));
        // The posting is stamped with the current date and time, as no date or time item is read
        // from this record.
        posting.setMember(QStringLiteral("Date"), GetDateYymmdd());
        posting.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        raiseAction(posting);
    } else if (type == QLatin1String("WR") && pms) {
        receiveWakeup(record);
    }
}

void ParseM1GClass::receiveWakeup(const QString &record)
{
    // The year comes first in the converted date, so the test below drops a record whose year is
    // 00, such as one with a date of zeros.
    const QString date = ExtractYymmdd(GetTaggedField(record, QStringLiteral("DA")), 7, 3, 1, true, QString());
    if (date.startsWith(QLatin1String("00")))
        return;
    const QString status = GetTaggedField(record, QStringLiteral("ST"));
    // Status 1 sets a wake-up and 3 clears it; 2 and 6 report its outcome as OK or NR. Other
    // values return before an action is made, so nothing half-filled is raised.
    QString action;
    QString answer;
    if (status == QLatin1String("1")) {
        action = QStringLiteral("WakeupSet");
    } else if (status == QLatin1String("3")) {
        action = QStringLiteral("WakeupClear");
    } else if (status == QLatin1String("2") || status == QLatin1String("6")) {
        action = QStringLiteral("WakeupResult");
        answer = status == QLatin1String("2") ? QStringLiteral("OK") : QStringLiteral("NR");
    } else {
        return;
    }
    ActionRecord wakeup = inAction(action);
    wakeup.setMember(QStringLiteral("RoomNum"), GetTaggedField(record, QStringLiteral("EX")));
    wakeup.setMember(QStringLiteral("Date"), date);
    wakeup.setMember(QStringLiteral("Time"), ExtractHhnnss(GetTaggedField(record, QStringLiteral("TI")), 1, 3, 0));
    // Only the outcome records have an answer; set and clear go up without the member.
    if (!answer.isEmpty())
        wakeup.setMember(QStringLiteral("AnswerStat"), answer);
    raiseAction(wakeup);
}

} // namespace qor
