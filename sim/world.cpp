#include "sim/world.h"
#include "sim/azimuth_controller.h"
#include "sim/host_link.h"
#include "sim/serial_peripherals.h"
#include <ctime>
#include <nlohmann/json.hpp>
#include <sstream>

namespace sim {

namespace {
// The instrument counts its time in 32-bit seconds from 2001.
constexpr double MAX_START_TIME = 2147483647.0;
} // namespace

World::World(Scenario s) : scenario(std::move(s)) {
    bus.attach(rtc::INDEX_PORT, rtc::DATA_PORT, &rtc);
    bus.attach(kbc::COMMAND_PORT, kbc::COMMAND_PORT, &keyboard_);
    addResettable(&rtc);
    addResettable(&keyboard_);
    bus.setRoute(rtc::INDEX_PORT, rtc::DATA_PORT, ROUTE_RTC);
    bus.attach(chipset::INDEX_PORT, chipset::DATA_PORT, &chipset_);
    bus.setRoute(chipset::DATA_PORT, chipset::DATA_PORT, ROUTE_CHIPSET_DATA);
    bus.attach(acq::PORT_V1, acq::PORT_V1, &board_);
    bus.attach(acq::DIRECTION_PORT_V1, acq::DIRECTION_PORT_V1, &board_);
    addResettable(&chipset_);
    addResettable(&board_);
    bus.attach(superio::INDEX_PORT, superio::DATA_PORT, &superIo_);
    addResettable(&superIo_);
    addResettable(&watchdog_);
    clock.addServiceHook([this] { watchdog_.poll(); });
    scenario.addLive("watchdog.armed", [this] { return std::to_string(int(watchdog_.armed())); });
    scenario.addLive("watchdog.expiries", [this] { return std::to_string(watchdog_.expiries()); });
    for (size_t i = 0; i < uarts_.size(); ++i) {
        uarts_[i] = std::make_unique<Uart16550>(clock, uart::COM_BASE[i]);
        const uint16_t last = uint16_t(uart::COM_BASE[i] + uart::PORT_COUNT - 1);
        bus.attach(uart::COM_BASE[i], last, uarts_[i].get());
        bus.setRoute(uart::COM_BASE[i], last, ROUTE_UART);
        addResettable(uarts_[i].get());
    }
    // Line errors on the host link: faults.line_errors is the probability per byte, in either
    // direction, that one bit of the byte is flipped.
    uarts_[0]->setLineErrors(
        [this, version = uint64_t(0), p = 0.0]() mutable {
            if (version != scenario.version()) {
                version = scenario.version();
                p = scenario.number("faults.line_errors");
            }
            return p;
        },
        uint64_t(scenario.number("seed")) * 2 + 1);
    if (scenario.isNull("start_time"))
        rtc.setSeconds(int64_t(std::time(nullptr)) - 946684800); // 1970 -> 2000
    else
        rtc.setSeconds(int64_t(scenario.number("start_time")) + SECONDS_2000_TO_2001);
    scenario.addLive("time", [this] { return std::to_string(instrumentTime()); });
    scenario.addLive("host_link.damaged_bytes",
                     [this] { return std::to_string(uart(1).damagedBytes()); });
    azimuth_ = std::make_unique<AzimuthController>(clock, scenario, uart(3));
    board_.setPointingSources(azimuth_.get(), &rtc);
    serialPeripherals_ = std::make_unique<SerialPeripherals>(*this);
}

World::~World() = default;

uint8_t World::cycleAndIn(uint16_t port) {
    bus.cycle();
    return deviceIn(port);
}

void World::cycleAndOut(uint16_t port, uint8_t value) {
    bus.cycle();
    deviceOut(port, value);
}

uint8_t World::deviceIn(uint16_t port) {
    switch (bus.route(port)) {
    case ROUTE_CHIPSET_DATA:
        return chipset_.readData();
    case ROUTE_RTC:
        return rtc.CmosRtc::read(port);
    case ROUTE_UART:
        return static_cast<Uart16550*>(bus.device(port))->Uart16550::read(port);
    default:
        return bus.tableIn(port);
    }
}

void World::deviceOut(uint16_t port, uint8_t value) {
    switch (bus.route(port)) {
    case ROUTE_CHIPSET_DATA:
        chipset_.writeData(value);
        return;
    case ROUTE_RTC:
        rtc.CmosRtc::write(port, value);
        return;
    case ROUTE_UART:
        static_cast<Uart16550*>(bus.device(port))->Uart16550::write(port, value);
        return;
    default:
        bus.tableOut(port, value);
        return;
    }
}

std::string World::openControl(const std::string& url) {
    control_ = std::make_unique<ControlChannel>(
        [this](const std::string& request) { return handleControl(request); });
    std::string error = control_->listen(url);
    if (!error.empty()) {
        control_.reset();
        return error;
    }
    // The hook uses control_ without a check, so it is added only after listen has succeeded.
    clock.addServiceHook([this] { control_->poll(); });
    return "";
}

std::string World::openHostLink(const std::string& url, const std::string& bind,
                                const std::string& cable) {
    hostLink_.reset();
    std::string error;
    hostLink_ = OpenHostEndpoint(uart(1), url, bind, cable, &error);
    if (!error.empty()) return error;
    if (hostLink_) hostLink_->attach();
    if (!hostLinkServiced_) {
        hostLinkServiced_ = true;
        // The host link is served at the quick services its endpoint asks for as well, and a
        // paced wait ends when the host sends.
        clock.addQuickHook([this] {
            if (hostLink_) hostLink_->poll();
        });
        clock.setWakeDescriptor([this] { return hostLink_ ? hostLink_->wakeDescriptor() : -1; });
    }
    return "";
}

std::string World::hostLinkUrl() const {
    return hostLink_ ? hostLink_->url() : "none";
}

std::string World::controlUrl() const {
    return control_ ? control_->url() : "";
}

void World::resetComputer() {
    for (PortDevice* d : resettable_)
        d->reset();
    // Cleared after the devices, so a request raised by a device's own reset() does not cause
    // another restart.
    resetRequested_ = false;
    ++resets_;
}

int64_t World::freeDiskKbOverride() const {
    if (scenario.isNull("disk.free_kb")) return -1;
    return int64_t(scenario.number("disk.free_kb"));
}

ControlChannel::Reply World::handleControl(const std::string& request) {
    std::istringstream words(request);
    std::string verb;
    words >> verb;
    std::string rest;
    std::getline(words >> std::ws, rest);

    if (verb == "key") {
        if (rest.empty() || !console_) return {"err key needs one character"};
        console_->pushKey(static_cast<unsigned char>(rest[0]));
        return {"ok"};
    }
    if (verb == "screen" && rest.empty()) {
        if (!console_) return {"err no console"};
        return {"ok " + nlohmann::json(console_->screenRows()).dump()};
    }
    if (verb == "time" && rest.empty())
        return {"ok " + std::to_string(instrumentTime()) + " " + std::to_string(clock.now())};
    if (verb == "get") {
        std::string value;
        std::string error = scenario.get(rest, &value);
        return {error.empty() ? "ok " + value : "err " + error};
    }
    if (verb == "set") {
        std::istringstream args(rest);
        std::string name, value;
        args >> name;
        std::getline(args >> std::ws, value);
        if (name.empty() || value.empty()) return {"err set needs NAME VALUE"};
        const nlohmann::json before = name == "start_time" ? scenario.at(name) : nullptr;
        std::string error = scenario.set(name, value);
        if (!error.empty()) return {"err " + error};
        if (name == "start_time" && !scenario.isNull("start_time")) {
            const double seconds = scenario.number("start_time");
            if (!(seconds >= 0.0 && seconds < MAX_START_TIME)) {
                scenario.put(name, before);
                return {"err start_time out of range"};
            }
            rtc.setSeconds(int64_t(seconds) + SECONDS_2000_TO_2001);
        }
        return {"ok"};
    }
    if (verb == "link-timing") {
        // Where the host link's time goes: "start" records from now on, "report" answers what
        // was recorded since, "stop" ends the recording.
        LinkTiming* timing = hostLink_ ? hostLink_->timing() : nullptr;
        if (!timing) return {"err the host link keeps no timing"};
        if (rest == "start") {
            timing->start();
            return {"ok"};
        }
        if (rest == "report") return {"ok " + timing->report()};
        if (rest == "stop") {
            timing->stop();
            return {"ok"};
        }
        return {"err link-timing start|report|stop"};
    }
    if (verb == "power-cut" && rest.empty()) return {"ok", true};
    if (verb == "watchdog-expire" && rest.empty()) {
        // The chipset's watchdog runs out now, as for a program that stopped polling.
        requestReset();
        return {"ok"};
    }
    return {"err unknown request '" + request + "'"};
}

} // namespace sim
