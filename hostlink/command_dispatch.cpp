/*
 * Looks each command up in the table and runs its handler before returning, counting unknown and
 * unbuilt ones and logging both in one ring.
 */
#include "hostlink/command_dispatch.h"
#include "core/state.h"
#include "hostlink/command_table.h"

CommandDispatchState Dispatch;

namespace {

void LogIgnored(uint8_t letter, uint8_t sub) {
    // Once full, the oldest entry is overwritten: with Logged at 9, slot 1 is reused.
    IgnoredCommand& entry = Dispatch.Log[Dispatch.Logged % IGNORED_COMMAND_LOG_SIZE];
    entry.Letter = letter;
    entry.Sub = sub;
    entry.Time = State.CurrentTime;
    // Wraps after 2^31 commands back into the ring's range, never negative.
    Dispatch.Logged = Dispatch.Logged == INT32_MAX ? IGNORED_COMMAND_LOG_SIZE : Dispatch.Logged + 1;
}

} // namespace

void DispatchCommand(uint8_t letter, uint8_t sub) {
    const CommandEntry* entry = FindCommand(letter, sub);
    if (!entry) {
        Dispatch.UnknownCommands++;
        LogIgnored(letter, sub);
        return;
    }
    if (!entry->Built) {
        Dispatch.UnbuiltCommands++;
        LogIgnored(letter, sub);
    }
    // Unbuilt commands get here too, after logging, so their table entry still needs a callable
    // Handler.
    entry->Handler();
}
