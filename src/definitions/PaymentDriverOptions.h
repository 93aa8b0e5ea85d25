// The options of the card-payment drivers that a table cannot hold: the
// single-thread default of the CC9 driver by its transport, and the CAX
// driver's POS id, currency code and card-application (AID) translations.
// The rest of the payment options are steps of their table.
#pragma once

#include "definitions/DriverOptionTables.h"

namespace qor {

// The routines that the payment table names, by name.
QMap<QString, DriverOptionRoutine> PaymentDriverOptionRoutines();

// The card types that every AID item offers before the stored values are
// seen; the tenth entry is the fallback that a stored unknown value takes.
QStringList CaxAidCardTypes();

} // namespace qor
