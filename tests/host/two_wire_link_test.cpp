// The host's half of the two-wire link (chunks of 14 bytes, answers 100/130/150) against a
// model of the instrument's half.
#include "host/link_error.h"
#include "host/two_wire_link.h"
#include "tests/host/instrument_model.h"

#include <future>
#include <gtest/gtest.h>
#include <numeric>

namespace hosttest {
namespace {

using namespace std::chrono_literals;

// The iota counter is a uint8_t, so values wrap past 255: Counting(3, 0xFE) gives FE FF 00.
Bytes Counting(size_t n, uint8_t first = 1) {
    Bytes b(n);
    std::iota(b.begin(), b.end(), first);
    return b;
}

class TwoWireLinkTest : public testing::Test {
  protected:
    static qrvhost::LinkTimeouts Timeouts() {
        qrvhost::LinkTimeouts t;
        t.serve = 3000ms;
        t.reply = 3000ms;
        t.step = 1500ms;
        t.byteGap = 100ms;
        return t;
    }
    // The offset counts from the bytes already sent in that direction, so a test aims at traffic
    // still to come. A second call for the same direction replaces the first. The lock guards
    // counters shared with the instrument's thread.
    void Damage(VirtualCable::Fault VirtualCable::*direction, size_t offset, uint8_t mask) {
        std::lock_guard lock(cable.mutex);
        const size_t base =
            direction == &VirtualCable::toHostFault ? cable.bytesToHost : cable.bytesToInstrument;
        cable.*direction = {base + offset, mask};
    }
    // The instrument's half needs its own thread because the host's calls block on its answers.
    // That thread writes `taken`, so it may be read only after get() has returned.
    Bytes Exchange(const Bytes& request, const Bytes& reply, Bytes* taken) {
        auto instrument = std::async(std::launch::async, [&] {
            if (model.pollTwoWire(taken, 3000ms) != 1) return 0;
            return model.sendFrameTwoWire(reply);
        });
        link.sendFrame(request);
        Bytes got = link.receiveFrame();
        EXPECT_EQ(instrument.get(), 1);
        return got;
    }

    VirtualCable cable;
    CableHostEnd host{cable};
    InstrumentModel model{cable};
    qrvhost::TwoWireLink link{host, Timeouts()};
};

TEST_F(TwoWireLinkTest, AThirtyByteFrameTravelsAsChunksOf14_14_6) {
    Bytes taken;
    EXPECT_EQ(Exchange(Counting(30), Counting(30, 0x80), &taken), Counting(30, 0x80));
    EXPECT_EQ(taken, Counting(30));
    EXPECT_EQ(model.chunksReceived, (std::vector<size_t>{14, 14, 6}));
    EXPECT_EQ(model.answersReceived, (std::vector<uint8_t>{100, 100, 150}));
}

TEST_F(TwoWireLinkTest, FramesOfEveryChunkBoundaryTravelBothWays) {
    // Framing adds four bytes: 10 data bytes fill one chunk of 14 exactly, 11 spill into a second,
    // 24 fill two, and 251 make a frame of 255 bytes.
    for (size_t n : {0u, 9u, 10u, 11u, 24u, 251u}) {
        SCOPED_TRACE(n);
        Bytes taken;
        EXPECT_EQ(Exchange(Counting(n, 7), Counting(n, 0xFE), &taken), Counting(n, 0xFE));
        EXPECT_EQ(taken, Counting(n, 7));
    }
    EXPECT_EQ(model.refusedFrames, 0);
}

TEST_F(TwoWireLinkTest, ACommandWithAWrongChecksumIsSentAgainWhole) {
    // Byte 20 is data in the second chunk. The length byte stays intact, so the fault shows only
    // in the checksum, after all three chunks.
    Damage(&VirtualCable::toInstrumentFault, 20, 0x01);
    Bytes taken;
    EXPECT_EQ(Exchange(Counting(30), {9}, &taken), Bytes{9});
    EXPECT_EQ(taken, Counting(30));
    EXPECT_EQ(model.refusedFrames, 1);
    EXPECT_EQ(model.chunksReceived, (std::vector<size_t>{14, 14, 6, 14, 14, 6}));
}

TEST_F(TwoWireLinkTest, ADamagedAnswerBeforeTheLastChunkCountsAsMore) {
    Damage(&VirtualCable::toHostFault, 0, 0x01); // the 100 after the first chunk arrives as 101
    Bytes taken;
    EXPECT_EQ(Exchange(Counting(30), {9}, &taken), Bytes{9});
    EXPECT_EQ(taken, Counting(30));
}

// This six-byte frame is a single chunk, so the first byte back is already the final answer. The
// instrument has taken the command by then, and a repetition could run it twice.
TEST_F(TwoWireLinkTest, ADamagedFinalAnswerIsReportedNotRepeated) {
    Damage(&VirtualCable::toHostFault, 0, 0x02); // 150 arrives as 148
    auto instrument = std::async(std::launch::async, [&] {
        Bytes taken;
        return model.pollTwoWire(&taken, 3000ms);
    });
    EXPECT_THROW(link.sendFrame(Bytes{'A', '3'}), qrvhost::LinkError);
    EXPECT_EQ(instrument.get(), 1) << "the instrument took the command once";
}

TEST_F(TwoWireLinkTest, ADamagedReplyIsAskedForAgainWhole) {
    // Byte 0 towards the host is the 150 for the command, so offset 20 hits byte 19 of the reply
    // frame. The third 100 follows a complete frame and so asks for all of it again.
    Damage(&VirtualCable::toHostFault, 20, 0x40);
    Bytes taken;
    EXPECT_EQ(Exchange({'A', '3'}, Counting(30), &taken), Counting(30));
    EXPECT_EQ(model.answersReceived, (std::vector<uint8_t>{100, 100, 100, 100, 100, 150}));
}

TEST_F(TwoWireLinkTest, AChunkWithALostByteIsAskedForAgain) {
    // Offset 16 is the second byte of the reply's second chunk. Only 13 of its bytes arrive, and
    // 130 asks for that chunk alone.
    Damage(&VirtualCable::toHostFault, 16, 0);
    Bytes taken;
    EXPECT_EQ(Exchange({'A', '3'}, Counting(30), &taken), Counting(30));
    EXPECT_EQ(model.answersReceived, (std::vector<uint8_t>{100, 130, 100, 150}));
}

TEST_F(TwoWireLinkTest, SegmentedMessagesTravelBothWays) {
    const Bytes message = Counting(450);
    auto instrument = std::async(std::launch::async, [&] {
        Bytes command;
        if (model.pollTwoWire(&command, 3000ms) != 1) return Bytes{};
        Bytes upload = model.receiveSegmented(true);
        model.sendSegmented(upload, true);
        return upload;
    });
    link.sendFrame(Bytes{'F', '7'});
    link.sendSegmented(message);
    EXPECT_EQ(link.receiveSegmented(), message);
    EXPECT_EQ(instrument.get(), message);
}

TEST_F(TwoWireLinkTest, SilenceEndsInALinkError) {
    qrvhost::LinkTimeouts t = Timeouts();
    // No instrument thread runs here, so both calls wait out their full time.
    t.serve = t.reply = 200ms;
    qrvhost::TwoWireLink quick(host, t);
    EXPECT_THROW(quick.sendFrame(Bytes{'A', '3'}), qrvhost::LinkError);
    EXPECT_THROW(quick.receiveFrame(), qrvhost::LinkError);
}

} // namespace
} // namespace hosttest
