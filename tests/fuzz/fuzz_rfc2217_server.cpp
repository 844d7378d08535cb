// Fuzzes the RFC 2217 server at the host end of COM1: the input (after a first byte that picks
// the cable) is what one client sends over its connection. The server's answers must be
// well-formed Telnet carrying only COM-PORT server replies, and the line settings it keeps
// must stay within their ranges.
#include "sim/rfc2217_server.h"
#include "sim/telnet_codes.h"
#include "sim/telnet_parser.h"
#include "sim/uart16550.h"
#include "sim/world.h"
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Checks what the server sent the client.
class AnswerCheck : public sim::TelnetSink {
  public:
    void onData(uint8_t) override { Fail("data for the client although the instrument sent none"); }
    void onNegotiation(uint8_t verb, uint8_t) override {
        if (verb < sim::telnet::WILL) Fail("a negotiation with an unknown verb");
    }
    void onSubnegotiation(uint8_t option, const uint8_t* value, size_t n) override {
        if (option != sim::telnet::OPT_COM_PORT || n == 0 ||
            value[0] < sim::telnet::CP_SERVER_OFFSET)
            Fail("a sub-negotiation that is not a COM-PORT server reply");
    }
};

sim::World& TheWorld() {
    static sim::World* world = [] {
        auto* w = new sim::World();
        w->clock.setSpeed(sim::Speed::Fast);
        return w;
    }();
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size < 1) return 0;
    sim::World& world = TheWorld();
    sim::Rfc2217Server server(world.uart(1),
                              input[0] & 1 ? sim::Cable::TwoWire : sim::Cable::SixWire);
    server.attach();
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) return 0;
    server.adoptClient(fds[0]);
    if (write(fds[1], input + 1, size - 1) != ssize_t(size - 1)) Fail("short write");
    server.poll();
    sim::TelnetParser parser;
    AnswerCheck check;
    uint8_t buffer[4096];
    for (ssize_t n; (n = read(fds[1], buffer, sizeof buffer)) > 0;)
        parser.feed(buffer, size_t(n), check);
    close(fds[1]);
    server.poll(); // the client has gone
    if (server.clientConnected()) Fail("a closed client is still served");
    if (server.hostDataSize() < 5 || server.hostDataSize() > 8 || server.hostParity() < 1 ||
        server.hostParity() > 5 || server.hostStopSize() < 1 || server.hostStopSize() > 3)
        Fail("line settings out of range");
    world.uart(1).purgeToUart();
    return 0;
}
