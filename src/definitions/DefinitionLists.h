// Two small lists of the definitions: the suggested sizes of the drivers'
// double-posting check, and the driver stems whose port selection the
// configuration editor treats specially.
#pragma once

#include "core/Variant.h"

#include <QList>
#include <QString>

namespace qor {

// Replaces the list by 0, 1, -1, -2, ..., -n (numbers); 0 and 1 only for n < 1.
void GetDoublePostingList(QList<Variant> &psList, qint16 piCount);
// True for the stems of the drivers with a call-record format choice.
bool HasRecFormat(const QString &psParseClassName);

} // namespace qor
