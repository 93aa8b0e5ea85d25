// What the SL1 drivers (direct and behind a Bytec box) build alike: the
// switches of a room's direct-dial lists and the two-character fields of a
// call record.
#pragma once

#include <QString>

#include <functional>

namespace qor {

// One switch of a direct-dial number: on with the number, or off.
struct EquipmentSwitch
{
    bool on = false;
    QString number;
};
// The switches of the "|"-separated status and number lists, by position of
// the number list: status 1 or 2 on, 0 off, 3 off when remove is set and on
// otherwise; a position without status or number is skipped. A number
// without a status raises a numbered error when the walk reaches it, after
// the switches before it were handed to each.
void ForEachEquipmentSwitch(const QString &statuses, const QString &numbers, bool remove,
                            const std::function<void(const EquipmentSwitch &)> &each);
// Puts the two characters at the 1-based position of line over target from
// index at; a line too short leaves them as they are.
void OverlayTwoChars(QString &target, qsizetype at, const QString &line, qint32 position);

} // namespace qor
