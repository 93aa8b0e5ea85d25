// The interface-type catalogue: the one in-memory list of every interface
// type an object can be configured as, and its lookups by type code, short
// code and side. The builders fill it (FktLogoBuilders.h); everything else
// only reads it. Texts compare exactly, letter case included, and where
// several rows could match the first in table order wins.
#pragma once

#include "definitions/FktLogoRow.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qor {

// Row indices are 16-bit, so the catalogue holds at most this many rows.
constexpr int FktLogoMaxRows = 32768;

// Empties the catalogue to a single row whose fields are all empty; the next
// AddFktLogo fills that row instead of appending after it.
void ResetFktLogoList();
// Drops the catalogue altogether, back to the state before the first build;
// the lookups then take their error paths.
void ReleaseFktLogoList();
// False before the first build (or after ReleaseFktLogoList).
bool FktLogoListExists();
// The rows in table order; nullptr while the catalogue is absent.
const QList<FktLogoRow> *GetFktLogoRows();

// Adds one row. The key is the type code, optionally followed by "|" and the
// short code. A catalogue that holds only an empty row reuses that row.
// Raises a subscript error while the catalogue is absent and an overflow
// error past FktLogoMaxRows rows. Arguments are not validated and
// duplicates are not detected.
void AddFktLogo(const QString &key, const QString &side, const QString &parseClassName,
                const QString &protLayers, const QString &commLayers, const QString &description);

// The first row whose type code equals fktLogo; nullptr when there is none or
// the catalogue is absent.
const FktLogoRow *FindFktLogoRow(const QString &fktLogo);

// The driver class stem of the type; empty when unknown or absent.
QString GetParserName(const QString &fktLogo);
// The display text of the type; empty when no row has the code and
// "Unknown interface" while the catalogue is absent.
QString GetFktLogoDesc(const QString &fktLogo);

// Puts the type codes of every row whose side contains `side` into `list`,
// in table order, and returns their number. When no row is taken the list is
// left as passed and the result is 0; while the catalogue is absent the
// result is -1 and the list is left as passed.
int GetFktLogoList(const QString &side, QStringList &list);

// Whether the program runs as the interface server on the PMS database. The
// main window installs its own query; until then database mode is off. A
// query that throws passes its error to the caller of GetDefFktLogo.
using DbsModeQuery = std::function<bool()>;
void SetDbsModeQuery(DbsModeQuery query);
// The default type code of a side: "SIM" for "QOR", "SERV" for "PMS" in
// database mode and "KOVA" otherwise, empty for any other side.
QString GetDefFktLogo(const QString &side);
QString GetDefFktLogo(const QString &side, bool dbsMode);
// The configuration-definition library's own default of a side, which its
// callers (the PMS programs) expect whatever the database mode: "LUDRA" for
// "PMS", "SIM" for "QOR", empty for any other side.
QString GetLibraryDefFktLogo(const QString &side);

// Forms of ConvFktLogo: the type code, the short code, and "the form other
// than the wanted one".
enum FktLogoForm : int { FktLogoFormCode = 0, FktLogoFormShort = 1, FktLogoFormOther = 2 };
// Converts a code between type code and short code by the first row that
// carries it in the given form; empty when no row does or the wanted form is
// neither 0 nor 1. Raises a subscript error while the catalogue is absent.
QString ConvFktLogo(const QString &code, int wantedForm, int givenForm);

} // namespace qor
