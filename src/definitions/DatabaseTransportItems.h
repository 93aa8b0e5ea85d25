// The items of the transports without a real port: the simulated transport
// ("SIM") and the PMS-database transport ("DBS") of the interface server,
// with its global database connection, the channel to the PMS workstations
// and the interface user's password (kept enciphered).
#pragma once

namespace qor {

struct CommNodeRun;

void DefSimItems(CommNodeRun &node);
void DefDbsItems(CommNodeRun &node);

} // namespace qor
