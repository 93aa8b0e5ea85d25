// The profile of the point-of-sale drivers.
#include "drivers/pos/PosProfile.h"

#include "actions/XmlLogicModule.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"

namespace qor {

// Builds the DriverProfile of the point-of-sale family, in which only dataThrough depends on the
// caller beyond name and version, and offers small text helpers that keep no state.
DriverProfile PosProfile(const QString &className, const QString &version, bool queuesRecords)
{
    DriverProfile profile = DriverProfile::of(className, version, QStringLiteral("PO"));
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = queuesRecords;
    profile.keepUndelivered = false;
    return profile;
}

QString PosText(const ActionRecord &record, const char *name)
{
    const Variant value = GetRecAttr(record, QString::fromLatin1(name));
    return HasValue(value) ? value.toString() : QString();
}

void FollowFormattedNameFlag(const QString &flags, bool &formattedNames)
{
    if (flags.isEmpty())
        return;
    // With both items in the list ":1" wins, being tested first.
    if (HasListItem(flags, QStringLiteral("PosGfnInPI:1"), QStringLiteral("|")))
        formattedNames = true;
    else if (HasListItem(flags, QStringLiteral("PosGfnInPI:0"), QStringLiteral("|")))
        formattedNames = false;
}

bool WholeDigits(const QString &text)
{
    const QString digits = text.trimmed();
    // Skips one sign: "-12" is read from index 1, while a lone "+" or an empty text has no digit
    // left and fails.
    const qsizetype first = digits.startsWith(u'-') || digits.startsWith(u'+') ? 1 : 0;
    if (digits.size() <= first)
        return false;
    for (qsizetype i = first; i < digits.size(); ++i)
        if (digits.at(i) < u'0' || digits.at(i) > u'9')
            return false;
    return true;
}

} // namespace qor
