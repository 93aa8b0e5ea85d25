// The room-occupancy driver of the HON types.
#include "drivers/energy/ParseHONClass.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/energy/RoomOccupancy.h"
#include "embedded/HonDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// The Honeywell dialect's wait for the device's answer to a record.
constexpr int AnswerWindowMs = 30000;
// Records that may wait for their turn; more are refused.
constexpr qsizetype RecordsWaitingLimit = 256;
// RequestType of the GRM devices' resynchronisation request: room
// equipment and extension numbers.
constexpr qint32 ResyncRequestType = 48;

const DriverTable &honTable()
{
    static const DriverTable table(QStringLiteral("HON"), data::HonDriverTable, data::HonDriverTableSize);
    return table;
}

DriverProfile honProfile()
{
    DriverProfile profile = OccupancyProfile(QStringLiteral("ParseHONClass"), QStringLiteral("1.5"));
    return profile;
}

} // namespace

ParseHONClass::ParseHONClass(QObject *parent)
    : DeviceDriverClass(honProfile(), honTable(), parent)
    , m_records(AnswerWindowMs, RecordsWaitingLimit, [this](const PacedSendQueue::Entry &e) { releaseRecord(e); })
{
    m_fktLogo = QStringLiteral("HON");
}

ParseHONClass::~ParseHONClass() = default;

void ParseHONClass::initOptions()
{
    const QString prefix = m_fktLogo.left(3);
    if (prefix == QLatin1String("SAE"))
        m_variant = Sae;
    else if (prefix == QLatin1String("CEM"))
        m_variant = Concierge;
    else if (prefix == QLatin1String("GRM"))
        m_variant = Groemer;
    else if (prefix == QLatin1String("DCC") || prefix == QLatin1String("TLT"))
        m_variant = StatusAnswer;
    else
        m_variant = Honeywell;
}

void ParseHONClass::linkStarted()
{
    // What waited for the old link is not sent on the new one.
    m_records.clear();
}

void ParseHONClass::sendOccupancy(bool checkIn, const QString &room, qint32 &piResult)
{
    QString code;
    switch (m_variant) {
    case Sae:
        code = checkIn ? QStringLiteral("E") : QStringLiteral("V");
        break;
    case Groemer:
        code = checkIn ? QStringLiteral("O") : QStringLiteral("V");
        break;
    case StatusAnswer:
        code = checkIn ? QStringLiteral("I") : QStringLiteral("V");
        break;
    default:
        code = checkIn ? QStringLiteral("CI") : QStringLiteral("CO");
        break;
    }
    const QString fill = m_variant == Honeywell ? QStringLiteral(" ") : QStringLiteral("0");
    const QString record = code + AlignRight(room, fill, 4, true);
    if (m_variant != Honeywell) {
        sendRecord(record, piResult);
        return;
    }
    switch (m_records.offer({record, m_currentAction})) {
    case PacedSendQueue::Outcome::SendNow:
        sendRecord(record, piResult);
        break;
    case PacedSendQueue::Outcome::Queued:
        monitor(MonMessLvl4, QStringLiteral("Waiting for the answer to the last record: ") + record);
        break;
    case PacedSendQueue::Outcome::Refused:
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Too many records waiting, record dropped:\"%1\"").arg(record));
    }
}

void ParseHONClass::releaseRecord(const PacedSendQueue::Entry &entry)
{
    qint32 result = 0;
    sendRecord(entry.record, result);
    keepUndelivered(entry.action, result);
}

bool ParseHONClass::sendAction(const QString &action, qint32 &piResult)
{
    m_currentAction = m_xmlOut.Xml(false);
    const QString room = attr(QStringLiteral("RoomNum"));
    if (action == QLatin1String("GuestIn")) {
        Variant classOfService = m_xmlOut.GetAttrNameVal(QStringLiteral("ClassofService"));
        if (!HasValue(classOfService))
            classOfService = QStringLiteral("3");
        sendOccupancy(ClassOfServiceLet(classOfService), room, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const QString share = attr(QStringLiteral("GuestShareflag"));
        if (share.isEmpty() || share == QLatin1String("N"))
            sendOccupancy(false, room, piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        sendOccupancy(ClassOfServiceLet(m_xmlOut.GetAttrNameVal(QStringLiteral("ClassofService"))), room, piResult);
    } else {
        return false;
    }
    return true;
}

void ParseHONClass::receiveRecord(const QString &record)
{
    QString text;
    switch (m_variant) {
    case Honeywell: {
        const QString type = record.left(2);
        if (type == QLatin1String("CI") || type == QLatin1String("CO"))
            m_records.confirm();
        else
            text = QStringLiteral("- Unexpected RecordType:") + type;
        break;
    }
    case Groemer:
        if (record.at(0) == u'R')
            raiseAction(DataResyncRequest(ResyncRequestType));
        else
            text = QStringLiteral("- Unexpected RecordType:") + record.at(0);
        break;
    case StatusAnswer:
        switch (record.at(0).unicode()) {
        case u'%':
            break;
        case u'R':
            text = QStringLiteral("- invalid room.");
            break;
        case u'S':
            text = QStringLiteral("- status code not available");
            break;
        default:
            text = QStringLiteral("- unspecified status code: ") + record.at(0);
            break;
        }
        break;
    default:
        // The SAE and CEM devices send nothing this driver uses.
        break;
    }
    if (!text.isEmpty())
        monitor(MonMessLvl3, m_className + QStringLiteral("/Received/ ") + text);
}

} // namespace qor
