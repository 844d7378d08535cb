// The simulated instrument: virtual clock, ISA bus, device models, scenario and the endpoints
// through which the outside world reaches it.
#pragma once

#include "sim/acq_board.h"
#include "sim/chipset.h"
#include "sim/chipset_data.h"
#include "sim/cmos_rtc.h"
#include "sim/control_channel.h"
#include "sim/host_endpoint.h"
#include "sim/keyboard_controller.h"
#include "sim/port_bus.h"
#include "sim/scenario.h"
#include "sim/uart16550.h"
#include "sim/virtual_clock.h"
#include "sim/watchdog.h"
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace sim {

class AzimuthController;
class SerialPeripherals;

// Seconds from 2000-01-01 (the clock chip's epoch) to 2001-01-01 (the instrument's time scale).
constexpr int64_t SECONDS_2000_TO_2001 = 366 * 86400;

// What the control channel needs of the program's console; the platform provides it.
class ConsoleAccess {
  public:
    virtual ~ConsoleAccess() = default;
    // The 25 rows as UTF-8 text, 80 characters each.
    virtual std::vector<std::string> screenRows() = 0;
    virtual void pushKey(int key) = 0;
};

class World {
  public:
    explicit World(Scenario scenario = Scenario());
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    VirtualClock clock;
    PortBus bus{clock};
    Scenario scenario;
    CmosRtc rtc{clock};

    // A port access of the control program: the bus cycle, then the device. The hot devices
    // (the chipset's data port, the clock chip, the UARTs) are called directly, the others
    // through the bus's device table; either way the same device sees the same access. Inline
    // without any call: a cycle that runs no service hooks and a board access that changes
    // nothing but the lines (Chipset::readDataQuietly, writeDataQuietly); the rest out of line.
    uint8_t portIn(uint16_t port);
    void portOut(uint16_t port, uint8_t value);

    void setConsole(ConsoleAccess* console) { console_ = console; }
    // Opens the control channel ("tcp://127.0.0.1:PORT"); "" or an error text.
    std::string openControl(const std::string& url);
    std::string controlUrl() const;
    // Opens what is at the far end of COM1 ("rfc2217://127.0.0.1:PORT", "pty", "tty:DEVICE",
    // "none"); `bind` is an explicit listening address, `cable` "six" or "two". "" or an error.
    std::string openHostLink(const std::string& url, const std::string& bind,
                             const std::string& cable);
    // Where the host reaches COM1 ("rfc2217://127.0.0.1:7001", "pty:/dev/pts/3", "none").
    std::string hostLinkUrl() const;
    HostEndpoint* hostLink() { return hostLink_.get(); }

    // The keyboard controller's reset pulse (or the watchdog) asks for a restart of the
    // simulated computer; the platform performs it at its next access.
    bool resetRequested() const { return resetRequested_; }
    void requestReset() { resetRequested_ = true; }
    // Puts every model back to power-on state, except what survives a reset.
    void resetComputer();
    unsigned resetCount() const { return resets_; }

    // Free space of drive C: as the world sets it, or -1 when the real file system answers.
    int64_t freeDiskKbOverride() const;
    // The clock chip's reading on the instrument's time scale.
    int64_t instrumentTime() const { return rtc.seconds() - SECONDS_2000_TO_2001; }

    // One control-channel request.
    ControlChannel::Reply handleControl(const std::string& request);

    // The serial port COM1..COM4 (port 1..4); peripheral models and endpoints attach to its far
    // side.
    Uart16550& uart(int port) { return *uarts_.at(size_t(port - 1)); }

    // The acquisition board (port 0x78 and, through the chipset's register 0xA9, port 0x23)
    // and the chipset's index/data pair 0x22/0x23.
    AcqBoard& board() { return board_; }
    Chipset& chipset() { return chipset_; }
    // The chipset's watchdog (computer version 1) and the super-I/O configuration pair
    // 0x3F0/0x3F1 (computer version 0).
    ChipsetWatchdog& watchdog() { return watchdog_; }
    SuperIoConfig& superIo() { return superIo_; }

    // The azimuth positioner's controller on COM3.
    AzimuthController& azimuth() { return *azimuth_; }
    // The GPS receiver on COM2 and the weather station on COM4.
    SerialPeripherals& serialPeripherals() { return *serialPeripherals_; }

    // Device models register here to be reset with the computer.
    void addResettable(PortDevice* device) { resettable_.push_back(device); }

  private:
    // The bus routes of the ports served directly (PortBus::setRoute).
    enum Route : uint8_t { ROUTE_TABLE = 0, ROUTE_CHIPSET_DATA, ROUTE_RTC, ROUTE_UART };
    // The access with its whole cycle, and the device's part after a cycle the caller made.
    uint8_t cycleAndIn(uint16_t port);
    void cycleAndOut(uint16_t port, uint8_t value);
    uint8_t deviceIn(uint16_t port);
    void deviceOut(uint16_t port, uint8_t value);

    KeyboardController keyboard_{[this] { requestReset(); }};
    AcqBoard board_{clock, scenario};
    Chipset chipset_{board_};
    ChipsetWatchdog watchdog_{clock, scenario, chipset_, [this] { requestReset(); }};
    SuperIoConfig superIo_;
    std::array<std::unique_ptr<Uart16550>, 4> uarts_;
    std::unique_ptr<HostEndpoint> hostLink_; // after the UARTs: it unplugs itself first
    bool hostLinkServiced_ = false;
    ConsoleAccess* console_ = nullptr;
    std::unique_ptr<ControlChannel> control_;
    std::vector<PortDevice*> resettable_;
    bool resetRequested_ = false;
    unsigned resets_ = 0;
    std::unique_ptr<AzimuthController> azimuth_;
    std::unique_ptr<SerialPeripherals> serialPeripherals_; // last: detaches from the UARTs
};

inline uint8_t World::portIn(uint16_t port) {
    if (!clock.advanceBeforeService(bus.accessNs())) return cycleAndIn(port);
    bus.countAccess();
    uint8_t value;
    if (bus.route(port) == ROUTE_CHIPSET_DATA && chipset_.readDataQuietly(&value)) return value;
    return deviceIn(port);
}

inline void World::portOut(uint16_t port, uint8_t value) {
    if (!clock.advanceBeforeService(bus.accessNs())) return cycleAndOut(port, value);
    bus.countAccess();
    if (bus.route(port) == ROUTE_CHIPSET_DATA && chipset_.writeDataQuietly(value)) return;
    deviceOut(port, value);
}

} // namespace sim
