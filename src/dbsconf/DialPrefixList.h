// The dialled-number prefixes offered by the call-accounting range dialog:
// the unknown area, local, national and international calls and one item
// per country or region (from a checked-in table), each item a name, " = "
// and the digits in double quotes with the access code in front.
#pragma once

#include <QStringList>

namespace qor {

// Kind 0 is the single item "Don't use CAS"; every other kind the full list.
QStringList DialPrefixItems(qint64 kind, const QString &accessCode);
// The value of a list item: the text after its first " = ", double quotes
// removed ("" for an item without one).
QString DbsItemValue(const QString &item);
// The name of a dialled-number item: the text before its first " = " that a
// double quote follows (the whole item when there is none).
QString DialItemName(const QString &item);

} // namespace qor
