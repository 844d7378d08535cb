// The absolute calibration's dialogue with the operator at the host: the message ring the host
// reads with I8/I9, and the Continue and Cancel requests it sends with IA and L1.
#pragma once

#include <cstdint>

constexpr int32_t HOST_MESSAGE_COUNT = 100;
constexpr int32_t HOST_MESSAGE_TEXT_SIZE = 100; // 99 characters and the terminator

// Message codes.
constexpr int32_t MSG_TEXT = 1;
constexpr int32_t MSG_PHASE = 101;
constexpr int32_t MSG_FREQUENCY_1 = 103;
constexpr int32_t MSG_FREQUENCY_2 = 104;
constexpr int32_t MSG_INTEGRATIONS = 105;
constexpr int32_t MSG_VOLTAGE_1 = 106;
constexpr int32_t MSG_VOLTAGE_2 = 107;
constexpr int32_t MSG_REPETITIONS = 108;
constexpr int32_t MSG_REPETITION = 109;
constexpr int32_t MSG_WAIT_FOR_OPERATOR = 1002;

struct HostMessage {
    int32_t Code = 0;
    char Text[HOST_MESSAGE_TEXT_SIZE] = {};
    float Value = 0.0f;
    int32_t IntValue = 0;
};

struct OperatorDialogueState {
    HostMessage Ring[HOST_MESSAGE_COUNT] = {};
    // Neither index is reset after power-up: the host reads the ring as one endless sequence.
    int32_t WriteIndex = -1;
    int32_t ReadIndex = -2;
    // Set by the host (IA, L1); read and cleared by the absolute calibration.
    int32_t ContinueRequest = 0;
    int32_t CancelRequest = 0;
};

extern OperatorDialogueState Dialogue;

// Advances the write index and fills the entry: the text for code 1, the float value for codes
// 101..999, the int value for codes above 1000 and code 10. The ring has no overflow check.
void PostHostMessage(int32_t code, int32_t intValue, float value, const char* text);
// Posts a line of text (code 1).
void PostHostText(const char* text);
// 1 while the read index differs from the write index and something has been posted.
int32_t HostMessageWaiting();
// Advances the read index (a negative one starts at 0) and returns the entry found there,
// whether or not it was waiting.
const HostMessage& TakeHostMessage();
