/*
 * Measures how the time of a serial exchange divides between the line itself, the instrument, the
 * host and the endpoint. Starting clears the record; after that each event appends an action, and
 * each byte also the interval it occupies the line. The breakdown works on sorted copies, so it
 * can be taken while recording goes on, and charges each idle gap to the side whose action ends
 * it.
 */
#include "sim/link_timing.h"
#include <algorithm>

namespace sim {

void LinkTiming::start() {
    actions_.clear();
    busy_.clear();
    recording_ = true;
}

void LinkTiming::instrumentByte(uint64_t startNs, uint64_t endNs) {
    // A byte's action and its busy interval are dropped together, so the two lists keep describing
    // the same bytes.
    if (!recording_ || full()) return;
    actions_.push_back(Action{startNs, false, true, {}});
    busy_.push_back(Interval{startNs, endNs});
}

void LinkTiming::instrumentLines(uint64_t ns) {
    if (!recording_ || full()) return;
    actions_.push_back(Action{ns, false, false, {}});
}

void LinkTiming::hostByte(uint64_t actNs, uint64_t startNs, uint64_t endNs, HostInput input) {
    if (!recording_ || full()) return;
    actions_.push_back(Action{actNs, true, true, input});
    busy_.push_back(Interval{startNs, endNs});
}

void LinkTiming::hostLines(uint64_t ns, HostInput input) {
    if (!recording_ || full()) return;
    actions_.push_back(Action{ns, true, false, input});
}

LinkTiming::Breakdown LinkTiming::breakdown() const {
    Breakdown b;
    if (actions_.empty()) return b;
    std::vector<Action> actions = actions_;
    // A byte is recorded when its stop bit ends, after actions that came later than its start.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const Action& x, const Action& y) { return x.ns < y.ns; });
    std::vector<Interval> busy = busy_;
    std::sort(busy.begin(), busy.end(),
              [](const Interval& x, const Interval& y) { return x.start < y.start; });
    std::vector<Interval> merged;
    for (const Interval& i : busy) {
        // Both directions can be busy at once, so overlapping or touching intervals are joined to
        // count shared time once: 0 to 10, 5 to 15 and 20 to 30 become 0 to 15 and 20 to 30.
        if (!merged.empty() && i.start <= merged.back().end)
            merged.back().end = std::max(merged.back().end, i.end);
        else
            merged.push_back(i);
    }
    const uint64_t first = actions.front().ns;
    uint64_t last = actions.back().ns;
    for (const Interval& i : merged) {
        // The window runs to the end of the last byte, not its start, so a lone instrument byte
        // gives a window of one byte time.
        last = std::max(last, i.end);
        if (i.end > first) b.busyNs += i.end - std::max(i.start, first);
    }
    b.windowNs = last - first;

    for (const Action& a : actions) {
        if (a.host)
            ++(a.byte ? b.hostBytes : b.hostLineChanges);
        else
            ++(a.byte ? b.instrumentBytes : b.instrumentLineChanges);
    }

    // The busy time inside (from, to]; `cursor` only moves forward.
    size_t cursor = 0;
    // Calls must come with ranges in ascending order, as the sorted actions give them, since
    // skipped intervals are not visited again. With the line busy from 100 to 200, (50, 150]
    // yields 50 and then (150, 300] yields the other 50.
    auto busyIn = [&](uint64_t from, uint64_t to) {
        while (cursor < merged.size() && merged[cursor].end <= from)
            ++cursor;
        uint64_t sum = 0;
        for (size_t k = cursor; k < merged.size() && merged[k].start < to; ++k)
            sum += std::min(to, merged[k].end) - std::max(from, merged[k].start);
        return sum;
    };
    for (size_t k = 1; k < actions.size(); ++k) {
        const Action& before = actions[k - 1];
        const Action& a = actions[k];
        if (a.ns <= before.ns) continue;
        // Cannot wrap below zero: the merged intervals do not overlap, so their share never
        // exceeds the gap.
        const uint64_t idle = (a.ns - before.ns) - busyIn(before.ns, a.ns);
        if (idle == 0) continue;
        if (!a.host) {
            if (before.host)
                b.instrumentReactionNs += idle;
            else if (a.byte && before.byte)
                b.instrumentBetweenBytesNs += idle;
            else
                b.instrumentStepsNs += idle;
            continue;
        }
        // Without an arrival time the gap cannot be divided, so the host is charged with all of
        // it.
        if (a.input.arrivalWallNs < 0) {
            b.hostNs += idle;
            continue;
        }
        // The host's part runs from what it could react to until its answer arrived: the
        // endpoint's last sending, or its own previous action when that came later.
        int64_t since = a.input.promptWallNs;
        if (before.host) since = std::max(since, before.input.arrivalWallNs);
        // With idle 5000, a prompt at 1000 and an arrival at 4000, the host gets 3000 and the
        // endpoint 2000. An arrival at 9000 would give 8000, which is capped at the idle 5000; one
        // before the prompt counts as 0. If no starting point is known, the host takes the whole
        // gap.
        const int64_t hostWall = since < 0 ? int64_t(idle) : a.input.arrivalWallNs - since;
        const uint64_t host = std::min<uint64_t>(idle, uint64_t(std::max<int64_t>(0, hostWall)));
        b.hostNs += host;
        b.endpointNs += idle - host;
    }
    return b;
}

std::string LinkTiming::report() const {
    const Breakdown b = breakdown();
    auto word = [](const char* name, uint64_t value) {
        return std::string(name) + "=" + std::to_string(value);
    };
    return word("window_ns", b.windowNs) + " " + word("busy_ns", b.busyNs) + " " +
           word("instrument_between_bytes_ns", b.instrumentBetweenBytesNs) + " " +
           word("instrument_steps_ns", b.instrumentStepsNs) + " " +
           word("instrument_reaction_ns", b.instrumentReactionNs) + " " +
           word("host_ns", b.hostNs) + " " + word("endpoint_ns", b.endpointNs) + " " +
           word("instrument_bytes", b.instrumentBytes) + " " + word("host_bytes", b.hostBytes) +
           " " + word("instrument_line_changes", b.instrumentLineChanges) + " " +
           word("host_line_changes", b.hostLineChanges);
}

} // namespace sim
