// The operator's messages of the absolute calibration as the host reads them (I8, I9), and
// the operator's answers (IA continue, L1 cancel).
#pragma once

#include "host/instrument_client.h"
#include <cstdint>
#include <span>
#include <string>

namespace qrvhost {

constexpr int MESSAGE_TEXT = 1;
constexpr int MESSAGE_WAIT_FOR_OPERATOR = 1002;

struct OperatorMessage {
    int code = 0;
    std::string text;  // code 1
    float value = 0;   // codes 101..999
    int32_t count = 0; // codes above 1000
};

OperatorMessage DecodeOperatorMessage(std::span<const uint8_t> reply);
// "text: ...", "105 integrations 12", "1002 waiting for the operator": one line per message.
std::string DescribeOperatorMessage(const OperatorMessage& m);

bool MessageWaiting(InstrumentClient& client);         // I8
OperatorMessage NextMessage(InstrumentClient& client); // I9
void ContinueCalibration(InstrumentClient& client);    // IA
void CancelCalibration(InstrumentClient& client);      // L1

} // namespace qrvhost
