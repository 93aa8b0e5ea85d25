// The first parts of transferred calls of the SL1 drivers, kept by trunk
// until the second part on the same trunk completes them. A slot whose
// trunk is "|" is free; the table grows by one slot when no slot is free
// and never shrinks, so it holds at most one slot per trunk in use at once.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qor {

class TrunkTable
{
public:
    struct Slot
    {
        QString trunk;
        QString digits;
        QString duration;
    };
    // A monitor line of the walk through the slots.
    using Monitor = std::function<void(const QString &)>;

    static const QString FreeMark;

    TrunkTable();

    // Keeps the first part in the slot of its trunk, else in the first free
    // slot, else in a new one; newText leads the line of a new slot.
    void keep(const Slot &call, const Monitor &monitor, const QString &newText);
    // Frees the first slot of the trunk and returns what it held; checkLine
    // gives the line shown for each slot looked at.
    std::optional<Slot> take(const QString &trunk, const std::function<QString(const Slot &)> &checkLine,
                             const Monitor &monitor);

    const QList<Slot> &entries() const { return m_slots; }

private:
    QList<Slot> m_slots;
};

} // namespace qor
