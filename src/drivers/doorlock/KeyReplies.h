// What the door-lock drivers share when they answer a key request: the
// reply record filled from the request it answers, and the answer status
// and text of a device's result code from the driver's "text" rows.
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

} // namespace qor
