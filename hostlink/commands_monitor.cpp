// The live detector display: start (I1) and end (I2), and the noise-diode requests for it
// (C7, C8).
#include "acq/integration.h"
#include "acq/voltage_integrations.h"
#include "core/config/hardware_config.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"

// Runs until I2 arrives through the monitor loop's own host polls. A second I1 meanwhile, or
// one inside a running integration, starts nothing.
void CommandI1() {
    if (Monitor.MonitorActive || IntegrationRunning()) return;
    Monitor.MonitorActive = 1;
    MonitorLoop();
}

void CommandI2() {
    Monitor.MonitorActive = 0;
}

void CommandC7() {
    if (HostLink.CommandLength < 3) return;
    Monitor.NoiseRequest1 = HostLink.CommandBuffer[2];
    if (Monitor.NoiseRequest1 == 0) return;
    Monitor.NoiseReferenceCapture[0] = 1;
    if (HwConfig.DickeSwitching) Monitor.NoiseReferenceCapture[1] = 1;
}

void CommandC8() {
    if (HostLink.CommandLength < 3) return;
    Monitor.NoiseRequest2 = HostLink.CommandBuffer[2];
    if (Monitor.NoiseRequest2 != 0) Monitor.NoiseReferenceCapture[1] = 1;
}
