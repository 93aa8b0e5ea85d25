// What the payment drivers share in building their replies: the reply of
// an action that starts as a copy of its request, and the PMS's card usage
// of the usage letter the card-payment systems send.
#pragma once

#include "actions/ActionRecord.h"

#include <QString>

namespace qor {

// A record with every attribute of every action (Qor_Gbl_Action).
ActionRecord GlobalActionRecord();
// The incoming record of the action with every attribute of the request
// that it has; raises "Error converting ActionType" for an unknown action.
ActionRecord ReplyFromRequest(const ActionRecord &request, const QString &action);
// The card usage of a usage letter: B 5, C and D 1, K 3, Y 0, F 7, L 4,
// H 6, G 2; any other letter the given value.
QString CardUsageOfLetter(QChar letter, const QString &otherwise);

} // namespace qor
