// The LNG building-management driver.
#include "drivers/energy/ParseLNGClass.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "drivers/energy/RoomOccupancy.h"
#include "embedded/LngDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Commands that may wait for their turn; more are refused.
constexpr qsizetype CommandsWaitingLimit = 256;

const DriverTable &lngTable()
{
    static const DriverTable table(QStringLiteral("LNG"), data::LngDriverTable, data::LngDriverTableSize);
    return table;
}

DriverProfile lngProfile()
{
    DriverProfile profile = OccupancyProfile(QStringLiteral("ParseLNGClass"), QStringLiteral("1.1"));
    // The building system only switches modes: nothing is kept for later.
    profile.keepUndelivered = false;
    return profile;
}

} // namespace

ParseLNGClass::ParseLNGClass(QObject *parent) : DeviceDriverClass(lngProfile(), lngTable(), parent)
{
    m_fktLogo = QStringLiteral("LNG");
}

ParseLNGClass::~ParseLNGClass() = default;

void ParseLNGClass::initOptions()
{
    const qint32 timeout = numberOption(QStringLiteral("_ReplyTimeout"), std::nullopt);
    m_replyTimeoutMs = qMax(timeout, 0);
    m_commands.reset();
    if (m_replyTimeoutMs > 0) {
        m_commands = std::make_unique<PacedSendQueue>(m_replyTimeoutMs, CommandsWaitingLimit,
                                                      [this](const PacedSendQueue::Entry &entry) {
                                                          qint32 result = 0;
                                                          sendRecord(entry.record, result);
                                                      });
    }
}

void ParseLNGClass::linkEnded()
{
    // The link goes down: the answer to the last command is no longer
    // awaited.
    if (m_commands)
        m_commands->confirm();
}

void ParseLNGClass::sendModeCommand(bool normal, const QString &room, qint32 &piResult)
{
    const QString record = QStringLiteral("RD ") + room.trimmed() + QStringLiteral(" ERAUM:=")
                           + (normal ? QStringLiteral("NORIN") : QStringLiteral("RED"));
    if (!m_commands) {
        sendRecord(record, piResult);
        return;
    }
    switch (m_commands->offer({record, QString()})) {
    case PacedSendQueue::Outcome::SendNow:
        sendRecord(record, piResult);
        break;
    case PacedSendQueue::Outcome::Queued:
        monitor(MonMessLvl4, QStringLiteral("Waiting for the answer to the last command: ") + record);
        break;
    case PacedSendQueue::Outcome::Refused:
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Too many commands waiting, record dropped:\"%1\"").arg(record));
    }
}

bool ParseLNGClass::sendAction(const QString &action, qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    if (action == QLatin1String("GuestIn")) {
        sendModeCommand(true, room, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const QString share = attr(QStringLiteral("GuestShareflag"));
        if (share.isEmpty() || share == QLatin1String("N"))
            sendModeCommand(false, room, piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        // Every class of service switches, a starred one too.
        const bool let = ClassOfServiceLet(m_xmlOut.GetAttrNameVal(QStringLiteral("ClassofService")));
        sendModeCommand(let, room, piResult);
    } else {
        return false;
    }
    return true;
}

void ParseLNGClass::receiveRecord(const QString &record)
{
    Q_UNUSED(record);
    // Any record answers the last command.
    if (m_commands)
        m_commands->confirm();
}

} // namespace qor
