// A host line that delivers noise: random bytes, random frame-like bursts, a few correct frames
// and, on the six-wire cable, handshake lines toggled at random. The link must neither crash nor
// hang beyond its time-outs, and must deliver only frames that were sent with correct checksums.
#include "hostlink/host_link.h"
#include "sim/uart16550.h"
#include "tests/hostlink/link_bench.h"
#include "tests/support/link_limits.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

using namespace hostlink_test;
using test::Bytes;
using test::Cable;

// The bench is a far end attached to the UART for exactly its own lifetime. It must be declared
// after the instrument that owns the UART, as both tests do, so that it is destroyed first and its
// destructor still has a port to detach from.
class NoisyHost : public sim::SerialFarEnd {
  public:
    NoisyHost(sim::Uart16550& uart, Cable cable, uint64_t seed)
        : uart_(uart), cable_(cable), random_(seed) {
        uart_.attachFarEnd(this);
    }
    ~NoisyHost() override { uart_.attachFarEnd(nullptr); }

    void byteFromUart(uint8_t, bool, uint64_t) override {}
    // On the two-wire cable CTS simply follows DTR. On the six-wire cable the program's lines are
    // ignored here and CTS moves only when event() toggles it, so the handshake need not match
    // what the program does.
    void linesFromUart(bool dtr, bool, uint64_t) override {
        if (cable_ == Cable::TwoWire) uart_.setCts(dtr);
    }
    // Runs every event due up to the given time, so a large clock step is caught up in order. The
    // 1 added to the random gap keeps next_ moving even when the remainder is 0; without it events
    // could pile up at one instant.
    void advanceTo(uint64_t ns) override {
        while (next_ <= ns) {
            event();
            next_ += 1 + random_() % (3 * MS);
        }
    }

    Bytes sent; // every byte put on the line, in order
    int validFrames = 0;

  private:
    void send(const Bytes& bytes) {
        uart_.sendToUart(bytes.data(), bytes.size());
        sent.insert(sent.end(), bytes.begin(), bytes.end());
    }
    void event() {
        // Out of 100 picks, 0 to 39 send loose bytes, 40 to 59 a frame-like burst, 60 to 64 a
        // correct frame, 65 to 82 toggle CTS and 83 to 99 toggle RI. The two-wire cable has no
        // lines to toggle, so there the last 35 picks do nothing.
        const unsigned pick = random_() % 100;
        if (pick < 40) {
            Bytes burst(1 + random_() % 20);
            for (auto& b : burst)
                b = uint8_t(random_());
            send(burst);
        } else if (pick < 60) {
            // Frame-like: a length byte, then about as many bytes as it announces.
            const uint8_t length = uint8_t(random_());
            Bytes burst{length};
            // A real frame has length + 1 bytes after its length byte: the kind, length - 2 data
            // bytes and two checksum bytes. Adding 0 to 2 gives an exact or slightly long burst;
            // length 10 is followed by 11 to 13 bytes.
            const size_t n = size_t(length) + 1 + random_() % 3;
            for (size_t i = 0; i < n && i < 300; ++i)
                burst.push_back(uint8_t(random_()));
            send(burst);
        } else if (pick < 65) {
            Bytes data(random_() % 30);
            for (auto& b : data)
                b = uint8_t(random_());
            send(test::HostFrame(data));
            ++validFrames;
        } else if (cable_ == Cable::SixWire) {
            if (pick < 83)
                uart_.setCts(random_() % 2 == 0);
            else
                uart_.setRi(random_() % 2 == 0);
        }
    }

    sim::Uart16550& uart_;
    Cable cable_;
    std::mt19937_64 random_;
    uint64_t next_ = 0;
};

// Searches the whole stream rather than a list of correct frames, so random bytes that happen to
// form a frame with matching checksums also count as sent.
bool Contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

class LinkNoise : public ::testing::TestWithParam<Cable> {};

TEST_P(LinkNoise, ReceiveFrameDeliversOnlyCorrectlyFramedDataAndAlwaysReturns) {
    for (uint64_t seed : {1u, 2u}) {
        test::SimInstrument qrv;
        State.TwoWireMode = GetParam() == Cable::TwoWire;
        State.LinkTimeoutCount = 20000; // 20 ms units, so that many exchanges fit
        InitSerialPort(1, 115200);
        NoisyHost noise(qrv.world().uart(1), GetParam(), seed);
        uint64_t longest = 0;
        int delivered = 0;
        const uint64_t end = qrv.world().clock.now() + 20 * S;
        while (qrv.world().clock.now() < end) {
            uint8_t buffer[FRAME_BUFFER_SIZE];
            // Both start at -1, so a call that reports success without setting the length fails
            // the range check below.
            int32_t n = -1, kind = -1;
            const uint64_t start = qrv.world().clock.now();
            const int32_t ok = ReceiveFrame(buffer, &n, &kind);
            longest = std::max(longest, qrv.world().clock.now() - start);
            if (!ok) continue;
            ++delivered;
            ASSERT_GE(n, 0);
            ASSERT_LE(n, MAX_FRAME_DATA);
            // Rebuilds the frame as it must have appeared on the line. The second sum adds up the
            // first, both modulo 256: kind 0 with the single data byte 5 gives 3, 0, 5, then s1 =
            // 8 and s2 = 3 + 3 + 8 = 14.
            Bytes frame{uint8_t(n + 2), uint8_t(kind)};
            frame.insert(frame.end(), buffer, buffer + n);
            uint8_t s1 = 0, s2 = 0;
            for (uint8_t b : frame) {
                s1 = uint8_t(s1 + b);
                s2 = uint8_t(s2 + s1);
            }
            frame.push_back(s1);
            frame.push_back(s2);
            EXPECT_TRUE(Contains(noise.sent, frame)) << "seed " << seed << ", " << n << " bytes";
        }
        // The permitted time grows with the traffic, so the bound is worked out after the loop
        // from all bytes sent, as port accesses times the duration of one access.
        EXPECT_LE(longest,
                  uint64_t(test::LongestReceiveAccesses(20000, GetParam() == Cable::TwoWire,
                                                        int64_t(noise.sent.size())) *
                           sim::PortBus::ACCESS_NS))
            << seed;
        // Guards against a run that passes because hardly anything was sent. Events come about
        // every 1.5 ms and 5 in 100 are correct frames, so 20 s should bring over 600.
        EXPECT_GT(noise.validFrames, 100) << seed;
        // Bytes alone carry a whole frame on the two-wire cable.
        if (GetParam() == Cable::TwoWire) {
            EXPECT_GT(delivered, 0) << seed;
        }
        // Once the last ReceiveFrame has returned, RTS must not be left raised on the six-wire
        // cable. The two-wire cable is exempt.
        EXPECT_FALSE(qrv.world().uart(1).rtsPin() && GetParam() == Cable::SixWire);
    }
}

TEST_P(LinkNoise, HostPollSurvivesNoiseWithoutHoldingTheProgram) {
    test::SimInstrument qrv;
    State.TwoWireMode = GetParam() == Cable::TwoWire;
    State.LinkTimeoutCount = 20000;
    InitSerialPort(1, 115200);
    NoisyHost noise(qrv.world().uart(1), GetParam(), 99);
    uint64_t longest = 0;
    const uint64_t end = qrv.world().clock.now() + 20 * S;
    while (qrv.world().clock.now() < end) {
        const uint64_t start = qrv.world().clock.now();
        HostPoll();
        longest = std::max(longest, qrv.world().clock.now() - start);
    }
    // A poll may run one command, whose reply waits for a host that never answers properly.
    EXPECT_LT(longest, 1 * S);
    // Random bytes must not have talked the program into another baud rate.
    EXPECT_EQ(State.HostBaudRate, 115200);
}

INSTANTIATE_TEST_SUITE_P(Cables, LinkNoise, ::testing::Values(Cable::SixWire, Cable::TwoWire),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // suffixes, and each must be unique.
                             return info.param == Cable::SixWire ? "SixWire" : "TwoWire";
                         });

} // namespace
