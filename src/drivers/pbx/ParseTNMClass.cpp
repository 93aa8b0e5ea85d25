// The TNM driver.
#include "drivers/pbx/ParseTNMClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "drivers/common/LinkRecordParking.h"
#include "embedded/TnmDriverTable.h"
#include "layers/FramingSupport.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

// The value is both the timer interval and, divided by 1000, the seconds added per tick. It has to
// stay a multiple of 1000, or the whole-number division would lose part of each tick.
constexpr int TickMs = 10000;
// The wait from a link start (or the last init records) to the next.
constexpr qint32 StartDelaySeconds = 300;
constexpr qint32 InitPriority = 4;

const DriverTable &tnmTable()
{
    static const DriverTable table(QStringLiteral("TNM"), data::TnmDriverTable, data::TnmDriverTableSize);
    return table;
}

DriverProfile tnmProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseTNMClass");
    profile.classAfterSetSchemaCache = true;
    profile.version = QStringLiteral("1.4");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    // DataThrough carries several records and restarts the countdown.
    profile.dataThrough = false;
    profile.guardedSend = false;
    profile.keepUnhandled = true;
    // A Send that fails is reported and leaves the result word alone: the
    // action counts as delivered unless the layers below said otherwise.
    profile.failedSendBit = false;
    return profile;
}

// A member the action lacks comes back as an empty string, so callers cannot tell it from one that
// is present but empty.
QString member(const ActionRecord &a, const char *name)
{
    const std::optional<Variant> v = a.member(QLatin1String(name));
    return v ? v->toString() : QString();
}

bool realValue(const QString &value)
{
    return HasValue(Variant(value)) && HasRealValue(Variant(value));
}

} // namespace

ParseTNMClass::ParseTNMClass(QObject *parent) : DeviceDriverClass(tnmProfile(), tnmTable(), parent) {}

// The timer's callback holds a pointer to this object, so the timer is switched off before the
// object goes. The QPointer is null if the timer was destroyed earlier.
ParseTNMClass::~ParseTNMClass()
{
    if (m_sendTimer)
        m_sendTimer->setEnabled(false);
}

// Tells only whether the timer runs. While the link is off it can run without the countdown
// moving.
bool ParseTNMClass::countdownRunning() const
{
    return FramingTimerRunning(m_sendTimer);
}

void ParseTNMClass::initOptions()
{
    m_startRecords = numberOption(QStringLiteral("_StartRecords"), std::nullopt);
    m_chargeDateFormat = numberOption(QStringLiteral("_ChargeDateFormat"), std::nullopt);
    m_linkErrorHandling = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    // The timer is created once, and only when m_col is set; later calls keep the existing one.
    if (m_col && !m_sendTimer)
        m_sendTimer = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                   [this] { moSendTimer_Timer(); });
    // New options leave the timer stopped until a link start or delivered init records start it
    // again. The seconds counted so far are kept.
    StopFramingTimer(m_sendTimer);
}

// With the link error setting "N" an undelivered action is dropped here. Any other setting, an
// empty one included, passes it to the base class to be kept.
void ParseTNMClass::keepUndelivered(const QString &psXmlOut, qint32 piResult)
{
    if (checksLink())
        DeviceDriverClass::keepUndelivered(psXmlOut, piResult);
}

// Does not reset m_countdown: if it was broken off at 120 seconds, 18 more ticks bring it to 300
// and the 19th queues the init records.
void ParseTNMClass::linkStarted()
{
    // The countdown goes on from where an earlier one was broken off.
    RestartFramingTimer(m_sendTimer, TickMs);
}

void ParseTNMClass::moSendTimer_Timer()
{
    // A link that is off neither counts nor sends.
    if (linkState() == LinkCommOff)
        return;
    // Thirty ticks of ten seconds raise the count from 0 to 300, and the tick after that falls
    // through to the sending. From zero the records are therefore queued on the 31st tick, about
    // 310 seconds after the start.
    if (m_countdown < StartDelaySeconds) {
        m_countdown += TickMs / 1000;
        return;
    }
    // The timer stays off after this until sendAction sees init records go through or the link
    // starts again, so a switch that takes nothing is not asked over and over.
    StopFramingTimer(m_sendTimer);
    m_countdown = 0;
    // Both texts begin with "05", the prefix sendAction looks for when it decides whether to
    // restart the timer. The semicolon is the separator at which its DataThrough branch splits the
    // records.
    queueRecord(m_startRecords == 0 ? QStringLiteral("0501;0502;0503") : QStringLiteral("05"), InitPriority);
}

// Room "123" becomes "00123", which keeps the parts behind the room at fixed places in the record.
QString ParseTNMClass::room(const QString &roomNum) const
{
    return AlignRight(roomNum, QStringLiteral("0"), 5, true);
}

// The name is filled with blanks to 52 characters so that the closing part falls at a fixed place:
// a check-in record has 2 + 5 + 2 + 52 + 3 = 64 characters.
QString ParseTNMClass::nameField(const ActionRecord &a) const
{
    return AlignLeft(guestShownName(member(a, "GuestFormattedname"), member(a, "GuestName")), QStringLiteral(" "), 52,
                     true);
}

// Returns true for every action, including those without a branch here, which send nothing. What
// became of the records is told through piResult alone.
bool ParseTNMClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        const ActionRecord a = outAction(action);
        // The member holds one or more finished records separated by semicolons; an empty one is
        // accepted without sending. When the link is not checked, records starting with "05"
        // restart the countdown even if they were not delivered.
        const QString records = member(a, "Cryptogram");
        if (!HasValue(Variant(records)))
            return true;
        const qint32 count = GetListCount(records, QStringLiteral(";"));
        // The loop does not stop at a record that fails; the ones after it are still sent, and all
        // share one result word.
        for (qint32 i = 0; i < count; ++i)
            sendRecord(GetListItem(records, i, QStringLiteral(";")), piResult);
        // Init records that went through start the next countdown.
        if ((!checksLink() || !LinkRecordParking::undelivered(piResult)) && records.startsWith(QLatin1String("05")))
            RestartFramingTimer(m_sendTimer, TickMs);
    } else if (action == QLatin1String("GuestIn")) {
        const ActionRecord a = outAction(action);
        sendRecord(QStringLiteral("01") + room(member(a, "RoomNum")) + QStringLiteral("01") + nameField(a)
                       + QStringLiteral("  -"),
                   piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord a = outAction(action);
        const QString cosText = member(a, "ClassofService");
        // A missing class counts as 3. Class 0 sends the same "03-" record as check-out, 1 and 2
        // send "04" with the name, and the rest, 3 included, send "01" with the name just as
        // check-in does.
        const double cos = HasValue(Variant(cosText)) ? flagNumberOrMismatch(cosText, QStringLiteral("ClassofService")) : 3;
        const QString head = QStringLiteral("01") + room(member(a, "RoomNum"));
        if (cos == 0)
            sendRecord(head + QStringLiteral("03-"), piResult);
        else
            sendRecord(head + (cos == 1 || cos == 2 ? QStringLiteral("04") : QStringLiteral("01")) + nameField(a)
                           + QStringLiteral("  -"),
                       piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord a = outAction(action);
        // For a share flag other than "N" no check-out record is sent, and the action still counts
        // as done.
        const QString share = member(a, "GuestShareflag");
        if (share.isEmpty() || share == QLatin1String("N"))
            sendRecord(QStringLiteral("01") + room(member(a, "RoomNum")) + QStringLiteral("03-"), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        sendRoomEquipment(outAction(action), piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        const ActionRecord a = outAction(action);
        // Only hours and minutes are used: room 123 at "063000" gives "W30012310  0630000000-".
        const QString time = member(a, "Time");
        if (HasValue(Variant(time))) {
            sendRecord(QStringLiteral("W3") + room(member(a, "RoomNum")) + QStringLiteral("10  ") + time.left(4)
                           + QStringLiteral("000000-"),
                       piResult);
        } else {
            // The switch cannot wake without a time: the PMS hears so.
            ActionRecord result = inAction(QStringLiteral("WakeupResult"));
            // The room and date of the order go back with the refusal so that it can be matched to
            // it; the time is left out because it is what was missing.
            for (const char *name : {"RoomNum", "Date"})
                result.setMember(QLatin1String(name), member(a, name));
            result.setMember(QStringLiteral("AnswerStat"), QStringLiteral("UR"));
            result.setMember(QStringLiteral("ClearText"), QStringLiteral("Invalid time"));
            raiseAction(result);
        }
    } else if (action == QLatin1String("WakeupClear")) {
        const ActionRecord a = outAction(action);
        // Built like the wake-up order, with "W1" in place of "W3" and again only the first four
        // characters of the time.
        sendRecord(QStringLiteral("W1") + room(member(a, "RoomNum")) + QStringLiteral("10  ")
                       + member(a, "Time").left(4) + QStringLiteral("000000-"),
                   piResult);
    }
    return true;
}

// Sends the lamp record first and then do-not-disturb. The result word is tested before each, so a
// lamp record that was not delivered, or a result already marked on entry, suppresses what
// follows.
void ParseTNMClass::sendRoomEquipment(const ActionRecord &a, qint32 &piResult)
{
    const QString roomField = room(member(a, "RoomNum"));
    const QString lamp = member(a, "MessageLightstatus");
    // For room 123 the value 1 gives "C10012300  0000000-" and another number the short form
    // "C200123-".
    if (!LinkRecordParking::undelivered(piResult) && realValue(lamp))
        sendRecord(flagNumberOrMismatch(lamp, QStringLiteral("MessageLightstatus")) == 1
                       ? QStringLiteral("C1") + roomField + QStringLiteral("00  0000000-")
                       : QStringLiteral("C2") + roomField + u'-',
                   piResult);
    const QString dnd = member(a, "DoNotdisturb");
    // Room 123 gives "030012301-" for the value 1 and "030012302-" for another number.
    if (!LinkRecordParking::undelivered(piResult) && realValue(dnd))
        sendRecord(QStringLiteral("03") + roomField
                       + (flagNumberOrMismatch(dnd, QStringLiteral("DoNotdisturb")) == 1 ? QStringLiteral("01-")
                                                                               : QStringLiteral("02-")),
                   piResult);
}

void ParseTNMClass::receiveRecord(const QString &record)
{
    // The record must not be empty, because at(0) needs a first character. Codes other than the
    // three below are ignored without a message.
    const QChar code = record.at(0);
    if (code == u'Z') {
        receiveCharge(record);
    } else if (code == u'M') {
        receiveMinibar(record);
    } else if (code == u'R') {
        ActionRecord a = inAction(QStringLiteral("RoomEquipment"));
        a.setMember(QStringLiteral("RoomNum"), GetField(record, 2, 5, true));
        a.setMember(QStringLiteral("RoomStatus"), GetField(record, 7, 2, true));
        raiseAction(a);
    }
}

// GetField and the Extract calls count positions from 1, while mid counts from 0. The meter field
// covers positions 25 to 28, so mid(28, 1) is the character right behind it, position 29.
void ParseTNMClass::receiveCharge(const QString &record)
{
    ActionRecord a = inAction(QStringLiteral("PostSimple"));
    a.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    a.setMember(QStringLiteral("RoomNum"), GetField(record, 5, 4, true));
    a.setMember(QStringLiteral("DialedDigits"), GetField(record, 9, 16));
    a.setMember(QStringLiteral("MeterPulse"), GetFieldEx(record, 25, 4, true, true));
    a.setMember(QStringLiteral("SalesOutlet"), record.mid(28, 1));
    const bool monthFirst = m_chargeDateFormat == 1;
    // The record has no year, hence the position 0. With "0503" at position 39, format 1 reads May
    // 3 and the other formats read 5 March.
    a.setMember(QStringLiteral("Date"),
                ExtractYymmdd(record, 0, monthFirst ? 39 : 41, monthFirst ? 41 : 39, true, QString()));
    // Position 0 for the seconds tells that the record gives its times to the minute only.
    const QString start = ExtractHhnnss(record, 43, 45, 0);
    a.setMember(QStringLiteral("Time"), start);
    // The record carries a start and an end but no duration, so it is worked out from the two:
    // 10:15 at position 43 and 10:22 at position 47 make seven minutes.
    a.setMember(QStringLiteral("Duration"), SubTime(start, ExtractHhnnss(record, 47, 49, 0), QStringLiteral("000001")));
    raiseAction(a);
}

void ParseTNMClass::receiveMinibar(const QString &record)
{
    bool numeric = false;
    // The three characters behind the "M" are a length that limits the article loop below. Without
    // a number there the end of the list is unknown and the record is dropped.
    const qint32 n = record.mid(1, 3).trimmed().toInt(&numeric);
    if (!numeric)
        return;
    ActionRecord a = inAction(QStringLiteral("PostSimple"));
    a.setMember(QStringLiteral("RoomNum"), GetField(record, 5, 5, true));
    a.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
    // Taken over as it stands: index 9 is position 10, directly behind the five-character room,
    // and the time follows at position 16.
    a.setMember(QStringLiteral("Date"), record.mid(9, 6));
    a.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 16, 18, 0));
    // Each entry has three characters, two for the article and one for the number, starting at
    // position 20. A length of 29 allows positions 20 and 23 and so raises two postings; a length
    // of 25 raises none.
    for (qint32 p = 20; p <= n - 6; p += 3) {
        // The same action is raised for each entry. Room, date and time stay in it, and only these
        // two members are overwritten, so both have to be set on each pass.
        a.setMember(QStringLiteral("MinibarArticle"), GetField(record, p, 2, true));
        a.setMember(QStringLiteral("MinibarArtNum"), GetField(record, p + 2, 1, true));
        raiseAction(a);
    }
}

} // namespace qor
