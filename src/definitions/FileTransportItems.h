// The items of the file-exchange transports: "FILE" (request and answer
// files in a folder) and "FTP" (the same files on an FTP server, whose
// address, user and password are kept enciphered in one item), with their
// port-use keys.
#pragma once

namespace qor {

struct CommNodeRun;

void DefFileItems(CommNodeRun &node);
void DefFtpItems(CommNodeRun &node);

} // namespace qor
