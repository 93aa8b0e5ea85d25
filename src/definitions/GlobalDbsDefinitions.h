// The definitions of the global database connections of the interface
// server: which connection nodes to declare, and the login, driver and
// editor items of each.
#pragma once

namespace qor {

class DefinitionRun;

// Declares every GlobalDbsConnect<n> child of the general node, or, with
// none and in database mode, connection 0 when a PMS object is (or defaults
// to) the interface server. A node name whose number cannot be read raises
// System_IncompatibleType before any connection is declared.
void DefGlobalDbsConnections(DefinitionRun &run);

} // namespace qor
