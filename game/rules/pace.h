// When the computer player may act: a steady beat of action slots, one every period, the first
// a reaction time after the piece entered. The game's steps fall between them: a piece falls
// one row at each step, and the slots between two steps are the computer's actions in that
// interval. Its actions can never come closer than its period, and the first one on a new
// piece comes at least its reaction time after the last one on the piece before.
#pragma once

#include <array>
#include <cstdint>

namespace brikx::engine {

struct Pace {
    int periodMs = 0;    // least time between two actions; 0: no limit (as many as wanted)
    int reactionMs = 0;  // from a piece's entry to the first action on it; at least periodMs

    bool unlimited() const { return periodMs <= 0; }
};

// How many actions the computer may take in each interval from now on: LEAD[0] for the
// interval it is in, then the rest of LEAD, then CYCLE over and over. A plan made on it never
// asks for more actions in an interval than its slots hold.
struct Schedule {
    static constexpr int kMaxLead = 48;
    static constexpr int kMaxCycle = 64;  // enough for periods of up to 640 ms in steps of 10
    static constexpr int kUnlimited = 1000;  // more than any piece can use before it lands

    std::array<std::uint16_t, kMaxLead> lead{};
    std::array<std::uint16_t, kMaxCycle> cycle{};
    int leadCount = 0;
    int cycleCount = 1;

    int positions() const { return leadCount + cycleCount; }
    // The schedule position of interval M from now; positions repeat once the lead is over.
    int position(int m) const { return m < leadCount ? m : leadCount + (m - leadCount) % cycleCount; }
    int next(int position) const
    {
        return position + 1 < leadCount + cycleCount ? position + 1 : leadCount;
    }
    int budget(int position) const { return position < leadCount ? lead[position] : cycle[position - leadCount]; }
};

// The action slots of interval M after a piece entered (M = 0 is the interval that begins with
// its entry; each lasts INTERVAL ms): how many, and the I-th one's time in ms from the
// interval's start, in increasing order.
int slotCount(const Pace& pace, int interval, int m);
int slotOffset(const Pace& pace, int interval, int m, int i);

// The budgets from interval M after the entry on, USED slots of interval M already gone. Where
// the intervals after the reaction hold one slot or more, each counts as the fewest any holds.
Schedule scheduleFrom(const Pace& pace, int interval, int m, int used);

}  // namespace brikx::engine
