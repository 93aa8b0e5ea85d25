// The DAS driver.
#include "drivers/pbx/ParseDASClass.h"

#include "actions/XmlLogicModule.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/DasDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &dasTable()
{
    static const DriverTable table(QStringLiteral("DAS"), data::DasDriverTable, data::DasDriverTableSize);
    return table;
}

DriverProfile dasProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseDASClass");
    profile.version = QStringLiteral("1.3");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = false;
    return profile;
}

QString text(const ActionRecord &record, const QString &name)
{
    return GetRecAttr(record, name).toString();
}

// The room as the switch writes it: no leading zeros, filled with "F" on
// the left, the last four characters of a longer number.
QString roomField(const QString &room)
{
    return AlignRight(TrimLeadZeros(room.trimmed()), QStringLiteral("F"), 4, true);
}

// The characters at a position (from 1) of the record, as they stand.
QString at(const QString &record, qint32 position, qint32 length)
{
    return record.mid(position - 1, length);
}

// Date (yymmdd) and time (hhnnss) of a record, from its day, month, year,
// hour and minute at 10 to 19.
QString recordDate(const QString &record)
{
    return at(record, 14, 2) + at(record, 12, 2) + at(record, 10, 2);
}

QString recordTime(const QString &record)
{
    return at(record, 16, 2) + at(record, 18, 2) + QStringLiteral("00");
}

} // namespace

ParseDASClass::ParseDASClass(QObject *parent) : DeviceDriverClass(dasProfile(), dasTable(), parent)
{
    m_fktLogo = QStringLiteral("DAS");
}

ParseDASClass::~ParseDASClass() = default;

void ParseDASClass::initOptions()
{
    m_extendedIds = option(QStringLiteral("_UseExtendedRecordsIDs")) != QLatin1String("N");
    bool numeric = false;
    const qint32 format = option(QStringLiteral("_RoomStatusRecordFormat")).trimmed().toInt(&numeric);
    if (numeric)
        m_statusFormat = format;
}

void ParseDASClass::sendRoomRecord(const QString &id, const QString &room, qint32 &piResult)
{
    const QString field = roomField(room);
    sendRecord(id + field + QStringLiteral("FFFFFFFF") + field, piResult);
}

bool ParseDASClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(action);
        sendRoomRecord(QStringLiteral("13"), text(guest, QStringLiteral("RoomNum")), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        const QString share = text(guest, QStringLiteral("GuestShareflag"));
        if ((share.isEmpty() ? QStringLiteral("N") : share) == QLatin1String("N"))
            sendRoomRecord(QStringLiteral("16"), text(guest, QStringLiteral("RoomNum")), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord equipment = outAction(action);
        const QString service = text(equipment, QStringLiteral("ClassofService")).trimmed();
        if (!service.isEmpty() && !service.startsWith(u'*')) {
            // The number as it stands: only 0 bars the extension, a fraction
            // or a number beyond 32 bits releases it.
            const bool barred = flagNumber(service, QStringLiteral("ClassofService")) == 0;
            sendRoomRecord(barred ? QStringLiteral("16") : QStringLiteral("13"),
                           text(equipment, QStringLiteral("RoomNum")), piResult);
        }
    } else {
        return false;
    }
    return true;
}

void ParseDASClass::receiveRecord(const QString &record)
{
    const QString room = at(record, 6, 4).remove(u'F');
    bool hex = false;
    const uint id = at(record, 2, 2).toUInt(&hex, 16);
    if (!hex || at(record, 2, 2).size() < 2) {
        monitor(MonErrMsg, QStringLiteral("Warning: received invalid record id"));
        return;
    }
    if (id == 0x80 || (m_extendedIds && ((id & 0xB8) == 0x10 || (id & 0xA0) == 0x80)))
        receiveCharge(record, room);
    else if (id == 0x20 || (m_extendedIds && (id & 0xA0) == 0x20))
        receiveRoomStatus(record, room);
}

void ParseDASClass::receiveCharge(const QString &record, const QString &room)
{
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), room);
    action.setMember(QStringLiteral("Date"), recordDate(record));
    action.setMember(QStringLiteral("Time"), recordTime(record));
    action.setMember(QStringLiteral("PostCalltype"), at(record, 20, 1));
    action.setMember(QStringLiteral("Duration"), at(record, 22, 2) + at(record, 24, 2) + at(record, 26, 2));
    const QString pulses = GetField(record, 28, 6, true);
    action.setMember(QStringLiteral("MeterPulse"), pulses.isEmpty() ? QStringLiteral("0") : pulses);
    action.setMember(QStringLiteral("DialedDigits"), at(record, 34, 24).trimmed().remove(u'F'));
    action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    raiseAction(action);
}

void ParseDASClass::receiveRoomStatus(const QString &record, const QString &room)
{
    const qint32 s = m_statusFormat == 1 ? 60 : 52;
    const QString code = at(record, s, 2);
    if (code == QLatin1String("00")) {
        const QString article = TrimLeadZeros(at(record, s + 2, 2).trimmed());
        const QString count = TrimLeadZeros(at(record, s + 4, 2).trimmed());
        if (article == QLatin1String("FF") || count == QLatin1String("FF")) {
            monitor(MonErrMsg, QStringLiteral("Invalid minibar article or count"));
            return;
        }
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        action.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("Date"), recordDate(record));
        action.setMember(QStringLiteral("Time"), recordTime(record));
        action.setMember(QStringLiteral("MinibarArticle"), article);
        action.setMember(QStringLiteral("MinibarArtNum"), count);
        raiseAction(action);
    } else if (code.size() == 2 && code >= QLatin1String("01") && code <= QLatin1String("06")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("RoomStatus"), TrimLeadZeros(code.trimmed()));
        raiseAction(action);
    }
}

} // namespace qor
