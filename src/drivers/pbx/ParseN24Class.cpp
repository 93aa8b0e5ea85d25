// The N24 driver.
#include "drivers/pbx/ParseN24Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "embedded/N24DriverTable.h"
#include "layers/FramingSupport.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <cmath>

namespace qor {

namespace {

// The longest alive interval the switch is offered; a longer one is cut.
constexpr qint32 MaxAliveSeconds = 65;
constexpr qint32 AnswerPriority = 4;
constexpr qint32 AlivePriority = 0;
// The RequestType of a room number that is an extension, and of the resync
// the switch asks for (check-ins, room equipment and check-outs).
const QString ExtNumRequest = QStringLiteral("16");
const QString ResyncRequest = QStringLiteral("296");
const QString AliveRecord = QStringLiteral("7007F  ");
constexpr qint32 HalfDaySeconds = 43200;

const DriverTable &n24Table()
{
    static const DriverTable table(QStringLiteral("N24"), data::N24DriverTable, data::N24DriverTableSize);
    return table;
}

DriverProfile n24Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseN24Class");
    profile.version = QStringLiteral("2.1");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    // DataThrough keeps the account of the alive record.
    profile.dataThrough = false;
    return profile;
}

bool realValue(const QString &value)
{
    return HasValue(Variant(value)) && HasRealValue(Variant(value));
}

QString member(const ActionRecord &a, const char *name)
{
    const std::optional<Variant> v = a.member(QLatin1String(name));
    return v ? v->toString() : QString();
}

// The n characters from the 1-based position, untouched.
QString raw(const QString &record, qint32 position, qint32 length)
{
    return record.mid(position - 1, length);
}
// The same, padded with blanks to its length (for the fields of answers).
QString rawFixed(const QString &record, qint32 position, qint32 length)
{
    return raw(record, position, length).leftJustified(length, u' ');
}
QString field(const QString &record, qint32 position, qint32 length)
{
    return GetField(record, position, length, true);
}
QString text(const QString &record, qint32 position, qint32 length)
{
    return GetFieldEx(record, position, length, false, false);
}
QString count(const QString &record, qint32 position, qint32 length)
{
    return GetFieldEx(record, position, length, true, true);
}

QString dayAfter(qint32 days)
{
    return StrToDate(GetDateYymmdd()).addDays(days).toString(QStringLiteral("yyMMdd"));
}

// Four digits of a time of day (hhmm) followed by "00"; a numbered error
// for anything else.
QString wakeupTime(const QString &hhmm)
{
    if (hhmm.size() != 4 || !IsDigits(hhmm) || !CheckTimeStr(hhmm, TimeHhmm, true, false, QString()))
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Wake-up time is no time: \"") + hhmm + u'"');
    return hhmm + QStringLiteral("00");
}

} // namespace

ParseN24Class::ParseN24Class(QObject *parent) : DeviceDriverClass(n24Profile(), n24Table(), parent) {}

ParseN24Class::~ParseN24Class()
{
    if (m_aliveTimer)
        m_aliveTimer->setEnabled(false);
}

bool ParseN24Class::aliveTimerRunning() const
{
    return FramingTimerRunning(m_aliveTimer);
}

void ParseN24Class::initOptions()
{
    m_variant = m_fktLogo == QLatin1String("CPS")   ? CPS
                : m_fktLogo == QLatin1String("N74") ? N74
                : m_fktLogo == QLatin1String("N2I") ? N2I
                                                    : N24;
    m_model = numberOption(QStringLiteral("_Model"), std::nullopt);
    m_justification = option(QStringLiteral("_GroupFieldJustification"));
    m_accessCode = option(QStringLiteral("_MinibarAccessCode"));
    m_dataLength = widthOption(QStringLiteral("_MinibarDataLength"));
    bool numeric = false;
    const float multiplier = option(QStringLiteral("_Charge_Multiplier")).trimmed().toFloat(&numeric);
    m_multiplier = numeric ? multiplier : 1.0f;
    m_aliveSeconds = qBound(0, numberOption(QStringLiteral("_AliveRecordTimeout"), std::nullopt), MaxAliveSeconds);
    if (m_col && !m_aliveTimer)
        m_aliveTimer = FramingTimer(*m_col, QStringLiteral("ParseAlive"), this,
                                    m_className + QStringLiteral("/Init/"), [this] { moSendAliveTimer_Timer(); });
    StopFramingTimer(m_aliveTimer);
    m_sending = false;
    m_aliveQueued = false;
}

bool ParseN24Class::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("eq"))
        return m_model == 2 || m_model == 3;
    if (name == QLatin1String("cps"))
        return m_variant == CPS;
    return false;
}

void ParseN24Class::linkStarted()
{
    // A new link: what waited in the queue of the last one is no longer
    // counted, so one alive record may go again.
    m_aliveQueued = false;
    if (m_aliveSeconds <= 0)
        return;
    moSendAliveTimer_Timer();
    RestartFramingTimer(m_aliveTimer, m_aliveSeconds * 1000);
}

void ParseN24Class::linkEnded()
{
    StopFramingTimer(m_aliveTimer);
}

void ParseN24Class::moSendAliveTimer_Timer()
{
    const qint32 state = linkState();
    // A link that went down polls no more; the next link start starts the
    // timer again. Queued records stay where they are.
    if (state < LinkStartReq) {
        StopFramingTimer(m_aliveTimer);
        return;
    }
    // One alive record at a time: while one still waits in the queue (a
    // slow or blocked line) no further one is added behind it.
    if (state != LinkAlive || m_sending || m_aliveQueued)
        return;
    if (queueRecord(AliveRecord, AlivePriority))
        m_aliveQueued = true;
}

void ParseN24Class::raise(const QString &record, qint32 &piResult)
{
    m_sending = true;
    try {
        sendRecord(record, piResult);
    } catch (...) {
        m_sending = false;
        throw;
    }
    m_sending = false;
}

QString ParseN24Class::groupField() const
{
    if (m_justification == QLatin1String("L"))
        return QStringLiteral("1     ");
    return m_variant == N74 ? QStringLiteral("      ") : QStringLiteral("000001");
}

QString ParseN24Class::nameField(const ActionRecord &a, bool shortForm) const
{
    const QString name = guestShownName(member(a, "GuestFormattedname"), member(a, "GuestName"));
    const qint32 width = shortForm ? 15 : 16;
    const QString share = member(a, "GuestShareflag");
    if (!HasValue(Variant(share)) || share == QLatin1String("N"))
        return AlignLeft(name, QStringLiteral(" "), width, true);
    return AlignLeft(name, QStringLiteral(" "), width - 1, true) + u'+';
}

QString ParseN24Class::guestRecord(const ActionRecord &a, const char *shortCode, const char *longCode,
                                   bool withLangAndVip) const
{
    const QString room = AlignLeft(member(a, "RoomNum"), QStringLiteral(" "), 6, true);
    const QString lang = AlignLeft(langCode(member(a, "GuestLanguage")), QStringLiteral("2"), 1, true);
    const QString vip = AlignLeft(vipCode(member(a, "GuestVip")), QStringLiteral("2"), 1, true);
    if (shortRecords()) {
        if (!withLangAndVip)
            return QLatin1String(shortCode) + room + nameField(a, true);
        return QLatin1String(shortCode) + room + groupField() + lang + vip + nameField(a, true);
    }
    return QLatin1String(longCode) + room + groupField() + QStringLiteral("101") + vip + lang + nameField(a, false)
           + QString(8, u' ');
}

void ParseN24Class::sendEquipmentAssign(const QString &room, const QString &number, qint32 &piResult)
{
    raise(QStringLiteral("62217") + AlignLeft(room, QStringLiteral(" "), 6, true)
              + AlignLeft(number, QStringLiteral(" "), 8, true) + QStringLiteral("40"),
          piResult);
}

void ParseN24Class::sendEquipmentRelease(const QString &room, qint32 &piResult)
{
    raise(QStringLiteral("62138") + AlignLeft(room, QStringLiteral(" "), 6, true) + QStringLiteral("40"), piResult);
}

void ParseN24Class::sendRestriction(const QString &room, const QString &digit, qint32 &piResult)
{
    raise(QStringLiteral("15141") + AlignLeft(room, QStringLiteral(" "), 6, true) + digit + QStringLiteral("  "),
          piResult);
}

bool ParseN24Class::sendAction(const QString &action, qint32 &piResult)
{
    const QString roomNum = attr(QStringLiteral("RoomNum"));
    const auto room = [&roomNum](qint32 width) { return AlignLeft(roomNum, QStringLiteral(" "), width, true); };
    const auto equipment = [](const ActionRecord &a) {
        return equipmentEntries(member(a, "EquipmentNumber"), member(a, "EquipmentPoolId"),
                                member(a, "EquipmentStatus"), true);
    };
    if (action == QLatin1String("DataThrough")) {
        const QString record = attr(QStringLiteral("Cryptogram"));
        if (record == AliveRecord)
            m_aliveQueued = false;
        if (!record.isEmpty())
            raise(record, piResult);
    } else if (action == QLatin1String("GuestIn")) {
        ActionRecord a = outAction(action);
        if (!HasValue(Variant(member(a, "GuestShareflag"))))
            a.setMember(QStringLiteral("GuestShareflag"), QStringLiteral("N"));
        raise(guestRecord(a, "1634B", "56461", true), piResult);
        for (const EquipmentEntry &e : equipment(a))
            if (e.status >= 1 && e.status <= 3)
                sendEquipmentAssign(roomNum, e.number, piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord a = outAction(action);
        raise(guestRecord(a, "21266", "61461", false), piResult);
        for (const EquipmentEntry &e : equipment(a)) {
            if (e.status == 1)
                sendEquipmentAssign(roomNum, e.number, piResult);
            else if (e.status == 0)
                sendEquipmentRelease(roomNum, piResult);
        }
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord a = outAction(action);
        for (const EquipmentEntry &e : equipment(a))
            if (e.status == 0 || e.status == 3)
                sendEquipmentRelease(roomNum, piResult);
        const QString share = member(a, "GuestShareflag");
        // A sharer who leaves leaves the room occupied.
        if (!HasValue(Variant(share)) || share == QLatin1String("N"))
            raise(shortRecords() ? QStringLiteral("16112") + room(6) : QStringLiteral("56142") + room(6) + "030",
                  piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        outAction(action);
        sendRoomEquipment(piResult);
    } else if (action == QLatin1String("GuestMess")) {
        const ActionRecord a = outAction(action);
        const QString message = member(a, "MessageText");
        if (HasText(Variant(message))) {
            const qint32 length = qMin<qint32>(qint32(message.size()) + 15, 99);
            raise(QStringLiteral("23") + AlignRight(QString::number(length), QStringLiteral("0"), 2) + u'1' + room(10)
                      + message,
                  piResult);
        }
    } else if (action == QLatin1String("WakeupSet")) {
        outAction(action);
        raise(QStringLiteral("19164") + room(6) + AlignLeft(attr(QStringLiteral("Time")).left(4), " ", 4) + u'4',
              piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        outAction(action);
        raise(QStringLiteral("19165") + room(6) + QStringLiteral("    4"), piResult);
    } else if (action == QLatin1String("DataresyncStart")) {
        raise(QStringLiteral("70073  "), piResult);
    } else if (action == QLatin1String("DataresyncEnd")) {
        raise(QStringLiteral("70074  "), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseN24Class::sendRoomEquipment(qint32 &piResult)
{
    const QString roomNum = attr(QStringLiteral("RoomNum"));
    QString cos = attr(QStringLiteral("ClassofService"));
    QString dnd = attr(QStringLiteral("DoNotdisturb"));
    if (realValue(cos) || realValue(dnd)) {
        if (!HasValue(Variant(cos)))
            cos = QStringLiteral("3");
        if (!HasValue(Variant(dnd)))
            dnd = QStringLiteral("0");
        const bool barred = flagNumber(cos, QStringLiteral("ClassofService")) == 0;
        const bool quiet = flagNumber(dnd, QStringLiteral("DoNotdisturb")) != 0;
        sendRestriction(roomNum, barred ? (quiet ? "6" : "1") : (quiet ? "5" : "0"), piResult);
    }
    const QString lamp = attr(QStringLiteral("MessageLightstatus"));
    if (!realValue(lamp))
        return;
    const double on = flagNumber(lamp, QStringLiteral("MessageLightstatus"));
    if (m_variant == CPS) {
        if (on == 0)
            raise(QStringLiteral("23152") + AlignLeft(roomNum, QStringLiteral(" "), 10, true), piResult);
        return;
    }
    raise((on == 1 ? QStringLiteral("13111") : QStringLiteral("13112")) + AlignLeft(roomNum, " ", 6, true), piResult);
}

std::optional<QString> ParseN24Class::minibarAmount(const QString &amount) const
{
    bool numeric = false;
    const double value = amount.trimmed().toDouble(&numeric);
    if (!numeric)
        return std::nullopt;
    const std::optional<qint16> whole = RoundToInteger<qint16>(value);
    if (!whole)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Minibar amount out of range: \"") + amount + u'"');
    return QString::number(RoundToIntegerOrOverflow<qint32>(float(*whole) * m_multiplier));
}

void ParseN24Class::receiveRecord(const QString &record)
{
    const QString code = record.left(2);
    const QChar detail = record.size() >= 5 ? record.at(4) : QChar();
    const auto roomEquipment = [&] {
        ActionRecord a = inAction(QStringLiteral("RoomEquipment"));
        a.setMember(QStringLiteral("RoomNum"), field(record, 6, 6));
        return a;
    };
    if (code == QLatin1String("11") || code == QLatin1String("12")) {
        ActionRecord a = roomEquipment();
        a.setMember(QStringLiteral("RoomStatus"), QString(detail));
        a.setMember(QStringLiteral("UserID"), text(record, 12, 6));
        raiseAction(a);
    } else if (code == QLatin1String("13")) {
        if (m_variant != CPS || (detail != u'1' && detail != u'2'))
            return;
        ActionRecord a = roomEquipment();
        a.setMember(QStringLiteral("VoiceMail"), detail == u'1' ? QStringLiteral("Y") : QStringLiteral("N"));
        raiseAction(a);
    } else if (code == QLatin1String("14")) {
        if (detail == u'2')
            receiveCharge(record);
    } else if (code == QLatin1String("19")) {
        receiveWakeup(record, detail);
    } else if (code == QLatin1String("23")) {
        if (m_variant != CPS || detail != u'2')
            return;
        ActionRecord a = inAction(QStringLiteral("GuestMessDelete"));
        a.setMember(QStringLiteral("RoomNum"), field(record, 6, 10));
        a.setMember(QStringLiteral("Date"), GetDateYymmdd());
        a.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        raiseAction(a);
    } else if (code == QLatin1String("51") || code == QLatin1String("52")) {
        receiveRoomStatusEntry(record, detail);
    } else if (code == QLatin1String("54")) {
        if (m_variant == N2I)
            receiveIpCall(record);
    } else if (code == QLatin1String("59")) {
        receiveTerminalEntry(record);
    } else if (code == QLatin1String("70")) {
        if (detail == u'2') {
            ActionRecord a = inAction(QStringLiteral("DataResync"));
            a.setMember(QStringLiteral("RequestType"), ResyncRequest);
            raiseAction(a);
        } else if (detail == u'5' && m_variant == N2I) {
            queueRecord(QStringLiteral("70076  "), AnswerPriority);
        }
    } else if (code == QLatin1String("15") || code == QLatin1String("17") || code == QLatin1String("53")
               || code == QLatin1String("56") || code == QLatin1String("58")) {
        // Echoes and reports the hotel side has no use for.
    } else {
        monitor(MonMessLvl2, QStringLiteral("Record not supported."));
    }
}

void ParseN24Class::receiveCharge(const QString &record)
{
    ActionRecord a = inAction(QStringLiteral("PostSimple"));
    a.setMember(QStringLiteral("RoomNum"), field(record, 6, 6));
    a.setMember(QStringLiteral("Date"), GetDateYymmdd());
    a.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 34, 36, 38));
    const qint32 l = qint32(m_accessCode.size());
    const qint32 d = m_dataLength;
    if (l > 0 && raw(record, 18, l) == m_accessCode) {
        const QString kind = raw(record, 18 + l, 1);
        if (kind == QLatin1String("9")) {
            a.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
            // The minibar data after the kind: the count, then the article
            // in its last two characters.
            a.setMember(QStringLiteral("MinibarArticle"), raw(record, 17 + l + d, 2));
            a.setMember(QStringLiteral("MinibarArtNum"), raw(record, 19 + l, qMax(1, d - 2)));
        } else if (kind >= QLatin1String("1") && kind <= QLatin1String("5") && kind.size() == 1) {
            a.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
            a.setMember(QStringLiteral("SalesOutlet"), kind);
            const std::optional<QString> amount = minibarAmount(raw(record, 19 + l, d));
            if (!amount) {
                monitor(MonMessLvl2, QStringLiteral("Posting error: minibar posting with invalid amount"));
                return;
            }
            a.setMember(QStringLiteral("TotalAmount"), *amount);
        }
    } else {
        a.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
        a.setMember(QStringLiteral("PostRoute"), text(record, 12, 6));
        a.setMember(QStringLiteral("DialedDigits"), text(record, 18, 16));
        const QString duration = text(record, 40, 5);
        bool numeric = false;
        const qint32 seconds = duration.toInt(&numeric);
        if (numeric && seconds >= 0) {
            a.setMember(QStringLiteral("Duration"), SecToTime(seconds, false));
        } else {
            monitor(MonMessLvl2, QStringLiteral("Posting warning: invalid duration"));
            a.setMember(QStringLiteral("Duration"), QStringLiteral("000100"));
        }
        a.setMember(QStringLiteral("MeterPulse"), count(record, 45, 5));
    }
    raiseAction(a);
}

void ParseN24Class::receiveWakeup(const QString &record, QChar detail)
{
    const bool ip = m_variant == N2I;
    const auto wakeup = [&](const char *action) {
        ActionRecord a = inAction(QLatin1String(action));
        a.setMember(QStringLiteral("RoomNum"), field(record, 6, 6));
        a.setMember(QStringLiteral("RequestType"), ExtNumRequest);
        return a;
    };
    if (detail == u'1' || (ip && detail == u'B')) {
        // A wake-up the switch set on its own behalf.
        if (raw(record, 16, 1) == QLatin1String("4"))
            return;
        ActionRecord a = wakeup("WakeupSet");
        const QString time = wakeupTime(raw(record, 12, 4));
        a.setMember(QStringLiteral("Time"), time);
        a.setMember(QStringLiteral("Date"), TimeToSec(time) < TimeToSec(GetTimeHhnnss()) ? dayAfter(1)
                                                                                          : GetDateYymmdd());
        raiseAction(a);
    } else if (detail == u'2' || (ip && detail == u'C')) {
        raiseAction(wakeup("WakeupClear"));
    } else if (detail == u'3' || (ip && detail == u'D')) {
        ActionRecord a = wakeup("WakeupResult");
        const QString hhmm = raw(record, 12, 4);
        if (HasText(Variant(hhmm))) {
            const QString time = wakeupTime(hhmm);
            const qint32 d = TimeToSec(GetTimeHhnnss()) - TimeToSec(time);
            a.setMember(QStringLiteral("Time"), time);
            a.setMember(QStringLiteral("Date"), d >= HalfDaySeconds    ? dayAfter(1)
                                                : d <= -HalfDaySeconds ? dayAfter(-1)
                                                                       : GetDateYymmdd());
        }
        const QString result = raw(record, 16, 1);
        a.setMember(QStringLiteral("AnswerStat"),
                    result == QLatin1String("1") || result == QLatin1String("5") ? QStringLiteral("OK")
                    : result == QLatin1String("2")                               ? QStringLiteral("BY")
                    : result == QLatin1String("3")                               ? QStringLiteral("NR")
                                                                                 : QStringLiteral("UR"));
        raiseAction(a);
    }
}

void ParseN24Class::receiveRoomStatusEntry(const QString &record, QChar detail)
{
    ActionRecord a = inAction(QStringLiteral("RoomEquipment"));
    a.setMember(QStringLiteral("RoomStatus"), QString(detail));
    a.setMember(QStringLiteral("RoomNum"), field(record, 6, 6));
    a.setMember(QStringLiteral("UserID"), text(record, 12, 6));
    QString answer = QStringLiteral("51209") + rawFixed(record, 6, 6) + rawFixed(record, 18, 6) + QStringLiteral("000");
    // The switch gets its answer whatever becomes of the entry.
    try {
        raiseAction(a);
    } catch (const RaisedError &) {
        answer[4] = u'8';
        queueRecord(answer, AnswerPriority);
        throw;
    }
    queueRecord(answer, AnswerPriority);
}

void ParseN24Class::receiveIpCall(const QString &record)
{
    ActionRecord a = inAction(QStringLiteral("PostSimple"));
    a.setMember(QStringLiteral("RoomNum"), field(record, 6, 6));
    a.setMember(QStringLiteral("PostRoute"), text(record, 12, 3));
    a.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 0, 18, 20, true, QString()));
    const QString start = ExtractHhnnss(record, 22, 24, 26);
    a.setMember(QStringLiteral("Time"), start);
    a.setMember(QStringLiteral("Duration"), SubTime(start, ExtractHhnnss(record, 32, 34, 36), QStringLiteral("000001")));
    a.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    a.setMember(QStringLiteral("DialedDigits"), text(record, 51, 32));
    a.setMember(QStringLiteral("MeterPulse"), count(record, 83, 8));
    raiseAction(a);
}

void ParseN24Class::receiveTerminalEntry(const QString &record)
{
    const QString roomNum = field(record, 6, 6);
    QString answer = QStringLiteral("59178") + rawFixed(record, 6, 6) + rawFixed(record, 42, 6);
    const QString data = text(record, 12, 30);
    const QString kind = data.left(1);
    std::optional<ActionRecord> action;
    bool posting = true;
    if (kind == QLatin1String("0") && data.size() == 4) {
        action = inAction(QStringLiteral("RoomEquipment"));
        action->setMember(QStringLiteral("RoomNum"), roomNum);
        action->setMember(QStringLiteral("UserID"), data.mid(1, 2));
        action->setMember(QStringLiteral("RoomStatus"), data.mid(3, 1));
        posting = false;
    } else if (kind == QLatin1String("9") && data.size() == 6) {
        action = inAction(QStringLiteral("PostSimple"));
        action->setMember(QStringLiteral("PostType"), QStringLiteral("M"));
        action->setMember(QStringLiteral("MinibarArticle"), data.mid(4, 2));
        action->setMember(QStringLiteral("MinibarArtNum"), data.mid(3, 1));
    } else if (kind >= QLatin1String("1") && kind <= QLatin1String("5") && data.size() > 5) {
        const std::optional<QString> amount = minibarAmount(data.mid(3));
        if (!amount) {
            queueRecord(answer, AnswerPriority);
            monitor(MonMessLvl2, QStringLiteral("Posting error: minibar posting with invalid amount"));
            return;
        }
        action = inAction(QStringLiteral("PostSimple"));
        action->setMember(QStringLiteral("PostType"), QStringLiteral("M"));
        action->setMember(QStringLiteral("SalesOutlet"), kind);
        action->setMember(QStringLiteral("TotalAmount"), *amount);
    }
    if (action) {
        if (posting) {
            action->setMember(QStringLiteral("RoomNum"), roomNum);
            action->setMember(QStringLiteral("Date"), GetDateYymmdd());
            action->setMember(QStringLiteral("Time"), GetTimeHhnnss());
        }
        try {
            raiseAction(*action);
        } catch (const RaisedError &) {
            queueRecord(answer, AnswerPriority);
            throw;
        }
        answer[4] = u'9';
    }
    queueRecord(answer, AnswerPriority);
}

} // namespace qor
