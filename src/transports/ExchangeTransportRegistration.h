// Enters the serial, file, FTP and HTTP transports into a transport factory
// under the names that configurations use: "COM", "COMEx", "FILE", "FTP" and
// "HTTP".
#pragma once

namespace qor {

class TransportFactory;

void RegisterExchangeTransports(TransportFactory &factory);

} // namespace qor
