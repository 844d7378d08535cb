// Byte layout of SENSOR.SCL: a magic number, the flags, then the coefficient blocks, every
// value a little-endian 4-byte word.
#pragma once

#include "core/config/sensor_scaling.h"
#include <cstdint>

constexpr uint32_t SENSOR_SCL_MAGIC_12_FLAGS = 0x2834D9FBu;
constexpr uint32_t SENSOR_SCL_MAGIC_8_FLAGS = 0x2834D9FAu;
constexpr int SENSOR_SCL_BLOCKS_8_FLAGS = 8; // the 8-flag layout has no IRR 2 block
constexpr int SENSOR_SCL_MAX_BLOCK_WORDS = 4;
constexpr int SENSOR_SCL_SIZE_12_FLAGS = 132;

// The 4-byte fields of block k of the given record, in file order; returns their number.
int SensorScalingBlockFields(SensorScaling& scaling, int block,
                             void* fields[SENSOR_SCL_MAX_BLOCK_WORDS]);
