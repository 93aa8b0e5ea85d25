// The SRS message-lamp driver.
#include "drivers/messaging/ParseSRSClass.h"

#include "actions/XmlLogicModule.h"
#include "embedded/SrsDriverTable.h"

namespace qor {

namespace {

const DriverTable &srsTable()
{
    static const DriverTable table(QStringLiteral("SRS"), data::SrsDriverTable, data::SrsDriverTableSize);
    return table;
}

const FixedRecordTable &srsRecords()
{
    static const FixedRecordTable records(srsTable());
    return records;
}

DriverProfile srsProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseSRSClass");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("MS");
    profile.dataThrough = false;
    // Whatever the PMS sent, an undelivered document is kept for the next
    // link start.
    profile.keepUnhandled = true;
    return profile;
}

} // namespace

ParseSRSClass::ParseSRSClass(QObject *parent) : DeviceDriverClass(srsProfile(), srsTable(), parent) {}

ParseSRSClass::~ParseSRSClass() = default;

bool ParseSRSClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action != QLatin1String("RoomEquipment"))
        return false;
    const ActionRecord equipment = outAction(action);
    // Only an explicit "0" puts the lamp out; anything else, nothing
    // included, leaves a message waiting.
    const QString status
        = StripStar(equipment.member(QStringLiteral("MessageLightstatus")).value_or(Variant())).toString();
    const QString lamp = status == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("1");
    const QHash<QString, QString> values{
        {QStringLiteral("Room"), equipment.member(QStringLiteral("RoomNum")).value_or(Variant()).toString()},
        {QStringLiteral("Lamp"), lamp}};
    sendRecord(srsRecords().write(QStringLiteral("Lamp"), values, 0), piResult);
    return true;
}

} // namespace qor
