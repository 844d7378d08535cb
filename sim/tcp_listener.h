// A non-blocking TCP listening socket on an IPv4 address, for the simulated world's endpoints.
#pragma once

#include <string>

namespace sim {

// Listens on address:port (port 0 picks a free one). Returns the socket, or -1 with `error` set
// to a text that begins with `what`; `boundPort` receives the port actually bound. When the
// program was started afresh by a restart that handed on its listening socket for `role`, that
// socket is taken over instead, on the port it had.
int ListenTcp(const std::string& role, const std::string& what, const std::string& address,
              int port, int backlog, int* boundPort, std::string* error);

// The environment variable that names the listening sockets handed on across a restart.
constexpr const char* LISTEN_FDS_VARIABLE = "QRV_LISTEN_FDS";
// Marks every listening socket of this process to survive the next exec and returns the value
// for LISTEN_FDS_VARIABLE ("role=fd;role=fd").
std::string HandOnListeningSockets();

} // namespace sim
