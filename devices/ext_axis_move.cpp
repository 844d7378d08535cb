// The second elevation axis: moved on its encoder until it is within 0.2 degree of the target.
#include "acq/board.h"
#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/positioner.h"
#include <cmath>

namespace {
constexpr int EXT_AXIS_ATTEMPTS = 10;
constexpr int32_t EXT_AXIS_PORTION = 4000;
constexpr float EXT_AXIS_TOLERANCE = 0.2f;

void ReadExtAngle() {
    Positioner.CurrentExtAngle = ExtEncoderAngle(ReadAuxEncoder());
    Positioner.ReportedExtAxis = int16_t(Positioner.CurrentExtAngle * 100.0f);
}
} // namespace

void MoveExtAxis(float target) {
    if (!State.ExtAxisOk) return;
    ShowText(1, 10, COLOR_WHITE, "Elevation Target: ");
    ShowText(19, 10, COLOR_LIGHT_BLUE, "%5.1f    ", target);
    ReadExtAngle();
    for (int attempt = 0;; ++attempt) {
        const float diff = target - Positioner.CurrentExtAngle;
        if (std::fabs(diff) <= EXT_AXIS_TOLERANCE) break;
        if (attempt == EXT_AXIS_ATTEMPTS) {
            // The axis does not get there: keep the angle it reports and say so.
            ShowText(67, 11, COLOR_LIGHT_RED, "NOT REACHED ");
            return;
        }
        int32_t s = int32_t(std::fabs(diff) / EXT_AXIS_STEP_DEG);
        ShowText(67, 11, COLOR_LIGHT_BLUE, "St.:%d    ", s);
        const int direction = diff >= 0.0f ? 1 : 0;
        while (s > 0) {
            const int32_t portion = s < EXT_AXIS_PORTION ? s : EXT_AXIS_PORTION;
            if (!MoveAuxAndWait(direction, portion, AUX_AXIS_EXTERNAL)) {
                ShowText(67, 11, COLOR_LIGHT_RED, "NO RESPONSE ");
                return;
            }
            s -= portion;
        }
        DelayMs(10);
        ReadExtAngle();
    }
    Positioner.CurrentExtAngle = target;
}
