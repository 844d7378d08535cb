// The command table: runs the handler of a command letter and sub-command. Letters and
// sub-commands outside the table are ignored without reply.
#pragma once

#include <cstdint>

void DispatchCommand(uint8_t letter, uint8_t sub);
