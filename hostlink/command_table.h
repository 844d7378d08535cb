// The command table: every command letter and sub-command the instrument knows, its handler,
// what it answers and what the host sends after the command frame. It is the only list of
// commands in the control program; the dispatcher and the tests read it.
#pragma once

#include <cstdint>

enum class CommandReply {
    None,      // no reply
    Frame,     // one frame
    Segmented, // a segmented message
};

enum class HostFollowUp {
    None,      // the command frame carries everything
    Frame,     // one further frame
    Frames,    // a sequence of frames (the definition upload)
    Segmented, // a segmented message
};

struct CommandEntry {
    uint8_t Letter;
    uint8_t Sub;
    void (*Handler)();
    CommandReply Reply;
    HostFollowUp FollowUp;
    // False while the handler is a stub that takes the command and does nothing; such a
    // command is counted and logged like one outside the table.
    bool Built;
};

extern const CommandEntry COMMAND_TABLE[];
extern const int32_t COMMAND_TABLE_SIZE;

// The entry of letter+sub, or null when the table has none.
const CommandEntry* FindCommand(uint8_t letter, uint8_t sub);
