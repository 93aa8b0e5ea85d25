// The items of the web-service transports: the self-hosted service
// ("WCF/S", and "WCF" on the device side) and the client ("WCF/C", and
// "WCF" on the PMS side) with its callback channel and host login, whose
// password is kept enciphered.
#pragma once

namespace qor {

struct CommNodeRun;

void DefWcfHostItems(CommNodeRun &node);
void DefWcfClientItems(CommNodeRun &node);

} // namespace qor
