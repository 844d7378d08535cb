// The port bus, the keyboard controller's reset, the virtual clock and the control channel.
#include "core/platform/platform.h"
#include "platform/platform_setup.h"
#include "sim/world.h"
#include "tests/support/sim_instrument.h"
#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(PortBus, UnmodelledPortsFloatHighAndAreLogged) {
    sim::World world;
    const uint64_t before = world.clock.now();
    EXPECT_EQ(world.bus.in(0x1234), 0xFF);
    world.bus.out(0x1235, 0x42);
    EXPECT_EQ(world.bus.unhandledCount(), 2u);
    ASSERT_EQ(world.bus.unhandledLog().size(), 2u);
    EXPECT_EQ(world.bus.unhandledLog()[0], "in 0x1234");
    EXPECT_EQ(world.bus.unhandledLog()[1], "out 0x1235 0x42");
    // Accesses to ports that nothing answers still cost bus time: one read and one write move the
    // clock by two access times.
    EXPECT_EQ(world.clock.now() - before, 2 * sim::PortBus::ACCESS_NS);
}

// A single runMain() call covers both the first run and the restarted one. The file written
// beforehand must survive the reset, and no file left open by the first run may remain open.
TEST(KeyboardController, PulseResetRestartsTheProgramWithItsFiles) {
    test::SimInstrument qrv;
    qrv.writeMinimalInstallation(3);
    qrv.writeFile("QRV/KEEP.ME", "data");
    auto& world = qrv.world();
    // At 3 s the computer is reset through port 0x64; at 6 s a key ends the restarted program.
    bool pulsed = false;
    world.clock.addServiceHook([&] {
        if (!pulsed && world.clock.now() >= 3 * sim::NS_PER_S) {
            // Set before the port write, as the access moves the clock and may run the hooks
            // again. Without the flag, later hook runs would reset the restarted program too,
            // since the clock stays past 3 s.
            pulsed = true;
            world.bus.out(0x64, 0xFE);
        }
    });
    qrv.keyAt(6 * sim::NS_PER_S, 'q');
    EXPECT_EQ(qrv.runMain(), 0);
    EXPECT_EQ(world.resetCount(), 1u);
    EXPECT_EQ(qrv.readFile("QRV/KEEP.ME"), "data");
    EXPECT_NE(qrv.row(1).find("(Version 8.30-13)"), std::string::npos);
    EXPECT_EQ(platform::OpenFileCount(), 0);
}

TEST(KeyboardController, OtherCommandsDoNothing) {
    sim::World world;
    world.bus.out(0x64, 0xAD);
    EXPECT_FALSE(world.resetRequested());
    EXPECT_EQ(world.bus.in(0x64) & 0x02, 0); // input buffer empty
    world.bus.out(0x64, 0xFE);
    EXPECT_TRUE(world.resetRequested());
}

TEST(VirtualClock, PacedRunsNeverRunAheadOfWallTime) {
    for (double factor : {1.0, 20.0}) {
        sim::World world;
        const auto start = std::chrono::steady_clock::now(); // not later than the clock's base
        world.clock.setSpeed(factor == 1.0 ? sim::Speed::Realtime : sim::Speed::Multiple, factor);
        for (int i = 0; i < 200; ++i)
            world.clock.advance(sim::NS_PER_MS);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(wall, 0.2 / factor - 0.001) << "factor " << factor;
    }
}

TEST(VirtualClock, ServiceHooksRunOncePerServicePeriod) {
    sim::World world;
    world.clock.setSpeed(sim::Speed::Fast);
    int runs = 0;
    world.clock.addServiceHook([&] { ++runs; });
    for (int i = 0; i < 1000; ++i)
        world.clock.advance(sim::NS_PER_MS); // 1 s
    EXPECT_GE(runs, 99);
    EXPECT_LE(runs, 101);
}

// An endpoint in an exchange asks for quick services: paced runs give them to the quick hooks
// only, at the time asked for; a fast run ignores the request, so that it stays reproducible.
// Both ways of moving the clock count: advance, and the port path's advanceBeforeService.
TEST(VirtualClock, QuickServicesComeWhenAskedForOnlyWhenPaced) {
    for (const bool portPath : {false, true})
        for (sim::Speed speed : {sim::Speed::Fast, sim::Speed::Multiple}) {
            SCOPED_TRACE(portPath ? "advanceBeforeService" : "advance");
            sim::VirtualClock clock;
            clock.setSpeed(speed, 1e6); // paced, but a million times faster than wall time
            std::vector<uint64_t> quick, regular;
            clock.addQuickHook([&] { quick.push_back(clock.now()); });
            clock.addServiceHook([&] { regular.push_back(clock.now()); });
            clock.advance(sim::NS_PER_US); // the first service, at the start
            const uint64_t askedAt = clock.now();
            clock.serviceWithin(10 * sim::NS_PER_US);
            clock.serviceWithin(50 * sim::NS_PER_US); // a later request does not put it off
            for (int i = 0; i < 400; ++i)
                if (!portPath || !clock.advanceBeforeService(sim::NS_PER_US))
                    clock.advance(sim::NS_PER_US);
            const bool paced = speed != sim::Speed::Fast;
            SCOPED_TRACE(paced ? "paced" : "fast");
            // Regular services keep their period (0.25 ms paced, 10 ms fast) either way.
            EXPECT_EQ(regular.size(), paced ? 2u : 1u);
            ASSERT_EQ(quick.size(), regular.size() + (paced ? 1u : 0u));
            if (paced) {
                EXPECT_EQ(quick[1], askedAt + 10 * sim::NS_PER_US);
            }
        }
}

// A host that always has input waiting (here a pipe never read) must not pull a paced clock
// ahead of wall time: its input may end a wait early, but only within one service period
// (0.25 ms) of wall time.
TEST(VirtualClock, InputFromTheHostNeverRunsAPacedClockAheadOfWallTime) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    ASSERT_EQ(write(pipeFds[1], "x", 1), 1);
    sim::VirtualClock clock;
    // Stamped before the clock takes its own wall base, so that time spent setting up (long
    // under a sanitizer) counts against the clock, never for it.
    const auto start = std::chrono::steady_clock::now();
    clock.setSpeed(sim::Speed::Realtime);
    clock.setWakeDescriptor([&] { return pipeFds[0]; });
    clock.addQuickHook([&] { clock.serviceWithin(5 * sim::NS_PER_US); }); // always exchanging
    // 20 ms of virtual time.
    for (int i = 0; i < 20000; ++i)
        clock.advance(sim::NS_PER_US);
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // At most one service period ahead, plus the last quick interval that no wait followed.
    EXPECT_GE(wallMs, 20.0 - 0.25 - 0.01);
    close(pipeFds[0]);
    close(pipeFds[1]);
}

// A client of the control channel in the test's own thread: the world serves it whenever the
// virtual clock's service hooks run.
class ControlClient {
  public:
    explicit ControlClient(sim::World& world) : world_(world) {
        EXPECT_EQ(world.openControl("tcp://127.0.0.1:0"), "");
        std::string url = world.controlUrl();
        const int port = std::stoi(url.substr(url.rfind(':') + 1));
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
        EXPECT_EQ(connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    }
    ~ControlClient() { close(fd_); }
    std::string request(const std::string& line) {
        std::string out = line + "\n";
        EXPECT_EQ(send(fd_, out.data(), out.size(), 0), ssize_t(out.size()));
        std::string reply;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (reply.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            world_.clock.service();
            char buffer[65536];
            ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) reply.append(buffer, size_t(n));
        }
        if (!reply.empty() && reply.back() == '\n') reply.pop_back();
        return reply;
    }

  private:
    // The world must outlive the client. The tests declare the instrument first, so the client is
    // destroyed before it.
    sim::World& world_;
    int fd_ = -1;
};

TEST(ControlChannel, AnswersTheRequestsOfTheWorld) {
    test::SimInstrument qrv;
    ControlClient client(qrv.world());
    EXPECT_EQ(client.request("get seed"), "ok 1");
    EXPECT_EQ(client.request("get scene.fixed_temperature"), "ok off");
    EXPECT_EQ(client.request("set scene.fixed_temperature 123.5"), "ok");
    EXPECT_EQ(client.request("get scene.fixed_temperature"), "ok 123.5");
    EXPECT_EQ(client.request("set scene.fixed_temperature off"), "ok");
    EXPECT_EQ(client.request("get scene.fixed_temperature"), "ok off");
    EXPECT_EQ(client.request("get receivers.2.Tsys.6"), "ok 660");
    // Both times must agree to the last digit, so serving a request may not move the virtual
    // clock.
    EXPECT_EQ(client.request("time"), "ok " + std::to_string(qrv.world().instrumentTime()) + " " +
                                          std::to_string(qrv.world().clock.now()));
    EXPECT_EQ(client.request("key x"), "ok");
    EXPECT_TRUE(KeyPressed());
    const std::string screen = client.request("screen");
    ASSERT_EQ(screen.rfind("ok [", 0), 0u) << screen;
    // Skips the three characters "ok " to leave the JSON array, one string for each of the 25
    // screen rows.
    auto rows = nlohmann::json::parse(screen.substr(3));
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0].get<std::string>().size(), 80u);
}

TEST(ControlChannel, RefusesWhatItDoesNotKnowAndChangesNothing) {
    test::SimInstrument qrv;
    ControlClient client(qrv.world());
    const std::string before = qrv.world().scenario.root().dump();
    const char* bad[] = {"",
                         "frobnicate",
                         "get",
                         "get no.such.name",
                         "set seed",
                         "set seed abc",
                         "set no.such 1",
                         "set scene.fixed_temperature \"hot\"",
                         "set seed off",
                         "set receivers.1.Gain [1,2]",
                         "get receivers.1.Gain.7",
                         "screen now",
                         "key",
                         "set start_time 80e267200",
                         "set start_time 8e268",
                         "set start_time -1",
                         "link-timing start"};
    for (const char* request : bad) {
        const std::string reply = client.request(request);
        EXPECT_EQ(reply.rfind("err ", 0), 0u) << request << " -> " << reply;
    }
    EXPECT_EQ(qrv.world().scenario.root().dump(), before);
}

} // namespace
