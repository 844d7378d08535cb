/*
 * Tells what traffic belongs to each two-character instrument command: the kind of reply that is
 * expected and the kind of message that follows the command frame. One constant table holds these
 * facts; callers either receive a view of the whole table or ask for the shape of one command,
 * which is found by a linear search. Nothing here sends anything or changes state, so the
 * functions can be called in any order. A separate parser turns a reply kind written as a word
 * into the same enumeration without consulting the table.
 */
#include "host/command_catalog.h"

namespace qrvhost {

namespace {

// Both halves of a command are characters, so the sub-command is '1' and not the number 1, and it
// may be a letter, as in CA. The first kind in a shape is the reply, the second the follow-up. T7
// is the one entry with both: the file transfer client sends it with a count and a segmented list
// of indices and reads back a frame. J7 alone has the follow-up Frames, since its upload is a
// series of messages. A request that names its reply kind itself, such as G4 with Frame, has to
// agree with the entry here.
const CatalogEntry CATALOG[] = {
    {'A', '2', {ReplyKind::Segmented, FollowUp::None}},
    {'A', '3', {ReplyKind::Frame, FollowUp::None}},
    {'A', '4', {ReplyKind::Segmented, FollowUp::None}},
    {'A', '8', {ReplyKind::None, FollowUp::Frame}},
    {'A', '9', {ReplyKind::None, FollowUp::None}},
    {'B', '1', {ReplyKind::None, FollowUp::Frame}},
    {'B', '2', {ReplyKind::Segmented, FollowUp::None}},
    {'C', '1', {ReplyKind::None, FollowUp::None}},
    {'C', '2', {ReplyKind::None, FollowUp::None}},
    {'C', '3', {ReplyKind::Frame, FollowUp::None}},
    {'C', '4', {ReplyKind::Frame, FollowUp::None}},
    {'C', '5', {ReplyKind::Segmented, FollowUp::None}},
    {'C', '6', {ReplyKind::None, FollowUp::None}},
    {'C', '7', {ReplyKind::None, FollowUp::None}},
    {'C', '8', {ReplyKind::None, FollowUp::None}},
    {'C', '9', {ReplyKind::Frame, FollowUp::None}},
    {'C', 'A', {ReplyKind::Frame, FollowUp::None}},
    {'D', '1', {ReplyKind::None, FollowUp::None}},
    {'D', '2', {ReplyKind::Frame, FollowUp::None}},
    {'D', '4', {ReplyKind::Frame, FollowUp::None}},
    {'D', '5', {ReplyKind::None, FollowUp::None}},
    {'D', '6', {ReplyKind::None, FollowUp::None}},
    {'D', '7', {ReplyKind::Frame, FollowUp::None}},
    {'D', '8', {ReplyKind::Frame, FollowUp::None}},
    {'D', '9', {ReplyKind::None, FollowUp::Frame}},
    {'D', 'A', {ReplyKind::None, FollowUp::None}},
    {'D', 'B', {ReplyKind::None, FollowUp::None}},
    {'D', 'C', {ReplyKind::Frame, FollowUp::None}},
    {'E', '1', {ReplyKind::None, FollowUp::Segmented}},
    {'E', '3', {ReplyKind::Segmented, FollowUp::None}},
    {'E', '4', {ReplyKind::None, FollowUp::None}},
    {'E', '5', {ReplyKind::Frame, FollowUp::None}},
    {'E', '6', {ReplyKind::None, FollowUp::None}},
    {'E', '7', {ReplyKind::None, FollowUp::None}},
    {'E', '8', {ReplyKind::Frame, FollowUp::None}},
    {'E', '9', {ReplyKind::None, FollowUp::None}},
    {'E', 'B', {ReplyKind::None, FollowUp::None}},
    {'F', '4', {ReplyKind::None, FollowUp::None}},
    {'F', '5', {ReplyKind::None, FollowUp::None}},
    {'F', '6', {ReplyKind::None, FollowUp::None}},
    {'F', '7', {ReplyKind::None, FollowUp::Segmented}},
    {'F', '8', {ReplyKind::Segmented, FollowUp::None}},
    {'F', '9', {ReplyKind::Frame, FollowUp::None}},
    {'F', 'A', {ReplyKind::None, FollowUp::None}},
    {'F', 'F', {ReplyKind::None, FollowUp::None}},
    {'F', 'G', {ReplyKind::None, FollowUp::None}},
    {'F', 'H', {ReplyKind::None, FollowUp::None}},
    {'F', 'I', {ReplyKind::None, FollowUp::None}},
    {'G', '1', {ReplyKind::Frame, FollowUp::None}},
    {'G', '2', {ReplyKind::Frame, FollowUp::None}},
    {'G', '3', {ReplyKind::Frame, FollowUp::None}},
    {'G', '4', {ReplyKind::Frame, FollowUp::None}},
    {'G', '5', {ReplyKind::None, FollowUp::None}},
    {'H', '1', {ReplyKind::None, FollowUp::None}},
    {'H', '2', {ReplyKind::None, FollowUp::None}},
    {'H', '7', {ReplyKind::None, FollowUp::None}},
    {'H', 'B', {ReplyKind::None, FollowUp::None}},
    {'H', 'D', {ReplyKind::Frame, FollowUp::None}},
    {'H', 'E', {ReplyKind::None, FollowUp::None}},
    {'H', 'H', {ReplyKind::None, FollowUp::None}},
    {'I', '1', {ReplyKind::None, FollowUp::None}},
    {'I', '2', {ReplyKind::None, FollowUp::None}},
    {'I', '5', {ReplyKind::None, FollowUp::None}},
    {'I', '8', {ReplyKind::Frame, FollowUp::None}},
    {'I', '9', {ReplyKind::Frame, FollowUp::None}},
    {'I', 'A', {ReplyKind::None, FollowUp::None}},
    {'J', '2', {ReplyKind::None, FollowUp::None}},
    {'J', '4', {ReplyKind::None, FollowUp::None}},
    {'J', '7', {ReplyKind::None, FollowUp::Frames}},
    {'J', '8', {ReplyKind::None, FollowUp::None}},
    {'J', '9', {ReplyKind::None, FollowUp::None}},
    {'K', '1', {ReplyKind::None, FollowUp::None}},
    {'K', '2', {ReplyKind::None, FollowUp::None}},
    {'K', '3', {ReplyKind::None, FollowUp::None}},
    {'K', '6', {ReplyKind::Frame, FollowUp::None}},
    {'L', '1', {ReplyKind::None, FollowUp::None}},
    {'L', '5', {ReplyKind::Frame, FollowUp::None}},
    {'L', '6', {ReplyKind::Frame, FollowUp::None}},
    {'L', '7', {ReplyKind::None, FollowUp::Frame}},
    {'M', '2', {ReplyKind::Frame, FollowUp::None}},
    {'M', '3', {ReplyKind::Frame, FollowUp::None}},
    {'M', '5', {ReplyKind::None, FollowUp::Frame}},
    {'N', '6', {ReplyKind::None, FollowUp::None}},
    {'N', '7', {ReplyKind::None, FollowUp::None}},
    {'O', '1', {ReplyKind::None, FollowUp::None}},
    {'O', '2', {ReplyKind::None, FollowUp::None}},
    {'O', '3', {ReplyKind::Frame, FollowUp::None}},
    {'O', '4', {ReplyKind::Segmented, FollowUp::None}},
    {'O', '5', {ReplyKind::None, FollowUp::None}},
    {'O', '6', {ReplyKind::None, FollowUp::None}},
    {'O', '7', {ReplyKind::None, FollowUp::None}},
    {'T', '1', {ReplyKind::None, FollowUp::None}},
    {'T', '2', {ReplyKind::Frame, FollowUp::None}},
    {'T', '3', {ReplyKind::None, FollowUp::None}},
    {'T', '4', {ReplyKind::Frame, FollowUp::None}},
    {'T', '5', {ReplyKind::None, FollowUp::None}},
    {'T', '6', {ReplyKind::Frame, FollowUp::None}},
    {'T', '7', {ReplyKind::Frame, FollowUp::Segmented}},
    {'U', '3', {ReplyKind::None, FollowUp::None}},
    {'U', '4', {ReplyKind::None, FollowUp::None}},
    {'U', '5', {ReplyKind::Frame, FollowUp::None}},
    {'U', '6', {ReplyKind::Frame, FollowUp::None}},
    {'U', '8', {ReplyKind::None, FollowUp::None}},
    {'U', '9', {ReplyKind::None, FollowUp::None}},
    {'V', '1', {ReplyKind::Frame, FollowUp::None}},
    {'V', '3', {ReplyKind::Frame, FollowUp::None}},
};

} // namespace

// Returns a view and copies nothing. The table has static storage, so the span stays valid for the
// whole run of the program, and its entries cannot be changed through it.
std::span<const CatalogEntry> CommandCatalog() {
    return CATALOG;
}

// The search compares both characters exactly, so the case of letters matters, and it stops at the
// first match. A second entry for the same pair would therefore never be reached; keep each pair
// unique when adding commands. For example, ('E', '3') gives a segmented reply and no follow-up.
CommandShape ShapeOfCommand(char letter, char sub) {
    for (const CatalogEntry& entry : CATALOG)
        if (entry.letter == letter && entry.sub == sub) return entry.shape;
    // An unlisted pair is not an error here: the caller gets a default-constructed shape and
    // cannot tell from it that the command is missing from the table.
    return CommandShape{};
}

// Accepts exactly three lower-case words, and the segmented kind is spelled "seg", not
// "segmented". Any other text, including an empty one, gives nullopt, so the caller can tell a bad
// word from "none", which is a valid kind.
std::optional<ReplyKind> ParseReplyKind(const std::string& text) {
    if (text == "none") return ReplyKind::None;
    if (text == "frame") return ReplyKind::Frame;
    if (text == "seg") return ReplyKind::Segmented;
    return std::nullopt;
}

} // namespace qrvhost
