// The items of the HTTP client transport: the server address with its
// optional credentials (kept enciphered), the request method, and the HTTP
// folder with polling, extra request headers, TLS, client certificate and
// time-outs, some of them in a form of their own for the CC9 payment type.
#pragma once

namespace qor {

struct CommNodeRun;

void DefHttpItems(CommNodeRun &node);

} // namespace qor
