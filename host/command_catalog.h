// What the instrument answers to each command, and what the host sends after the command
// frame, as far as the link is concerned.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace qrvhost {

enum class ReplyKind { None, Frame, Segmented };
enum class FollowUp { None, Frame, Frames, Segmented };

struct CommandShape {
    ReplyKind reply = ReplyKind::None;
    FollowUp followUp = FollowUp::None;
};

struct CatalogEntry {
    char letter;
    char sub;
    CommandShape shape;
};

// Every command the instrument knows, with its shape.
std::span<const CatalogEntry> CommandCatalog();
// The shape of command letter+sub; a command the instrument does not know has no reply.
CommandShape ShapeOfCommand(char letter, char sub);
// Parses "none", "frame" or "seg".
std::optional<ReplyKind> ParseReplyKind(const std::string& text);

} // namespace qrvhost
