// The kept first parts of transferred calls.
#include "drivers/pbx/TrunkTable.h"

namespace qor {

const QString TrunkTable::FreeMark = QStringLiteral("|");

TrunkTable::TrunkTable()
{
    m_slots.append({FreeMark, QString(), QString()});
}

void TrunkTable::keep(const Slot &call, const Monitor &monitor, const QString &newText)
{
    const QString kept = call.trunk + QStringLiteral(" DD:") + call.digits + QStringLiteral(" DU:") + call.duration;
    for (Slot &slot : m_slots) {
        monitor(QStringLiteral("Trunk check (1):") + call.trunk + u' ' + slot.trunk);
        if (slot.trunk == call.trunk) {
            monitor(QStringLiteral("Trunk check (1) found:") + kept);
            slot = call;
            return;
        }
    }
    for (Slot &slot : m_slots) {
        monitor(QStringLiteral("Add trunk (check):") + slot.trunk);
        if (slot.trunk == FreeMark) {
            monitor(QStringLiteral("Add trunk (reuse):") + kept);
            slot = call;
            return;
        }
    }
    m_slots.append(call);
    monitor(newText + kept);
}

std::optional<TrunkTable::Slot>
TrunkTable::take(const QString &trunk, const std::function<QString(const Slot &)> &checkLine, const Monitor &monitor)
{
    for (Slot &slot : m_slots) {
        monitor(checkLine(slot));
        if (slot.trunk == trunk) {
            const Slot found = slot;
            slot.trunk = FreeMark;
            return found;
        }
    }
    return std::nullopt;
}

} // namespace qor
