// The NKT driver.
#include "drivers/pbx/ParseNKTClass.h"

#include "drivers/pbx/GuestRecordFields.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "drivers/common/LinkRecordParking.h"
#include "embedded/NktDriverTable.h"
#include "layers/FramingSupport.h"
#include "monitor/LinkStateNames.h"

namespace qor {

namespace {

constexpr int AliveMs = 30000;
constexpr qint32 RoomWidth = 8;
// GuestIn, RoomEquipment and GuestOut data.
constexpr qint32 ResyncRequestType = 8 + 32 + 256;
const QString AliveRecordText = QStringLiteral("AREYUTHERE");

const DriverTable &nktTable()
{
    static const DriverTable table(QStringLiteral("NKT"), data::NktDriverTable, data::NktDriverTableSize);
    return table;
}

DriverProfile nktProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseNKTClass");
    profile.version = QStringLiteral("1.3");
    profile.interfaceFamily = QStringLiteral("PB");
    // DataThrough has the alive timer's rules of its own.
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    return profile;
}

QString room(const QString &roomNum)
{
    return AlignLeft(roomNum, QStringLiteral(" "), RoomWidth, true);
}

QString nameField(const QString &value)
{
    return AlignLeft(value, QStringLiteral(" "), 20, true);
}

} // namespace

ParseNKTClass::ParseNKTClass(QObject *parent) : DeviceDriverClass(nktProfile(), nktTable(), parent) {}

ParseNKTClass::~ParseNKTClass()
{
    if (m_sendTimer)
        m_sendTimer->setEnabled(false);
}

bool ParseNKTClass::aliveTimerRunning() const
{
    return FramingTimerRunning(m_sendTimer);
}

void ParseNKTClass::initOptions()
{
    if (m_col) {
        m_sendTimer = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                   [this] { moSendTimer_Timer(); });
        m_sendTimer->setInterval(AliveMs);
        StopFramingTimer(m_sendTimer);
    }
    m_portSelection = numberOption(QStringLiteral("_PortSelection"), std::nullopt);
    m_aliveRecord = option(QStringLiteral("_AliveRecord"));
    m_swapMode = option(QStringLiteral("_SwapMode"));
    m_useVoiceMail = option(QStringLiteral("_UseVoiceMail"));
    m_useIncomingDnd = option(QStringLiteral("_UseIncomingDND"));
    m_busy = false;
    m_initialised = true;
}

bool ParseNKTClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("pms"))
        return m_initialised && pmsPort();
    if (name == QLatin1String("charge"))
        return !m_initialised || chargePort();
    if (name == QLatin1String("vm"))
        return m_useVoiceMail == QLatin1String("1");
    if (name == QLatin1String("dnd"))
        return m_useIncomingDnd == QLatin1String("1");
    return false;
}

void ParseNKTClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    DeviceDriverClass::Send(psXmlOut, piResult);
    if (m_xmlOut.GetElementName() == QLatin1String("LinkEnd"))
        StopFramingTimer(m_sendTimer);
}

void ParseNKTClass::raise(const QString &record, qint32 &piResult)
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

bool ParseNKTClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        sendDataThrough(piResult);
    } else if (action == QLatin1String("GuestIn")) {
        sendGuest(action, QStringLiteral("CHK1 "), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        sendGuest(action, QStringLiteral("EDT1 "), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord out = outAction(action);
        QString share = RecText(out, QStringLiteral("GuestShareflag"));
        if (share.isEmpty())
            share = QStringLiteral("N");
        if (share == QLatin1String("N"))
            raise(QStringLiteral("CHK0 ") + room(RecText(out, QStringLiteral("RoomNum"))), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        sendRoomEquipment(piResult);
    } else if (action == QLatin1String("WakeupSet") || action == QLatin1String("WakeupClear")) {
        const ActionRecord out = outAction(action);
        const QString time = RecText(out, QStringLiteral("Time"));
        raise((action == QLatin1String("WakeupSet") ? QStringLiteral("WAK1 ") : QStringLiteral("WAK2 "))
                  + room(RecText(out, QStringLiteral("RoomNum"))) + AlignRight(time.mid(0, 2), QStringLiteral(" "), 2)
                  + AlignRight(time.mid(2, 2), QStringLiteral(" "), 2),
              piResult);
    } else if (action == QLatin1String("DataresyncStart")) {
        raise(QStringLiteral("GRS       "), piResult);
    } else if (action == QLatin1String("DataresyncEnd")) {
        raise(QStringLiteral("END       "), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseNKTClass::sendDataThrough(qint32 &piResult)
{
    const ActionRecord out = outAction(QStringLiteral("DataThrough"));
    StopFramingTimer(m_sendTimer);
    const QString record = RecText(out, QStringLiteral("Cryptogram"));
    // An alive record that comes while another record is on its way is not
    // cut in; the next tick sends one again.
    if (HasValue(Variant(record)) && !m_busy)
        raise(record, piResult);
    if (!LinkRecordParking::holdsBack(host(), piResult))
        RestartFramingTimer(m_sendTimer, AliveMs);
}

void ParseNKTClass::sendGuest(const QString &action, const QString &code, qint32 &piResult)
{
    // The names go to the switch in the code page of the driver node.
    const ActionRecord out = outAction(action);
    const QString formatted = RecText(out, QStringLiteral("GuestFormattedname"));
    const QString last = RecText(out, QStringLiteral("GuestName"));
    QString first = RecText(out, QStringLiteral("GuestFirstname"));
    if (!HasText(Variant(first)))
        first = RecText(out, QStringLiteral("GuestTitle"));
    const QString field1 = HasValue(Variant(formatted)) ? formatted : last;
    const QString field2 = HasText(Variant(last)) ? last : QStringLiteral("..");
    const QString field3 = HasText(Variant(first)) ? first : QStringLiteral("..");
    raise(code + room(RecText(out, QStringLiteral("RoomNum"))) + nameField(field1) + nameField(field2)
              + nameField(field3) + QString(63, u' '),
          piResult);
}

void ParseNKTClass::sendRoomEquipment(qint32 &piResult)
{
    const ActionRecord out = outAction(QStringLiteral("RoomEquipment"));
    const QString roomField = room(RecText(out, QStringLiteral("RoomNum")));
    const Variant service = GetRecAttr(out, QStringLiteral("ClassofService"));
    if (HasRealValue(service)) {
        const QString cos = StripStar(service).toString().trimmed();
        const QString digit = cos == QLatin1String("0") || cos == QLatin1String("1") || cos == QLatin1String("2")
                                  ? cos
                                  : QStringLiteral("3");
        raise(QStringLiteral("RST") + digit + u' ' + roomField, piResult);
    }
    const Variant dnd = GetRecAttr(out, QStringLiteral("DoNotdisturb"));
    if (HasRealValue(dnd))
        raise(QStringLiteral("DND") + (dnd.toString().trimmed() == QLatin1String("1") ? u'1' : u'0') + u' ' + roomField,
              piResult);
    const Variant lamp = GetRecAttr(out, QStringLiteral("MessageLightstatus"));
    if (HasRealValue(lamp)) {
        bool numeric = false;
        const double value = lamp.toString().trimmed().toDouble(&numeric);
        if (!numeric)
            throw RaisedError(Parse_Global, QString(),
                              QStringLiteral("MessageLightstatus is no number: \"") + lamp.toString() + u'"');
        raise((value == 1 ? QStringLiteral("MW 1 ") : QStringLiteral("MW 0 ")) + roomField, piResult);
    }
}

QString ParseNKTClass::linkStartProbe() const
{
    // The charge port only listens: its link is alive at once.
    return pmsPort() ? AliveRecordText : QString();
}

void ParseNKTClass::linkStarted()
{
    if (pmsPort() && m_aliveRecord == QLatin1String("1"))
        RestartFramingTimer(m_sendTimer, AliveMs);
    else
        StopFramingTimer(m_sendTimer);
}

void ParseNKTClass::moSendTimer_Timer()
{
    if (linkState() != LinkAlive)
        return;
    if (m_aliveRecord == QLatin1String("0")) {
        StopFramingTimer(m_sendTimer);
        return;
    }
    queueRecord(AliveRecordText, 0);
}

void ParseNKTClass::receiveRecord(const QString &record)
{
    if (chargePort())
        receiveCharge(record);
    else
        receivePms(record);
}

void ParseNKTClass::receiveCharge(const QString &record)
{
    const qint32 shift = RoomWidth - 8;
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 0, 10, 13, true, QString()));
    action.setMember(QStringLiteral("RoomNum"), GetField(record, 17, RoomWidth));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 26 + shift, 29 + shift, 0));
    action.setMember(QStringLiteral("Duration"), FieldToTime(record, 32 + shift, 5, 60));
    action.setMember(QStringLiteral("TotalAmount"), AmountToDigits(GetField(record, 38 + shift, 6, true), 2));
    action.setMember(QStringLiteral("DialedDigits"), GetField(record, 45 + shift, 12));
    action.setMember(QStringLiteral("PostCalltype"), record.mid(57 + shift, 1));
    action.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
    raiseAction(action);
}

void ParseNKTClass::receivePms(const QString &record)
{
    const QString code = record.left(3);
    const QChar kind = record.size() > 3 ? record.at(3) : QChar();
    const QString roomNum = GetField(record, 6, RoomWidth);
    if (code == QLatin1String("STS")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), roomNum);
        action.setMember(QStringLiteral("RoomStatus"), QString(kind));
        raiseAction(action);
    } else if (code == QLatin1String("MW ")) {
        if (m_useVoiceMail != QLatin1String("1"))
            return;
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), roomNum);
        action.setMember(QStringLiteral("VoiceMail"), kind == u'1' ? QStringLiteral("Y") : QStringLiteral("N"));
        raiseAction(action);
    } else if (code == QLatin1String("DND")) {
        if (m_useIncomingDnd != QLatin1String("1"))
            return;
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), roomNum);
        action.setMember(QStringLiteral("DoNotdisturb"), kind == u'1' ? QStringLiteral("1") : QStringLiteral("0"));
        raiseAction(action);
    } else if (code == QLatin1String("WAK")) {
        const QString time = ExtractHhnnss(record, 14, 16, 0);
        if (kind == u'1') {
            ActionRecord action = inAction(QStringLiteral("WakeupSet"));
            action.setMember(QStringLiteral("RoomNum"), roomNum);
            action.setMember(QStringLiteral("Time"), time);
            // A time already passed today is tomorrow's call.
            QString date = GetDateYymmdd();
            if (time < GetTimeHhnnss())
                date = AddDate(StrToDate(date), 0, 0, 1).toString(QStringLiteral("yyMMdd"));
            action.setMember(QStringLiteral("Date"), date);
            raiseAction(action);
        } else if (kind == u'2') {
            ActionRecord action = inAction(QStringLiteral("WakeupClear"));
            action.setMember(QStringLiteral("RoomNum"), roomNum);
            raiseAction(action);
        } else if (kind == u'3' || kind == u'4') {
            ActionRecord action = inAction(QStringLiteral("WakeupResult"));
            action.setMember(QStringLiteral("RoomNum"), roomNum);
            action.setMember(QStringLiteral("Date"), GetDateYymmdd());
            action.setMember(QStringLiteral("Time"), time);
            action.setMember(QStringLiteral("AnswerStat"), kind == u'3' ? QStringLiteral("OK") : QStringLiteral("NR"));
            raiseAction(action);
        }
    } else if (code == QLatin1String("RQI")) {
        if (m_swapMode != QLatin1String("1"))
            return;
        ActionRecord action = inAction(QStringLiteral("DataResync"));
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        action.setMember(QStringLiteral("RequestType"), QString::number(ResyncRequestType));
        raiseAction(action);
    }
}

} // namespace qor
