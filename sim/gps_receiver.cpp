/*
 * Plays a GPS receiver on the far end of a UART, sending NMEA sentences as virtual time advances.
 * advanceTo() either builds one set of sentences per whole second from the scenario's position and
 * the start time, or replays a captured file epoch by epoch; both go out through queueSpread().
 * Bytes from the program are gathered into lines and parsed in the command format of the receiver
 * type, and accepted commands switch sentence types on or off in output_, which sentencesFor()
 * consults. Scenario values are cached and reloaded when the scenario's version changes.
 */
#include "sim/gps_receiver.h"
#include "sim/scenario.h"
#include "sim/uart16550.h"
#include "sim/virtual_clock.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace sim {

namespace {

constexpr const char* KNOWN_TYPES[] = {"GGA", "GLL", "GSA", "GSV", "RMC", "VTG", "ZDA"};
// The order of the "@NC" flags.
constexpr const char* NC_ORDER[] = {"GGA", "GLL", "GSA", "GSV", "RMC", "VTG", "ZDA"};
// Output queued beyond this is dropped, as a receiver drops what its line cannot carry.
constexpr size_t MAX_PENDING_BYTES = 2048;

bool IsKnownType(const std::string& t) {
    return std::find(std::begin(KNOWN_TYPES), std::end(KNOWN_TYPES), t) != std::end(KNOWN_TYPES);
}

bool AllDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    // std::getline yields nothing after a final separator, so the empty last field is added by
    // hand: "a,b," gives three parts. An empty string gives none.
    if (!s.empty() && s.back() == separator) parts.push_back("");
    return parts;
}

struct Utc {
    int year, month, day, hour, minute, second;
};

Utc ToUtc(int64_t instrumentSeconds) {
    using namespace std::chrono;
    // Rounds down for times before 2001 too: -1 gives day -1 and a rest of 86399, which is
    // 23:59:59 on 31 December 2000.
    const int64_t days = instrumentSeconds >= 0 ? instrumentSeconds / 86400
                                                : -((-instrumentSeconds + 86399) / 86400);
    const int64_t rest = instrumentSeconds - days * 86400;
    const year_month_day date{sys_days{year{2001} / January / 1} + std::chrono::days{days}};
    return Utc{int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())),
               int(rest / 3600), int(rest / 60 % 60),         int(rest % 60)};
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    // Text beyond 255 characters is cut off.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// NMEA writes degrees and minutes run together: 52.5 with two degree digits becomes "5230.0000".
// The sign is dropped here; the caller adds the hemisphere letter.
std::string NmeaAngle(double degrees, int degreeDigits) {
    const double a = std::fabs(degrees);
    const int whole = int(a);
    const double minutes = (a - whole) * 60.0;
    return Format("%0*d%07.4f", degreeDigits, whole, minutes);
}

// Seconds of the day in a "hhmmss[.ss]" field, or -1.
double TimeOfDay(const std::string& field) {
    if (field.size() < 6 || !AllDigits(field.substr(0, 6))) return -1.0;
    // Parsing starts at the point itself, so "123519.50" adds 0.5 to 45319 seconds.
    const double fraction =
        field.size() > 7 && field[6] == '.' ? std::atof(field.c_str() + 6) : 0.0;
    return std::stoi(field.substr(0, 2)) * 3600.0 + std::stoi(field.substr(2, 2)) * 60.0 +
           std::stoi(field.substr(4, 2)) + fraction;
}

// The time a captured sentence carries, or -1.
double SentenceTime(const std::string& line) {
    const size_t dollar = line.find('$');
    if (dollar == std::string::npos || line.size() < dollar + 6) return -1.0;
    // Skips the "$" and the two-letter talker, so "$GPRMC" and "$GNRMC" both give "RMC". Anything
    // a capture has before the "$" is ignored.
    const std::string type = line.substr(dollar + 3, 3);
    const std::vector<std::string> fields = Split(line.substr(dollar), ',');
    size_t index = 0;
    // Index 0 stands for a type whose time is not looked for; GLL has its time behind the
    // position, in field 5.
    if (type == "RMC" || type == "GGA" || type == "ZDA" || type == "GNS") index = 1;
    if (type == "GLL") index = 5;
    if (index == 0 || fields.size() <= index) return -1.0;
    return TimeOfDay(fields[index]);
}

} // namespace

// The XOR runs over the characters between "$" and "*", so the body must contain neither.
uint8_t NmeaChecksum(const std::string& body) {
    uint8_t sum = 0;
    for (char c : body)
        sum ^= uint8_t(c);
    return sum;
}

std::string NmeaSentence(const std::string& body) {
    return "$" + body + Format("*%02X", NmeaChecksum(body));
}

GpsReceiver::GpsReceiver(VirtualClock& clock, const Scenario& scenario, Uart16550& uart,
                         int64_t trueTimeAtStart)
    : clock_(clock), scenario_(scenario), uart_(uart), trueTimeAtStart_(trueTimeAtStart) {
    uart_.setLineErrors(
        [this, version = uint64_t(0), p = 0.0]() mutable {
            // The probability is looked up again only after the scenario has changed, not on each
            // call.
            if (version != scenario_.version()) {
                version = scenario_.version();
                p = scenario_.number("gps.line_errors");
            }
            return p;
        },
        uint64_t(scenario_.number("seed")) * 2 + 3);
    // Must come before the output defaults, because type_ decides whether ZDA starts switched on.
    reloadScenario();
    // The power-on output of every kind: the usual navigation sentences; the old clock and the
    // first receiver kind also send the time.
    for (const char* t : {"GGA", "GLL", "GSA", "RMC", "VTG"})
        output_[t] = true;
    output_["ZDA"] = type_ != 2;
    output_["GSV"] = false;
    follow();
}

GpsReceiver::~GpsReceiver() {
    // The UART was given a pointer to this object, which must not outlive it.
    if (attached_) uart_.attachFarEnd(nullptr);
}

// The sentence selection in output_ is left alone, so a scenario change does not undo what the
// program commanded.
void GpsReceiver::reloadScenario() {
    scenarioVersion_ = scenario_.version();
    type_ = std::clamp(int(scenario_.number("gps.type")), 0, 2);
    fix_ = scenario_.number("gps.fix") != 0;
    silent_ =
        scenario_.number("gps.silent") != 0 || scenario_.number("faults.silent_peripherals") != 0;
    timeOffset_ = scenario_.number("gps.time_offset_s");
    latitude_ = scenario_.number("station.latitude");
    longitude_ = scenario_.number("station.longitude");
    altitude_ = scenario_.number("station.altitude");
    // The lower bound keeps the division by the speed in emitReplay() away from zero.
    replaySpeed_ = std::max(0.001, scenario_.number("gps.replay_speed"));
    const std::string path = scenario_.at("gps.replay").get<std::string>();
    // Only a new path restarts the replay; other scenario changes leave it running where it is.
    if (path != replayPath_) {
        replayPath_ = path;
        replay_.clear();
        replayLoaded_ = false;
        if (!path.empty()) loadReplay(path);
    }
}

// Attaches to or detaches from the UART when the scenario's wish differs from the present state;
// otherwise it changes nothing there, so it may be called repeatedly.
void GpsReceiver::follow() {
    if (scenarioVersion_ != scenario_.version()) reloadScenario();
    const bool wanted = scenario_.number("peripherals.gps") != 0;
    if (wanted == attached_) return;
    attached_ = wanted;
    uart_.attachFarEnd(wanted ? this : nullptr);
    if (wanted) {
        // Generated output starts at the next whole second: attached at 3.2 s, the first epoch is
        // at 4 s. A replay goes on at once from its current epoch.
        nextEpochNs_ = (clock_.now() / NS_PER_S + 1) * NS_PER_S;
        replayNextNs_ = clock_.now();
    }
}

double GpsReceiver::farBaud() const {
    return type_ == 2 ? 38400.0 : 4800.0;
}

void GpsReceiver::byteFromUart(uint8_t byte, bool framingError, uint64_t) {
    // A badly framed byte spoils the whole line gathered so far, as happens when the two ends run
    // at different rates.
    if (framingError) {
        input_.clear();
        return;
    }
    if (byte == '\r' || byte == '\n') {
        // The second character of a CR LF pair finds an empty line and is ignored.
        if (!input_.empty()) takeCommand(input_);
        input_.clear();
        return;
    }
    // Bytes beyond 200 are dropped, but the shortened line is still taken as a command when its
    // end arrives.
    if (input_.size() < 200) input_.push_back(char(byte));
}

void GpsReceiver::takeCommand(const std::string& line) {
    bool accepted = false;
    switch (type_) {
    case 0:
        accepted = takeType0(line);
        break;
    case 1:
        accepted = takeType1(line);
        break;
    default:
        accepted = takeType2(line);
        break;
    }
    // Refused lines are recorded too; acceptedCommands() filters them out.
    commands_.push_back(Command{line, accepted});
}

// "$PFEC,GPint,RMC00,GSV01,...": each sentence type with its interval, 00 off.
bool GpsReceiver::takeType0(const std::string& line) {
    const std::string prefix = "$PFEC,GPint,";
    if (line.rfind(prefix, 0) != 0) return false;
    const std::vector<std::string> tokens = Split(line.substr(prefix.size()), ',');
    // Changes are collected first and applied only when all tokens are well formed, so a bad token
    // leaves output_ untouched. For a type named twice, the last entry counts.
    std::map<std::string, bool> change;
    for (const std::string& t : tokens) {
        if (t.size() != 5 || !IsKnownType(t.substr(0, 3)) || !AllDigits(t.substr(3))) return false;
        // The interval's length is not used: anything but 00 means one sentence per epoch.
        change[t.substr(0, 3)] = t.substr(3) != "00";
    }
    for (const auto& [type, on] : change)
        output_[type] = on;
    return !change.empty();
}

// "@NC" and eight flags: GGA, GLL, GSA, GSV, RMC, VTG, ZDA and one unused.
bool GpsReceiver::takeType1(const std::string& line) {
    // Three characters and eight digits: "@NC10001100" leaves GGA, RMC and VTG on and the other
    // types off. The eighth flag is checked to be a digit but otherwise ignored.
    if (line.size() != 11 || line.rfind("@NC", 0) != 0 || !AllDigits(line.substr(3))) return false;
    for (size_t i = 0; i < std::size(NC_ORDER); ++i)
        output_[NC_ORDER[i]] = line[3 + i] != '0';
    return true;
}

// "$PUBX,40,XXX,ddc,port1,port2,usb,spi,reserved": the rate on the first serial port counts.
bool GpsReceiver::takeType2(const std::string& line) {
    std::string body = line;
    const size_t star = body.find('*');
    // The checksum is cut off so that the last field holds digits only.
    if (star != std::string::npos) body = body.substr(0, star);
    const std::vector<std::string> fields = Split(body, ',');
    if (fields.size() != 9 || fields[0] != "$PUBX" || fields[1] != "40" || !IsKnownType(fields[2]))
        return false;
    for (size_t i = 3; i < 9; ++i)
        if (!AllDigits(fields[i])) return false;
    // Field 4 is port1: "$PUBX,40,GLL,0,0,0,0,0,0" switches GLL off, and any nonzero rate switches
    // it on.
    output_[fields[2]] = std::stoi(fields[4]) != 0;
    return true;
}

std::vector<std::string> GpsReceiver::acceptedCommands() const {
    std::vector<std::string> lines;
    for (const Command& c : commands_)
        if (c.accepted) lines.push_back(c.line);
    return lines;
}

// A type that was never set counts as off.
bool GpsReceiver::outputs(const std::string& type) const {
    auto it = output_.find(type);
    return it != output_.end() && it->second;
}

void GpsReceiver::advanceTo(uint64_t ns) {
    if (scenarioVersion_ != scenario_.version()) reloadScenario();
    // A replay path replaces the generated output entirely, even after the replay has run out.
    if (!replayPath_.empty()) {
        emitReplay(ns);
        return;
    }
    // After a jump of more than two seconds the missed epochs are skipped: with the next epoch at
    // 5 s and ns at 9.4 s, output resumes at 9 s. Shorter delays are made up epoch by epoch.
    if (nextEpochNs_ + 2 * NS_PER_S < ns) nextEpochNs_ = ns / NS_PER_S * NS_PER_S;
    while (nextEpochNs_ <= ns) {
        emitEpoch(trueTimeAtStart_ + int64_t(nextEpochNs_ / NS_PER_S), nextEpochNs_);
        nextEpochNs_ += NS_PER_S;
    }
}

void GpsReceiver::queueSpread(const std::vector<std::string>& lines, uint64_t startNs,
                              uint64_t spanNs) {
    if (lines.empty()) return;
    // Each line gets an equal share of the span: five lines in one second start 200 ms apart.
    const uint64_t slot = spanNs / lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string text = lines[i] + "\r\n";
        // Only the first byte carries the slot's start time; the rest of the line is queued behind
        // it. The added CR LF ensures that even an empty line has a first byte.
        uart_.sendToUart(uint8_t(text[0]), startNs + i * slot);
        uart_.sendToUart(reinterpret_cast<const uint8_t*>(text.data()) + 1, text.size() - 1);
    }
}

void GpsReceiver::emitEpoch(int64_t trueSecond, uint64_t ns) {
    // A backlog drops the whole epoch, so sentences are not cut in the middle.
    if (silent_ || uart_.pendingToUart() > MAX_PENDING_BYTES) return;
    // The offset shifts the time reported, not the moment of sending, and loses its fraction: 1.9
    // s counts as 1 s.
    queueSpread(sentencesFor(trueSecond + int64_t(timeOffset_)), ns, NS_PER_S);
}

// The sentences come in a fixed order, ZDA first, whatever order they were switched on in. Without
// a fix, GLL, RMC and GGA still carry the time while ZDA leaves it empty.
std::vector<std::string> GpsReceiver::sentencesFor(int64_t t) const {
    const Utc u = ToUtc(t);
    const std::string hms = Format("%02d%02d%02d.00", u.hour, u.minute, u.second);
    const std::string lat = NmeaAngle(latitude_, 2) + (latitude_ < 0 ? ",S" : ",N");
    const std::string lon = NmeaAngle(longitude_, 3) + (longitude_ < 0 ? ",W" : ",E");
    const std::string date = Format("%02d%02d%02d", u.day, u.month, u.year % 100);
    std::vector<std::string> out;
    if (outputs("ZDA"))
        out.push_back(NmeaSentence(
            fix_ ? Format("GPZDA,%s,%02d,%02d,%04d,00,00", hms.c_str(), u.day, u.month, u.year)
                 : std::string("GPZDA,,,,,00,00")));
    if (outputs("GLL"))
        out.push_back(NmeaSentence(fix_ ? "GPGLL," + lat + "," + lon + "," + hms + ",A,A"
                                        : "GPGLL,,,,," + hms + ",V,N"));
    if (outputs("RMC"))
        out.push_back(NmeaSentence(fix_ ? "GPRMC," + hms + ",A," + lat + "," + lon + ",0.0,0.0," +
                                              date + ",,,A"
                                        : "GPRMC," + hms + ",V,,,,,,," + date + ",,,N"));
    if (outputs("GGA"))
        out.push_back(NmeaSentence(fix_ ? Format("GPGGA,%s,%s,%s,1,08,1.0,%.1f,M,47.0,M,,",
                                                 hms.c_str(), lat.c_str(), lon.c_str(), altitude_)
                                        : "GPGGA," + hms + ",,,,,0,00,99.99,,,,,,"));
    if (outputs("GSA"))
        out.push_back(NmeaSentence(fix_ ? "GPGSA,A,3,02,05,07,09,13,15,18,21,,,,,1.8,1.0,1.5"
                                        : "GPGSA,A,1,,,,,,,,,,,,,99.99,99.99,99.99"));
    if (outputs("VTG"))
        out.push_back(NmeaSentence(fix_ ? "GPVTG,,T,,M,0.0,N,0.0,K,A" : "GPVTG,,,,,,,,,N"));
    if (outputs("GSV")) {
        // Ten satellites drifting slowly across the sky.
        constexpr int PRNS[] = {2, 5, 7, 9, 13, 15, 18, 21, 26, 29};
        const int count = fix_ ? int(std::size(PRNS)) : 0;
        // Four satellites fit in a message, rounded up: ten need (10 + 3) / 4 = 3. Without a fix,
        // one message reporting zero satellites is still sent.
        const int messages = std::max(1, (count + 3) / 4);
        for (int m = 0; m < messages; ++m) {
            std::string body = Format("GPGSV,%d,%d,%02d", messages, m + 1, count);
            for (int i = 4 * m; i < std::min(count, 4 * m + 4); ++i) {
                // The phase runs through a full circle in 12 hours, with each satellite 0.7 rad
                // ahead of the one before; the absolute sine keeps the elevation between 5 and 85
                // degrees.
                const double phase = double(t % 43200) / 43200.0 * 2.0 * M_PI + i * 0.7;
                const int elevation = 5 + int(80.0 * std::fabs(std::sin(phase)));
                // 240 s per degree makes one turn a day: satellite 1 stands at 36 + 90 = 126
                // degrees six hours into the day.
                const int azimuth = int(std::fmod(i * 36.0 + double(t % 86400) / 240.0, 360.0));
                body += Format(",%02d,%02d,%03d,%02d", PRNS[i], elevation, azimuth, 30 + i);
            }
            out.push_back(NmeaSentence(body));
        }
    }
    return out;
}

// Groups the file's lines into epochs, starting a new one when a sentence's time differs from the
// last time seen. Sentences without a time join the epoch under way. The caller has already
// emptied replay_.
void GpsReceiver::loadReplay(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    replayLoaded_ = true;
    replayNext_ = 0;
    replayNextNs_ = clock_.now();
    // A file that cannot be opened leaves the replay empty, and the receiver then sends nothing.
    if (!in) return;
    std::string line;
    Epoch current{{}, 1.0};
    double currentTime = -1.0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const double t = SentenceTime(line);
        if (t >= 0.0 && currentTime >= 0.0 && std::fabs(t - currentTime) > 0.001 &&
            !current.lines.empty()) {
            const double step = t - currentTime;
            // An epoch lasts until the next one's time, within 0.1 to 1 s. Midnight makes the step
            // negative, 235959 to 000000 being -86399, and counts as 1 s; longer gaps in the
            // capture are also shortened to 1 s.
            current.seconds = step <= 0.0 || step > 1.0 ? 1.0 : std::max(0.1, step);
            replay_.push_back(current);
            current = Epoch{{}, 1.0};
        }
        if (t >= 0.0) currentTime = t;
        current.lines.push_back(line);
    }
    // The last epoch has no successor to measure against and keeps its default of 1 s.
    if (!current.lines.empty()) replay_.push_back(current);
}

void GpsReceiver::emitReplay(uint64_t ns) {
    while (replayNext_ < replay_.size() && replayNextNs_ <= ns) {
        const Epoch& e = replay_[replayNext_++];
        // The speed divides the duration: an epoch of 0.5 s at speed 2 takes 0.25 s.
        const uint64_t span = uint64_t(e.seconds / replaySpeed_ * double(NS_PER_S));
        // Silence suppresses the lines but the replay moves on, so output returns at a later place
        // in the capture.
        if (!silent_) queueSpread(e.lines, replayNextNs_, span);
        replayNextNs_ += span;
    }
}

} // namespace sim
