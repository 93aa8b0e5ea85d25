// The ITC guest-room control driver: keyword records both ways, the minibar
// transactions, the article list and the send lock.
#include "drivers/energy/ParseITCClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/Timer.h"
#include "core/ValueTests.h"
#include "embedded/ItcDriverTable.h"
#include "layers/FramingSupport.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const QString kClass = QStringLiteral("ParseITCClass");
constexpr int ArticleSwapMs = 1000;
// A record whose relay did not come back releases the lock after this.
constexpr int SendLockMs = 20000;
// The status request asks for check-ins, room equipment and check-outs.
constexpr qint32 StatusRequestType = 296;
// The link description asks the PMS side for the minibar articles.
constexpr qint32 MinibarArticlesRequest = 512;
constexpr qint32 AckPriority = 4;

const DriverTable &itcTable()
{
    static const DriverTable table(QStringLiteral("ITC"), data::ItcDriverTable, data::ItcDriverTableSize);
    return table;
}

DriverProfile itcProfile()
{
    DriverProfile profile;
    profile.className = kClass;
    profile.version = QStringLiteral("1.6");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRequestType = MinibarArticlesRequest;
    // DataThrough goes under the send lock like every other record.
    profile.dataThrough = false;
    return profile;
}

QString quoted(const QString &key, const QString &value)
{
    return key + QStringLiteral("=\"") + value.trimmed() + u'"';
}

QString roomStatusOf(const QString &set)
{
    for (const QStringList &row : itcTable().rows(QStringLiteral("text")))
        if (row.size() >= 3 && row[0] == QLatin1String("roomstate") && row[1] == set)
            return row[2];
    return QString();
}

bool isAlarm(const QString &msg)
{
    for (const QStringList &row : itcTable().rows(QStringLiteral("text")))
        if (row.size() >= 2 && row[0] == QLatin1String("alarm") && row[1] == msg)
            return true;
    return false;
}

// The value that begins at start (from 1) up to the next ",", which must
// follow; commaPos is that comma's position (0: none).
bool GetCommaField(const QString &record, qsizetype start, QString &value, qsizetype &commaPos)
{
    const qsizetype at = start >= 1 ? record.indexOf(u',', start - 1) : -1;
    commaPos = at + 1;
    if (commaPos > start) {
        value = record.mid(start - 1, commaPos - start);
        return true;
    }
    return false;
}

// A numeric value as a Long, halves to the even neighbour (one beyond 32 bits
// is the overflow error, which drops the record); 0 for text that is none.
qint32 numberOr0(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? RoundToIntegerOrOverflow<qint32>(value) : 0;
}

bool yes(const Variant &flag)
{
    return HasValue(flag) && flag.toString() == QLatin1String("Y");
}

bool isNo(const Variant &flag)
{
    return !HasValue(flag) || flag.toString() == QLatin1String("N");
}

} // namespace

ParseITCClass::ParseITCClass(QObject *parent) : DeviceDriverClass(itcProfile(), itcTable(), parent)
{
    m_fktLogo = QStringLiteral("ITC");
    ResetMbTransaction();
}

ParseITCClass::~ParseITCClass() = default;

void ParseITCClass::initOptions()
{
    m_articleSwapTimer = EventLoop::current().createTimer();
    m_articleSwapTimer->setTickHandler([this] { moArticleSwapTimer_Timer(); });
    m_articleSwapTimer->setInterval(ArticleSwapMs);
    m_articleSwapTimer->setEnabled(false);
    m_pendingRecordTimer = EventLoop::current().createTimer();
    m_pendingRecordTimer->setTickHandler([this] { m_pendingRecordTimer->setEnabled(false); });
    m_pendingRecordTimer->setInterval(SendLockMs);
    m_pendingRecordTimer->setEnabled(false);
}

bool ParseITCClass::articleSwapRunning() const
{
    return m_articleSwapTimer && m_articleSwapTimer->isEnabled();
}

bool ParseITCClass::isSendLocked() const
{
    return m_pendingRecordTimer && m_pendingRecordTimer->isEnabled();
}

void ParseITCClass::sendLocked(const QString &record, qint32 &piResult)
{
    if (m_pendingRecordTimer) {
        // The lock falls away by its timer at the latest.
        if (isSendLocked())
            FramingWait(*this, double(SendLockMs) / 1000.0 + 1.0, [this] { return !isSendLocked(); }, 25);
        m_pendingRecordTimer->setEnabled(true);
    }
    sendRecord(record, piResult);
    if (m_pendingRecordTimer)
        m_pendingRecordTimer->setEnabled(false);
}

bool ParseITCClass::roomHasText(const QString &room)
{
    if (HasText(Variant(room)))
        return true;
    monitor(MonMessLvl2, QStringLiteral("Invalid RoomNum. Processing aborted."));
    return false;
}

void ParseITCClass::SendCheckinBlock(const QString &room, const QString &formattedName, const QString &name,
                                     const QString &language, qint32 &piResult)
{
    if (!roomHasText(room))
        return;
    const QString guest = HasValue(Variant(formattedName)) ? formattedName
                          : HasValue(Variant(name))        ? name
                                                           : QStringLiteral(" ");
    sendLocked(QStringLiteral("BLOCK:") + quoted(QStringLiteral("ZONE"), room) + u':'
                   + quoted(QStringLiteral("PAR"), QStringLiteral("WELCOME")) + u':' + quoted(QStringLiteral("SET"), guest),
               piResult);
    sendLocked(quoted(QStringLiteral("ZONE"), room) + u':' + quoted(QStringLiteral("BAT"), langCode(language)) + u':'
                   + quoted(QStringLiteral("BAT"), QStringLiteral("CHECKIN")) + QStringLiteral(":EBLOCK"),
               piResult);
}

void ParseITCClass::SendCheckoutRecord(const QString &room, qint32 &piResult)
{
    if (roomHasText(room))
        sendLocked(quoted(QStringLiteral("ZONE"), room) + u':' + quoted(QStringLiteral("BAT"), QStringLiteral("CHECKOUT")),
                   piResult);
}

void ParseITCClass::SendTransferRecord(const QString &room, const QString &language, qint32 &piResult)
{
    if (roomHasText(room))
        sendLocked(quoted(QStringLiteral("ZONE"), room) + u':' + quoted(QStringLiteral("BAT"), langCode(language)) + u':'
                       + quoted(QStringLiteral("BAT"), QStringLiteral("TRANSFER")),
                   piResult);
}

void ParseITCClass::SendVacancyRecord(const QString &room, bool unrented, qint32 &piResult)
{
    if (roomHasText(room))
        sendLocked(quoted(QStringLiteral("ZONE"), room) + u':' + quoted(QStringLiteral("PAR"), QStringLiteral("VACANCY"))
                       + u':'
                       + quoted(QStringLiteral("SET"), unrented ? QStringLiteral("UNRENTED") : QStringLiteral("RENTED")),
                   piResult);
}

void ParseITCClass::SendMsgWaitRecord(const QString &room, const QString &lampStatus, qint32 &piResult)
{
    if (roomHasText(room))
        sendLocked(quoted(QStringLiteral("ZONE"), room) + u':'
                       + quoted(QStringLiteral("BAT"), StripStar(Variant(lampStatus)).toString() == QLatin1String("1")
                                                           ? QStringLiteral("MSG_WAIT_ON")
                                                           : QStringLiteral("MSG_WAIT_OFF")),
                   piResult);
}

bool ParseITCClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        const QString record = attr(QStringLiteral("Cryptogram"));
        if (!record.isEmpty())
            sendLocked(record, piResult);
    } else if (action == QLatin1String("LinkPmsConf")) {
        const Variant list = m_xmlOut.GetAttrNameVal(QStringLiteral("DefRef8"));
        if (HasValue(list))
            m_articleList = list.toString();
    } else if (action == QLatin1String("GuestIn")) {
        // Read for every check-in: a missing option fails each one alike.
        const QString sharerCheckin = option(QStringLiteral("_SendSharerCheckin"));
        const ActionRecord guest = outAction(action);
        auto field = [&](const char *name) { return GetRecAttr(guest, QString::fromLatin1(name)); };
        if (yes(field("GuestShareflag")) && sharerCheckin == QLatin1String("N"))
            return false;
        const Variant service = field("ClassofService");
        const bool serviceZero = HasValue(service) && StripStar(service).toString() == QLatin1String("0");
        const QString room = field("RoomNum").toString();
        if (yes(field("SwapFlag")))
            SendVacancyRecord(room, serviceZero, piResult);
        else if (serviceZero)
            SendCheckoutRecord(room, piResult);
        else
            SendCheckinBlock(room, field("GuestFormattedname").toString(), field("GuestName").toString(),
                             field("GuestLanguage").toString(), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord guest = outAction(action);
        auto field = [&](const char *name) { return GetRecAttr(guest, QString::fromLatin1(name)); };
        const QString room = field("RoomNum").toString();
        const Variant oldRoom = field("RoomOldNum");
        const Variant service = field("ClassofService");
        if (HasText(oldRoom)) {
            if (isNo(field("GuestShareflagOld")))
                SendCheckoutRecord(oldRoom.toString(), piResult);
            SendTransferRecord(room, field("GuestLanguage").toString(), piResult);
        } else if (HasRealValue(service)) {
            if (StripStar(service).toString() == QLatin1String("0"))
                SendCheckoutRecord(room, piResult);
            else
                SendCheckinBlock(room, field("GuestFormattedname").toString(), field("GuestName").toString(),
                                 field("GuestLanguage").toString(), piResult);
        }
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        const QString room = GetRecAttr(guest, QStringLiteral("RoomNum")).toString();
        if (yes(GetRecAttr(guest, QStringLiteral("SwapFlag"))))
            SendVacancyRecord(room, true, piResult);
        else if (isNo(GetRecAttr(guest, QStringLiteral("GuestShareflag"))))
            SendCheckoutRecord(room, piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord equipment = outAction(action);
        const Variant lamp = GetRecAttr(equipment, QStringLiteral("MessageLightstatus"));
        if (HasRealValue(lamp))
            SendMsgWaitRecord(GetRecAttr(equipment, QStringLiteral("RoomNum")).toString(), lamp.toString(), piResult);
    } else if (action == QLatin1String("NightauditEnd")) {
        if (numberOption(QStringLiteral("_ArticleSwapOption"), std::nullopt) & 1)
            StartArticleSwap();
    } else {
        return false;
    }
    return true;
}

bool ParseITCClass::GetITCRecordID(const QString &psRec, QString &psId, QString &psValue)
{
    psId.clear();
    psValue.clear();
    const QString first = psRec.section(u':', 0, 0);
    if (!HasValue(Variant(first)))
        return false;
    const QStringList parts = first.split(u'=');
    psId = parts.first();
    if (parts.size() > 1)
        psValue = parts.last().trimmed();
    return true;
}

bool ParseITCClass::GetITCField(const QString &psRec, const QString &psKey, QString &psValue)
{
    psValue.clear();
    for (const QString &item : psRec.split(u':')) {
        if (item.isEmpty() || item.count(u'=') != 1)
            continue;
        if (item.section(u'=', 0, 0) == psKey) {
            // Blanks inside the quotes go as well as those around them.
            psValue = item.section(u'=', 1).trimmed().remove(u'"').trimmed();
            return true;
        }
    }
    return false;
}

void ParseITCClass::receiveRecord(const QString &record)
{
    QString id, idValue;
    if (!GetITCRecordID(record, id, idValue)) {
        monitor(MonMessLvl2, QStringLiteral("Unable to determine record-id."));
        return;
    }
    QString bat, zone, set, msg;
    GetITCField(record, QStringLiteral("BAT"), bat);
    GetITCField(record, QStringLiteral("ZONE"), zone);
    GetITCField(record, QStringLiteral("SET"), set);
    GetITCField(record, QStringLiteral("MSG"), msg);
    const bool hasZone = HasText(Variant(zone));
    if ((msg == QLatin1String("RM_STAT?") || bat == QLatin1String("RM_STAT?")) && zone == QLatin1String("HOTEL")) {
        StartDBSwap();
    } else if (id.startsWith(QLatin1String("MB"))) {
        receiveMinibar(id, record);
    } else if (msg == QLatin1String("CLN_STAT")) {
        const QString status = roomStatusOf(set);
        if (hasZone && HasText(Variant(set)) && !status.isEmpty())
            raiseRoomEquipment(zone, QStringLiteral("RoomStatus"), status);
    } else if (msg == QLatin1String("DND_SET") || msg == QLatin1String("DND_CLR")) {
        if (hasZone)
            raiseRoomEquipment(zone, QStringLiteral("DoNotdisturb"),
                               msg == QLatin1String("DND_SET") ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (isAlarm(msg)) {
        raiseAlarm(zone, msg);
    }
}

void ParseITCClass::raiseRoomEquipment(const QString &room, const QString &member, const QString &value)
{
    ActionRecord equipment = inAction(QStringLiteral("RoomEquipment"));
    equipment.setMember(QStringLiteral("RoomNum"), room);
    equipment.setMember(member, value);
    raiseAction(equipment);
}

void ParseITCClass::raiseAlarm(const QString &room, const QString &msg)
{
    const QString date = GetDateYyyymmdd();
    const QString time = GetTimeHhnnss();
    QString text = date.left(4) + u'.' + date.mid(4, 2) + u'.' + date.mid(6, 2) + QStringLiteral("  ") + time.left(2)
                   + u':' + time.mid(2, 2) + u':' + time.mid(4, 2) + QStringLiteral(" : ") + msg;
    ActionRecord equipment = inAction(QStringLiteral("RoomEquipment"));
    if (HasText(Variant(room))) {
        equipment.setMember(QStringLiteral("RoomNum"), room);
        text += QStringLiteral("   #") + room;
    }
    equipment.setMember(QStringLiteral("PrinterPort"), QStringLiteral("0"));
    equipment.setMember(QStringLiteral("ClearText"), text);
    raiseAction(equipment);
}

void ParseITCClass::StartDBSwap()
{
    try {
        ActionRecord resync = inAction(QStringLiteral("DataResync"));
        resync.setMember(QStringLiteral("Date"), GetDateYymmdd());
        resync.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        resync.setMember(QStringLiteral("RequestType"), QString::number(StatusRequestType));
        raiseAction(resync);
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("StartDBSwap"));
    }
}

void ParseITCClass::receiveMinibar(const QString &id, const QString &record)
{
    const QString kind = id.mid(3, 2);
    if (kind == QLatin1String("SE"))
        readMbSession(record);
    else if (kind == QLatin1String("DA"))
        readMbData(record);
}

void ParseITCClass::readMbSession(const QString &record)
{
    QString value;
    qsizetype comma = 0;
    if (!GetCommaField(record, 12, value, comma))
        return;
    bool numeric = false;
    value.trimmed().toDouble(&numeric);
    const qint64 number = numberOr0(value);
    if (numeric && number == m_mbTransNum)
        monitor(MonMessLvl2, QStringLiteral("Minibar: retransmission detected."));
    m_mbTransNum = number;
    if (!GetCommaField(record, comma + 1, value, comma))
        return;
    m_mbItemCount = numberOr0(value);
    if (m_mbItemCount <= 0) {
        SendMbAck(m_mbTransNum);
        ResetMbTransaction();
        m_mbLastItem = 0;
        return;
    }
    if (!GetCommaField(record, comma + 1, value, comma))
        return;
    m_mbRoom = value;
    if (!GetCommaField(record, comma + 1, value, comma))
        return;
    m_mbUserID = value;
    m_mbDate = record.mid(comma + 2, 6);
    m_mbTime = record.mid(comma + 8, 6);
}

void ParseITCClass::readMbData(const QString &record)
{
    if (m_mbItemCount <= 0)
        return;
    QString value;
    qsizetype comma = 0;
    if (!GetCommaField(record, 9, value, comma))
        return;
    const qint64 item = numberOr0(value);
    if (item > m_mbItemCount) {
        monitor(MonMessLvl3, QStringLiteral("Minibar: max. item number already received."));
        return;
    }
    if (item <= m_mbLastItem) {
        monitor(MonMessLvl3, QStringLiteral("Minibar: retransmission detected (invalid item number)."));
        return;
    }
    m_mbLastItem = item;
    QString article;
    if (!GetCommaField(record, comma + 1, article, comma))
        return;
    const QString quantity = record.mid(comma, 2);
    ActionRecord post = inAction(QStringLiteral("PostSimple"));
    post.setMember(QStringLiteral("RoomNum"), m_mbRoom);
    post.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
    post.setMember(QStringLiteral("MinibarArticle"), article);
    post.setMember(QStringLiteral("MinibarArtNum"), quantity);
    post.setMember(QStringLiteral("UserID"), m_mbUserID);
    post.setMember(QStringLiteral("Date"), m_mbDate);
    post.setMember(QStringLiteral("Time"), m_mbTime);
    // The posting is handed to the controller, which keeps it in its queue
    // while the PMS link is down; the controller is told only afterwards.
    raiseAction(post);
    if (m_mbLastItem == m_mbItemCount) {
        SendMbAck(m_mbTransNum);
        m_mbLastItem = 0;
        ResetMbTransaction();
    }
}

void ParseITCClass::ResetMbTransaction()
{
    m_mbTransNum = 0;
    m_mbItemCount = 0;
    m_mbRoom.clear();
    m_mbUserID.clear();
    m_mbDate.clear();
    m_mbTime.clear();
}

void ParseITCClass::SendMbAck(qint64 transNum)
{
    queueRecord(QStringLiteral("MB_ACK=") + QString::number(transNum), AckPriority);
}

void ParseITCClass::StartArticleSwap()
{
    if (!HasText(Variant(m_articleList)) || m_articleList.split(u'|').isEmpty() || !m_articleSwapTimer)
        return;
    m_articleIndex = 0;
    m_articleSwapTimer->setEnabled(true);
}

void ParseITCClass::moArticleSwapTimer_Timer()
{
    if (isSendLocked())
        return;
    const QStringList entries = m_articleList.split(u'|');
    m_articleSwapTimer->setEnabled(false);
    if (m_articleIndex < 0 || m_articleIndex >= entries.size())
        return;
    const QStringList parts = entries[m_articleIndex].split(u'=');
    if (parts.size() == 2)
        queueRecord(QStringLiteral("MB_ITEMNO=") + parts[0].trimmed() + QStringLiteral(":MB_ITEMNAME=\"")
                        + parts[1].trimmed() + u'"',
                    0);
    ++m_articleIndex;
    m_articleSwapTimer->setEnabled(true);
}

} // namespace qor
