// A simulated instrument with a scripted host on COM1, the link set up as start-up leaves it.
#pragma once

#include <cstring>

#include "core/platform/platform.h"
#include "core/state.h"
#include "hostlink/host_poll.h"
#include "hostlink/serial_port.h"
#include "tests/support/hostlink_peer.h"
#include "tests/support/reply_fields.h"
#include "tests/support/sim_instrument.h"
#include <string>

namespace hostlink_test {

constexpr uint64_t MS = sim::NS_PER_MS;
constexpr uint64_t S = sim::NS_PER_S;
// Five seconds of status polls at the simulated bus's 1 us per access.
constexpr int32_t FIVE_SECONDS = 5000000;

struct LinkBench {
    // `initialise` false leaves COM1 as it is at power-on (for runs of the whole start-up).
    explicit LinkBench(test::Cable cable, bool initialise = true,
                       const std::string& scenario = "{}")
        : qrv(scenario), peer(qrv.world(), cable) {
        if (!initialise) return;
        State.TwoWireMode = cable == test::Cable::TwoWire ? 1 : 0;
        State.LinkTimeoutCount = FIVE_SECONDS;
        InitSerialPort(1, 115200);
    }

    uint64_t now() { return qrv.world().clock.now(); }
    sim::Uart16550& uart() { return qrv.world().uart(1); }

    // Polls as the main loop does until the host has nothing left to do; false when that
    // takes longer than `limit` of virtual time.
    bool serve(uint64_t limit = 60 * S) {
        const uint64_t deadline = now() + limit;
        while (!peer.idle()) {
            if (now() > deadline) return false;
            HostPoll();
        }
        return true;
    }
    // Lets the host take in what the instrument sent last (it reacts on the UART's accesses).
    void settle() {
        for (int i = 0; i < 5; ++i) {
            qrv.world().clock.advance(MS);
            uart().sync();
        }
    }
    // Polls for a while longer (a repeated command would show up).
    void pollFor(uint64_t duration) {
        const uint64_t end = now() + duration;
        while (now() < end)
            HostPoll();
    }

    test::SimInstrument qrv;
    test::HostLinkPeer peer;
};

inline test::Bytes Command(char letter, char sub, const test::Bytes& parameters = {}) {
    test::Bytes data{uint8_t(letter), uint8_t(sub)};
    data.insert(data.end(), parameters.begin(), parameters.end());
    return data;
}

using test::Int16At;
using test::Int32At;
using test::ReplyReader;

} // namespace hostlink_test
