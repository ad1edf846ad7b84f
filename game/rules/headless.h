// Games with the computer played without a window, step by step, the time of each step and each
// action slot counted exactly: the tests, the benchmark and the weight tuner play them. The
// game's generator is seeded, so the same set-up always plays the same game.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "game/rules/game.h"
#include "game/rules/opponent.h"

namespace brikx::engine {

struct HeadlessSetup {
    std::uint64_t seed = 1;
    PlayStyle player1;
    std::optional<PlayStyle> player2;  // a match when set
    std::optional<Handicap> handicap;
    std::int64_t lineCap = 0;  // stop once a player has removed this many rows (0: never)
    std::int64_t stepCap = 0;  // stop after this many steps (0: never)
    // Hears every action the computer takes, with its time in ms since the start.
    std::function<void(std::int64_t ms, PlayerId who, KeyAction key)> onAction;
    // Hears of every piece that enters, with its time, and just before and after the
    // computer plans for it (for timing the plan).
    std::function<void(std::int64_t ms, PlayerId who)> onEntry;
    std::function<void(bool before)> onDecision;
};

struct HeadlessResult {
    std::int64_t steps = 0;
    std::int64_t ms = 0;
    std::array<std::int64_t, 2> lines{};
    std::array<std::int64_t, 2> score{};
    int level = 1;
    bool ended = false;                // a game over ended it (not a cap)
    std::optional<PlayerId> winner;    // in a match that ended
    std::uint64_t boardHash = 0;       // of both final wells, to compare two runs

    bool operator==(const HeadlessResult&) const = default;
};

HeadlessResult playHeadless(const HeadlessSetup& setup);

}  // namespace brikx::engine
