// A non-blocking TCP listening socket on an IPv4 address, for the simulated world's endpoints.
#pragma once

#include <string>

namespace sim {

// Listens on address:port (port 0 picks a free one). Returns the socket, or -1 with `error` set
// to a text that begins with `what`; `boundPort` receives the port actually bound.
int ListenTcp(const std::string& what, const std::string& address, int port, int backlog,
              int* boundPort, std::string* error);

} // namespace sim
