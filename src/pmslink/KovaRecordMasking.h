// The card data of a Kova record masked for the monitor and the log.
#pragma once

#include "core/Variant.h"

#include <QString>

namespace qor {

// The list's first element (the monitor line) with every occurrence of its
// last element (the Kova record) replaced by the record with its card
// fields masked. Link records and records without card data pass
// unchanged; any failure (no list, an unknown record type, an empty or
// malformed record) gives "<MASKED-DATA>" instead of the line.
QString MaskKovaRecord(const Variant &pvBuffer);

// The record with its card fields masked whatever its type: for texts that
// quote a record which may not be read (error descriptions). A field that
// no "|" closes raises Parse_InvRecType.
QString MaskKovaCardFields(const QString &record);

} // namespace qor
