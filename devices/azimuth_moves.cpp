// Azimuth readings, moves with their speed classes, and the wait for arrival with recovery
// from drive faults.
#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "devices/azimuth.h"
#include "devices/positioner.h"
#include "devices/rtc.h"
#include "hostlink/host_poll.h"
#include <cmath>

namespace {

constexpr int POSITION_TRIPLES = 4;
constexpr int32_t ARRIVAL_SECONDS = 31;
// Waiting passes before a drive that makes no progress counts as timed out.
constexpr int ARRIVAL_PASSES = 5;

// One reading of the actual position in degrees; false when the controller did not answer.
bool ReadDegrees(float* degrees) {
    int32_t counts = 0;
    if (!ReadAzimuthRegisterChecked(0x110, &counts)) return false;
    Azimuth.PositionCounts = counts;
    *degrees = float(counts) / Azimuth.PositionScale;
    return true;
}

float Reduced(float a) {
    return a >= 360.0f ? a - 360.0f : a;
}

// Distance between two azimuths the long way round is still the same pointing: 360.0 and 0.0
// are one direction.
float AngularDistance(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

// The azimuth × 50 as the host gets it; a reading far outside a turn (a garbled position that
// happened to agree with itself) is held at the int16 limits instead of wrapping.
int16_t ReportedFrom(float azimuth) {
    const float v = azimuth * 50.0f;
    if (!(v > -32768.0f)) return INT16_MIN;
    if (v > 32767.0f) return INT16_MAX;
    return int16_t(v);
}

int32_t TargetCounts(float target) {
    return int32_t(target * Azimuth.PositionScale);
}

bool DriveReady() {
    return (Azimuth.AzimuthStatus & AZI_STATUS_READY_MASK) == AZI_STATUS_READY_MASK;
}

void ReferenceIfNeeded() {
    if (!IsAzimuthReferenced() && !IsAzimuthReferenced()) ReferenceAzimuth();
}

} // namespace

float ReadAzimuthPosition() {
    if (!Azimuth.ScalesRead) {
        Azimuth.ScalesRead = 1;
        ReadAzimuthScales();
    }
    for (int triple = 0; triple < POSITION_TRIPLES; ++triple) {
        float a = 0.0f, b = 0.0f, c = 0.0f;
        const bool read =
            ReadDegrees(&a) && (DelayMs(10), ReadDegrees(&b)) && (DelayMs(10), ReadDegrees(&c));
        if (read && std::fabs(a - b) < 1.0f && std::fabs(b - c) < 1.0f) {
            Azimuth.CurrentAzimuth = c;
            break;
        }
    }
    Azimuth.CurrentAzimuth = Reduced(Azimuth.CurrentAzimuth);
    Azimuth.ReportedAzimuth = ReportedFrom(Azimuth.CurrentAzimuth);
    ShowText(40, 4, COLOR_WHITE, "Azimuth Pos.: ");
    ShowText(54, 4, COLOR_LIGHT_GREEN, "%5.1f    ", Azimuth.CurrentAzimuth);
    return Azimuth.CurrentAzimuth;
}

int32_t AzimuthSpeedClass(float distance) {
    if (distance < 2.0f) return 2;
    if (distance < 5.0f) return 3;
    if (distance < 6.0f) return 5;
    return 20;
}

void StartAzimuthMove(float target) {
    // Taken from the first exchange on: the host's commands served in between see it moving.
    Positioner.MotionFlags |= MOTION_AZIMUTH;
    if (!WriteAzimuthRegister(0x112, 0)) {
        Positioner.MotionFlags &= uint8_t(~MOTION_AZIMUTH);
        return;
    }
    ReferenceIfNeeded();
    ReferenceIfNeeded();
    Positioner.MotionFlags |= MOTION_AZIMUTH; // referencing ends by clearing it
    if (!Azimuth.ScalesRead) {
        Azimuth.ScalesRead = 1;
        ReadAzimuthScales();
    }
    ReadAzimuthStatus();
    if (!DriveReady()) {
        EnableAzimuth();
        EnableAzimuth();
    }
    const float d = std::fabs(ReadAzimuthPosition() - target);
    const int32_t v = AzimuthSpeedClass(d);
    const int32_t accel = int32_t(float(v) * Azimuth.AccelScale);
    WriteAzimuthRegister(0x125, int32_t(float(v) * Azimuth.SpeedScale));
    WriteAzimuthRegister(0x127, accel);
    WriteAzimuthRegister(0x128, accel);
    WriteAzimuthRegister(0x124, TargetCounts(target));
    WriteAzimuthRegister(0x61, 0x21);
    Azimuth.ReportedAzimuth = ReportedFrom(Azimuth.CurrentAzimuth);
    Positioner.MotionFlags |= MOTION_AZIMUTH;
    HostPoll();
}

int32_t WaitAzimuthArrival(float target) {
    int32_t result = 1;
    for (int pass = 0; pass < ARRIVAL_PASSES; ++pass) {
        ReadAzimuthStatus();
        if (!Azimuth.Answering) break; // a controller that stopped answering gets nowhere
        float d = AngularDistance(ReadAzimuthPosition(), target);
        float last = 400.0f;
        const InstrumentTime start = NowSeconds();
        bool timedOut = false;
        for (;;) {
            if (NowSeconds() - start >= ARRIVAL_SECONDS) {
                timedOut = true;
                break;
            }
            if (d < 0.2f || std::fabs(last - d) < 0.1f) break;
            last = d;
            Azimuth.FaultCode = ReadAzimuthRegister(0x70);
            if (Azimuth.FaultCode != 0 || !DriveReady()) {
                EnableAzimuth();
                EnableAzimuth();
                WriteAzimuthRegister(0x124, TargetCounts(target));
                WriteAzimuthRegister(0x61, 0x21);
            }
            ReadAzimuthStatus();
            ReadAzimuthPosition();
            d = AngularDistance(Azimuth.CurrentAzimuth, target);
            DelayServicingHost(100);
        }
        if (timedOut) break;
        if (d < 0.5f) {
            Azimuth.CurrentAzimuth = Reduced(target);
            DelayServicingHost(200);
            result = 0;
            break;
        }
    }
    Azimuth.ReportedAzimuth = ReportedFrom(Azimuth.CurrentAzimuth);
    Positioner.MotionFlags &= uint8_t(~MOTION_AZIMUTH);
    Azimuth.AzimuthEvent = 1; // the host learns from its next poll that a move has ended
    return result;
}
