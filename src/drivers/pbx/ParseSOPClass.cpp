// The SOP driver.
#include "drivers/pbx/ParseSOPClass.h"

#include "actions/XmlLogicModule.h"
#include "core/CheckedArithmetic.h"
#include "core/AmountFormat.h"
#include "core/Rounding.h"
#include "xml/XmlConfigModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/FramingSupport.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "embedded/SopDriverTable.h"

namespace qor {

namespace {

// The DataResync request types GuestIn, RoomEquipment and GuestOut.
constexpr qint32 ResyncRequestType = 8 | 32 | 256;
// Attempts of one command before the link is reset.
constexpr qint32 CommandTries = 6;
// The synchronisation step runs first a second after the link start.
constexpr int FirstSyncMs = 1000;

const DriverTable &sopTable()
{
    static const DriverTable table(QStringLiteral("SOP"), data::SopDriverTable, data::SopDriverTableSize);
    return table;
}

DriverProfile sopProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseSOPClass");
    profile.version = QStringLiteral("1.8");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    // Every record goes to the framing; nothing is kept for the next start.
    profile.guardedSend = false;
    profile.keepUndelivered = false;
    return profile;
}

// Where the fields of a charge record ("21", "22") sit.
struct ChargeLayout
{
    qint16 amountPos, amountLen;
    qint16 year, month, day, hour, minute;
    qint16 durationPos, durationLen;
    qint16 unitsPos, unitsLen;
    qint16 route;
};

constexpr ChargeLayout EaiCharge21{33, 11, 82, 84, 86, 88, 90, 92, 10, 102, 10, 135};
constexpr ChargeLayout EaiCharge22{33, 11, 44, 46, 48, 50, 52, 54, 10, 64, 10, 103};
constexpr ChargeLayout SopCharge0{33, 10, 43, 45, 47, 49, 51, 53, 6, 59, 7, 66};
constexpr ChargeLayout SopCharge1{33, 10, 43, 45, 47, 49, 51, 54, 10, 64, 10, 66};

QString withoutSeparators(const QString &text)
{
    QString out = text;
    out.remove(u'.');
    out.remove(u',');
    return out;
}

bool isNumber(const Variant &value, qint32 number)
{
    bool numeric = false;
    const double v = StripStar(value).toString().trimmed().toDouble(&numeric);
    return numeric && v == number;
}

} // namespace

ParseSOPClass::ParseSOPClass(QObject *parent) : DeviceDriverClass(sopProfile(), sopTable(), parent) {}

ParseSOPClass::~ParseSOPClass()
{
    if (m_sendTimeout)
        m_sendTimeout->setEnabled(false);
}

bool ParseSOPClass::schemaCondition(const QString &name) const
{
    return name == QLatin1String("EAI") ? m_eaiMode : DeviceDriverClass::schemaCondition(name);
}

void ParseSOPClass::initOptions()
{
    m_eaiMode = m_fktLogo == QLatin1String("EAI");
    if (m_col && !m_sendTimeout) {
        m_sendTimeout = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                     [this] { ResyncOnTimeout(); });
    }
    if (m_sendTimeout) {
        m_sendTimeout->setInterval(FirstSyncMs);
        m_sendTimeout->setEnabled(false);
    }
    m_reInitOnLnkErr = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    m_usePliField = option(QStringLiteral("_UsePLIField"));
    // Whole seconds in 16 bits, and the retry period they give in
    // milliseconds is a 16-bit quantity too: a time-out beyond 32 s would
    // overflow at the first synchronisation step, so it fails the Init with
    // the overflow error instead.
    m_commandTimeout = FitOrOverflow<qint16>(numberOption(QStringLiteral("_CommandTimeout"), std::nullopt));
    m_resyncMs = MultiplyOrOverflow<qint16>(m_commandTimeout, 1000);
    m_useRecord31 = option(QStringLiteral("_UseRecord31ForRoomStatus")) != QLatin1String("N");
    m_minibarMode = option(QStringLiteral("_MinibarMode"));
    m_chargeRecordFormat = option(QStringLiteral("_ChargeRecordFormat"));
    m_postRoutePosition = option(QStringLiteral("_PostRoutePosition"));
    m_syncPending = m_waitAck = true;
    m_pendingCmd.clear();
    m_lastRecvSeq.clear();
    m_acked = m_naked = false;
}

// ------------------------------------------------------------ to the switch

QString ParseSOPClass::value(const QString &name) const
{
    if (!m_action)
        return QString();
    const std::optional<Variant> member = m_action->member(name);
    return member ? member->toString() : QString();
}

QString ParseSOPClass::guestName() const
{
    QString name = value(QStringLiteral("GuestFormattedname"));
    if (!HasValue(Variant(name)))
        name = value(QStringLiteral("GuestName"));
    return HasValue(Variant(name)) ? name : QStringLiteral(" ");
}

QString ParseSOPClass::head(const QString &code) const
{
    QString record(256, u' ');
    PutField(record, code, 1, 2);
    PutField(record, value(QStringLiteral("RoomNum")).trimmed(), 7, 6, QStringLiteral(" "), 2);
    return record;
}

bool ParseSOPClass::sendAction(const QString &action, qint32 &piResult)
{
    const bool pli = m_usePliField != QLatin1String("0");
    if (action == QLatin1String("GuestIn")) {
        m_action = outAction(action);
        QString record = head(QStringLiteral("00"));
        PutField(record, guestName(), 13, 20);
        PutField(record, langCode(value(QStringLiteral("GuestLanguage"))), 33, 2);
        PutField(record, vipCode(value(QStringLiteral("GuestVip"))), 35, 1);
        if (pli)
            PutField(record, m_usePliField, 36, 1);
        SendCommand(record.left(pli ? 36 : 35), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        m_action = outAction(action);
        QString record = head(QStringLiteral("03"));
        PutField(record, guestName(), 13, 29);
        PutField(record, langCode(value(QStringLiteral("GuestLanguage"))), 42, 2);
        PutField(record, vipCode(value(QStringLiteral("GuestVip"))), 46, 1);
        if (pli)
            PutField(record, m_usePliField, 47, 1);
        SendCommand(record.left(pli ? 47 : 46), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        m_action = outAction(action);
        const QString share = value(QStringLiteral("GuestShareflag"));
        if (share.isEmpty() || share == QLatin1String("N")) {
            SendCommand(head(QStringLiteral("01")).left(12), piResult);
        } else {
            QString record = head(QStringLiteral("06"));
            PutField(record, guestName(), 13, 29);
            SendCommand(record.left(41), piResult);
        }
    } else if (action == QLatin1String("RoomEquipment")) {
        m_action = outAction(action);
        // Each record is acknowledged before the next one is built.
        const struct
        {
            const char *attribute;
            const char *code;
            qint32 on;
        } items[] = {{"ClassofService", "13", 0}, {"MessageLightstatus", "12", 1}, {"DoNotdisturb", "16", 1}};
        for (const auto &item : items) {
            const Variant setting(value(QString::fromLatin1(item.attribute)));
            if (!HasRealValue(setting))
                continue;
            QString record = head(QString::fromLatin1(item.code));
            PutField(record, isNumber(setting, item.on) ? QStringLiteral("1") : QStringLiteral("0"), 13, 1);
            SendCommand(record.left(13), piResult);
        }
    } else if (action == QLatin1String("WakeupSet")) {
        m_action = outAction(action);
        QString record = head(QStringLiteral("14"));
        PutField(record, value(QStringLiteral("Date")).left(6), 13, 6);
        PutField(record, value(QStringLiteral("Time")).left(4), 19, 4);
        SendCommand(record.left(22), piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        m_action = outAction(action);
        SendCommand(head(QStringLiteral("15")).left(12), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseSOPClass::SendCommand(QString record, qint32 &piResult)
{
    PutField(record, QString::number(m_seqNum), 3, 4, QStringLiteral("0"), 2);
    m_pendingCmd = record;
    qint32 tries = CommandTries;
    m_waitAck = true;
    m_acked = false;
    while (!m_pendingCmd.isEmpty() && tries >= 1) {
        if (m_acked)
            break;
        --tries;
        m_acked = m_naked = false;
        OnSend(record, piResult);
        FramingWait(
            *this, m_commandTimeout, [this] { return m_acked || m_naked; }, 50);
        if (isReleased())
            return;
    }
    if (!m_acked) {
        monitor(MonErrMsg, QStringLiteral("Error: timeout - reset protocol"));
        // The command never got through: the action is reported as not
        // delivered, so the controller does not take it for done.
        piResult |= SendOtherError;
        CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
        OnReceived(&m_xmlIn);
    }
}

// ------------------------------------------------------------- link start

void ParseSOPClass::closeLinkStart(qint32 &piResult)
{
    Q_UNUSED(piResult);
    m_syncPending = m_waitAck = true;
    m_pendingCmd.clear();
    m_lastRecvSeq.clear();
    m_acked = m_naked = false;
    if (m_reInitOnLnkErr == QLatin1String("N"))
        RaiseLinkAlive();
    if (m_sendTimeout)
        m_sendTimeout->setEnabled(true);
}

void ParseSOPClass::ResyncOnTimeout()
{
    m_waitAck = true;
    m_seqNum = 9999;
    m_ackToggle = 0;
    if (m_syncPending) {
        if (m_sendTimeout) {
            m_sendTimeout->setInterval(m_resyncMs);
            m_sendTimeout->setEnabled(true);
        }
        queueRecord(QStringLiteral("99"), 4);
    }
}

void ParseSOPClass::RaiseLinkAlive()
{
    if (linkState() < LinkStart) {
        CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
        OnReceived(&m_xmlIn);
    }
}

void ParseSOPClass::StopSync()
{
    m_syncPending = m_waitAck = false;
    if (m_sendTimeout)
        m_sendTimeout->setEnabled(false);
    RaiseLinkAlive();
}

// ----------------------------------------------------------- from the switch

void ParseSOPClass::SendAck()
{
    qint32 result = 0;
    OnSend(Ctl::str(Ctl::ACK) + QString::number(m_ackToggle), result);
    m_ackToggle = m_ackToggle == 0 ? 1 : 0;
}

// A charge, units or minibar record with the sequence number of the last
// one taken was taken already.
bool ParseSOPClass::repeated(const QString &record)
{
    const QString seq = record.mid(2, 4);
    if (seq == m_lastRecvSeq)
        return true;
    m_lastRecvSeq = seq;
    return false;
}

void ParseSOPClass::receiveRecord(const QString &record)
{
    const QString code = record.left(2);
    const QString room = TrimLeadZeros(GetField(record, 7, 6));
    if (code == QLatin1String("20")) {
        if (!repeated(record)) {
            ActionRecord action = inAction(QStringLiteral("PostSimple"));
            action.setMember(QStringLiteral("RoomNum"), room);
            action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
            action.setMember(QStringLiteral("Date"), GetDateYymmdd());
            action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
            action.setMember(QStringLiteral("DialedDigits"), GetField(record, 13, 20));
            action.setMember(QStringLiteral("MeterPulse"), withoutSeparators(GetFieldEx(record, 33, 10, true, true)));
            raiseAction(action);
        }
    } else if (code == QLatin1String("21") || code == QLatin1String("22")) {
        receiveCharge(record, code);
    } else if (code == QLatin1String("31")) {
        receiveRecord31(record, room);
    } else if (code == QLatin1String("11")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("RoomStatus"), record.mid(13, 1));
        raiseAction(action);
    } else if (code == QLatin1String("12")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("VoiceMail"),
                         record.mid(12, 1) == QLatin1String("1") ? QStringLiteral("Y") : QStringLiteral("N"));
        raiseAction(action);
    } else if (code == QLatin1String("17")) {
        receiveWakeup(record);
    } else if (code == QLatin1String("08")) {
        ActionRecord action = inAction(QStringLiteral("DataResync"));
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        action.setMember(QStringLiteral("RequestType"), QString::number(ResyncRequestType));
        raiseAction(action);
    } else if (code == QLatin1String("99")) {
        m_pendingCmd.clear();
        m_seqNum = 0;
        m_ackToggle = 0;
    } else {
        receiveOther(record);
        return;
    }
    SendAck();
}

void ParseSOPClass::receiveCharge(const QString &record, const QString &code)
{
    if (repeated(record))
        return;
    const bool is21 = code == QLatin1String("21");
    ChargeLayout layout = m_eaiMode                                    ? (is21 ? EaiCharge21 : EaiCharge22)
                          : m_chargeRecordFormat == QLatin1String("1") ? SopCharge1
                                                                       : SopCharge0;
    if (!m_eaiMode && m_postRoutePosition == QLatin1String("1"))
        layout.route = is21 ? 131 : 99;
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    action.setMember(QStringLiteral("RoomNum"), TrimLeadZeros(GetField(record, 7, 6)));
    action.setMember(QStringLiteral("DialedDigits"), GetField(record, 13, 20));
    action.setMember(QStringLiteral("Date"),
                     ExtractYymmdd(record, layout.year, layout.month, layout.day, true, QString()));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, layout.hour, layout.minute, 0));
    action.setMember(QStringLiteral("TotalAmount"),
                     withoutSeparators(GetFieldEx(record, layout.amountPos, layout.amountLen, true, true)));
    const double seconds = LeadingNumber(GetField(record, layout.durationPos, layout.durationLen));
    // Seconds beyond 32 bits (the EAI field has ten digits) are an overflow.
    action.setMember(QStringLiteral("Duration"), SecToTime(RoundToIntegerOrOverflow<qint32>(seconds), false));
    action.setMember(QStringLiteral("MeterPulse"), GetFieldEx(record, layout.unitsPos, layout.unitsLen, true, true));
    action.setMember(QStringLiteral("PostRoute"), GetField(record, layout.route, 1));
    raiseAction(action);
}

void ParseSOPClass::receiveRecord31(const QString &record, const QString &room)
{
    const QString status = record.mid(12, 2);
    if (status == QLatin1String("11")) {
        if (m_useRecord31) {
            ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
            action.setMember(QStringLiteral("RoomNum"), room);
            action.setMember(QStringLiteral("RoomStatus"), GetField(record, 15, 2));
            raiseAction(action);
        }
        return;
    }
    if (status == QLatin1String("00") || repeated(record))
        return;
    if (status != QLatin1String("99") && m_useRecord31)
        return;
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), room);
    action.setMember(QStringLiteral("Date"), GetDateYymmdd());
    action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
    if (m_minibarMode == QLatin1String("0")) {
        action.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
        action.setMember(QStringLiteral("TotalAmount"), GetField(record, 15, 12));
    } else {
        action.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
        action.setMember(QStringLiteral("MinibarArticle"), GetField(record, 15, 2));
        action.setMember(QStringLiteral("MinibarArtNum"),
                         m_minibarMode == QLatin1String("2") ? QStringLiteral("1") : GetField(record, 17, 2));
    }
    raiseAction(action);
}

void ParseSOPClass::receiveWakeup(const QString &record)
{
    const QString room = TrimLeadZeros(GetField(record, 8, 6));
    const QString what = record.mid(6, 1);
    const QString date = ExtractYymmdd(record, 16, 18, 20, false, QString());
    const QString time = ExtractHhnnss(record, 22, 24, 0);
    const char *name = what == QLatin1String("0")   ? "WakeupSet"
                       : what == QLatin1String("2") ? "WakeupClear"
                       : what == QLatin1String("1") ? "WakeupResult"
                                                    : nullptr;
    if (!name) {
        monitor(MonRecSendRepeat, QStringLiteral("Received wakeup record with invalid action character"));
        return;
    }
    ActionRecord action = inAction(QString::fromLatin1(name));
    action.setMember(QStringLiteral("RoomNum"), room);
    action.setMember(QStringLiteral("Date"), date);
    action.setMember(QStringLiteral("Time"), time);
    if (what == QLatin1String("1")) {
        bool numeric = false;
        const qint32 status = record.mid(25, 3).trimmed().toInt(&numeric);
        const qint32 code = numeric ? status : 999;
        QString answer = QStringLiteral("NR");
        QString text = QStringLiteral("Unsuccessfull Wakeup Call : No reply");
        if (code == 0) {
            answer = QStringLiteral("OK");
            text.clear();
        } else if (code == 5) {
            answer = QStringLiteral("BY");
            text = QStringLiteral("Unsuccessfull Wakeup Call : Line busy");
        } else if (code == 999) {
            answer = QStringLiteral("UR");
            text = QStringLiteral("Unsuccessfull Wakeup Call : Received invalid status");
        } else if ((code >= 1 && code <= 11) || (code >= 128 && code <= 132)) {
            answer = QStringLiteral("UR");
            text = QStringLiteral("Unsuccessfull Wakeup Call : Telephone problem");
        }
        action.setMember(QStringLiteral("AnswerStat"), answer);
        if (!text.isEmpty())
            action.setMember(QStringLiteral("ClearText"), text);
        raiseAction(action);
        return;
    }
    raiseAction(action);
}

void ParseSOPClass::receiveOther(const QString &record)
{
    const QChar first = record.at(0);
    if (m_waitAck) {
        if (first == QChar(Ctl::ACK)) {
            m_acked = true;
            StopSync();
            m_pendingCmd.clear();
            m_seqNum = m_seqNum >= 9999 ? 0 : m_seqNum + 1;
        } else if (first == QChar(Ctl::NAK)) {
            m_naked = true;
        } else {
            monitor(MonRecSendRepeat, QStringLiteral("Warning: received unexpected record"));
            SendAck();
        }
        return;
    }
    if (first.unicode() >= 0x20) {
        monitor(MonRecSendRepeat, QStringLiteral("Warning: received unexpected record"));
        SendAck();
    } else {
        monitor(MonRecSendRepeat, QStringLiteral("Warning: received unexpected ACK/NAK"));
    }
}

} // namespace qor
