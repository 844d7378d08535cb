/*
 * Turns a link URL into a transport: ParseLinkUrl sorts it into a network address or a device
 * path, throwing LinkError for a malformed one, and OpenTransport builds the matching client from
 * the result.
 */
#include "host/transport_url.h"
#include "host/link_error.h"
#include "host/local_serial.h"
#include "host/rfc2217_client.h"

#include <cstdlib>

namespace qrvhost {

LinkAddress ParseLinkUrl(const std::string& url) {
    static const std::string rfc = "rfc2217://", tty = "tty:", pty = "pty:";
    LinkAddress a;
    if (url.rfind(rfc, 0) == 0) {
        std::string rest = url.substr(rfc.size());
        // A path or query after the address is cut off: h:4000/x?y leaves h:4000.
        if (const auto query = rest.find_first_of("/?"); query != std::string::npos)
            rest.resize(query);
        // An IPv6 host holds colons itself, so the last one separates the port: [::1]:4000 splits
        // into [::1] and 4000, and the brackets then come off.
        const auto colon = rest.rfind(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == rest.size())
            throw LinkError("link URL '" + url + "' needs rfc2217://HOST:PORT");
        a.kind = LinkAddress::Kind::Rfc2217;
        a.host = rest.substr(0, colon);
        if (a.host.size() > 2 && a.host.front() == '[' && a.host.back() == ']')
            a.host = a.host.substr(1, a.host.size() - 2);
        char* end = nullptr;
        const long port = std::strtol(rest.c_str() + colon + 1, &end, 10);
        // Trailing text leaves end short of the terminator, and strtol clamps a number too big for
        // long, so both fail here.
        if (*end != '\0' || port < 1 || port > 65535)
            throw LinkError("bad port in link URL '" + url + "'");
        a.port = int(port);
        return a;
    }
    // "pty:PATH" is how the instrument names the pseudo-terminal it offers.
    a.path = url;
    // The match is against url, not a.path, so at most one prefix is removed.
    for (const std::string* prefix : {&tty, &pty})
        if (url.rfind(*prefix, 0) == 0) a.path = url.substr(prefix->size());
    if (a.path.empty() || a.path[0] != '/')
        throw LinkError("link URL '" + url + "' is neither rfc2217://HOST:PORT nor a device path");
    return a;
}

std::unique_ptr<SerialTransport> OpenTransport(const std::string& url, int baudRate) {
    const LinkAddress a = ParseLinkUrl(url);
    if (a.kind == LinkAddress::Kind::Rfc2217)
        return std::make_unique<Rfc2217Client>(a.host, a.port, baudRate);
    return std::make_unique<LocalSerialPort>(a.path, baudRate);
}

} // namespace qrvhost
