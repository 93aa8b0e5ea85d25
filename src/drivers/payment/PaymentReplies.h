// What the payment drivers share in building their replies: the reply of
// an action that starts as a copy of its request, the PMS's card usage of
// the usage letter the card-payment systems send, and the text of a refused
// top-up.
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
// "Top-Up not supported, Approval:" and the approval, the total less the
// second authorisation in currency arithmetic, with two to four decimals and
// the local separator. A text that is no number counts 0; an amount or an
// approval beyond the currency's range raises the overflow error, so that no
// wrapped amount is ever shown as the approval.
QString TopUpRefusalText(const QString &total, const QString &secondAuth);

} // namespace qor
