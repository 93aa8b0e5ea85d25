// The fields of an action record as the telephone-switch drivers read them:
// an attribute as text, a share or swap flag, and the guest's name by the
// usual choice of formatted name, surname and a fallback.
#pragma once

#include "actions/ActionRecord.h"

#include <QString>

namespace qor {

QString RecText(const ActionRecord &action, const QString &name);
// The flag's text; "N" when it has none.
QString RecFlag(const ActionRecord &action, const QString &name);
// GuestFormattedname when it has a value, else GuestName when it has one,
// else fallback.
QString GuestNameOrElse(const ActionRecord &action, const QString &fallback);

} // namespace qor
