// The C5 reply: the results of the instrument's last sky tipping, decoded.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

namespace qrvhost {

struct SkyTipChannelResult {
    double gain = 0.0, tsys = 0.0, tn = 0.0; // the parameters in force after the run
    float correlation = 0.0f;
    double chiSquare = 0.0;           // 327.67 means "at least"
    int tauSuccess = 0;               // 0 not fitted, 1 fitted, 2 parameters derived
    std::vector<double> voltages;     // sky positions, then the ambient target (only with band)
    std::vector<double> slantOpacity; // sky positions (only when fitted)
    float variance = 0.0f;
    float zenithOpacity = 0.0f;
};

struct SkyTipResult {
    int band[2] = {};
    std::vector<SkyTipChannelResult> receivers[2];
    std::vector<double> airmass;
    int tauSuccess[14] = {};
};

// The channel counts of receiver 1 and 2 of a radiometer type (1..18); {0, 0} for others.
std::pair<int, int> RadiometerChannelCounts(int type);

// Decodes a C5 reply for the given channel counts; throws DecodeError when it does not fit.
SkyTipResult DecodeSkyTipResult(std::span<const uint8_t> reply, int n1, int n2);
std::string FormatSkyTipResult(const SkyTipResult& r);
nlohmann::ordered_json SkyTipResultToJson(const SkyTipResult& r);

} // namespace qrvhost
