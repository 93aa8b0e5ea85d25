// What the voicemail drivers share.
#include "drivers/voicemail/VoicemailProfile.h"

#include "core/CheckedArithmetic.h"

namespace qor {

// Builds the settings a voicemail driver starts from, which the driver may still alter before it
// hands them to its base class, and reads device counts digit by digit.
DriverProfile VoicemailProfile(const QString &className, const QString &version)
{
    DriverProfile profile = DriverProfile::of(className, version, QStringLiteral("VM"));
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = false;
    return profile;
}

qint32 LeadingNumber(const QString &field)
{
    qsizetype i = 0;
    while (i < field.size() && field.at(i) == u' ')
        ++i;
    qint32 value = 0;
    // isDigit also accepts digits of other scripts, whose codes minus '0' are not their values;
    // the limit of 128 stops at them. "  12x" gives 1, then 1 * 10 + 2 = 12.
    for (; i < field.size() && field.at(i).isDigit() && field.at(i).unicode() < 128; ++i)
        value = AddOrOverflow<qint32>(MultiplyOrOverflow<qint32>(value, 10), field.at(i).unicode() - '0');
    return value;
}

} // namespace qor
