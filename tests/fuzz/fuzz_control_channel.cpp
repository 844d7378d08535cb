// Fuzzes the simulated world's control channel: the input is what one client sends, taken in
// pieces as a connection delivers it. Every request line gets one reply line beginning "ok" or
// "err".
#include "sim/control_channel.h"
#include "sim/world.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

sim::World& TheWorld() {
    static sim::World* world = [] {
        auto* w = new sim::World();
        w->clock.setSpeed(sim::Speed::Fast);
        return w;
    }();
    return *world;
}

// Small pieces, so that the replies to one piece always fit the socket's buffer.
constexpr size_t PIECE = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    sim::World& world = TheWorld();
    static const sim::Scenario defaults = world.scenario;
    world.scenario = defaults;
    sim::ControlChannel channel([&world](const std::string& request) {
        sim::ControlChannel::Reply reply = world.handleControl(request);
        reply.endProcess = false; // a power cut would end the fuzzer
        return reply;
    });
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) return 0;
    channel.adoptClient(fds[0]);
    std::string replies;
    char buffer[65536];
    for (size_t at = 0; at < size; at += PIECE) {
        const size_t n = std::min(PIECE, size - at);
        if (write(fds[1], input + at, n) != ssize_t(n)) Fail("short write");
        channel.poll();
        for (ssize_t got; (got = read(fds[1], buffer, sizeof buffer)) > 0;)
            replies.append(buffer, size_t(got));
    }
    shutdown(fds[1], SHUT_WR);
    channel.poll();
    channel.poll();
    for (ssize_t got; (got = read(fds[1], buffer, sizeof buffer)) > 0;)
        replies.append(buffer, size_t(got));
    close(fds[1]);

    size_t lines = 0;
    for (size_t at = 0; at < replies.size();) {
        const size_t end = replies.find('\n', at);
        if (end == std::string::npos) Fail("a reply without its line end");
        if (replies.compare(at, 2, "ok") != 0 && replies.compare(at, 3, "err") != 0)
            Fail("a reply that is neither ok nor err");
        ++lines;
        at = end + 1;
    }
    const size_t requests = size_t(std::count(input, input + size, '\n'));
    if (lines < requests) Fail("a request without its reply");
    return 0;
}
