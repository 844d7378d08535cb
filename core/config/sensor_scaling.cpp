/*
 * Holds the shared coefficient record and turns a block number into pointers to that block's
 * fields. The reader stores through these pointers and the writer loads through them, so one table
 * fixes the field order for both.
 */
#include "core/config/sensor_scaling.h"
#include "core/config/sensor_scaling_layout.h"

SensorScaling SensorScale;

namespace {

int Linear(LinearScale& s, void* fields[]) {
    // Offset precedes Scale in the file.
    fields[0] = &s.Offset;
    fields[1] = &s.Scale;
    return 2;
}

} // namespace

int SensorScalingBlockFields(SensorScaling& scaling, int block,
                             void* fields[SENSOR_SCL_MAX_BLOCK_WORDS]) {
    switch (block) {
    case 0:
        return Linear(scaling.AmbientTarget1, fields);
    case 1:
        return Linear(scaling.AirTemperature, fields);
    case 2:
        return Linear(scaling.Receiver1Temp, fields);
    case 3:
        return Linear(scaling.Receiver2Temp, fields);
    case 4:
        return Linear(scaling.AirPressure, fields);
    case 5:
        fields[0] = &scaling.Humidity.C1;
        fields[1] = &scaling.Humidity.C2;
        fields[2] = &scaling.Humidity.C3;
        fields[3] = &scaling.Humidity.C4;
        return 4;
    case 6:
        return Linear(scaling.AmbientTarget2, fields);
    case 7:
        return Linear(scaling.Irr1, fields);
    case 8:
        return Linear(scaling.Irr2, fields);
    default:
        // A count of 0 makes a caller's field loop do nothing for an unknown block.
        return 0;
    }
}
