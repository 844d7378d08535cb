/*
 * Turns the host link URL into an opened endpoint by its prefix. A matching branch builds the
 * object, opens it and hands ownership to the caller, or returns nullptr with the reason in
 * *error. A null result alone is no failure, because "none" gives one too, so callers have to look
 * at the error text.
 */
#include "sim/host_link.h"
#include "sim/control_channel.h"
#include "sim/pty_endpoint.h"
#include "sim/rfc2217_server.h"
#include "sim/tty_endpoint.h"

namespace sim {

std::unique_ptr<HostEndpoint> OpenHostEndpoint(Uart16550& uart, const std::string& url,
                                               const std::string& bind, const std::string& cable,
                                               std::string* error) {
    error->clear();
    // Checked ahead of the URL, so a bad cable name is an error even for the kinds of link that
    // make no use of it.
    if (cable != "six" && cable != "two") {
        *error = "bad cable '" + cable + "' (six or two)";
        return nullptr;
    }
    if (url == "none") return nullptr;
    if (url == "pty") {
        auto pty = std::make_unique<PtyEndpoint>(uart);
        *error = pty->open();
        if (!error->empty()) return nullptr;
        return pty;
    }
    if (url.rfind("tty:", 0) == 0) {
        auto tty = std::make_unique<TtyEndpoint>(uart);
        *error = tty->open(url.substr(4));
        if (!error->empty()) return nullptr;
        return tty;
    }
    if (url.rfind("rfc2217://", 0) == 0) {
        std::string address;
        int port = 0;
        if (!ParseTcpUrl(url, "rfc2217", &address, &port)) {
            *error = "malformed host link URL '" + url + "'";
            return nullptr;
        }
        // Only loopback unless the listening address is given explicitly.
        if (bind.empty() && address != HOST_LINK_DEFAULT_BIND) {
            *error = "host link " + url + ": listening on " + address + " needs --host-link-bind " +
                     address;
            return nullptr;
        }
        // A given bind address replaces the one in the URL, which then supplies just the port.
        auto server =
            std::make_unique<Rfc2217Server>(uart, cable == "two" ? Cable::TwoWire : Cable::SixWire);
        *error = server->listen(bind.empty() ? address : bind, port);
        if (!error->empty()) return nullptr;
        return server;
    }
    *error = "malformed host link URL '" + url + "' (rfc2217://ADDR:PORT, pty, tty:DEVICE or none)";
    return nullptr;
}

} // namespace sim
