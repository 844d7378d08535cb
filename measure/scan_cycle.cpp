/*
 * Paces a loop to whole seconds and integrates into the run's shared Tb1 and Tb2.
 */
#include "measure/scan_cycle.h"
#include "acq/integration.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "hostlink/host_poll.h"
#include "measure/run_control.h"

int32_t WaitForNewSecond() {
    for (;;) {
        int32_t haltEnded = 0;
        // Checked on every pass, so a stop ends the wait without a new second having to arrive.
        if (!HoldWhileHalted(&haltEnded)) return 0;
        HostPoll();
        Tick();
        if (State.NewSecond) return 1;
    }
}

void MeasureCycle(bool noiseOn, int shortIntegration) {
    if (noiseOn)
        IntegrateWithNoiseOn(RunControl.Tb1, RunControl.Tb2, shortIntegration);
    else
        IntegrateMeasurement(RunControl.Tb1, RunControl.Tb2, shortIntegration);
}
