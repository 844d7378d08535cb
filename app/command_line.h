// The qrv command line.
#pragma once

#include <string>

struct CommandLine {
    std::string root = ".";
    bool direct = false;
    std::string speed = "realtime";
    double speedFactor = 1.0;
    std::string scenarioFile;
    std::string hostLink = "rfc2217://127.0.0.1:7001";
    std::string hostLinkBind;
    std::string cable; // "" = two for a pseudo-terminal, six otherwise
    std::string control;
    std::string console; // "" = ansi when standard output is a terminal
    std::string screenFile;
    int seedType = -1; // --seed TYPE: write a demo installation and exit
    bool force = false;
    std::string programKey; // --program-key HEX: the verification key of uploaded programs
    bool help = false;
};

// Fills `out`; returns "" or a one-line description of the usage error.
std::string ParseCommandLine(int argc, char** argv, CommandLine* out);
const char* UsageText();
