// Instant measurements: an integration run inside the handler while the host keeps being
// served, its state and its brightness temperatures.
#include "hostlink/commands_instant.h"
#include "acq/integration.h"
#include "core/state.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"

InstantMeasurementState Instant;

namespace {

constexpr double TB_FACTOR = 100.0;

enum class Kind { Measurement, NoiseOn };

int32_t CountOf(int receiver) {
    const int32_t n = receiver == 1 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    if (n < 0) return 0;
    return n > CHANNELS_PER_RECEIVER ? CHANNELS_PER_RECEIVER : n;
}

// A command that arrives inside a running integration's host poll would take over the switch
// register and the spike filter under it: no measurement then, and no result either.
void RunInstant(Kind kind, int shortIntegration) {
    Instant.InstantState = 0;
    if (IntegrationRunning()) return;
    float tb1[CHANNELS_PER_RECEIVER], tb2[CHANNELS_PER_RECEIVER];
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
        tb1[c] = Integration.BrightnessTemps[0][c];
        tb2[c] = Integration.BrightnessTemps[1][c];
    }
    if (kind == Kind::Measurement)
        IntegrateMeasurement(tb1, tb2, shortIntegration);
    else
        IntegrateWithNoiseOn(tb1, tb2, shortIntegration);
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
        Integration.BrightnessTemps[0][c] = tb1[c];
        Integration.BrightnessTemps[1][c] = tb2[c];
    }
    Instant.InstantState = 1;
}

// Compact channel k: receiver 1's channels first.
float BrightnessOf(int32_t k) {
    if (k < 0) return 0.0f;
    if (k < CountOf(1)) return Integration.BrightnessTemps[0][k];
    k -= CountOf(1);
    return k < CountOf(2) ? Integration.BrightnessTemps[1][k] : 0.0f;
}

} // namespace

void CommandU3() {
    RunInstant(Kind::Measurement, 1);
}
void CommandU4() {
    RunInstant(Kind::Measurement, 0);
}
void CommandU8() {
    RunInstant(Kind::NoiseOn, 1);
}
void CommandU9() {
    RunInstant(Kind::NoiseOn, 0);
}

void CommandU5() {
    int32_t p = 0;
    PutUint8(HostLink.FrameBuffer, &p, Instant.InstantState);
    SendFrame(HostLink.FrameBuffer, p, 0);
}

void CommandU6() {
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < CountOf(r); ++c)
            PutScaled(out, &p, Integration.BrightnessTemps[r - 1][c], TB_FACTOR);
    if (SendFrame(out, p, 0)) Instant.InstantState = 0;
}

// In the data channel order.
void CommandT6() {
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    for (int i = 0; i < State.DistinctChannelCount && i < MAX_CHANNELS; ++i)
        PutFloat(out, &p, BrightnessOf(State.SortedChannelIndex[i]));
    SendFrame(out, p, 0);
}
