// Runs the handler of a command letter and sub-command from the command table. A command
// outside the table, or one whose handler is not built yet, gets no reply; both are counted
// and the latest of them kept for diagnosis.
#pragma once

#include <cstdint>

constexpr int32_t IGNORED_COMMAND_LOG_SIZE = 8;

struct IgnoredCommand {
    uint8_t Letter = 0;
    uint8_t Sub = 0;
    int32_t Time = 0; // CurrentTime when it came
};

struct CommandDispatchState {
    int32_t UnknownCommands = 0; // letter+sub outside the table
    int32_t UnbuiltCommands = 0; // in the table, handler not built yet
    // The latest ignored commands, a ring: Log[(Logged - 1) % size] is the newest.
    IgnoredCommand Log[IGNORED_COMMAND_LOG_SIZE] = {};
    int32_t Logged = 0;
};

extern CommandDispatchState Dispatch;

void DispatchCommand(uint8_t letter, uint8_t sub);
