// The DIS driver: requests with record ids and their repeats, the replies
// through the object's send road, the switch's records and the data-input
// sessions of its telephones.
#include "drivers/pbx/ParseDISClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/Checksum.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "layers/DriverHost.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"
#include "embedded/DisDriverTable.h"

namespace qor {

namespace {

constexpr int RequestTimeoutSec = 20;
constexpr int SessionTimeoutSec = 30;
constexpr qint32 FirstRetries = 5;
// Requests and sessions that may wait for the switch at a time.
constexpr qsizetype WaitLimit = 1000;

const QString StartOk = QStringLiteral("START_OK"), StopOk = QStringLiteral("STOP_OK"),
              AliveOk = QStringLiteral("ALIVE_OK"), ChargeOk = QStringLiteral("CHARGE_OK"),
              ChargeEnable = QStringLiteral("CHARGE_ENABLE_REQUEST"),
              DataEnable = QStringLiteral("DATA_ENABLE_REQUEST"), SetupOk = QStringLiteral("SETUP_DATA_INPUT_OK"),
              InputAck = QStringLiteral("DATA_INPUT_ACK"), InputPrompt = QStringLiteral("DATA_INPUT_PROMPT"),
              InputWait = QStringLiteral("DATA_INPUT_WAIT"),
              InputRelease = QStringLiteral("DATA_INPUT_RELEASE_SESSION"), WakeupSet = QStringLiteral("WAKEUP_SET"),
              WakeupResultAck = QStringLiteral("WAKEUP_RESULT_ACK"), CosOff = QStringLiteral("COS_OFF"),
              CosOn = QStringLiteral("COS_ON"), NameChange = QStringLiteral("NAME_CHANGE"),
              MessageSet = QStringLiteral("MESSAGE_SET"), MessageDelete = QStringLiteral("MESSAGE_DELETE");

const DriverTable &disTable()
{
    static const DriverTable table(QStringLiteral("DIS"), data::DisDriverTable, data::DisDriverTableSize);
    return table;
}

DriverProfile disProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseDISClass");
    profile.classAfterSetSchemaCache = true;
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.startRequestInXmlIn = true;
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    return profile;
}

QString key(const QString &recId, const QString &name)
{
    return AlignRight(recId, QStringLiteral("0"), 3) + u'|' + name;
}

QString memberText(const ActionRecord &record, const QString &name)
{
    return record.member(name).value_or(Variant()).toString();
}

QString nameOf(const ActionRecord &record)
{
    QString name = memberText(record, QStringLiteral("GuestFormattedname"));
    if (!HasValue(Variant(name)))
        name = memberText(record, QStringLiteral("GuestName"));
    return HasValue(Variant(name)) ? name : QStringLiteral(" ");
}

QString item(const QStringList &items, qsizetype i)
{
    return items.value(i);
}

} // namespace

ParseDISClass::ParseDISClass(QObject *parent) : DeviceDriverClass(disProfile(), disTable(), parent) {}

ParseDISClass::~ParseDISClass() = default;

void ParseDISClass::initOptions()
{
    m_sAddr = AlignRight(option(QStringLiteral("_S_ADDR")), QStringLiteral("0"), 2);
    m_rAddr = AlignRight(option(QStringLiteral("_R_ADDR")), QStringLiteral("0"), 2);
    m_tenant = AlignRight(option(QStringLiteral("_Tenant_ID")), QStringLiteral("0"), 2);
    m_roomstatusTrunk = option(QStringLiteral("_Roomstatus_Trunk"));
    m_keyRoomstatus = option(QStringLiteral("_Data_Entry_Char_Roomstatus"));
    m_keyWakeupDel = option(QStringLiteral("_Data_Entry_Char_Wakeup_Del"));
    m_keyWakeupSet = option(QStringLiteral("_Data_Entry_Char_Wakeup_Set"));
    m_recordId = 1;
    if (!m_waitQ) {
        // A request or session whose time passed goes back through the send
        // road, where it is repeated, abandoned or its session ended.
        m_waitQ = std::make_unique<OutstandingRequests>(
            WaitLimit, [this](const OutstandingRequests::Request &request, OutstandingRequests::End why) {
                if (why != OutstandingRequests::End::Expired)
                    return;
                const qsizetype bar = request.key.indexOf(u'|');
                SendToQueue(request.key.left(bar), request.key.mid(bar + 1), request.record);
            });
    }
}

void ParseDISClass::closeLinkStart(qint32 &piResult)
{
    // The link comes alive with the switch's start record.
    Q_UNUSED(piResult);
}

QString ParseDISClass::NextRecordId()
{
    const qint32 id = m_recordId;
    m_recordId = m_recordId >= 999 ? 1 : m_recordId + 1;
    return AlignRight(QString::number(id), QStringLiteral("0"), 3);
}

QString ParseDISClass::BuildRecord(const QString &message, const QString &recId) const
{
    const QString body = AlignRight(QString::number(message.size()), QStringLiteral("0"), 3) + m_sAddr + m_rAddr
                         + AlignRight(recId, QStringLiteral("0"), 3) + message;
    return body + CksDis(body);
}

bool ParseDISClass::IsValidTimeDigit(const QString &digits, qint32 pos)
{
    const auto in = [&digits](qsizetype i, QChar low, QChar high) {
        return digits.size() > i && digits.at(i) >= low && digits.at(i) <= high;
    };
    switch (pos) {
    case 1:
        return in(0, u'0', u'2');
    case 2:
        return in(1, u'0', digits.startsWith(u'2') ? u'3' : u'9');
    case 3:
        return in(2, u'0', u'5');
    case 4:
        return in(3, u'0', u'9');
    default:
        return false;
    }
}

QString ParseDISClass::tenantRoom(const QString &room) const
{
    return m_tenant + AlignLeft(room, QStringLiteral(" "), 6, true);
}

void ParseDISClass::SendRecord(const QString &message, const QString &recId, qint32 &piResult)
{
    sendRecord(BuildRecord(message, recId), piResult);
}

// ---------------------------------------------------------- the wait queue

void ParseDISClass::AddQueueEntry(const QString &recId, const QString &name, const QString &data, int timeoutSec)
{
    if (!m_waitQ->add(key(recId, name), data, timeoutSec * 1000))
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Too many requests wait for the switch, not kept: ") + key(recId, name));
}

bool ParseDISClass::GetQueueEntry(const QString &recId, const QString &name, QString &data)
{
    const std::optional<OutstandingRequests::Request> entry = m_waitQ->take(key(recId, name));
    if (!entry) {
        monitor(MonMessLvl4, QStringLiteral("GetQueueEntry - No entry found: \"") + key(recId, name) + u'"');
        return false;
    }
    data = entry->record;
    return true;
}

void ParseDISClass::RemoveQueueEntry(const QString &recId, const QString &name)
{
    static const QStringList any = {ChargeEnable, DataEnable, InputWait,  InputRelease, WakeupSet,
                                    CosOff,       CosOn,      NameChange, MessageSet,   MessageDelete};
    bool found = false;
    for (const QString &candidate : name.isEmpty() ? any : QStringList{name})
        found |= m_waitQ->take(key(recId, candidate)).has_value();
    if (!found)
        monitor(MonMessLvl4, QStringLiteral("RemoveQueueEntry - No entry found: \"") + key(recId, name) + u'"');
}

void ParseDISClass::SendToQueue(const QString &recId, const QString &name, const QString &data)
{
    queueRecord(recId + u'|' + name + (data.isEmpty() ? QString() : u'|' + data), 0, false);
}

// ------------------------------------------------------------ to the switch

bool ParseDISClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord record = outAction(action);
        SendCosRecord(NextRecordId(), memberText(record, QStringLiteral("RoomNum")),
                      memberText(record, QStringLiteral("ClassofService")), nameOf(record), action, FirstRetries,
                      piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord record = outAction(action);
        SendNameRecord(NextRecordId(), memberText(record, QStringLiteral("RoomNum")), nameOf(record), action,
                       FirstRetries, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord record = outAction(action);
        QString share = memberText(record, QStringLiteral("GuestShareflag"));
        QString swap = memberText(record, QStringLiteral("SwapFlag"));
        if (!HasValue(Variant(share)))
            share = QStringLiteral("N");
        if (!HasValue(Variant(swap)))
            swap = QStringLiteral("N");
        if (share == QLatin1String("N") || swap == QLatin1String("Y"))
            SendCosRecord(NextRecordId(), memberText(record, QStringLiteral("RoomNum")), QStringLiteral("0"), QString(),
                          action, FirstRetries, piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord record = outAction(action);
        const QString room = memberText(record, QStringLiteral("RoomNum"));
        const QString cos = memberText(record, QStringLiteral("ClassofService"));
        if (HasRealValue(Variant(cos)))
            SendCosRecord(NextRecordId(), room, StripStar(Variant(cos)).toString(), QString(), action, FirstRetries,
                          piResult);
        const QString lamp = memberText(record, QStringLiteral("MessageLightstatus"));
        if (HasRealValue(Variant(lamp)))
            SendLampRecord(NextRecordId(), room, StripStar(Variant(lamp)).toString(), FirstRetries, piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        const ActionRecord record = outAction(action);
        SendWakeupRecord(NextRecordId(), memberText(record, QStringLiteral("RoomNum")), GetMessageSelection(3),
                         FirstRetries, piResult);
    } else if (action == QLatin1String("DataThrough")) {
        const QString cryptogram = attr(QStringLiteral("Cryptogram"));
        if (HasValue(Variant(cryptogram)))
            sendDeferred(cryptogram, piResult);
    }
    return true;
}

void ParseDISClass::SendCosRecord(const QString &recId, const QString &room, const QString &cos, const QString &name,
                                  const QString &action, qint32 retries, qint32 &piResult)
{
    const bool off = cos == QLatin1String("0");
    AddQueueEntry(recId, off ? CosOff : CosOn, QStringList({action, QString::number(retries), room, name}).join(u'|'),
                  RequestTimeoutSec);
    SendRecord(QStringLiteral("128") + tenantRoom(room) + (off ? u'B' : u'A'), recId, piResult);
}

void ParseDISClass::SendNameRecord(const QString &recId, const QString &room, const QString &name,
                                   const QString &action, qint32 retries, qint32 &piResult)
{
    AddQueueEntry(recId, NameChange, QStringList({action, QString::number(retries), room, name}).join(u'|'),
                  RequestTimeoutSec);
    SendRecord(QStringLiteral("112") + tenantRoom(room) + QStringLiteral("20")
                   + AlignLeft(name, QStringLiteral(" "), 20, true),
               recId, piResult);
}

void ParseDISClass::SendLampRecord(const QString &recId, const QString &room, const QString &state, qint32 retries,
                                   qint32 &piResult)
{
    const bool off = state == QLatin1String("0");
    AddQueueEntry(recId, off ? MessageDelete : MessageSet, QString::number(retries) + u'|' + room, RequestTimeoutSec);
    SendRecord(off ? QStringLiteral("146") + tenantRoom(room)
                   : QStringLiteral("144") + tenantRoom(room) + QStringLiteral("00"),
               recId, piResult);
}

void ParseDISClass::SendWakeupRecord(const QString &recId, const QString &room, const QString &code, qint32 retries,
                                     qint32 &piResult)
{
    AddQueueEntry(recId, WakeupSet, QStringList({QString::number(retries), room, code}).join(u'|'), RequestTimeoutSec);
    SendRecord(QStringLiteral("096") + tenantRoom(room) + AlignLeft(code, QStringLiteral(" "), 2)
                   + QStringLiteral("00"),
               recId, piResult);
}

void ParseDISClass::sendDeferred(const QString &cryptogram, qint32 &piResult)
{
    const QStringList items = cryptogram.split(u'|');
    const QString recId = item(items, 0);
    const QString name = item(items, 1);
    const qint32 retries = StrToInt(item(items, 3), 0);
    const auto aborted = [this](const QString &what, const QString &room) {
        monitor(MonMessLvl3, QStringLiteral("Received no reply to our record, sending aborted: ") + what
                                 + QStringLiteral(", ") + room);
    };
    if (name == StartOk) {
        SendRecord(QStringLiteral("001"), recId, piResult);
    } else if (name == StopOk) {
        SendRecord(QStringLiteral("003"), recId, piResult);
    } else if (name == AliveOk) {
        SendRecord(QStringLiteral("005"), recId, piResult);
    } else if (name == ChargeOk) {
        SendRecord(QStringLiteral("018") + item(items, 2), recId, piResult);
    } else if (name == ChargeEnable || name == DataEnable) {
        const QString id = NextRecordId();
        AddQueueEntry(id, name, QString(), RequestTimeoutSec);
        SendRecord(name == ChargeEnable ? QStringLiteral("020") : QStringLiteral("064"), id, piResult);
    } else if (name == SetupOk) {
        AddQueueEntry(recId, InputWait, items.mid(2).join(u'|'), SessionTimeoutSec);
        SendRecord(QStringLiteral("081"), recId, piResult);
    } else if (name == InputAck) {
        SendRecord(QStringLiteral("084"), recId, piResult);
    } else if (name == InputPrompt) {
        SendRecord(QStringLiteral("082") + AlignRight(item(items, 2), QStringLiteral("0"), 2) + QStringLiteral("00"),
                   recId, piResult);
    } else if (name == InputWait || name == InputRelease) {
        SendRecord(QStringLiteral("089"), recId, piResult);
    } else if (name == WakeupSet) {
        const qint32 left = StrToInt(item(items, 2), 0);
        if (left > 1)
            SendWakeupRecord(recId, item(items, 3), item(items, 4), left - 1, piResult);
        else
            aborted(WakeupSet, item(items, 3));
    } else if (name == WakeupResultAck) {
        SendRecord(QStringLiteral("099"), recId, piResult);
    } else if (name == CosOff || name == CosOn || name == NameChange) {
        const QString action = item(items, 2);
        const QString room = item(items, 4);
        const QString guest = item(items, 5);
        if (retries <= 1)
            aborted(action, room);
        else if (name == NameChange)
            SendNameRecord(recId, room, guest, action, retries - 1, piResult);
        else
            SendCosRecord(recId, room, name == CosOff ? QStringLiteral("0") : QStringLiteral("1"), guest, action,
                          retries - 1, piResult);
    } else if (name == MessageSet || name == MessageDelete) {
        const qint32 left = StrToInt(item(items, 2), 0);
        if (left > 1)
            SendLampRecord(recId, item(items, 3), name == MessageDelete ? QStringLiteral("0") : QStringLiteral("1"),
                           left - 1, piResult);
        else
            aborted(name, item(items, 3));
    }
}

// ---------------------------------------------------------- from the switch

void ParseDISClass::CheckLinkAlive()
{
    raiseLinkAliveWhileStarting();
}

void ParseDISClass::receiveRecord(const QString &record)
{
    if (record.size() < 12)
        return;
    const QString code = record.mid(10, 3);
    const QString recId = record.mid(7, 3);
    if (code == QLatin1String("000")) {
        CheckLinkAlive();
        // The switch names the addresses the site left at "00".
        if (m_rAddr == QLatin1String("00"))
            m_rAddr = record.mid(3, 2);
        if (m_sAddr == QLatin1String("00"))
            m_sAddr = record.mid(5, 2);
        SendToQueue(recId, StartOk, QString());
        SendToQueue(recId, ChargeEnable, QString());
        SendToQueue(recId, DataEnable, QString());
    } else if (code == QLatin1String("001")) {
        SendToQueue(recId, ChargeEnable, QString());
        SendToQueue(recId, DataEnable, QString());
    } else if (code == QLatin1String("002")) {
        CheckLinkAlive();
        SendToQueue(recId, StopOk, QString());
    } else if (code == QLatin1String("004")) {
        SendToQueue(recId, AliveOk, QString());
    } else if (QStringList({"003", "006", "007", "011", "027", "115", "116"}).contains(code)) {
        return;
    } else if (code == QLatin1String("010")) {
        monitor(MonMessLvl3, QStringLiteral("Error reply for record id <") + record.mid(15, 3) + u'>');
    } else if (code == QLatin1String("019")) {
        receiveCharge(record, recId);
    } else if (code == QLatin1String("026")) {
        RemoveQueueEntry(recId, ChargeEnable);
    } else if (code == QLatin1String("069")) {
        RemoveQueueEntry(recId, DataEnable);
    } else if (code == QLatin1String("097")) {
        RemoveQueueEntry(recId, WakeupSet);
    } else if (code == QLatin1String("113")) {
        RemoveQueueEntry(recId, NameChange);
    } else if (code == QLatin1String("145")) {
        RemoveQueueEntry(recId, MessageSet);
    } else if (code == QLatin1String("147")) {
        RemoveQueueEntry(recId, MessageDelete);
    } else if (code == QLatin1String("088")) {
        RemoveQueueEntry(recId, QString());
    } else if (code == QLatin1String("080")) {
        SendToQueue(recId, SetupOk,
                    QStringList({GetField(record, 16, 6), record.mid(27, 4), record.mid(23, 4)}).join(u'|'));
    } else if (code == QLatin1String("083")) {
        dataInput(recId, record.size() > 15 ? record.at(15) : QChar());
    } else if (code == QLatin1String("098")) {
        SendToQueue(recId, WakeupResultAck, QString());
        static const QHash<QChar, QString> answers
            = {{u'A', QStringLiteral("OK")}, {u'B', QStringLiteral("BY")}, {u'N', QStringLiteral("NR")}};
        ActionRecord action = inAction(QStringLiteral("WakeupResult"));
        SetRecAttr(action, QStringLiteral("RoomNum"), GetField(record, 16, 6));
        SetRecAttr(action, QStringLiteral("AnswerStat"),
                   answers.value(record.size() > 21 ? record.at(21) : QChar(), QStringLiteral("UR")));
        raiseAction(action);
    } else if (code == QLatin1String("129")) {
        const QString state = record.mid(21, 1);
        if (state != QLatin1String("A") && state != QLatin1String("B"))
            return;
        QString data;
        if (!GetQueueEntry(recId, state == QLatin1String("A") ? CosOn : CosOff, data))
            return;
        const QStringList items = data.split(u'|');
        if (item(items, 0) == QLatin1String("GuestIn"))
            SendToQueue(recId, NameChange,
                        QStringList({item(items, 0), QStringLiteral("6"), item(items, 2), item(items, 3)}).join(u'|'));
    } else {
        monitor(MonMessLvl4, QStringLiteral("Unexpected record type"));
    }
}

void ParseDISClass::receiveCharge(const QString &record, const QString &recId)
{
    const QString room = GetField(record, 29, 6);
    if (!m_roomstatusTrunk.isEmpty() && record.mid(38, 3) == m_roomstatusTrunk) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        SetRecAttr(action, QStringLiteral("RoomNum"), room);
        SetRecAttr(action, QStringLiteral("RoomStatus"), record.mid(42, 1));
        raiseAction(action);
    } else {
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        SetRecAttr(action, QStringLiteral("RoomNum"), room);
        SetRecAttr(action, QStringLiteral("PostRoute"), record.mid(38, 3));
        SetRecAttr(action, QStringLiteral("DialedDigits"), GetField(record, 43, 20));
        SetRecAttr(action, QStringLiteral("MeterPulse"), GetFieldEx(record, 65, 5, true, true));
        SetRecAttr(action, QStringLiteral("Time"), ExtractHhnnss(record, 70, 72, 0));
        SetRecAttr(action, QStringLiteral("Date"), ExtractYymmdd(record, 0, 76, 74, true, QString()));
        const QString seconds = record.mid(77, 5).trimmed();
        bool numeric = false;
        const qint32 value = seconds.toInt(&numeric);
        SetRecAttr(action, QStringLiteral("Duration"), numeric && value >= 0 ? SecToTime(value, false) : QString());
        SetRecAttr(action, QStringLiteral("PostType"), QStringLiteral("T"));
        raiseAction(action);
    }
    SendToQueue(recId, ChargeOk, record.mid(13, 7));
}

// ------------------------------------------------------ data-input sessions

QString ParseDISClass::GetMessageSelection(qint32 kind) const
{
    static const char *const prefixes[]
        = {"_MSG_INVALID_", "_MSG_WUP_DEL_", "_MSG_WUP_ENTRY_", "_MSG_WUP_EXECUTION_", "_MSG_WUP_SET_"};
    if (kind < 0 || kind > 4)
        return QStringLiteral("00");
    try {
        return ReadConf(m_driverPath + QStringLiteral("/Message_Selection"),
                        m_fktLogo + QLatin1String(prefixes[kind]) + QStringLiteral("Default"));
    } catch (const RaisedError &) {
        return QStringLiteral("00");
    }
}

void ParseDISClass::prompt(const QString &recId, qint32 kind)
{
    SendToQueue(recId, InputPrompt, GetMessageSelection(kind));
}

void ParseDISClass::dataInput(const QString &recId, QChar c)
{
    QString data;
    const bool waiting = GetQueueEntry(recId, InputWait, data);
    SendToQueue(recId, InputAck, QString());
    if (!waiting) {
        prompt(recId, 0);
        AddQueueEntry(recId, InputRelease, QString(), SessionTimeoutSec);
        return;
    }
    QStringList items = data.split(u'|');
    while (items.size() < 3)
        items.append(QString());
    const QString room = items.at(0);
    const QString keys = items.value(3);
    const QString newData = items.mid(0, 3).join(u'|') + u'|' + keys + c;
    const auto is = [c](const QString &key) { return !key.isEmpty() && key == QString(c); };
    if (keys.isEmpty()) {
        if (is(m_keyRoomstatus)) {
            AddQueueEntry(recId, InputWait, newData, SessionTimeoutSec);
        } else if (is(m_keyWakeupDel)) {
            ActionRecord action = inAction(QStringLiteral("WakeupClear"));
            SetRecAttr(action, QStringLiteral("RoomNum"), room);
            raiseAction(action);
            prompt(recId, 1);
            AddQueueEntry(recId, InputRelease, newData, SessionTimeoutSec);
        } else if (is(m_keyWakeupSet)) {
            prompt(recId, 2);
            AddQueueEntry(recId, InputWait, newData, SessionTimeoutSec);
        } else {
            prompt(recId, 0);
            AddQueueEntry(recId, InputRelease, newData, SessionTimeoutSec);
        }
        return;
    }
    const QString first = keys.left(1);
    if (!m_keyRoomstatus.isEmpty() && first == m_keyRoomstatus) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        SetRecAttr(action, QStringLiteral("RoomNum"), room);
        SetRecAttr(action, QStringLiteral("RoomStatus"), QString(c));
        raiseAction(action);
        SendToQueue(recId, InputRelease, newData);
        return;
    }
    if (m_keyWakeupSet.isEmpty() || first != m_keyWakeupSet) {
        prompt(recId, 0);
        AddQueueEntry(recId, InputRelease, newData, SessionTimeoutSec);
        return;
    }
    const qint32 n = qint32(keys.size());
    const QString digits = keys.mid(1) + c;
    if (!IsValidTimeDigit(digits, n)) {
        prompt(recId, 0);
        AddQueueEntry(recId, InputRelease, newData, SessionTimeoutSec);
        return;
    }
    if (n < 4) {
        AddQueueEntry(recId, InputWait, newData, SessionTimeoutSec);
        return;
    }
    const QString time = digits + QStringLiteral("00");
    const QString date = NextDateOfTime(time);
    ActionRecord action = inAction(QStringLiteral("WakeupSet"));
    SetRecAttr(action, QStringLiteral("RoomNum"), room);
    SetRecAttr(action, QStringLiteral("Time"), time);
    SetRecAttr(action, QStringLiteral("Date"), date);
    raiseAction(action);
    prompt(recId, 4);
    AddQueueEntry(recId, InputRelease, newData, SessionTimeoutSec);
}

} // namespace qor
