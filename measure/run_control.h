// The measurement run and the slave loop.
#pragma once

#include <cstdint>

struct RunControlState {
    int32_t SkyTipBand1Enabled = 0;
    int32_t SkyTipBand2Enabled = 0;
    // 1 while a tracking run waits for the host's trigger; the host clears it.
    int32_t TriggerWait = 0;
};

extern RunControlState RunControl;

void RunMeasurement();
void RunSlave();
