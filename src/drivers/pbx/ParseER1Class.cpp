// The ER1 driver.
#include "drivers/pbx/ParseER1Class.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/Checksum.h"
#include "core/DateTimeFormat.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/Er1DriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Sendings of one record before it is given up.
constexpr qint32 MaxSendings = 3;
constexpr qint32 ConfirmTimeOutSec = 10;
const QString RecordEnd = QStringLiteral("\r\n") + QString(3, QChar(0));

const DriverTable &er1Table()
{
    static const DriverTable table(QStringLiteral("ER1"), data::Er1DriverTable, data::Er1DriverTableSize);
    return table;
}

DriverProfile er1Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseER1Class");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.startRequestInXmlIn = true;
    profile.dataThrough = false;
    // Every record of an action goes down, also after one that failed.
    profile.guardedSend = false;
    profile.keepUnhandled = true;
    return profile;
}

QString waitKey(const QString &code, const QString &room, const QString &time)
{
    return code + u'|' + room + u'|' + time;
}

} // namespace

ParseER1Class::ParseER1Class(QObject *parent) : DeviceDriverClass(er1Profile(), er1Table(), parent) {}

ParseER1Class::~ParseER1Class()
{
    if (m_waitQ)
        m_waitQ->SetEvents(nullptr);
}

int ParseER1Class::waitingRecords() const
{
    if (!m_waitQ)
        return 0;
    int waiting = 0;
    for (int i = 0; i < m_waitQ->count(); ++i)
        waiting += m_waitQ->at(i).State != 0 ? 1 : 0;
    return waiting;
}

void ParseER1Class::initOptions()
{
    m_er9 = m_fktLogo == QLatin1String("ER9");
    m_counter = 0;
    if (m_er9 && !m_waitQ && m_col) {
        m_waitQ = std::make_unique<QorQueueClass>();
        m_waitQ->SetEvents(this);
        QString timerName = QStringLiteral("tim") + m_objName + QStringLiteral("ParseER9SendQ");
        m_waitQ->Init(*m_col, 1000, timerName);
    }
}

bool ParseER1Class::schemaCondition(const QString &name) const
{
    return name == QLatin1String("er9") && m_er9;
}

bool ParseER1Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        resendFromQueue(attr(QStringLiteral("Cryptogram")), piResult);
        return true;
    }
    if (action == QLatin1String("GuestIn")) {
        SendSwitchRecord(QStringLiteral("61"), QStringLiteral("0"), attr(QStringLiteral("RoomNum")), QString(),
                         piResult, 0);
    } else if (action == QLatin1String("GuestOut")) {
        if (DefaultIfEmpty(attr(QStringLiteral("GuestShareflag")), QStringLiteral("N")) == QLatin1String("N"))
            SendSwitchRecord(QStringLiteral("62"), QStringLiteral("0"), attr(QStringLiteral("RoomNum")), QString(),
                             piResult, 0);
    } else if (action == QLatin1String("RoomEquipment")) {
        const QString room = attr(QStringLiteral("RoomNum"));
        const Variant service = m_xmlOut.GetAttrNameVal(QStringLiteral("ClassofService"));
        if (HasRealValue(service))
            SendSwitchRecord(StripStar(service).toString() == QLatin1String("0") ? QStringLiteral("62")
                                                                                 : QStringLiteral("61"),
                             QStringLiteral("0"), room, QString(), piResult, 0);
        const Variant lamp = m_xmlOut.GetAttrNameVal(QStringLiteral("MessageLightstatus"));
        if (HasRealValue(lamp))
            SendSwitchRecord(QStringLiteral("71"),
                             lamp.toString() == QLatin1String("0") ? QStringLiteral("2") : QStringLiteral("0"), room,
                             QString(), piResult, 0);
    } else if (action == QLatin1String("WakeupSet")) {
        const QString time = attr(QStringLiteral("Time"));
        if (!HasText(Variant(time))) {
            monitor(MonMessLvl2, QStringLiteral("Error: invalid wakeup time - record will not be sent."));
            return true;
        }
        SendSwitchRecord(QStringLiteral("81"), QStringLiteral("0"), attr(QStringLiteral("RoomNum")),
                         AlignLeft(time, QStringLiteral("0"), 4, true), piResult, 0);
    } else if (action == QLatin1String("WakeupClear")) {
        SendSwitchRecord(QStringLiteral("81"), QStringLiteral("2"), attr(QStringLiteral("RoomNum")), QString(4, u' '),
                         piResult, 0);
    } else {
        return false;
    }
    return true;
}

void ParseER1Class::SendSwitchRecord(const QString &code, const QString &subCode, const QString &room,
                                     const QString &time, qint32 &piResult, qint32 sendings)
{
    QString text = code + u' ' + QString::number(m_counter) + u' ' + subCode + u' '
                   + AlignLeft(room, QStringLiteral(" "), 4, true) + u' ';
    if (!time.isEmpty())
        text += time + u' ';
    const QString record = text + u'#' + CalcChecksum(QStringLiteral("CKS_ERI"), text, 2) + RecordEnd;
    if (m_er9)
        m_counter = (m_counter + 1) % 10;
    sendRecord(record, piResult);
    if (m_er9 && m_waitQ && piResult == 0) {
        const QString item = code + u'|' + room + u'|' + subCode + u'|' + time + u'|' + QString::number(sendings);
        m_waitQ->SetQueue(Variant(item), Variant(waitKey(code, room, code == QLatin1String("81") ? time : QString())),
                          false, 1, Variant(ConfirmTimeOutSec), nullptr, 0);
    }
}

void ParseER1Class::resendFromQueue(const QString &item, qint32 &piResult)
{
    if (item.isEmpty())
        return;
    const QStringList parts = item.split(u'|');
    if (parts.size() < 5) {
        monitor(MonErrMsg, QStringLiteral("Error parsing DataThrough Cryptogram: ") + item);
        return;
    }
    const qint32 sendings = StrToInt(parts.at(4), MaxSendings) + 1;
    if (sendings >= MaxSendings) {
        monitor(MonMessLvl3, QStringLiteral("No confirmation received, retries exceeded."));
        return;
    }
    SendSwitchRecord(parts.at(0), parts.at(2), parts.at(1), parts.at(3), piResult, sendings);
}

void ParseER1Class::IsActive()
{
    Variant item, ref;
    qint32 state = 1;
    m_waitQ->GetQueue(item, ref, state, 4);
}

void ParseER1Class::ReqTimeOut(const Variant &poQueueObj, double ptStartTime, const Variant &psActRef, qint32 piState)
{
    Q_UNUSED(poQueueObj);
    Q_UNUSED(ptStartTime);
    Variant item, ref = psActRef;
    qint32 state = piState;
    if (m_waitQ->GetQueue(item, ref, state, 0) > 0 && queueRecord(item.toString(), 0, false))
        monitor(MonMessLvl4, QStringLiteral("Wrote record to queue: ") + item.toString());
}

void ParseER1Class::ConfirmReceived(const QString &code, const QString &room, const QString &time, QChar status,
                                    const QString &description)
{
    if (status != u'0')
        monitor(MonMessLvl2, description + QStringLiteral(" (#") + room + QStringLiteral(") failed."));
    const QString key = waitKey(code, room, time);
    Variant item, ref = Variant(key);
    qint32 state = 4;
    if (m_waitQ && m_waitQ->GetQueue(item, ref, state, 0) > 0)
        return;
    ref = Variant(key);
    state = 1;
    if (m_waitQ && m_waitQ->GetQueue(item, ref, state, 0) > 0)
        return;
    monitor(MonMessLvl4, QStringLiteral("RemoveQueueEntry - No entry found: \"") + key + u'"');
}

void ParseER1Class::receiveRecord(const QString &record)
{
    const QString type = record.left(2);
    if (type == QLatin1String("01")) {
        const QString callType = record.mid(18, 1);
        if (callType.size() != 1 || !QStringLiteral(" ADH").contains(callType))
            return;
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
        action.setMember(QStringLiteral("PostCalltype"), callType);
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 4, 6, 0));
        const qint32 seconds = StrToLong(record.mid(8, 1), 0) * 3600 + StrToLong(record.mid(9, 2), 0) * 60
                               + StrToLong(record.mid(11, 1), 0) * 6;
        action.setMember(QStringLiteral("Duration"), SecToTime(seconds, false));
        action.setMember(QStringLiteral("MeterPulse"), GetFieldEx(record, 14, 4, true, true));
        action.setMember(QStringLiteral("DialedDigits"), GetFieldEx(record, 28, 15, false, false));
        action.setMember(QStringLiteral("RoomNum"), GetField(record, 44, 4, true));
        raiseAction(action);
    } else if (type == QLatin1String("10")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), GetField(record, 8, 4, true));
        action.setMember(QStringLiteral("RoomStatus"), record.mid(12, 1));
        raiseAction(action);
    } else if (QStringList{"11", "12", "21", "31"}.contains(type)) {
        if (!m_er9)
            return;
        static const QHash<QString, std::pair<QString, QString>> confirmed = {
            {QStringLiteral("11"), {QStringLiteral("61"), QStringLiteral("Check-In/Unbar")}},
            {QStringLiteral("12"), {QStringLiteral("62"), QStringLiteral("Check-Out/Bar")}},
            {QStringLiteral("21"), {QStringLiteral("71"), QStringLiteral("Message light")}},
            {QStringLiteral("31"), {QStringLiteral("81"), QStringLiteral("Wakeup")}},
        };
        const auto &[code, description] = confirmed.value(type);
        const QChar status = record.size() > 5 ? record.at(5) : QChar();
        ConfirmReceived(code, GetField(record, 8, 4, true), type == QLatin1String("31") ? record.mid(12, 4) : QString(),
                        status, description);
    } else if (type != QLatin1String("00") && type != QLatin1String("20") && type != QLatin1String("30")) {
        monitor(MonMessLvl4, QStringLiteral("Recordtype not supported: ") + type);
    }
}

} // namespace qor
