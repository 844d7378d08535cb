/*
 * Defines the one shared hardware record, which starts with its header's defaults.
 */
#include "core/config/hardware_config.h"

HardwareConfig HwConfig;
