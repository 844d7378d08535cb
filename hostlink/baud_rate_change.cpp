#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "hostlink/host_link.h"
#include "hostlink/link_waits.h"
#include "hostlink/serial_port.h"

namespace {

void ShowBaudRate() {
    ShowText(1, 12, COLOR_WHITE, "Baudrate: ");
    ShowText(11, 12, COLOR_LIGHT_BLUE, "%d      ", State.HostBaudRate);
}

} // namespace

int32_t ChangeHostBaudRate(int32_t rate) {
    if (BaudRateDivisor(rate) == 0) {
        ShowBaudRate();
        return 0;
    }
    State.HostBaudRate = rate;
    SaveBaudRate();
    InitSerialPort(1, rate);
    // The two-wire cable always runs at 115200; the stored rate serves a later six-wire start.
    if (State.TwoWireMode) State.HostBaudRate = 115200;
    ShowBaudRate();
    return 1;
}

// The host sends 32 bits, least significant first: for each bit it sets RI to the bit and
// raises CTS; the instrument answers each with an RTS pulse.
void ReceiveBaudRateChange() {
    if (State.TwoWireMode) {
        State.HostBaudRate = 115200;
        ShowBaudRate();
        return;
    }
    uint32_t weight = 1;
    uint32_t value = 0;
    SetDtr(1);
    if (WaitForModemLines(MSR_CTS, false, LinkSteps(1)) < 0) {
        SetDtr(0);
        return;
    }
    for (int bit = 0; bit < 32; ++bit) {
        if (WaitForModemLines(MSR_CTS, true, LinkSteps(1)) < 0) {
            SetDtr(0);
            return;
        }
        if (bit == 0) SetDtr(0);
        if (ReadRi()) value += weight;
        weight <<= 1;
        SetRts(1);
        if (WaitForModemLines(MSR_CTS, false, LinkSteps(1)) < 0) {
            SetRts(0);
            return;
        }
        SetRts(0);
    }
    ChangeHostBaudRate(static_cast<int32_t>(value));
}
