/*
 * Keeps the ring of messages for the host: posting advances the write index and then fills that
 * entry, taking advances the read index and returns its entry.
 */
#include "calib/operator_dialogue.h"
#include <algorithm>
#include <cstring>

OperatorDialogueState Dialogue;

void PostHostMessage(int32_t code, int32_t intValue, float value, const char* text) {
    Dialogue.WriteIndex =
        Dialogue.WriteIndex + 1 >= HOST_MESSAGE_COUNT ? 0 : Dialogue.WriteIndex + 1;
    HostMessage& m = Dialogue.Ring[Dialogue.WriteIndex];
    // Only the fields that belong to the code are written; the others keep what an earlier lap
    // left.
    if (code == MSG_TEXT) {
        const char* t = text ? text : "";
        const size_t n = std::min(std::strlen(t), size_t(HOST_MESSAGE_TEXT_SIZE - 1));
        std::memcpy(m.Text, t, n);
        m.Text[n] = '\0';
    }
    if (code > 100 && code < 1000) m.Value = value;
    if (code > 1000 || code == 10) m.IntValue = intValue;
    m.Code = code;
}

void PostHostText(const char* text) {
    PostHostMessage(MSG_TEXT, 0, 0.0f, text);
}

int32_t HostMessageWaiting() {
    return Dialogue.ReadIndex != Dialogue.WriteIndex && Dialogue.WriteIndex >= 0 ? 1 : 0;
}

const HostMessage& TakeHostMessage() {
    // From the initial -2, the first take returns entry 0.
    if (Dialogue.ReadIndex < 0)
        Dialogue.ReadIndex = 0;
    else
        Dialogue.ReadIndex =
            Dialogue.ReadIndex + 1 >= HOST_MESSAGE_COUNT ? 0 : Dialogue.ReadIndex + 1;
    return Dialogue.Ring[Dialogue.ReadIndex];
}
