// Chooses and opens what is at the far end of COM1 from the --host-link URL:
// "rfc2217://ADDR:PORT", "pty", "tty:/dev/..." or "none".
#pragma once

#include "sim/host_endpoint.h"
#include <memory>
#include <string>

namespace sim {

// The address the RFC 2217 server binds to unless one is given explicitly.
constexpr char HOST_LINK_DEFAULT_BIND[] = "127.0.0.1";

// Opens the endpoint (not yet attached to the UART). `bind` is the explicit listening address
// ("" for loopback); `cable` is "six" or "two". For "none" it returns nullptr and no error.
std::unique_ptr<HostEndpoint> OpenHostEndpoint(Uart16550& uart, const std::string& url,
                                               const std::string& bind, const std::string& cable,
                                               std::string* error);

} // namespace sim
