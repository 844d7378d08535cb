// The running means of the air temperature and humidity, and the stability windows of the
// receiver temperatures.
#include "core/state.h"
#include "devices/sensors.h"
#include <cmath>

void FeedRunningMean(RunningMean* h, float x, float* mean) {
    if (h->Position == RUNNING_MEAN_SAMPLES) {
        h->Position = 0;
        h->Filling = 0;
    }
    h->Sum += x;
    if (h->Filling) {
        h->Samples[h->Position] = x;
        *mean = static_cast<float>(h->Sum / (h->Position + 1));
    } else {
        h->Sum -= h->Samples[h->Position];
        h->Samples[h->Position] = x;
        *mean = static_cast<float>(h->Sum / RUNNING_MEAN_SAMPLES);
    }
    h->Position += 1;
}

// Compares the mean of the older 30 with that of the newer 30 samples; both status bits stay
// clear until the window has been filled once.
void FeedStabilityWindow(int receiver, float x) {
    StabilityWindow* w = receiver == 1 ? &Sensors.Receiver1History : &Sensors.Receiver2History;
    const uint32_t stable = receiver == 1 ? STATUS_RX1_STABLE : STATUS_RX2_STABLE;
    const uint32_t unstable = receiver == 1 ? STATUS_RX1_UNSTABLE : STATUS_RX2_UNSTABLE;
    if (w->Position == STABILITY_WINDOW_SAMPLES) {
        w->Position = 0;
        w->Filling = 0;
    }
    if (w->Filling) {
        if (w->Position < STABILITY_HALF_WINDOW)
            w->OlderSum += x;
        else
            w->NewerSum += x;
        w->Samples[w->Position] = x;
        SetStatusBits(stable | unstable, 0);
    } else {
        w->OlderSum -= w->Samples[w->Position];
        w->NewerSum += x;
        w->Samples[w->Position] = x;
        const float middle =
            w->Samples[(w->Position + STABILITY_HALF_WINDOW) % STABILITY_WINDOW_SAMPLES];
        w->OlderSum += middle;
        w->NewerSum -= middle;
        const float drift = static_cast<float>(
            std::fabs(w->OlderSum / STABILITY_HALF_WINDOW - w->NewerSum / STABILITY_HALF_WINDOW));
        (receiver == 1 ? Sensors.ReceiverTempDrift1 : Sensors.ReceiverTempDrift2) = drift;
        SetStatusBits(unstable, drift > RECEIVER_DRIFT_LIMIT);
        SetStatusBits(stable, drift <= RECEIVER_DRIFT_LIMIT);
    }
    w->Position += 1;
}

void ClearReceiverTempHistories() {
    Sensors.Receiver1History = StabilityWindow{};
    Sensors.Receiver2History = StabilityWindow{};
}
