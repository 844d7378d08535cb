// The hand-over of a level-0 sample: its flags, IRR temperatures and time, and whether it is
// stored.
#include "acq/level0_sample.h"
#include "acq/integration.h"
#include "core/state.h"
#include "devices/azimuth.h"
#include "devices/positioner.h"
#include "devices/sensors.h"
#include "measure/measurement_definition.h"

namespace {

constexpr float NO_IRR_TEMPERATURE = -100.0f;

void Follow(int flag, uint8_t bit) {
    if (flag > 0)
        Integration.Level0Flags |= bit;
    else if (flag == 0)
        Integration.Level0Flags &= static_cast<uint8_t>(~bit);
}

} // namespace

int32_t RecordLevel0Sample(int f0, int f1, int f2, int f3, int f4) {
    if (Integration.Level0FlagsPending) {
        Integration.Level0FlagsPending = 0;
        f0 = f1 = f2 = f3 = f4 = 1;
    }
    Follow(f0, LEVEL0_GAIN);
    Follow(f1, LEVEL0_TSYS);
    Follow(f2, LEVEL0_TN);
    Follow(f3, LEVEL0_METEO);
    if (State.IrrInstalled) {
        Follow(f4, LEVEL0_IRR);
        Integration.Level0IrrTemps[0] = ReadIrrTemp1();
        if (State.IrrCount != 0) Integration.Level0IrrTemps[1] = ReadIrrTemp2();
    } else {
        Integration.Level0IrrTemps[0] = NO_IRR_TEMPERATURE;
        Integration.Level0IrrTemps[1] = NO_IRR_TEMPERATURE;
    }
    Integration.Level0Time = State.CurrentTime;
    Integration.NewDataBits |= NEW_DATA_DETECTOR_VOLTAGES;
    // A slave, or a master with a slave attached, records no level-0 samples of its own.
    if (Mdf.StoreData == 0) return 0;
    if (State.Hierarchy != 0) return State.Hierarchy;
    if (State.SlavePresent != 0) return State.SlavePresent;
    return AppendLevel0Record();
}

void CopyLevel0Angles() {
    Integration.Level0Elevation = Positioner.CurrentElevation;
    Integration.Level0Azimuth = Azimuth.CurrentAzimuth;
}
