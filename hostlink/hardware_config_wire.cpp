/*
 * Converts the hardware settings to and from their link bytes by walking CONFIG_LINES, which gives
 * both directions the same order.
 */
#include "hostlink/hardware_config_wire.h"
#include "hostlink/wire_values.h"

void PutHardwareConfigBytes(uint8_t* out, int32_t* position) {
    for (const ConfigLine& line : CONFIG_LINES)
        if (line.Field) PutUint8(out, position, HwConfig.*line.Field);
}

// The input has no length check: the caller must supply all HARDWARE_CONFIG_BYTES bytes.
void TakeHardwareConfigBytes(const uint8_t* in) {
    for (const ConfigLine& line : CONFIG_LINES)
        if (line.Field) HwConfig.*line.Field = *in++;
}
