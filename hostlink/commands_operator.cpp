// The operator's side of the absolute calibration: the message ring (I8, I9), Continue (IA) and
// Cancel (L1).
#include "calib/operator_dialogue.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"
#include <cstring>

void CommandI8() {
    int32_t p = 0;
    PutInt32(HostLink.FrameBuffer, &p, HostMessageWaiting());
    SendFrame(HostLink.FrameBuffer, p, 0);
}

// The code, then by the code: the text (code 1), the float value (101..999) or the int value
// (above 1000).
void CommandI9() {
    const HostMessage& m = TakeHostMessage();
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    PutInt16(out, &p, m.Code);
    if (m.Code == MSG_TEXT)
        PutBytes(out, &p, m.Text, int32_t(strnlen(m.Text, HOST_MESSAGE_TEXT_SIZE - 1)) + 1);
    else if (m.Code > 100 && m.Code < 1000)
        PutFloat(out, &p, m.Value);
    else if (m.Code > 1000)
        PutInt32(out, &p, m.IntValue);
    SendFrame(out, p, 0);
}

void CommandIA() {
    Dialogue.ContinueRequest = 1;
}

void CommandL1() {
    Dialogue.CancelRequest = 1;
}
