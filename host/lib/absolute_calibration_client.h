// The host's side of the absolute calibration: the start command (K6) and its reply, and the
// calibration summaries (L5 stored, L6 in memory) that show the new parameters beside the old.
#pragma once

#include "host/frame_codec.h"
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qrvhost {

// The radiometer types whose operator changes the targets by hand: K6 carries their hot load.
bool HasManualTargetChange(int radiometerType);

struct AbsoluteCalibrationStart {
    int coldSide = 0; // 0: cold target at elevation 0, 1: at 180
    int32_t integrationsPerPhase = 10;
    bool receiver1 = true, receiver2 = true;
    std::optional<double> hotLoadK;    // manual-target types only; otherwise the sensor's
    std::optional<double> pressureHpa; // otherwise the instrument's pressure sensor
};

// K6's parameters for the given radiometer type; throws std::invalid_argument for a hot load
// given to a type that measures its own, or values the fields cannot carry.
Bytes EncodeAbsoluteCalibrationStart(const AbsoluteCalibrationStart& start, int radiometerType);

struct AbsoluteCalibrationStartReply {
    double ln2K = 0, hotLoadK = 0, elevation = 0;
};
AbsoluteCalibrationStartReply DecodeAbsoluteCalibrationStartReply(std::span<const uint8_t> reply);

struct CalibrationSummary {
    bool present = false; // L5: the instrument has a readable ABSCAL.CLB
    int radiometerType = 0;
    int calibrated[2] = {};
    uint32_t times[2] = {};
    double header[8] = {}; // air temperature, pressure, hot load, LN2; two receivers each
    // By receiver and channel.
    std::vector<double> gain[2], tn[2], tsys[2], alpha[2];
};

// channels: the receivers' channel counts (from the status block).
CalibrationSummary DecodeStoredCalibrationSummary(std::span<const uint8_t> reply,
                                                  const int channels[2]);
CalibrationSummary DecodeMemoryCalibrationSummary(std::span<const uint8_t> reply,
                                                  const int channels[2]);
// One line per channel: the new Gain, Tsys, Tn, Alpha and the previous ones beside them.
std::string FormatCalibrationComparison(const CalibrationSummary& fresh,
                                        const CalibrationSummary& previous);

} // namespace qrvhost
