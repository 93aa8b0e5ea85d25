// The framing default set: the default of every framing item that depends on
// the object's interface type, worked out once per object before its framing
// items are declared. The values and the rules that pick them are the
// checked-in framing defaults table; this module only evaluates it.
#pragma once

#include "core/Variant.h"

#include <QList>
#include <QString>

namespace qor {

// The key of the items of every framing and of the default character
// framing in the table (every other key is a framing name).
extern const QString ProtDefaultsCommon;  // "COMMON"
extern const QString ProtDefaultsDefault; // "DEFAULT"

// Rebuilds the set for one object: every value back to its base, then the
// values of the rule of psFktLogo under the object's framing, transport and
// port selection. Nothing of an earlier object stays.
void SetProtDefaults(const QString &psLayer2, const QString &psFktLogo, const QString &psLayer1,
                     qint16 piPortSelection);

// The value of an item in the current set; empty when the table has none.
// Texts are texts, 16-bit and 32-bit values numbers.
Variant GetProtDefault(const QString &framing, const QString &item);
bool HasProtDefault(const QString &framing, const QString &item);
// Every value the table can give the item, its base first.
QList<Variant> ProtDefaultValues(const QString &framing, const QString &item);

// Whether a type code lies in the range low..high, both included, compared
// character by character by character codes.
bool FktLogoInRange(const QString &code, const QString &low, const QString &high);

} // namespace qor
