// qrvctl: the host's command-line client of the instrument.
#include "host/link_error.h"
#include "host/qrvctl_command.h"

#include <cstdlib>
#include <iostream>

using namespace qrvhost;

namespace {

// The caller picks the stream: standard output when help was asked for, standard error after a
// mistake. The command list comes from the registry, so a newly registered command appears here by
// itself.
void PrintUsage(std::ostream& out) {
    out << "usage: qrvctl --link URL [--cable six|two] [--baud RATE] [--timeout SECONDS] [--json]\n"
           "              [--link-stats]\n"
           "              COMMAND [ARGUMENTS]\n"
           "  URL: rfc2217://HOST:PORT, tty:/dev/NAME, pty:/dev/pts/N or a device path\n"
           "  --baud: the link's current rate (default 115200)\n"
           "  --timeout: how long to wait for the instrument to take up a command and to reply\n"
           "             (default 10)\n"
           "commands:\n";
    for (const QrvctlCommand* c : QrvctlCommands())
        out << "  " << c->name << (c->arguments.empty() ? "" : " " + c->arguments) << "\n      "
            << c->summary << "\n";
}

// Takes the common options out of the arguments, wherever they stand; the rest stays in order.
std::string ParseOptions(int argc, char** argv, QrvctlOptions* options,
                         std::vector<std::string>* rest, bool* help) {
    // Tells an explicit --cable six from the default of six wires, which the pty: check after the
    // loop must treat differently.
    bool cableGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the word after the option and advances i, so the loop does not see that word
        // again. False when the option is the last word.
        auto value = [&](std::string* target) {
            if (i + 1 >= argc) return false;
            *target = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--link") {
            if (!value(&options->link)) return "--link needs a URL";
        } else if (arg == "--cable") {
            if (!value(&v) || (v != "six" && v != "two")) return "--cable takes six or two";
            options->cable = v == "six" ? CableMode::SixWire : CableMode::TwoWire;
            cableGiven = true;
        } else if (arg == "--baud") {
            char* end = nullptr;
            if (!value(&v)) return "--baud needs a rate";
            const long rate = std::strtol(v.c_str(), &end, 10);
            // strtol stops at the first character it cannot use: for "9600x", end points at the
            // 'x' and the rate is refused.
            if (*end != '\0' || !IsSupportedBaudRate(int(rate)))
                return "--baud '" + v + "' is no rate of the instrument's port";
            options->baudRate = int(rate);
        } else if (arg == "--timeout") {
            char* end = nullptr;
            if (!value(&v)) return "--timeout needs seconds";
            const double seconds = std::strtod(v.c_str(), &end);
            // Written as !(seconds > 0) so that "nan", which strtod accepts, is refused too: each
            // comparison with NaN is false, and seconds <= 0 would let it pass.
            if (*end != '\0' || !(seconds > 0) || seconds > 3600)
                return "--timeout '" + v + "' is no time in seconds";
            // Fractions of a second count: "2.5" becomes 2500 ms, used for both waits.
            const auto ms = std::chrono::milliseconds(int64_t(seconds * 1000));
            options->timeouts.serve = ms;
            options->timeouts.reply = ms;
        } else if (arg == "--json") {
            options->json = true;
        } else if (arg == "--link-stats") {
            options->linkStats = true;
        } else if (arg == "--help" || arg == "-h") {
            *help = true;
        } else {
            // Unknown options are kept as well, because they may belong to the command, such as
            // --receiver; the command itself refuses those it does not know.
            rest->push_back(arg);
        }
    }
    // The instrument's pseudo-terminal carries data lines only: the two-wire protocol.
    if (options->link.rfind("pty:", 0) == 0) {
        // An explicit --cable six is refused, while the mere default is switched to two wires.
        // Doing this after the loop makes the order of --link and --cable irrelevant.
        if (cableGiven && options->cable == CableMode::SixWire)
            return "a pseudo-terminal (pty:) has no handshake lines, so the six-wire protocol "
                   "cannot work over it: use --cable two";
        options->cable = CableMode::TwoWire;
    }
    return "";
}

} // namespace

// Returns 2 for wrong usage, 1 for a link or decoding error, otherwise the status the command
// returns.
int main(int argc, char** argv) {
    QrvctlOptions options;
    std::vector<std::string> rest;
    bool help = false;
    if (const std::string error = ParseOptions(argc, argv, &options, &rest, &help);
        !error.empty()) {
        std::cerr << "qrvctl: " << error << "\n";
        PrintUsage(std::cerr);
        return 2;
    }
    if (help || rest.empty()) {
        PrintUsage(help ? std::cout : std::cerr);
        return help ? 0 : 2;
    }
    // A command of two words ("calibrate absolute") goes before the first word's own.
    size_t words = 1;
    const QrvctlCommand* command = nullptr;
    // For "calibrate absolute -n 10" the joined name is found, and the command's arguments start
    // at "-n". For "files --dir data" there is no command "files --dir", so "files" is looked up
    // and its arguments start at "--dir".
    if (rest.size() >= 2) command = FindQrvctlCommand(rest[0] + " " + rest[1]);
    if (command)
        words = 2;
    else
        command = FindQrvctlCommand(rest[0]);
    if (!command) {
        std::cerr << "qrvctl: unknown command '" << rest[0] << "'\n";
        PrintUsage(std::cerr);
        return 2;
    }
    const std::vector<std::string> arguments(rest.begin() + long(words), rest.end());
    // This opens no link yet; the first client() does. Commands that work without the instrument,
    // such as decode, therefore need no --link.
    QrvctlSession session(options, std::cout);
    // Being a destructor, this prints the counts after a normal return and after each error
    // handled below alike. It must be declared after session, so that it is destroyed first and
    // the link is still there to be asked.
    struct StatsAtExit {
        const QrvctlSession& session;
        ~StatsAtExit() {
            if (!session.options().linkStats) return;
            const LinkCounts c = session.linkCounts();
            std::cerr << "link: " << c.refusedByInstrument << " frames refused by the instrument, "
                      << c.refusedByHost << " by qrvctl\n";
        }
    } stats{session};
    try {
        return command->run(session, arguments);
    } catch (const UsageError& e) {
        std::cerr << "qrvctl " << command->name << ": " << e.what() << "\nusage: qrvctl "
                  << command->name << " " << command->arguments << "\n";
        return 2;
    } catch (const LinkError& e) {
        std::cerr << "qrvctl " << command->name << ": link: " << e.what() << "\n";
        return 1;
    } catch (const DecodeError& e) {
        std::cerr << "qrvctl " << command->name << ": reply: " << e.what() << "\n";
        return 1;
    }
}
