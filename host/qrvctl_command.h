// The commands of qrvctl. Each command group lives in a file qrvctl_<group>.cpp of its own and
// registers its commands with a static QrvctlRegistration; qrvctl.cpp parses the common options
// and runs the command named on the command line.
#pragma once

#include "host/frame_link.h"
#include "host/instrument_client.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace qrvhost {

struct QrvctlOptions {
    std::string link;
    CableMode cable = CableMode::SixWire;
    int baudRate = 115200;
    LinkTimeouts timeouts;
    bool json = false;
    bool linkStats = false; // frames refused on the link, on standard error at the end
};

// The link to the instrument, opened when a command first needs it.
class QrvctlSession {
  public:
    QrvctlSession(QrvctlOptions options, std::ostream& out)
        : options_(std::move(options)), out_(out) {}
    ~QrvctlSession();

    InstrumentClient& client();
    // Closes the link; the next client() opens it afresh (after the instrument restarted).
    void disconnect();
    const QrvctlOptions& options() const { return options_; }
    // What the link counted since it was opened (nothing when it never was).
    LinkCounts linkCounts() const { return link_ ? link_->counts() : LinkCounts{}; }
    std::ostream& out() { return out_; }

  private:
    QrvctlOptions options_;
    std::ostream& out_;
    std::unique_ptr<SerialTransport> port_;
    std::unique_ptr<FrameLink> link_;
    std::unique_ptr<InstrumentClient> client_;
};

// Thrown by a command for a wrong use of its arguments; qrvctl prints it with the usage.
class UsageError : public std::runtime_error {
  public:
    explicit UsageError(const std::string& what) : std::runtime_error(what) {}
};

struct QrvctlCommand {
    std::string name;
    std::string arguments; // shown in the usage, e.g. "RATE [--lines]"
    std::string summary;
    // Returns the exit status; throws UsageError, LinkError or DecodeError.
    std::function<int(QrvctlSession&, const std::vector<std::string>&)> run;
};

struct QrvctlRegistration {
    explicit QrvctlRegistration(QrvctlCommand command);
};

// Every registered command, sorted by name.
std::vector<const QrvctlCommand*> QrvctlCommands();
const QrvctlCommand* FindQrvctlCommand(const std::string& name);

// Helpers for command files.
Bytes ParseHexBytes(const std::string& text);         // "0a0B", "0a 0b", "0a:0b"; throws UsageError
std::string HexBytes(std::span<const uint8_t> bytes); // "0A 0B"

} // namespace qrvhost
