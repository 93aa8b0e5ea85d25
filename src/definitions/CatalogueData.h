// The checked-in catalogue rows (data/catalogue/FktLogoRows.tsv, compiled
// into the program), split into the slices that the builders add in turn.
#pragma once

#include "definitions/FktLogoRow.h"

#include <QList>
#include <QString>

#include <array>

namespace qor {

enum class CatalogueSlice {
    Base,        // the PMS-side, both-side and generic XML types, up to KOVA
    KovaAToJ,    // Kova-speaking device types A to J
    KovaKToZ,    // Kova-speaking device types K to Z
    UniGeneric,  // the generic field-position type UNI
    UniTypes,    // the call-accounting types of the field-position driver
    OwnDrivers,  // the device types of the program's own drivers
};

constexpr int CatalogueSliceCount = int(CatalogueSlice::OwnDrivers) + 1;
using CatalogueSlices = std::array<QList<FktLogoRow>, CatalogueSliceCount>;

// Splits catalogue text into its slices: one row a line, the seven fields of
// FktLogoRow separated by TAB; a line "[name]" starts a slice (base,
// kova-a-j, kova-k-z, uni-generic, uni-types, own-drivers) and a line
// beginning with "#" is a note. A malformed line raises Err_Global naming it.
CatalogueSlices ParseCatalogueData(const QString &text);

// The rows of one slice in file order. The data are parsed on first use; a
// malformed line raises Err_Global naming the line.
const QList<FktLogoRow> &GetCatalogueSlice(CatalogueSlice slice);

// The key that AddFktLogo takes for the row: the type code, then "|" and the
// short code when the row has one.
QString FktLogoKey(const FktLogoRow &row);

} // namespace qor
