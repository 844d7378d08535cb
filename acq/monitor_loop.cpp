// MonitorLoop: the host's live detector display, one sample of both receivers per pass until
// the host ends it.
#include "acq/integration.h"
#include "acq/voltage_integrations.h"
#include "core/config/hardware_config.h"
#include "hostlink/host_poll.h"

VoltageMonitorState Monitor;

void MonitorLoop() {
    const int32_t saved1 = HwConfig.NoiseSwitchingRec1;
    const int32_t saved2 = HwConfig.NoiseSwitchingRec2;
    float* volts1 = Integration.MonitorVoltages[0];
    float* volts2 = Integration.MonitorVoltages[1];
    while (Monitor.MonitorActive) {
        if (Monitor.NoiseRequest1 == 0 && Monitor.NoiseRequest2 == 0) {
            IntegrateVoltages(volts1, volts2);
        } else {
            if (HwConfig.DickeSwitching == 0) {
                HwConfig.NoiseSwitchingRec1 = Monitor.NoiseRequest1;
                HwConfig.NoiseSwitchingRec2 = Monitor.NoiseRequest2;
            }
            IntegrateNormalizedVoltages(volts1, volts2);
        }
        // Without sweeps the integrations would not serve the host that ends the loop.
        if (Integration.ChannelRate < 1) HostPoll();
    }
    HwConfig.NoiseSwitchingRec1 = saved1;
    HwConfig.NoiseSwitchingRec2 = saved2;
}
