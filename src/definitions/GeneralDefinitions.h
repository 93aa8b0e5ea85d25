// The definitions of the program-wide settings: the general node with its
// global database connections, the simulation's sample values, the
// regional overrides, the link-alive time-out, the error e-mail settings and
// the service installation.
#pragma once

#include <QString>

namespace qor {

class ConfDeclarer;

// Rebuilds the interface-type catalogue, then declares the general node and
// its children. With pbRaiseErr a failed declaration raises its error and
// ends the routine; errors of the callees pass unchanged.
void DefGeneralObject(ConfDeclarer &poPropertyForm, bool pbRaiseErr);

} // namespace qor
