// One row of the interface-type catalogue: what the program knows about one
// interface type, found by its type code.
#pragma once

#include <QString>

namespace qor {

struct FktLogoRow
{
    QString FktLogo;        // type code, the catalogue's key
    QString FktShort;       // short code; may be empty and is not unique
    QString FktSide;        // "QOR", "PMS" or "QOR|PMS"
    QString ParseClassName; // driver class stem, "Parse" and a driver code
    QString ProtLayers;     // framing spec: default|additions|removals
    QString CommLayers;     // transport spec, same grammar
    QString FktDescription; // display text

    bool operator==(const FktLogoRow &) const = default;
};

} // namespace qor
