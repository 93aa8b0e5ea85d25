// The action-record fields of the telephone-switch drivers.
#include "drivers/pbx/GuestRecordFields.h"

#include "actions/XmlLogicModule.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"

namespace qor {

QString RecText(const ActionRecord &action, const QString &name)
{
    return GetRecAttr(action, name).toString();
}

QString RecFlag(const ActionRecord &action, const QString &name)
{
    return DefaultIfEmpty(RecText(action, name), QStringLiteral("N"));
}

QString GuestNameOrElse(const ActionRecord &action, const QString &fallback)
{
    const QString formatted = RecText(action, QStringLiteral("GuestFormattedname"));
    if (HasValue(Variant(formatted)))
        return formatted;
    const QString name = RecText(action, QStringLiteral("GuestName"));
    return HasValue(Variant(name)) ? name : fallback;
}

} // namespace qor
