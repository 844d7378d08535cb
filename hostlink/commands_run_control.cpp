// Measurement control: halt, resume, stop and end of the running definition, requested
// calibrations, the running index and start time, and the host's acknowledgement of scan
// positions.
#include "calib/calibrations.h"
#include "core/console_screen.h"
#include "core/state.h"
#include "devices/azimuth.h"
#include "devices/positioner.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"
#include "measure/measurement_files.h"
#include "measure/run_control.h"

namespace {

void SendInt32s(int32_t a, int count, int32_t b = 0) {
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    PutInt32(out, &p, a);
    if (count > 1) PutInt32(out, &p, b);
    SendFrame(out, p, 0);
}

// A slave has no schedule of its own: its loop runs the calibration it finds requested.
void RequestCalibration(int32_t* force, int32_t kind) {
    *force = 1;
    if (State.Hierarchy != 0) CalActivity.CalibrationInProgress = kind;
}

} // namespace

void CommandK1() {
    State.OperatingMode = MODE_HALTED;
    ShowOperatingMode();
}

void CommandK2() {
    State.OperatingMode = MODE_RUNNING;
    ShowOperatingMode();
}

void CommandK3() {
    State.OperatingMode = MODE_STANDBY;
    DeleteBatch();
    ShowOperatingMode();
}

void CommandO5() {
    RunControl.Stopped = 1;
}

void CommandF4() {
    RequestCalibration(&RunControl.ForceRelCal, 1);
}

void CommandF5() {
    RequestCalibration(&RunControl.ForceNoiseCal, 2);
}

void CommandF6() {
    RequestCalibration(&RunControl.ForceSkyTip, 3);
}

void CommandF9() {
    SendInt32s(Batch.CurrentMdfIndex, 1);
}

void CommandV3() {
    SendInt32s(State.OperatingMode, 2, ReportedStartTime());
}

void CommandE4() {
    Positioner.HostAckAzimuth = 1;
}

void CommandO1() {
    if (HostLink.CommandLength < 4) return;
    Positioner.MotionFlags = uint8_t(Positioner.MotionFlags & ~MOTION_AZIMUTH_ACK);
    Azimuth.CurrentAzimuth = float(GetInt16(HostLink.CommandBuffer, 2)) / 50.0f;
}
