/*
 * Classifies a two-character command by lookup in fixed code lists. The reply and the follow-up
 * are looked up independently, so one code can have both: T7 answers with a frame and takes a
 * segmented message. A code in no list keeps None for both.
 */
#include "host/command_catalog.h"

#include <string_view>

namespace qrvhost {

namespace {

// True when "letter sub" is one of the space-separated two-character codes of `list`.
bool Listed(std::string_view list, char letter, char sub) {
    // Codes start three characters apart, so "A2 A4" is read at 0 and 3; the bound at + 1 still
    // admits the last code, which has no space after it.
    for (size_t at = 0; at + 1 < list.size(); at += 3)
        if (list[at] == letter && list[at + 1] == sub) return true;
    return false;
}

} // namespace

CommandShape ShapeOfCommand(char letter, char sub) {
    static const char* segmented = "A2 A4 B2 C5 E3 F8 O4";
    static const char* frame = "A3 C3 C4 C9 CA D2 D4 D7 D8 DC E5 E8 F9 G1 G2 G3 G4 HD I8 I9 "
                               "K6 L5 L6 M2 M3 O3 T2 T4 T6 T7 U5 U6 V1 V3";
    static const char* thenFrame = "A8 B1 D9 L7 M5";
    static const char* thenSegmented = "E1 T7 F7";
    CommandShape shape;
    if (Listed(segmented, letter, sub))
        shape.reply = ReplyKind::Segmented;
    else if (Listed(frame, letter, sub))
        shape.reply = ReplyKind::Frame;
    if (Listed(thenFrame, letter, sub))
        shape.followUp = FollowUp::Frame;
    else if (Listed(thenSegmented, letter, sub))
        shape.followUp = FollowUp::Segmented;
    else if (letter == 'J' && sub == '7')
        shape.followUp = FollowUp::Frames;
    return shape;
}

std::optional<ReplyKind> ParseReplyKind(const std::string& text) {
    if (text == "none") return ReplyKind::None;
    if (text == "frame") return ReplyKind::Frame;
    if (text == "seg") return ReplyKind::Segmented;
    return std::nullopt;
}

} // namespace qrvhost
