/*
 * Turns the argument list into a CommandLine, stopping at the first error and returning its text.
 * Options may come in any order, and a repeated one overwrites its earlier value. Values are
 * checked as they are read, except the rule tying the cable to the host link, which needs both and
 * so waits until the loop has ended.
 */
#include "app/command_line.h"
#include <cstdlib>
#include <cstring>

const char* UsageText() {
    return "usage: qrv [--root DIR] [--sim | --direct] [--speed realtime|fast|N] [--scenario "
           "FILE]\n"
           "           [--host-link URL] [--host-link-bind ADDR] [--cable six|two]\n"
           "           [--control URL] [--console ansi|none] [--screen-file FILE]\n"
           "       qrv --seed TYPE [--root DIR] [--force] [--program-key HEX]\n";
}

std::string ParseCommandLine(int argc, char** argv, CommandLine* out) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and advances the loop's own index, so the loop does
        // not read the value as an option. The error comes back as text and is returned once, at
        // the end of the loop body.
        auto value = [&](std::string* target) -> std::string {
            if (i + 1 >= argc) return "option " + arg + " needs a value";
            *target = argv[++i];
            return "";
        };
        std::string error;
        if (arg == "--root") {
            error = value(&out->root);
        } else if (arg == "--sim") {
            out->direct = false;
        } else if (arg == "--direct") {
            out->direct = true;
        } else if (arg == "--speed") {
            error = value(&out->speed);
            if (error.empty() && out->speed != "realtime" && out->speed != "fast") {
                char* end = nullptr;
                const double factor = std::strtod(out->speed.c_str(), &end);
                // An unmoved end pointer means no number, and a remaining character means trailing
                // text, as in "2x". The negated comparison also rejects NaN, and the upper limit
                // rejects infinity. For "10" the text stays in speed and 10.0 goes into
                // speedFactor.
                if (end == out->speed.c_str() || *end != '\0' || !(factor > 0.0) || factor > 1e6)
                    return "bad --speed '" + out->speed + "' (realtime, fast or a factor N > 0)";
                out->speedFactor = factor;
            }
        } else if (arg == "--scenario") {
            error = value(&out->scenarioFile);
        } else if (arg == "--host-link") {
            error = value(&out->hostLink);
        } else if (arg == "--host-link-bind") {
            error = value(&out->hostLinkBind);
        } else if (arg == "--cable") {
            error = value(&out->cable);
            if (error.empty() && out->cable != "six" && out->cable != "two")
                return "bad --cable '" + out->cable + "' (six or two)";
        } else if (arg == "--control") {
            error = value(&out->control);
        } else if (arg == "--console") {
            error = value(&out->console);
            if (error.empty() && out->console != "ansi" && out->console != "none")
                return "bad --console '" + out->console + "' (ansi or none)";
        } else if (arg == "--screen-file") {
            error = value(&out->screenFile);
        } else if (arg == "--seed") {
            std::string type;
            error = value(&type);
            if (error.empty()) {
                char* end = nullptr;
                const long t = std::strtol(type.c_str(), &end, 10);
                // A number too large for long comes back from strtol as the largest or smallest
                // long, so the range test rejects it too.
                if (end == type.c_str() || *end != '\0' || t < 1 || t > 18)
                    return "bad --seed '" + type + "' (a radiometer type 1..18)";
                out->seedType = int(t);
            }
        } else if (arg == "--program-key") {
            error = value(&out->programKey);
        } else if (arg == "--force") {
            out->force = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after the help option, so a later bad option is still reported as an
            // error instead of showing the help.
            out->help = true;
        } else {
            return "unknown option '" + arg + "'";
        }
        if (!error.empty()) return error;
    }
    // A pseudo-terminal has data lines only: the six-wire handshake cannot work over it.
    if (out->hostLink == "pty") {
        // Only an explicit "six" is a conflict; an empty cable or "two" both end as "two".
        if (out->cable == "six") return "--host-link pty has no handshake lines: use --cable two";
        out->cable = "two";
    } else if (out->cable.empty()) {
        out->cable = "six";
    }
    return "";
}
