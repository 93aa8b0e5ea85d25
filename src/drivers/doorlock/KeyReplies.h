// What the door-lock drivers share when they answer a key request: the
// reply record filled from the request it answers, the answer status and
// text of a device's result code from the driver's "text" rows, and the
// line of a request dropped unsent.
#pragma once

#include "actions/ActionRecord.h"
#include "drivers/common/DriverTable.h"

#include <QString>
#include <utility>

namespace qor {

// A new incoming record of the action with every attribute of the request
// that it also has.
ActionRecord KeyReplyOf(const ActionRecord &request, const QString &action);

// The answer status and text of the table's "text" row whose first fields
// equal keys, else of the row that has "*" in the last of them; empty when
// neither exists. "%1" in a text stands for the last key.
std::pair<QString, QString> KeyResultOf(const DriverTable &table, const QStringList &keys);

// The monitor line of a waiting request (its document) that the
// controller's request time-out answered before its turn came, and that
// therefore never goes to the device.
QString DroppedRequestLine(const QString &request);

} // namespace qor
