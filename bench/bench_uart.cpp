// Bytes per wall second through the UART model in fast mode: the instrument writes at
// 115200 baud with the transmit FIFO, a far end echoes every byte back, and the instrument
// reads the echoes.
#include "sim/serial_far_end.h"
#include "sim/uart16550.h"
#include "sim/world.h"
#include <chrono>
#include <cstdio>

namespace {

class EchoFarEnd : public sim::SerialFarEnd {
  public:
    explicit EchoFarEnd(sim::Uart16550& uart) : uart_(uart) {}
    void byteFromUart(uint8_t byte, bool, uint64_t ns) override { uart_.sendToUart(byte, ns); }

  private:
    sim::Uart16550& uart_;
};

} // namespace

int main() {
    using namespace sim::uart;
    sim::World world;
    world.clock.setSpeed(sim::Speed::Fast);
    EchoFarEnd echo(world.uart(1));
    world.uart(1).attachFarEnd(&echo);
    auto in = [&](uint16_t reg) { return world.bus.in(uint16_t(0x3F8 + reg)); };
    auto out = [&](uint16_t reg, uint8_t v) { world.bus.out(uint16_t(0x3F8 + reg), v); };
    out(FCR, FCR_ENABLE | FCR_CLEAR_RX | FCR_CLEAR_TX);
    out(LCR, LCR_DLAB | LCR_8N1);
    out(DLL, 1);
    out(DLM, 0);
    out(LCR, LCR_8N1);

    const uint64_t bytes = 200000;
    uint64_t sent = 0, received = 0, errors = 0;
    const auto start = std::chrono::steady_clock::now();
    const uint64_t virtualStart = world.clock.now();
    while (received < bytes) {
        const uint8_t lsr = in(LSR);
        if ((lsr & LSR_THRE) && sent < bytes) {
            // Fill the FIFO as the two-wire link does, 14 bytes at a time.
            for (int i = 0; i < 14 && sent < bytes; ++i)
                out(THR, uint8_t(sent++));
        }
        while (in(LSR)&LSR_DR) {
            if (in(RBR) != uint8_t(received)) ++errors;
            ++received;
        }
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double virt = double(world.clock.now() - virtualStart) / 1e9;
    std::printf("uart echo at 115200 baud, %llu bytes each way\n", (unsigned long long)bytes);
    std::printf("  wall time          %.3f s\n", wall);
    std::printf("  virtual time       %.3f s\n", virt);
    std::printf("  bytes/wall second  %.0f\n", double(bytes) / wall);
    std::printf("  port accesses/s    %.0f\n", double(world.bus.accessCount()) / wall);
    std::printf("  speed-up           %.1f x real time\n", virt / wall);
    std::printf("  echo errors        %llu\n", (unsigned long long)errors);
    world.uart(1).attachFarEnd(nullptr);
    return errors == 0 ? 0 : 1;
}
