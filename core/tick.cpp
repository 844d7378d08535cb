#include "acq/board.h"
#include "core/config/radiometer_type.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "datafiles/storage.h"
#include "devices/gps.h"
#include "devices/rtc.h"
#include "devices/sensors.h"
#include "hostlink/host_poll.h"
#include "measure/measurement_definition.h"

// The resumed-run bit lasts its seconds of the clock, also when a long cycle lets a tick pass.
void CountDownResumeFlag(InstrumentTime now) {
    const InstrumentTime last = State.LastTickTime;
    const int32_t elapsed = last != 0 && now > last ? now - last : 1;
    if ((State.StatusWord & STATUS_RESUMED) && State.ResumeFlagSeconds > 0)
        State.ResumeFlagSeconds -=
            elapsed < State.ResumeFlagSeconds ? elapsed : State.ResumeFlagSeconds;
    else
        SetStatusBits(STATUS_RESUMED, 0);
}

void DecideBlowerHeater() {
    const int on = Mdf.BlowerAlwaysOn || !(Mdf.HumidityThreshold > Sensors.RelativeHumidityMean) ||
                   State.RainHoldOff != 0;
    SetBlowerHeater(on);
    // While the host holds the heater it stays as the host set it, and so does its status bit.
    if (!Board.HeaterHeldByHost) SetStatusBits(STATUS_HEATER, on);
    State.BlowerCounter = 0;
}

void Tick() {
    HostPoll();
    const InstrumentTime t = NowSeconds();
    if (t == State.LastTickTime) {
        State.NewSecond = 0;
        return;
    }
    State.TickCount += 1;
    CountDownResumeFlag(t);
    State.LastTickTime = t;

    if (State.RainHoldOff > 0) State.RainHoldOff -= 1;

    State.CurrentTime = t;
    ReadMeteoSensors();
    ReadCalibrationSensors();
    State.BlowerCounter += 1;
    State.GpsResyncCounter += 1;
    if (Mdf.UtcFlag == 0) State.CurrentTime += Mdf.LocalTimeShift;

    State.NewSecond = 1;
    RotateContainers();

    if (Radiometer.HasInternalTarget) {
        SetStatusBits(STATUS_RAIN, 0);
        State.RainFlag = 0;
    } else {
        State.RainFlag = ReadRainFlag();
    }
    if (State.RainFlag) State.RainHoldOff = 900;

    if (State.BlowerCounter > 9) DecideBlowerHeater();

    if (State.GpsResyncCounter > 1200) {
        if (State.GpsPresent) CheckGps();
        State.GpsResyncCounter = 0;
    }
}
