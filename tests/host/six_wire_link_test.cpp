// The host's half of the six-wire handshake against a model of the instrument's half.
#include "host/link_error.h"
#include "host/six_wire_link.h"
#include "tests/host/instrument_model.h"

#include <future>
#include <gtest/gtest.h>
#include <numeric>

namespace hosttest {
namespace {

using namespace std::chrono_literals;

// The values are bytes and wrap after 255: 251 bytes from 0xF0 run up to 0xFF and go on with 0, so
// long frames also carry the high values and zero.
Bytes Counting(size_t n, uint8_t first = 1) {
    Bytes b(n);
    std::iota(b.begin(), b.end(), first);
    return b;
}

// The link under test and the instrument model sit on the two ends of one cable. The members are
// built in the order they are declared, and the later ones hold references to the earlier, so the
// cable has to come first and the link after its host end.
class SixWireLinkTest : public testing::Test {
  protected:
    qrvhost::LinkTimeouts Timeouts() {
        qrvhost::LinkTimeouts t;
        t.serve = 3000ms;
        t.reply = 3000ms;
        t.step = 1500ms;
        t.byteGap = 100ms;
        return t;
    }
    void ExpectLinesLow() {
        std::lock_guard lock(cable.mutex);
        EXPECT_FALSE(cable.hostRts);
        EXPECT_FALSE(cable.hostDtr);
        EXPECT_FALSE(cable.instrumentRts);
        EXPECT_FALSE(cable.instrumentDtr);
    }
    // One command exchange: the host sends `request`, the instrument model takes it and
    // answers with `reply`.
    Bytes Exchange(const Bytes& request, const Bytes& reply, Bytes* taken) {
        // Each half of the handshake waits for the other, so the instrument needs a thread of its
        // own, which launch::async guarantees. The future's destructor waits for that thread, so
        // the references it captured stay valid even if the link throws.
        auto instrument = std::async(std::launch::async, [&] {
            if (model.pollSixWire(taken, 3000ms) != 1) return 0;
            return model.sendFrameSixWire(reply);
        });
        link.sendFrame(request);
        Bytes got = link.receiveFrame();
        // get() also joins the instrument's thread, so the caller may read what was stored through
        // `taken` without a lock.
        EXPECT_EQ(instrument.get(), 1);
        return got;
    }

    VirtualCable cable;
    CableHostEnd host{cable};
    InstrumentModel model{cable};
    qrvhost::SixWireLink link{host, Timeouts()};
};

// Frames of even and odd length end the byte acknowledgements with the instrument's RTS low
// or high; the verdict that follows must be read right in both cases.
TEST_F(SixWireLinkTest, FramesOfEveryLengthParityTravelBothWays) {
    for (size_t n : {0u, 1u, 2u, 3u, 250u, 251u}) {
        SCOPED_TRACE(n);
        const Bytes request = Counting(n, 0x41), reply = Counting(n, 0xF0);
        Bytes taken;
        EXPECT_EQ(Exchange(request, reply, &taken), reply);
        EXPECT_EQ(taken, request);
        ExpectLinesLow();
    }
    EXPECT_EQ(model.refusedFrames, 0);
}

TEST_F(SixWireLinkTest, ARefusedCommandIsSentAgain) {
    for (size_t n : {1u, 2u}) {
        SCOPED_TRACE(n);
        {
            std::lock_guard lock(cable.mutex);
            // The position is counted from the bytes the cable has carried so far, so each round
            // damages its own frame and not one that has already passed.
            cable.toInstrumentFault = {cable.bytesToInstrument + 3, 0x10};
        }
        model.refusedFrames = 0;
        Bytes taken;
        // One sendFrame and one poll have to cover both the refusal and the repetition: the
        // refused count becomes 1, yet the caller sees an ordinary exchange.
        EXPECT_EQ(Exchange(Counting(n), {0x55}, &taken), Bytes{0x55});
        EXPECT_EQ(taken, Counting(n));
        EXPECT_EQ(model.refusedFrames, 1);
        ExpectLinesLow();
    }
}

TEST_F(SixWireLinkTest, ADamagedOrShortReplyIsRefusedAndTakenWhenRepeated) {
    struct Case {
        const char* name;
        uint8_t mask; // 0 drops the byte
    };
    // One fault alters a byte and the other leaves the frame a byte short. Either way the host has
    // to refuse the frame and take the repeated one within a single receiveFrame.
    for (const Case c : {Case{"changed byte", 0x04}, Case{"lost byte", 0}}) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(cable.mutex);
            cable.toHostFault = {cable.bytesToHost + 4, c.mask};
        }
        Bytes taken;
        EXPECT_EQ(Exchange({'A', '3'}, {1, 2, 3, 4}, &taken), Bytes({1, 2, 3, 4}));
        ExpectLinesLow();
    }
}

TEST_F(SixWireLinkTest, SegmentedMessagesTravelBothWays) {
    // 450 bytes need at least three segments of up to 200, so the joining of segments is tested in
    // both directions.
    const Bytes message = Counting(450);
    auto instrument = std::async(std::launch::async, [&] {
        Bytes command;
        // The command frame has to be taken before the upload, in the order the host sends them.
        // An empty result makes the last comparison fail.
        if (model.pollSixWire(&command, 3000ms) != 1) return Bytes{};
        Bytes upload = model.receiveSegmented(false);
        model.sendSegmented(upload, false);
        return upload;
    });
    link.sendFrame(Bytes{'F', '7'});
    link.sendSegmented(message);
    EXPECT_EQ(link.receiveSegmented(), message);
    EXPECT_EQ(instrument.get(), message);
    ExpectLinesLow();
}

TEST_F(SixWireLinkTest, BaudRateOnTheLinesReachesTheInstrumentAndSwitchesTheHost) {
    auto instrument = std::async(std::launch::async, [&] {
        Bytes unused;
        return model.pollSixWire(&unused, 3000ms);
    });
    link.changeBaudRateByLines(57600);
    // 2 is the poll's code for a rate change on the lines, as opposed to 1 for a frame. Both ends
    // must then agree: the model on the rate it read, the host port on the rate it switched to.
    EXPECT_EQ(instrument.get(), 2);
    EXPECT_EQ(model.baudRateFromLines, 57600u);
    EXPECT_EQ(host.baudRate(), 57600);
    ExpectLinesLow();
}

TEST_F(SixWireLinkTest, SilenceEndsInALinkErrorWithTheLinesDropped) {
    qrvhost::LinkTimeouts t = Timeouts();
    // No instrument thread runs in this test, so both calls wait until they time out; 200 ms in
    // place of 3 s keeps that short. The lines are checked after each, as an abandoned handshake
    // must not leave RTS or DTR raised.
    t.serve = t.reply = 200ms;
    qrvhost::SixWireLink quick(host, t);
    EXPECT_THROW(quick.sendFrame(Bytes{'A', '3'}), qrvhost::LinkError);
    ExpectLinesLow();
    EXPECT_THROW(quick.receiveFrame(), qrvhost::LinkError);
    ExpectLinesLow();
}

} // namespace
} // namespace hosttest
