// Enters the PMS database transport ("DBS") into a transport factory.
#pragma once

namespace qor {

class TransportFactory;

void RegisterServerTransports(TransportFactory &factory);
// The same for the program's one factory.
void RegisterServerTransports();

} // namespace qor
