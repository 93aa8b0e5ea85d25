// The M2K driver.
#include "drivers/pbx/ParseM2KClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "drivers/common/LinkRecordParking.h"
#include "embedded/M2kDriverTable.h"
#include "layers/DriverHost.h"
#include "layers/FramingSupport.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// The time between alive records, in milliseconds: ten seconds.
constexpr int AliveMs = 10000;
// The DataResync request types of a swap with and without room equipment.
constexpr qint32 SwapRequestType = 0x118;
// Differs from the type above only in bit 0x20. Both go out as decimal text, 312 for this one and
// 280 for the other.
constexpr qint32 SwapWithRoomsRequestType = 0x138;
// Used both as the probe at link start and as the record queued by the alive timer, so the two
// stay the same.
const QString AliveRecordText = QStringLiteral("AREYUTHERE");

const DriverTable &m2kTable()
{
    // Created once, on first use, and used by every instance after that.
    static const DriverTable table(QStringLiteral("M2K"), data::M2kDriverTable, data::M2kDriverTableSize);
    return table;
}

DriverProfile m2kProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseM2KClass");
    profile.version = QStringLiteral("2.8");
    profile.interfaceFamily = QStringLiteral("PB");
    // DataThrough has the alive timer's rules of its own.
    profile.dataThrough = false;
    return profile;
}

// Both tests have to pass before a member of RoomEquipment leads to a record.
bool realValue(const QString &value)
{
    return HasValue(Variant(value)) && HasRealValue(Variant(value));
}

// Blank text counts as missing, but a value that is present comes back untrimmed; callers that
// need it trimmed do so themselves.
QString orText(const QString &value, const QString &fallback)
{
    return value.trimmed().isEmpty() ? fallback : value;
}

} // namespace

ParseM2KClass::ParseM2KClass(QObject *parent) : DeviceDriverClass(m2kProfile(), m2kTable(), parent) {}

// The timer's callback holds a pointer to this object, so the timer is switched off before the
// object goes. The pointer is null if initOptions never made a timer.
ParseM2KClass::~ParseM2KClass()
{
    if (m_sendTimer)
        m_sendTimer->setEnabled(false);
}

bool ParseM2KClass::aliveTimerRunning() const
{
    return FramingTimerRunning(m_sendTimer);
}

// Reads the options into members that the sending and receiving methods use later. Without m_col
// no timer is made, so no alive record comes from a tick.
void ParseM2KClass::initOptions()
{
    if (m_col) {
        m_sendTimer = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                   [this] { moSendTimer_Timer(); });
        m_sendTimer->setInterval(AliveMs);
    }
    m_swapMode = option(QStringLiteral("_SwapMode"));
    m_aliveRecord = option(QStringLiteral("_AliveRecord"));
    bool numeric = false;
    // The width of the room field in both directions. It is kept within 0 to 64, so 80 becomes 64
    // and -3 becomes 0; text that is no number gives 5.
    const qint32 width = option(QStringLiteral("_LineLength")).trimmed().toInt(&numeric);
    m_lineLength = numeric ? qBound(0, width, 64) : 5;
    // These are the codes written into the RST record. A blank option takes its default, so the
    // code is never empty.
    m_cosBar = orText(option(QStringLiteral("_COS_Bar")).trimmed(), QStringLiteral("0"));
    m_cosUnbar = orText(option(QStringLiteral("_COS_Unbar")).trimmed(), QStringLiteral("2"));
    m_cosLocal = orText(option(QStringLiteral("_COS_Local")).trimmed(), QStringLiteral("1"));
    m_cosNational = orText(option(QStringLiteral("_COS_National")).trimmed(), QStringLiteral("3"));
    // Cleared first and read only when the switch is not MS2. Later code can therefore test these
    // members alone, without asking for MS2 again.
    m_sendDnd = m_sendLanguage = m_sendVip = false;
    m_nameFormatting = 0;
    if (!isMs2()) {
        m_nameFormatting = numberOption(QStringLiteral("_NameFormatting"), std::nullopt);
        m_sendDnd = option(QStringLiteral("_SendDndRecord")) == QLatin1String("Y");
        m_sendLanguage = option(QStringLiteral("_SendLanguageRecord")) == QLatin1String("Y");
        m_sendVip = option(QStringLiteral("_SendVipRecord")) == QLatin1String("Y");
    }
    m_busy = false;
}

// MS2 and the rest exclude each other: on MS2 only "ms2" holds, elsewhere "other" holds and the
// remaining names follow their options. An unknown name is false.
bool ParseM2KClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("ms2"))
        return isMs2();
    if (isMs2())
        return false;
    if (name == QLatin1String("fmt"))
        return (m_nameFormatting & 4) != 0;
    if (name == QLatin1String("lang"))
        return m_sendLanguage;
    if (name == QLatin1String("vip"))
        return m_sendVip;
    if (name == QLatin1String("dnd"))
        return m_sendDnd;
    return name == QLatin1String("other");
}

// The base class does the sending first; only after a LinkEnd is the alive timer stopped, so no
// more ticks come once the link has been ended.
void ParseM2KClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    DeviceDriverClass::Send(psXmlOut, piResult);
    if (m_xmlOut.GetElementName() == QLatin1String("LinkEnd"))
        StopFramingTimer(m_sendTimer);
}

// Right-aligned to the configured width: room 101 with width 5 gives "  101". receiveRecord cuts
// the room out with the same width.
QString ParseM2KClass::room(const QString &roomNum) const
{
    return AlignRight(roomNum.trimmed(), QStringLiteral(" "), m_lineLength);
}

// sendAction and its helpers send every record through here, so m_busy is true exactly while one
// is being sent. sendDataThrough relies on that, and the flag must also fall when sendRecord
// throws, or alive records would be held back from then on.
void ParseM2KClass::raise(const QString &record, qint32 &piResult)
{
    m_busy = true;
    try {
        sendRecord(record, piResult);
    } catch (...) {
        m_busy = false;
        throw;
    }
    m_busy = false;
}

bool ParseM2KClass::sendAction(const QString &action, qint32 &piResult)
{
    // Taken before the action is known, as most branches end their record with it.
    const QString roomField = room(attr(QStringLiteral("RoomNum")));
    if (action == QLatin1String("DataThrough")) {
        sendDataThrough(piResult);
    } else if (action == QLatin1String("GuestIn")) {
        sendGuest(true, piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        sendGuest(false, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        // The room is checked out only when no other guest stays, whereas the NAM3 record follows
        // in either case. Its 21 blanks fill the place of the name, so the room stands where it
        // does in a NAM record of sendGuest.
        if (orText(attr(QStringLiteral("GuestShareflag")), QStringLiteral("N")) == QLatin1String("N"))
            raise(QStringLiteral("CHK0 ") + roomField, piResult);
        raise(QStringLiteral("NAM3 ") + QString(21, u' ') + roomField, piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        // Hours and minutes are two characters each, filled with blanks on the left: 0630 for room
        // 101 and width 5 gives "WKP0630  101".
        const QString time = attr(QStringLiteral("Time"));
        raise(QStringLiteral("WKP") + AlignRight(time.mid(0, 2).trimmed(), QStringLiteral(" "), 2)
                  + AlignRight(time.mid(2, 2).trimmed(), QStringLiteral(" "), 2) + roomField,
              piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        // Four blanks in place of hours and minutes clear the wake-up, and the room keeps its
        // column.
        raise(QStringLiteral("WKP    ") + roomField, piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        sendRoomEquipment(piResult);
    } else if (action == QLatin1String("DataresyncStart")) {
        // MS2 has no record for the start or end of a resync; the action still counts as handled
        // there.
        if (!isMs2())
            raise(QStringLiteral("GRS       "), piResult);
    } else if (action == QLatin1String("DataresyncEnd")) {
        if (!isMs2())
            raise(QStringLiteral("END       "), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseM2KClass::sendDataThrough(qint32 &piResult)
{
    // The timer rests while the record goes out and then starts a full new period, so the ten
    // seconds count from the end of this send. If the result says that records are held back, it
    // stays stopped.
    StopFramingTimer(m_sendTimer);
    const QString record = attr(QStringLiteral("Cryptogram"));
    // An alive record that comes while another record is on its way waits
    // for the next tick instead of cutting in.
    if (!record.isEmpty() && !m_busy)
        raise(record, piResult);
    if (!LinkRecordParking::holdsBack(host(), piResult))
        RestartFramingTimer(m_sendTimer, AliveMs);
}

// MS2 takes the formatted name, then the last name, then a single blank. Elsewhere
// m_nameFormatting is a set of bits: 4 takes the formatted name and adds no first name, 2 puts the
// room in front, 1 leaves out the blank after the comma. Smith, Ann in room 101 gives "Smith, Ann"
// with 0 and "101Smith,Ann" with 3.
QString ParseM2KClass::guestName() const
{
    const QString formatted = attr(QStringLiteral("GuestFormattedname"));
    const QString last = attr(QStringLiteral("GuestName"));
    if (isMs2()) {
        if (HasValue(Variant(formatted)))
            return formatted;
        return HasValue(Variant(last)) ? last : QStringLiteral(" ");
    }
    QString base;
    if ((m_nameFormatting & 4) != 0 && !formatted.trimmed().isEmpty())
        base = formatted;
    else if (!last.trimmed().isEmpty())
        base = last;
    else
        base = QStringLiteral("..");
    if ((m_nameFormatting & 2) != 0)
        base = attr(QStringLiteral("RoomNum")).trimmed() + base.trimmed();
    if ((m_nameFormatting & 4) != 0)
        return base;
    // The title stands in for a missing first name, and two dots for both, so the part after the
    // comma is never empty.
    QString first = attr(QStringLiteral("GuestFirstname"));
    if (first.trimmed().isEmpty())
        first = attr(QStringLiteral("GuestTitle"));
    if (first.trimmed().isEmpty())
        first = QStringLiteral("..");
    // The last name is cut to 17 so that the 21-character field has space left for the separator
    // and at least two characters of the first name.
    return base.trimmed().left(17) + ((m_nameFormatting & 1) != 0 ? QStringLiteral(",") : QStringLiteral(", ")) + first;
}

// The records go in a fixed order: check-in, name, language, VIP. A data change is the same
// without the check-in. A failed record does not stop those after it; they all report into the
// same piResult.
void ParseM2KClass::sendGuest(bool checkIn, qint32 &piResult)
{
    const QString roomField = room(attr(QStringLiteral("RoomNum")));
    if (checkIn) {
        QChar c = u'1';
        if (isMs2()) {
            // A missing class of service is read as 3, so on MS2 only an explicit 0 gives "CHK0";
            // a value that is no number gives "CHK1" as well.
            const std::optional<double> cos = flagNumberIfAny(orText(attr(QStringLiteral("ClassofService")), "3"));
            c = cos && *cos == 0 ? u'0' : u'1';
        }
        raise(QStringLiteral("CHK") + c + u' ' + roomField, piResult);
    }
    // NAM2 is for a guest alone in the room, NAM1 for one who shares it; a missing flag counts as
    // alone.
    const bool alone = orText(attr(QStringLiteral("GuestShareflag")), QStringLiteral("N")) == QLatin1String("N");
    raise(QStringLiteral("NAM") + (alone ? u'2' : u'1') + u' ' + AlignLeft(guestName(), QStringLiteral(" "), 21, true)
              + roomField,
          piResult);
    if (m_sendLanguage)
        raise(QStringLiteral("LNG")
                  + AlignLeft(langCode(attr(QStringLiteral("GuestLanguage"))), QStringLiteral(" "), 3, true) + u' '
                  + roomField,
              piResult);
    if (m_sendVip) {
        const QString vip = vipCode(attr(QStringLiteral("GuestVip"))).trimmed();
        // The record has one digit for the VIP level, so only the first character counts: "12"
        // gives 1, while an empty code or a letter gives 0.
        const QChar d = !vip.isEmpty() && vip.at(0) >= u'1' && vip.at(0) <= u'9' ? vip.at(0) : u'0';
        raise(QStringLiteral("VIP") + d + u'0' + roomField, piResult);
    }
}

void ParseM2KClass::sendRoomEquipment(qint32 &piResult)
{
    const QString roomField = room(attr(QStringLiteral("RoomNum")));
    const QString service = attr(QStringLiteral("ClassofService"));
    if (!isMs2() && realValue(service)) {
        const std::optional<double> cos = flagNumberIfAny(service);
        // With the default codes, class 0 sends RST0, 1 sends RST1, 2 sends RST3, and any other
        // value, or one that is no number, sends RST2.
        const QString text = !cos        ? m_cosUnbar
                             : *cos == 0 ? m_cosBar
                             : *cos == 1 ? m_cosLocal
                             : *cos == 2 ? m_cosNational
                                         : m_cosUnbar;
        raise(QStringLiteral("RST") + text + u' ' + roomField, piResult);
    }
    const QString lamp = attr(QStringLiteral("MessageLightstatus"));
    // A value without a number does not equal 1, so the lamp is switched off for it.
    if (realValue(lamp))
        raise((flagNumberIfAny(lamp) == 1 ? QStringLiteral("MW 1 ") : QStringLiteral("MW 0 ")) + roomField, piResult);
    const QString dnd = attr(QStringLiteral("DoNotdisturb"));
    if (m_sendDnd && realValue(dnd))
        raise((flagNumberIfAny(dnd) == 1 ? QStringLiteral("DND1 ") : QStringLiteral("DND0 ")) + roomField, piResult);
}

QString ParseM2KClass::linkStartProbe() const
{
    // Only MS2 without alive records resends what did not go through; the
    // others start every link with the alive record instead.
    if (isMs2() && m_aliveRecord == QLatin1String("0"))
        return QString();
    return AliveRecordText;
}

// Only "1" keeps alive records coming during the link; any other setting has at most the probe
// sent at its start.
void ParseM2KClass::linkStarted()
{
    if (m_aliveRecord == QLatin1String("1"))
        RestartFramingTimer(m_sendTimer, AliveMs);
    else
        StopFramingTimer(m_sendTimer);
}

void ParseM2KClass::moSendTimer_Timer()
{
    // A tick outside a live link queues nothing and leaves the timer as it is.
    if (linkState() != LinkAlive)
        return;
    // sendDataThrough restarts the timer whatever the option says, so with alive records switched
    // off the next tick ends it here.
    if (m_aliveRecord == QLatin1String("0")) {
        StopFramingTimer(m_sendTimer);
        return;
    }
    queueRecord(AliveRecordText, 0);
}

void ParseM2KClass::receiveRecord(const QString &record)
{
    const QString code = record.left(2);
    if (code == QLatin1String("ST")) {
        // The status is the character at offset 3 and the room begins at offset 5: "ST 2   101"
        // with width 5 gives room 101 and status 2. A configured width of 0 leaves the room empty,
        // so each status then ends in the message below.
        const QString roomNum = record.mid(5, m_lineLength).trimmed();
        // A status without its room could reach no room.
        if (roomNum.isEmpty()) {
            monitor(MonMessLvl2,
                    m_className + QStringLiteral("/Received/ - Room status without a room:\"") + record + u'"');
            return;
        }
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), roomNum);
        action.setMember(QStringLiteral("RoomStatus"), record.mid(3, 1));
        raiseAction(action);
    } else if (code == QLatin1String("RQ")) {
        // A swap request is answered only in mode 1, with rooms, or mode 2, without them. Any
        // other mode, and MS2 in all modes, ignores it without a message.
        if (isMs2() || (m_swapMode != QLatin1String("1") && m_swapMode != QLatin1String("2")))
            return;
        ActionRecord action = inAction(QStringLiteral("DataResync"));
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        action.setMember(
            QStringLiteral("RequestType"),
            QString::number(m_swapMode == QLatin1String("1") ? SwapWithRoomsRequestType : SwapRequestType));
        raiseAction(action);
    }
}

} // namespace qor
