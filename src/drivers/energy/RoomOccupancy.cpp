// What the occupancy drivers share.
#include "drivers/energy/RoomOccupancy.h"

#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "actions/XmlLogicModule.h"

namespace qor {

DriverProfile OccupancyProfile(const QString &className, const QString &version)
{
    DriverProfile profile = DriverProfile::of(className, version, QStringLiteral("EM"));
    profile.dataThrough = false;
    return profile;
}

bool ClassOfServiceLet(const Variant &classOfService)
{
    const QString code = StripStar(classOfService).toString().trimmed();
    bool numeric = false;
    const double value = code.toDouble(&numeric);
    if (!numeric)
        throw RaisedError(Parse_InvAttrValue, QString(),
                          QStringLiteral("ClassofService is no number:\"%1\"").arg(code));
    return value != 0;
}

ActionRecord DataResyncRequest(qint32 requestType)
{
    std::optional<ActionRecord> record = ActionRecord::create(QStringLiteral("Qor_In_Action_DataResync"));
    if (!record)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
    record->setMember(QStringLiteral("Date"), GetDateYymmdd());
    record->setMember(QStringLiteral("Time"), GetTimeHhnnss());
    record->setMember(QStringLiteral("RequestType"), QString::number(requestType));
    return *record;
}

} // namespace qor
