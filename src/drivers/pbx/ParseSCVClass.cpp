// The SCV driver.
#include "drivers/pbx/ParseSCVClass.h"

#include "actions/XmlLogicModule.h"
#include "core/CheckedArithmetic.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "drivers/common/LinkRecordParking.h"
#include "embedded/ScvDriverTable.h"
#include "layers/DriverHost.h"
#include "layers/FramingSupport.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <limits>

namespace qor {

namespace {

constexpr int SendTimerMs = 100;
constexpr int ArticleSwapMs = 1000;
// ExtNum and DidNum are separate bits, so initOptions() can combine them: both together are 528.
constexpr qint32 ExtNum = 16;
constexpr qint32 DidNum = 512;
// The DataResync request types of the switch's resynchronisation codes.
constexpr qint32 ResyncAll = 296;
constexpr qint32 ResyncRooms = 32;
// The records carry the queue's middle priority.
constexpr qint32 QueuePriority = 4;
// Has the shape of the other records: three characters, six for the extension, ten zeros, then one
// digit. It serves as the probe at link start and as the answer to a "0A" record from the switch.
const QString BindRecord = QStringLiteral("0A100000000000000001");
const QString Zeros10 = QStringLiteral("0000000000");

const DriverTable &scvTable()
{
    static const DriverTable table(QStringLiteral("SCV"), data::ScvDriverTable, data::ScvDriverTableSize);
    return table;
}

DriverProfile scvProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseSCVClass");
    profile.version = QStringLiteral("1.5");
    profile.interfaceFamily = QStringLiteral("PB");
    // DataThrough raises its record unchanged and checks the article swap.
    profile.dataThrough = false;
    profile.didPoolTypes = true;
    profile.guardedSend = false;
    profile.keepUnhandled = true;
    profile.linkRequestType = DidNum;
    return profile;
}

// Fills up with blanks on the right. An empty text gives a field of blanks, which callers use for
// unused columns.
QString left(const QString &text, qint32 width)
{
    return AlignLeft(text, QStringLiteral(" "), width, true);
}

// The head of a record: its three characters, the extension and ten zeros.
QString head(const QString &type, const QString &room)
{
    // For values that fit, the head is 3 + 6 + 10 = 19 characters long, so the contents of a
    // record begin at character 20. The incoming records are read by the same count.
    return type + left(room, 6) + Zeros10;
}

bool realValue(const QString &value)
{
    return HasValue(Variant(value)) && HasRealValue(Variant(value));
}

// A flag equal to the number 1, read by the regional settings.
bool equalsOne(const QString &value)
{
    // numericForm() is dereferenced, so HasNumber() has to come first; a flag that is no number
    // counts as not equal to 1.
    const Variant number(value);
    return HasNumber(number, true) && *number.numericForm() == 1;
}

// Positions count from 1, as in a record description, so at(record, 20, 4) reads offsets 19 to 22.
// Beyond the end of the record the result is empty or shorter than asked, without an error.
QString at(const QString &record, qint32 position, qint32 length)
{
    return record.mid(position - 1, length);
}

QString withoutZeros(const QString &text)
{
    // "00120" gives "120". A field of zeros or blanks ends up as "0", so the caller gets a number
    // to post.
    const QString t = TrimLeadZeros(text).trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

} // namespace

ParseSCVClass::ParseSCVClass(QObject *parent) : DeviceDriverClass(scvProfile(), scvTable(), parent) {}

// The callbacks of both timers capture this object, so the timers are stopped before it goes away.
ParseSCVClass::~ParseSCVClass()
{
    StopFramingTimer(m_sendTimer);
    StopFramingTimer(m_articleSwapTimer);
}

// Sets up the timers and reads the options that the sending and receiving methods consult later.
// An unusable time offset leaves this method with an error, and the options below it are then not
// read.
void ParseSCVClass::initOptions()
{
    // Without the collection the timers are not created here, which is why linkStarted() tests its
    // timer before switching it on.
    if (m_col) {
        const QString source = m_className + QStringLiteral("/Init/");
        m_sendTimer = FramingTimer(*m_col, QStringLiteral("Parse"), this, source, [this] { moSendTimer_Timer(); });
        m_sendTimer->setInterval(SendTimerMs);
        m_articleSwapTimer
            = FramingTimer(*m_col, QStringLiteral("ArticleSwap"), this, source, [this] { moArticleSwapTimer_Timer(); });
        m_articleSwapTimer->setInterval(ArticleSwapMs);
    }
    m_amtPin = option(QStringLiteral("_AmtPin"));
    m_messageType = option(QStringLiteral("_MessageType"));
    m_sendBindOnStartup = option(QStringLiteral("_SendBindOnStartup"));
    const QString offset = option(QStringLiteral("_TimeRecordOffset"));
    bool numeric = false;
    // Read as 64 bits so that the range check falls to the multiplication below: 2147483 seconds
    // still fit, 2147484 overflow. An empty text or "1.5" is refused as no whole number. Zero and
    // negative offsets are accepted and keep moSendTimer_Timer() from sending any time record.
    const qint64 seconds = offset.trimmed().toLongLong(&numeric);
    if (!numeric)
        throw RaisedError(Parse_Global, QString(),
                          m_fktLogo + QStringLiteral("_TimeRecordOffset is no whole number of seconds: \"") + offset
                              + u'"');
    // The period is a 32-bit count of milliseconds: an offset whose
    // milliseconds do not fit is the overflow error of the Init, never a
    // product that wrapped into another period.
    m_timeRecordPeriod = MultiplyOrOverflow<qint32>(seconds, 1000);
    // For "NSG" the option is not consulted and the mode is fixed at "0".
    m_versionMode = m_fktLogo == QLatin1String("NSG") ? QStringLiteral("0") : option(QStringLiteral("_VersionMode"));
    const QString requestType = option(QStringLiteral("_RequestType")).trimmed();
    // "1" gives 16, "2" gives 512, and anything else, an empty option included, gives both bits,
    // 528. roomAction() puts the number into each action it prepares.
    m_inRequestType = requestType == QLatin1String("1")   ? ExtNum
                      : requestType == QLatin1String("2") ? DidNum
                                                          : ExtNum | DidNum;
    m_wakeupMode = option(QStringLiteral("_WakeupMode"));
    m_chargePosition = option(QStringLiteral("_ChargePosition"));
    m_useUnits = option(QStringLiteral("_UseUnits"));
}

// Answers for the two names it knows, which exclude each other; any other name counts as
// fulfilled.
bool ParseSCVClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("v4"))
        return v4();
    if (name == QLatin1String("v3"))
        return !v4();
    return true;
}

bool ParseSCVClass::articleTimerRunning() const
{
    return FramingTimerRunning(m_articleSwapTimer);
}

// The common condition for the time record and the article swap: neither is queued while the link
// is at LinkCommOff or below.
bool ParseSCVClass::linkAboveCommOff() const
{
    return linkState() > LinkCommOff;
}

// Because piResult is passed on from record to record, the methods below can raise a whole series
// without testing in between: the first failure silences the ones after it.
void ParseSCVClass::raise(const QString &record, qint32 &piResult)
{
    // After the first record of an action that did not go through, the
    // rest of the action is not sent.
    if (LinkRecordParking::undelivered(piResult))
        return;
    sendRecord(record, piResult);
}

namespace {
// The name of a shared room ends with "+"; a long name gives way to it.
QString sharedName(const QString &name)
{
    // The name field has 40 characters. Cutting the name to 39 leaves room for the "+", which
    // would otherwise fall outside the field with a long name.
    return name.trimmed().left(39) + u'+';
}
} // namespace

// Falls back from the formatted name to the plain one and then to a single blank, so the result is
// not empty.
QString ParseSCVClass::guestName() const
{
    const QString formatted = attr(QStringLiteral("GuestFormattedname"));
    if (HasValue(Variant(formatted)))
        return formatted;
    const QString name = attr(QStringLiteral("GuestName"));
    return HasValue(Variant(name)) ? name : QStringLiteral(" ");
}

// The function digit tells what happens to the room: 1 and 2 are check-ins, 3 and 4 moves, 5 and 6
// check-outs; 2, 4 and 5 are the shared forms. For values that fit, the function is character 22,
// language 23 to 24, name 25 to 64, swap 65, guest number 66 to 75, and the old room 86 to 91
// after ten blanks.
QString ParseSCVClass::guestRecordV4(const QString &room, QChar function, const QString &language, const QString &name,
                                     const QString &swap, const QString &oldRoom) const
{
    QString guestNum = attr(QStringLiteral("GuestNum"));
    if (guestNum.isEmpty())
        guestNum = QStringLiteral(" ");
    return head(QStringLiteral("091"), room) + QStringLiteral("00") + function + left(language, 2) + left(name, 40)
           + left(swap, 1) + left(guestNum, 10) + QString(10, u' ') + left(oldRoom, 6);
}

// The shorter form, which ends with the name at character 64. It knows function 1 for a check-in
// and 2 for a check-out, and takes the room from the action, so it cannot be used for an old room.
QString ParseSCVClass::guestRecordV3(QChar function, const QString &language, const QString &name) const
{
    return head(QStringLiteral("011"), attr(QStringLiteral("RoomNum"))) + QStringLiteral("00") + function
           + left(language, 2) + left(name, 40);
}

// Sends one "061" record for each number of the room that the callback decides on. "1" assigns the
// number, "0" takes it away, and an empty text skips it. The prefix "Old" reads the attributes of
// the room being left, an empty prefix those of the current one.
void ParseSCVClass::sendDids(const QString &prefix, const QString &room, qint32 &piResult,
                             const std::function<QString(qint32 status)> &assignFor)
{
    const QString base = QStringLiteral("Equipment") + prefix;
    for (const EquipmentEntry &entry :
         equipmentEntries(attr(base + QStringLiteral("Number")), attr(base + QStringLiteral("PoolId")),
                          attr(base + QStringLiteral("Status")), true)) {
        const QString assign = assignFor(entry.status);
        if (!assign.isEmpty())
            raise(head(QStringLiteral("061"), room) + left(entry.number, 6) + left(poolType(entry.pool), 1) + assign,
                  piResult);
    }
}

// The handlers set m_ended when they give an action up, and keepUndelivered() reads it. It is
// cleared first, so that the mark of one action cannot affect the next.
bool ParseSCVClass::sendAction(const QString &action, qint32 &piResult)
{
    m_ended = false;
    if (action == QLatin1String("LinkPmsConf")) {
        // Sends nothing; it stores the articles for a later swap. A configuration without a value
        // leaves the earlier list in place.
        const QString list = attr(QStringLiteral("DefRef8"));
        if (HasValue(Variant(list)))
            m_articleList = list;
    } else if (action == QLatin1String("DataThrough")) {
        sendDataThrough(piResult);
    } else if (action == QLatin1String("GuestIn")) {
        sendGuestIn(piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        sendGuestdataChange(piResult);
    } else if (action == QLatin1String("GuestOut")) {
        sendGuestOut(piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        sendRoomEquipment(piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        sendWakeup(true, piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        sendWakeup(false, piResult);
    } else if (action == QLatin1String("NightauditEnd")) {
        // The end of the night audit is one of the two occasions for sending the article list; the
        // other is a resynchronisation code from the switch.
        StartArticleSwap();
    } else {
        return false;
    }
    return true;
}

void ParseSCVClass::sendGuestIn(qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    // Without a room no record can be addressed. The mark makes keepUndelivered() drop the action,
    // since repeating it would fail in the same way.
    if (!HasText(Variant(room))) {
        m_ended = true;
        return;
    }
    // An empty share flag counts as not shared, and any text other than "N" as shared.
    const bool shared = attr(QStringLiteral("GuestShareflag")) != QLatin1String("N")
                        && !attr(QStringLiteral("GuestShareflag")).isEmpty();
    const QString swap = equalsOne(attr(QStringLiteral("SwapFlag"))) ? QStringLiteral("1") : QStringLiteral("0");
    const QString language = langCode(attr(QStringLiteral("GuestLanguage")));
    // V4 marks sharing by the function digit and the "+" after the name. V3 has no such digit, so
    // the shared name "ROOM SHARED" stands in: as a full check-in when the guest is swapped in,
    // otherwise as a "231" record that renames the room already occupied.
    if (v4()) {
        raise(guestRecordV4(room, shared ? u'2' : u'1', language, (shared ? sharedName(guestName()) : guestName()),
                            swap, QString()),
              piResult);
    } else if (!shared || swap == QLatin1String("1")) {
        raise(guestRecordV3(u'1', language, shared ? QStringLiteral("ROOM SHARED") : guestName()), piResult);
    } else {
        raise(head(QStringLiteral("231"), room) + left(QStringLiteral("ROOM SHARED"), 40), piResult);
    }
    // The numbers follow the guest record. Status 1 to 3 assigns them; 0 is passed over at a
    // check-in.
    sendDids(QString(), room, piResult,
             [](qint32 status) { return status >= 1 && status <= 3 ? QStringLiteral("1") : QString(); });
}

void ParseSCVClass::sendGuestdataChange(qint32 &piResult)
{
    bool numeric = false;
    const qint32 requestType = attr(QStringLiteral("RequestType")).trimmed().toInt(&numeric);
    // The request type is a set of bits, and a text that is no number counts as no bits set. Bit 1
    // ends the action at once, and bit 2 leaves out the name and language records: with 2, only
    // the direct-dial numbers are sent.
    const qint32 request = numeric ? requestType : 0;
    if ((request & 1) != 0) {
        monitor(MonMessLvl2, QStringLiteral("Permanent DID assignment detected.\""));
        m_ended = true;
        return;
    }
    const QString room = attr(QStringLiteral("RoomNum"));
    if (!HasText(Variant(room))) {
        monitor(MonMessLvl2, QStringLiteral("Invalid RoomNum. Processing aborted.\""));
        m_ended = true;
        return;
    }
    // Unlike a missing room, a missing guest number does not stop the action; guestRecordV4()
    // writes blanks for it.
    if (!HasValue(Variant(attr(QStringLiteral("GuestNum")))))
        monitor(MonMessLvl2, QStringLiteral("Invalid GuestNum. Continue with empty GuestNum.\""));
    const bool shared = attr(QStringLiteral("GuestShareflag")) != QLatin1String("N")
                        && !attr(QStringLiteral("GuestShareflag")).isEmpty();
    const QString language = langCode(attr(QStringLiteral("GuestLanguage")));
    const QString oldRoom = attr(QStringLiteral("RoomOldNum"));
    if (!oldRoom.trimmed().isEmpty()) {
        // A move is not known to the V3 switches.
        if (!v4())
            return;
        // The order of a move: the numbers of the old room are released or restored, the guest is
        // moved, the old room is checked out if nobody is left, and the numbers of the new room
        // are assigned. Releasing first means that a number going along with the guest is not
        // assigned to two rooms at once.
        sendDids(QStringLiteral("Old"), oldRoom, piResult, [](qint32 status) {
            return status == 0 || status == 3 ? QStringLiteral("0") : status == 2 ? QStringLiteral("1") : QString();
        });
        raise(guestRecordV4(room, shared ? u'4' : u'3', language, (shared ? sharedName(guestName()) : guestName()),
                            QStringLiteral("0"), oldRoom),
              piResult);
        // The old room is checked out with function 6 when its own flag says that it was not
        // shared. With another guest remaining there, it stays occupied.
        if (attr(QStringLiteral("GuestShareflagOld")).trimmed() == QLatin1String("N"))
            raise(guestRecordV4(oldRoom, u'6', QStringLiteral("01"), guestName(), QStringLiteral("0"), QString()),
                  piResult);
        sendDids(QString(), room, piResult,
                 [](qint32 status) { return status >= 1 && status <= 3 ? QStringLiteral("1") : QString(); });
        // A move ends here, as its guest record has already carried the name and the language.
        return;
    }
    if ((request & 2) == 0) {
        // In V4 a shared room shows the guest's name with "+"; in V3 it shows "ROOM SHARED" in
        // place of any name.
        const QString name = v4() ? (shared ? sharedName(guestName()) : guestName())
                                  : (shared ? QStringLiteral("ROOM SHARED") : guestName());
        raise(head(QStringLiteral("231"), room) + left(name, 40), piResult);
        // Read at this moment: the switch may be told to stop taking them.
        if (option(QStringLiteral("_SendLanguageRecord")).trimmed().toDouble() == 1)
            raise(head(QStringLiteral("351"), room) + AlignRight(language, QStringLiteral("0"), 2, true), piResult);
    }
    // Without a move, status 0 takes the number away and 1 assigns it. Status 2 and 3 send
    // nothing.
    sendDids(QString(), room, piResult, [](qint32 status) {
        return status == 0 ? QStringLiteral("0") : status == 1 ? QStringLiteral("1") : QString();
    });
}

void ParseSCVClass::sendGuestOut(qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    if (!HasText(Variant(room))) {
        m_ended = true;
        return;
    }
    const bool shared = attr(QStringLiteral("GuestShareflag")) != QLatin1String("N")
                        && !attr(QStringLiteral("GuestShareflag")).isEmpty();
    const QString swap = equalsOne(attr(QStringLiteral("SwapFlag"))) ? QStringLiteral("1") : QStringLiteral("0");
    // The numbers are taken away before the check-out record, the reverse of the check-in. Status
    // 0 and 3 release a number; the others are left as they are.
    sendDids(QString(), room, piResult,
             [](qint32 status) { return status == 0 || status == 3 ? QStringLiteral("0") : QString(); });
    // V4 is told of each departure, with function 5 while others remain and 6 for an unshared
    // room. V3 has no digit for a partial departure, so nothing beyond the numbers is sent for a
    // shared room. The language is the fixed "01" in both.
    if (v4())
        raise(guestRecordV4(room, shared ? u'5' : u'6', QStringLiteral("01"), QString(), swap, QString()), piResult);
    else if (!shared)
        raise(guestRecordV3(u'2', QStringLiteral("01"), guestName()), piResult);
}

// Up to three independent records, one each for class of service, message lamp and do-not-disturb.
// An attribute without a real value is left out.
void ParseSCVClass::sendRoomEquipment(qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    const QString service = attr(QStringLiteral("ClassofService"));
    if (realValue(service)) {
        const double cos = flagNumber(service, QStringLiteral("ClassofService"));
        // Classes 0, 1 and 2 give "5", "4" and "3", any other number "2". The do-not-disturb state
        // below uses the same "211" record with "1" and "0", so the two sets of digits must not
        // overlap.
        const QString code = cos == 0   ? QStringLiteral("5")
                             : cos == 1 ? QStringLiteral("4")
                             : cos == 2 ? QStringLiteral("3")
                                        : QStringLiteral("2");
        raise(head(QStringLiteral("211"), room) + code, piResult);
    }
    const QString lamp = attr(QStringLiteral("MessageLightstatus"));
    if (realValue(lamp)) {
        // Only the number 1 lights the lamp; 2, for example, puts it out.
        const QString state
            = flagNumberIfAny(lamp) == 1 ? QStringLiteral("1") : QStringLiteral("0");
        // The "301" record adds the first character of the configured message type before the lamp
        // state. It needs V4 and a type that is not blank; in all other cases the simpler "021"
        // record goes out.
        if (m_messageType != QLatin1String(" ") && !m_messageType.trimmed().isEmpty() && v4())
            raise(head(QStringLiteral("301"), room) + m_messageType.trimmed().left(1) + state, piResult);
        else
            raise(head(QStringLiteral("021"), room) + state, piResult);
    }
    const QString dnd = attr(QStringLiteral("DoNotdisturb"));
    if (realValue(dnd))
        raise(head(QStringLiteral("211"), room)
                  + (flagNumberIfAny(dnd) == 1 ? QStringLiteral("1") : QStringLiteral("0")),
              piResult);
}

void ParseSCVClass::sendWakeup(bool set, qint32 &piResult)
{
    const QString date = attr(QStringLiteral("Date"));
    const QString time = attr(QStringLiteral("Time"));
    QString when = QStringLiteral("0000000000");
    // The switch expects day, month, year, hour and minute: "240315" and "073000" become
    // "1503240730". Setting a call fills this in every time, with blanks for missing parts.
    // Clearing does so only with a complete date and time and in wake-up mode "1" or V4; otherwise
    // the ten zeros remain.
    if (set || (date.size() >= 6 && time.size() >= 6 && (m_wakeupMode == QLatin1String("1") || v4())))
        when = left(date.mid(4, 2), 2) + left(date.mid(2, 2), 2) + left(date.mid(0, 2), 2) + left(time.mid(0, 2), 2)
               + left(time.mid(2, 2), 2);
    raise(head(QStringLiteral("031"), attr(QStringLiteral("RoomNum"))) + when
              + (set ? QStringLiteral("1") : QStringLiteral("0")),
          piResult);
}

// Sends a finished record as it stands, calling OnSend() directly instead of going through
// raise().
void ParseSCVClass::sendDataThrough(qint32 &piResult)
{
    const QString record = attr(QStringLiteral("Cryptogram"));
    OnSend(record, piResult);
    const bool failed = LinkRecordParking::holdsBack(host(), piResult);
    // Each article that went through brings on the next one a second later.
    if (!failed && record.startsWith(QLatin1String("241")))
        RestartFramingTimer(m_articleSwapTimer, ArticleSwapMs);
}

// Relies on the mark set by the handlers in sendAction(), and clears it afterwards so that it
// counts for a single action.
void ParseSCVClass::keepUndelivered(const QString &psXmlOut, qint32 piResult)
{
    // An action whose processing was aborted is not kept.
    if (!m_ended)
        DeviceDriverClass::keepUndelivered(psXmlOut, piResult);
    m_ended = false;
}

QString ParseSCVClass::linkStartProbe() const
{
    // With the bind at every start the switch takes up again by itself, so
    // nothing undelivered is kept.
    return m_sendBindOnStartup == QLatin1String("1") ? BindRecord : QString();
}

void ParseSCVClass::linkStarted()
{
    // The timer is absent when initOptions() had no collection to create it in.
    if (m_sendTimer)
        m_sendTimer->setEnabled(true);
}

// After the 19 characters of the head come "710", the date, the time and the weekday, Monday being
// 1 and Sunday 7. Friday 15 March 2024 at 07:30:00 ends in "7102403150730005". Invalid parts are
// replaced by fixed values of the same width, so the record keeps its 35 characters.
QString ParseSCVClass::TimeRecord(const QDateTime &now)
{
    const QString date = now.date().isValid() ? now.toString(QStringLiteral("yyMMdd")) : QStringLiteral("101231");
    const QString time = now.time().isValid() ? now.toString(QStringLiteral("HHmmss")) : QStringLiteral("120000");
    const int day = now.date().isValid() ? now.date().dayOfWeek() : 7;
    return QStringLiteral("0B0") + QStringLiteral("000000") + Zeros10 + QStringLiteral("710") + date + time
           + QString::number(day);
}

// Articles belong to no room, so zeros stand in place of the extension. The digit after the key
// tells the kinds apart: "2" opens a swap, with key and text left blank, and "1" carries one
// article.
QString ParseSCVClass::ArticleRecord(const QString &key, const QString &text, bool start)
{
    return QStringLiteral("241") + QStringLiteral("000000") + Zeros10 + left(start ? QString() : key, 6)
           + (start ? u'2' : u'1') + left(start ? QString() : text, 20);
}

void ParseSCVClass::StartArticleSwap()
{
    if (m_articleList.isEmpty() || !linkAboveCommOff())
        return;
    // The index goes back to the first article only once the opening record has been queued. If
    // the queue refuses it, the position stays as it was.
    if (queueRecord(ArticleRecord(QString(), QString(), true), QueuePriority, false))
        m_articleIndex = 0;
}

// Counts the period in ticks of the timer instead of running one long interval. The early return
// comes before the counting, so time spent with the link down does not count towards the next
// record.
void ParseSCVClass::moSendTimer_Timer()
{
    if (!linkAboveCommOff() || m_timeRecordPeriod <= 0)
        return;
    // With a period of 1000, ten ticks of 100 bring the count from 0 to 1000, and the eleventh
    // tick sends.
    if (m_timeRecordElapsed < m_timeRecordPeriod) {
        m_timeRecordElapsed += SendTimerMs;
        return;
    }
    queueRecord(TimeRecord(EventLoop::current().now()), QueuePriority, false);
    m_timeRecordElapsed = 0;
}

// Queues one article per run. It stops its own timer, and sendDataThrough() starts it again once a
// record has gone through, so the pace follows the delivery. While the link is down it returns
// before touching the timer or the index.
void ParseSCVClass::moArticleSwapTimer_Timer()
{
    if (!linkAboveCommOff())
        return;
    const QStringList articles = m_articleList.isEmpty() ? QStringList() : m_articleList.split(u'|');
    StopFramingTimer(m_articleSwapTimer);
    // Reaching the end of the list is how a swap finishes: the timer has been stopped above and
    // nothing more is queued.
    if (m_articleIndex < 0 || m_articleIndex >= articles.size())
        return;
    // The list separates articles by "|" and key from text by "=". In "1=Cola|2=Beer", index 1
    // gives key "2" and text "Beer". An entry that does not split into exactly two parts is not
    // sent.
    const QStringList parts = articles.at(m_articleIndex).split(u'=');
    if (parts.size() == 2)
        queueRecord(ArticleRecord(parts.at(0), parts.at(1), false), QueuePriority, false);
    ++m_articleIndex;
}

// The common start of the actions about a room. The extension is in characters 4 to 9, the place
// where head() writes it in outgoing records.
ActionRecord ParseSCVClass::roomAction(const QString &action, const QString &record) const
{
    ActionRecord a = inAction(action);
    a.setMember(QStringLiteral("RoomNum"), at(record, 4, 6).trimmed());
    a.setMember(QStringLiteral("RequestType"), QString::number(m_inRequestType));
    return a;
}

// The first two characters choose the branch. The rest of the record is read by positions counted
// from 1, and the longer call and minibar records have methods of their own.
void ParseSCVClass::receiveRecord(const QString &record)
{
    const QString type = record.left(2);
    if (type == QLatin1String("11")) {
        receiveCall(record);
    } else if (type == QLatin1String("15") || type == QLatin1String("16") || type == QLatin1String("18")) {
        receiveMinibar(type, record);
    } else if (type == QLatin1String("14")) {
        // One record type covers both directions: "1" in character 24 orders the call, and
        // anything else, including a record too short to reach it, clears it.
        if (at(record, 24, 1) == QLatin1String("1")) {
            ActionRecord action = roomAction(QStringLiteral("WakeupSet"), record);
            const QString time = at(record, 20, 4) + QStringLiteral("00");
            const QDate today = EventLoop::current().now().date();
            action.setMember(QStringLiteral("Time"), time);
            // Six-digit times compare correctly as text. At 22:00:00 an order for "0630" becomes
            // "063000", lies in the past and is dated tomorrow.
            action.setMember(QStringLiteral("Date"),
                             (time < GetTimeHhnnss() ? today.addDays(1) : today).toString(QStringLiteral("yyMMdd")));
            raiseAction(action, QStringLiteral("Rec(14)"));
        } else {
            raiseAction(roomAction(QStringLiteral("WakeupClear"), record), QStringLiteral("Rec(14)"));
        }
    } else if (type == QLatin1String("17")) {
        ActionRecord action = roomAction(QStringLiteral("WakeupResult"), record);
        action.setMember(QStringLiteral("AnswerStat"),
                         at(record, 30, 1) == QLatin1String("1") ? QStringLiteral("OK") : QStringLiteral("NR"));
        // In this combination the date and time in the record are not used, and the result gets
        // the present moment instead.
        if (m_versionMode == QLatin1String("0") && m_wakeupMode != QLatin1String("1")) {
            action.setMember(QStringLiteral("Date"), GetDateYymmdd());
            action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        } else {
            // The record repeats the order of sendWakeup(), day first: the day is at 20, the month
            // at 22, the year at 24, and the hours and minutes at 26 to 29. The positions are
            // therefore passed from back to front.
            action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 24, 22, 20, false, QString()));
            action.setMember(QStringLiteral("Time"), at(record, 26, 4) + QStringLiteral("00"));
        }
        raiseAction(action, QStringLiteral("Rec(17)"));
    } else if (type == QLatin1String("12")) {
        // The voicemail state is taken in version mode "1"; in any other mode the record is
        // dropped without an action.
        if (m_versionMode != QLatin1String("1"))
            return;
        ActionRecord action = roomAction(QStringLiteral("RoomEquipment"), record);
        action.setMember(QStringLiteral("VoiceMail"),
                         at(record, 20, 1) == QLatin1String("1") ? QStringLiteral("Y") : QStringLiteral("N"));
        raiseAction(action, QStringLiteral("Rec(12)"));
    } else if (type == QLatin1String("13") || type == QLatin1String("19")) {
        ActionRecord action = roomAction(QStringLiteral("RoomEquipment"), record);
        action.setMember(QStringLiteral("RoomStatus"), TrimLeadZeros(at(record, 20, 2).trimmed()));
        // Type 13 is given the user "0"; type 19 has the user in characters 22 to 31.
        action.setMember(QStringLiteral("UserID"),
                         type == QLatin1String("13") ? QStringLiteral("0") : at(record, 22, 10).trimmed());
        raiseAction(action, QStringLiteral("Rec(13/19)"));
    } else if (type == QLatin1String("25")) {
        const QString code = at(record, 20, 1);
        // The test for an empty code protects at(0), which must not be called on an empty text.
        // Codes outside 0 to 6 are ignored.
        if (code.isEmpty() || code.at(0) < u'0' || code.at(0) > u'6')
            return;
        // Codes 0 and 1 ask for everything (296), 5 and 6 for the rooms (32). Codes 2, 3 and 4
        // raise no resynchronisation.
        const qint32 requestType = code == QLatin1String("0") || code == QLatin1String("1")   ? ResyncAll
                                   : code == QLatin1String("5") || code == QLatin1String("6") ? ResyncRooms
                                                                                              : 0;
        if (requestType != 0) {
            ActionRecord action = inAction(QStringLiteral("DataResync"));
            action.setMember(QStringLiteral("Date"), GetDateYymmdd());
            action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
            action.setMember(QStringLiteral("RequestType"), QString::number(requestType));
            raiseAction(action);
        }
        // Independent of the request above: code 0 starts both the resynchronisation and the
        // articles, code 3 the articles alone.
        if (code == QLatin1String("0") || code == QLatin1String("3"))
            StartArticleSwap();
    } else if (type == QLatin1String("26")) {
        monitor(MonMessLvl2, QStringLiteral("Caracas Status (") + at(record, 20, 2) + u'/' + at(record, 22, 3)
                                 + QStringLiteral("): ") + record.mid(25));
    } else if (type == QLatin1String("0A")) {
        queueRecord(BindRecord, QueuePriority, false);
    } else if (type != QLatin1String("22")) {
        monitor(MonMessLvl2, QStringLiteral("Record not supported: \"") + record + u'"');
    }
}

void ParseSCVClass::receiveCall(const QString &record)
{
    // A record cut short would post a charge of nothing.
    const qint32 amountEnd = m_chargePosition == QLatin1String("1") ? 111 : 101;
    // The charge is in characters 102 to 111 with _ChargePosition "1", otherwise in 92 to 101, so
    // the record must reach the end of the field in use. At 105 characters it is posted in the
    // second case and refused in the first.
    if (record.size() < amountEnd) {
        monitor(MonMessLvl2, QStringLiteral("ParseSCVClass/Received/ - Call record too short (")
                                 + QString::number(record.size()) + QStringLiteral(" of ") + QString::number(amountEnd)
                                 + QStringLiteral(" characters):\"") + record + u'"');
        return;
    }
    ActionRecord action = roomAction(QStringLiteral("PostSimple"), record);
    const QString route = at(record, 52, 4).trimmed();
    // When the route equals the configured value, the ten characters from 79 replace the extension
    // as the room. The test for an empty option is needed because a blank route would otherwise
    // equal it.
    if (!m_amtPin.isEmpty() && m_amtPin == route)
        action.setMember(QStringLiteral("RoomNum"), at(record, 79, 10));
    action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 24, 26, 28, false, QString()));
    const QString start = ExtractHhnnss(record, 30, 32, 34);
    action.setMember(QStringLiteral("Time"), start);
    // The length of the call is worked out from its start, characters 30 to 35, and its end, 36 to
    // 41.
    action.setMember(QStringLiteral("Duration"),
                     SubTime(start, ExtractHhnnss(record, 36, 38, 40), QStringLiteral("000001")));
    action.setMember(QStringLiteral("DialedDigits"), at(record, 61, 16).trimmed());
    action.setMember(QStringLiteral("PostRoute"), route);
    // Kept in a variable because the post type below also depends on it.
    const QString pulses = withoutZeros(at(record, 56, 5));
    action.setMember(QStringLiteral("MeterPulse"), pulses);
    action.setMember(QStringLiteral("TotalAmount"),
                     withoutZeros(m_chargePosition == QLatin1String("1") ? at(record, 102, 10) : at(record, 92, 10)));
    // The sales outlet is an optional tail behind character 111, so its absence is no reason to
    // refuse the call.
    if (record.size() > 111) {
        action.setMember(QStringLiteral("SalesOutlet"), at(record, 112, 5));
        SetRecAttr(action, QStringLiteral("CrossReference1"), at(record, 112, 5));
    }
    QString postType = QStringLiteral("T");
    // With "1" each call is posted as "C". With "2" the pulses decide: "00000" is reduced to "0"
    // and gives "C", "00012" gives "T". Any other setting gives "T".
    if (m_useUnits == QLatin1String("1"))
        postType = QStringLiteral("C");
    else if (m_useUnits == QLatin1String("2"))
        postType = pulses == QLatin1String("0") ? QStringLiteral("C") : QStringLiteral("T");
    action.setMember(QStringLiteral("PostType"), postType);
    raiseAction(action, QStringLiteral("Rec(G/A)"));
}

// No date or time is read from these records, so the posting gets the present moment. The three
// types differ in where article, user and quantity are placed.
void ParseSCVClass::receiveMinibar(const QString &type, const QString &record)
{
    ActionRecord action = roomAction(QStringLiteral("PostSimple"), record);
    action.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
    action.setMember(QStringLiteral("Date"), GetDateYymmdd());
    action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
    if (type == QLatin1String("15")) {
        action.setMember(QStringLiteral("MinibarArticle"), at(record, 20, 6).trimmed());
        action.setMember(QStringLiteral("MinibarArtNum"), QStringLiteral("1"));
    } else if (type == QLatin1String("16")) {
        // Here the user comes first, in characters 20 to 25, and the article after it, in 26 to
        // 31. The other two types have the article at 20.
        action.setMember(QStringLiteral("MinibarArticle"), at(record, 26, 6).trimmed());
        action.setMember(QStringLiteral("MinibarArtNum"), QStringLiteral("1"));
        action.setMember(QStringLiteral("UserID"), at(record, 20, 6).trimmed());
    } else {
        action.setMember(QStringLiteral("MinibarArticle"), at(record, 20, 6).trimmed());
        // Type 18 has a sign in character 26: "0" posts a quantity of -1, anything else one of 1.
        action.setMember(QStringLiteral("MinibarArtNum"),
                         at(record, 26, 1) == QLatin1String("0") ? QStringLiteral("-1") : QStringLiteral("1"));
        action.setMember(QStringLiteral("UserID"), at(record, 27, 10).trimmed());
    }
    raiseAction(action, QStringLiteral("Rec(15/16/18)"));
}

} // namespace qor
