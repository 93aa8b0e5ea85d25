// Enters the transports of this library into the program's transport
// factory, under the names that configurations use.
#pragma once

namespace qor {

class TransportFactory;

void RegisterTransports(TransportFactory &factory);
// The same for the program's one factory.
void RegisterTransports();

} // namespace qor
