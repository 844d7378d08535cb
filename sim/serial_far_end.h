// What is at the other end of a serial port's cable: a peripheral model, the host link's
// endpoint, or a test's stand-in. The UART calls it as things happen on its pins; the far end
// drives the UART's inputs through the UART's far-side operations (Uart16550::sendToUart,
// setModemInputs, setBreakInput).
#pragma once

#include <cstdint>

namespace sim {

class SerialFarEnd {
  public:
    virtual ~SerialFarEnd() = default;

    // A byte the UART sent has reached the far end whole: its stop bit ended at virtual time
    // `ns`. When the two ends' rates differ the byte is what the far end's receiver made of
    // it (or it never arrives); `framingError` tells that its stop bit was read as spacing.
    virtual void byteFromUart(uint8_t byte, bool framingError, uint64_t ns) = 0;
    // The UART's DTR or RTS pin changed at `ns` (both read off while the UART loops back).
    virtual void linesFromUart(bool dtr, bool rts, uint64_t ns) { (void)dtr, (void)rts, (void)ns; }
    // The UART began or ended sending a break (LCR bit 6).
    virtual void breakFromUart(bool on, uint64_t ns) { (void)on, (void)ns; }
    // The UART's line settings changed: its rate in bits per second and LCR bits 0..5.
    virtual void formatFromUart(double baud, uint8_t format) { (void)baud, (void)format; }

    // The far end's own rate in bits per second. 0: it always runs at the UART's rate, so
    // bytes pass intact in both directions.
    virtual double farBaud() const { return 0.0; }
    // Called before the UART looks at its line on every access, so that a far end producing
    // bytes over time (a sentence each second) can queue what it has sent up to `ns`.
    virtual void advanceTo(uint64_t ns) { (void)ns; }
};

} // namespace sim
