// The MTX driver.
#include "drivers/pbx/ParseMTXClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/common/LinkRecordParking.h"
#include "layers/FramingSupport.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "embedded/MtxDriverTable.h"

namespace qor {

namespace {

constexpr int PollMs = 1000;
constexpr qint64 EnableEveryMs = 90000;
// The data kinds a resynchronisation request of the switch asks for:
// GuestIn, ExtNum, RoomEquipment and GuestOut.
constexpr qint32 ResyncRequestType = 8 | 16 | 32 | 256;

const DriverTable &mtxTable()
{
    static const DriverTable table(QStringLiteral("MTX"), data::MtxDriverTable, data::MtxDriverTableSize);
    return table;
}

DriverProfile mtxProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseMTXClass");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    return profile;
}

QString right0(const QString &value, qint32 width)
{
    return AlignRight(value, QStringLiteral("0"), width, true);
}

QString left(const QString &value, qint32 width)
{
    return AlignLeft(value, QStringLiteral(" "), width, true);
}

QString memberText(const ActionRecord &record, const QString &name)
{
    return record.member(name).value_or(Variant()).toString();
}

// Month and day, hour and minute of now.
QString stamp()
{
    return GetDateYymmdd().mid(2, 4) + GetTimeHhnnss().left(4);
}

bool isZero(const QString &value)
{
    bool numeric = false;
    const double number = StripStar(Variant(value)).toString().trimmed().toDouble(&numeric);
    return numeric && number == 0;
}

} // namespace

ParseMTXClass::ParseMTXClass(QObject *parent) : DeviceDriverClass(mtxProfile(), mtxTable(), parent) {}

ParseMTXClass::~ParseMTXClass()
{
    StopFramingTimer(m_pollingTimer);
}

void ParseMTXClass::initOptions()
{
    m_sequence = 0;
    m_sending = false;
    if (m_col && !m_pollingTimer)
        m_pollingTimer = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                      [this] { moPollingTimer_Timer(); });
    StopFramingTimer(m_pollingTimer);
    m_enableDueMs = EventLoop::current().monotonicMs() + EnableEveryMs;
}

QString ParseMTXClass::GetNextSequenceNumber()
{
    m_sequence = m_sequence >= 9999 ? 1 : m_sequence + 1;
    return AlignRight(QString::number(m_sequence), QStringLiteral("0"), 4);
}

QString ParseMTXClass::BuildEnableRecord() const
{
    m_sequence = 0;
    return QStringLiteral("000199") + QString(10, u' ') + stamp();
}

QString ParseMTXClass::head(const QString &type, const QString &roomNum)
{
    return GetNextSequenceNumber() + type + QStringLiteral("0000") + right0(roomNum, 6) + stamp();
}

void ParseMTXClass::down(const QString &record, qint32 &piResult)
{
    // The framing waits for the switch's acknowledgement with events
    // running: the flag marks that window for a queued enable record.
    m_sending = true;
    try {
        sendRecord(record, piResult);
    } catch (...) {
        m_sending = false;
        throw;
    }
    m_sending = false;
}

bool ParseMTXClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        const QString record = attr(QStringLiteral("Cryptogram"));
        StopEnableTimer();
        if (record.isEmpty() || m_sending) {
            RestartEnableTimer();
            return true;
        }
        down(record, piResult);
        if (!LinkRecordParking::holdsBack(host(), piResult))
            RestartEnableTimer();
    } else if (action == QLatin1String("GuestIn")) {
        const ActionRecord record = outAction(action);
        const bool swap = memberText(record, QStringLiteral("SwapFlag")) == QLatin1String("Y");
        SendOccupancy(record, Kind::CheckIn, swap, piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        SendOccupancy(outAction(action), Kind::GuestData, false, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord record = outAction(action);
        QString share = memberText(record, QStringLiteral("GuestShareflag"));
        if (!HasValue(Variant(share)))
            share = QStringLiteral("N");
        if (memberText(record, QStringLiteral("SwapFlag")) == QLatin1String("Y"))
            SendOccupancy(record, Kind::CheckOut, true, piResult);
        else if (share == QLatin1String("N"))
            SendOccupancy(record, Kind::CheckOut, false, piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord record = outAction(action);
        const QString roomNum = memberText(record, QStringLiteral("RoomNum"));
        const QString dnd = memberText(record, QStringLiteral("DoNotdisturb"));
        if (HasRealValue(Variant(dnd)))
            SendStatusRecord(roomNum, QStringLiteral("10"), StripStar(Variant(dnd)).toString() != QLatin1String("0"),
                             piResult);
        const QString lamp = memberText(record, QStringLiteral("MessageLightstatus"));
        if (HasRealValue(Variant(lamp)))
            SendStatusRecord(roomNum, QStringLiteral("04"), StripStar(Variant(lamp)).toString() == QLatin1String("1"),
                             piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        const ActionRecord record = outAction(action);
        const QString time = memberText(record, QStringLiteral("Time"));
        const QString days = GetDayCount(QStringLiteral("19810101"), memberText(record, QStringLiteral("Date")), false);
        SendWakeupRecord(memberText(record, QStringLiteral("RoomNum")), true, AlignRight(days, QStringLiteral("0"), 4),
                         time, AddTime(time, QStringLiteral("001500")), piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        const ActionRecord record = outAction(action);
        SendWakeupRecord(memberText(record, QStringLiteral("RoomNum")), false, QString(4, u' '), QString(4, u' '),
                         QString(4, u' '), piResult);
    } else if (action == QLatin1String("DataresyncEnd")) {
        down(GetNextSequenceNumber() + QStringLiteral("090000") + QString(54, u'F'), piResult);
    }
    // The switch knows no other action: nothing goes.
    return true;
}

void ParseMTXClass::SendOccupancy(const ActionRecord &record, Kind kind, bool swap, qint32 &piResult)
{
    QString code = QStringLiteral("2000");
    QString name = QStringLiteral("VACANT");
    if (kind != Kind::CheckOut) {
        QString cos = memberText(record, QStringLiteral("ClassofService"));
        if (!HasValue(Variant(cos)))
            cos = QStringLiteral("3");
        code = isZero(cos) ? QStringLiteral("2000") : QStringLiteral("1002");
        name = memberText(record, QStringLiteral("GuestFormattedname"));
        if (!HasValue(Variant(name)))
            name = memberText(record, QStringLiteral("GuestName"));
        if (!HasValue(Variant(name)))
            name = QStringLiteral(" ");
    }
    const QString roomNum = memberText(record, QStringLiteral("RoomNum"));
    if (swap)
        down(head(QStringLiteral("09"), roomNum) + QString(8, u' ') + right0(roomNum, 4) + code + left(name, 24),
             piResult);
    else
        down(head(QStringLiteral("01"), roomNum) + code + left(name, 24), piResult);
}

void ParseMTXClass::SendStatusRecord(const QString &roomNum, const QString &type, bool on, qint32 &piResult)
{
    down(head(type, roomNum) + (on ? QStringLiteral("01") : QStringLiteral("02")), piResult);
}

void ParseMTXClass::SendWakeupRecord(const QString &roomNum, bool set, const QString &dayNumber, const QString &time,
                                     const QString &endTime, qint32 &piResult)
{
    down(head(QStringLiteral("02"), roomNum) + (set ? u'1' : u'2') + dayNumber + left(time.left(4), 4)
             + right0(roomNum, 4) + (set ? u'9' : u' ') + left(endTime.left(4), 4),
         piResult);
}

void ParseMTXClass::receiveRecord(const QString &record)
{
    const QString type = record.mid(4, 2);
    if (type == QLatin1String("02")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        SetRecAttr(action, QStringLiteral("RoomNum"), GetField(record, 11, 6, true));
        SetRecAttr(action, QStringLiteral("RoomStatus"), GetFieldEx(record, 28, 2, true, true));
        raiseAction(action);
    } else if (type == QLatin1String("08")) {
        ActionRecord action = inAction(QStringLiteral("DataResync"));
        SetRecAttr(action, QStringLiteral("Time"), GetTimeHhnnss());
        SetRecAttr(action, QStringLiteral("Date"), GetDateYymmdd());
        SetRecAttr(action, QStringLiteral("RequestType"), QString::number(ResyncRequestType));
        raiseAction(action);
    } else {
        static const QStringList unused = {QStringLiteral("03"), QStringLiteral("05"), QStringLiteral("06"),
                                           QStringLiteral("07"), QStringLiteral("09"), QStringLiteral("96"),
                                           QStringLiteral("97"), QStringLiteral("98"), QStringLiteral("99")};
        if (!unused.contains(type))
            monitor(MonMessLvl3, QStringLiteral("Unexpected record type: \"") + type + u'"');
    }
}

QString ParseMTXClass::linkStartProbe() const
{
    // The enable record opens every link start; building it restarts the
    // numbering.
    return BuildEnableRecord();
}

void ParseMTXClass::linkStarted()
{
    RestartEnableTimer();
}

void ParseMTXClass::linkEnded()
{
    StopEnableTimer();
}

void ParseMTXClass::RestartEnableTimer()
{
    m_enableDueMs = EventLoop::current().monotonicMs() + EnableEveryMs;
    RestartFramingTimer(m_pollingTimer, PollMs);
}

void ParseMTXClass::StopEnableTimer()
{
    StopFramingTimer(m_pollingTimer);
}

void ParseMTXClass::moPollingTimer_Timer()
{
    if (linkState() != LinkAlive || EventLoop::current().monotonicMs() < m_enableDueMs)
        return;
    StopEnableTimer();
    queueRecord(BuildEnableRecord(), 0);
    RestartEnableTimer();
}

} // namespace qor
