// Opens the host's port from a link URL: rfc2217://HOST:PORT, tty:/dev/NAME, pty:/dev/pts/N
// (the pseudo-terminal the simulated instrument offers) or a device path.
#pragma once

#include "host/serial_transport.h"

#include <memory>
#include <string>

namespace qrvhost {

struct LinkAddress {
    enum class Kind { Rfc2217, Device } kind = Kind::Device;
    std::string host; // rfc2217
    int port = 0;     // rfc2217
    std::string path; // device
};

// Throws LinkError for a URL of no known form.
LinkAddress ParseLinkUrl(const std::string& url);
std::unique_ptr<SerialTransport> OpenTransport(const std::string& url, int baudRate);

} // namespace qrvhost
