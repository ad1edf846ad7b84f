// The computer player: plays one player's side through the same actions a person's keys give,
// at the pace of its strength. When a piece enters it waits its reaction time, plans where the
// piece goes (planner.h) and then takes the plan's actions in its action slots (pace.h), one a
// slot at most, so it never moves a piece faster than its pace. Should the piece not be where
// the plan expects it when a slot comes (a slot came late), it plans again from where the piece
// is. Its only chance is its own seeded generator, for its worse choices; the game's
// generator is never touched, so a seeded game with the computer plays the same every time.
//
// A driver gives it the game: start() when a game starts, afterStep() after every step, and
// at each of its slots (slotCount() of them in the current interval, slotOffset() ms after the
// interval began) act(), whose action, if any, the driver hands to the game's action sink.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/game.h"
#include "game/rules/pace.h"
#include "game/rules/planner.h"
#include "game/rules/randomsource.h"

namespace brikx::engine {

enum class Strength { Easy, Normal, Hard };

// What makes a strength.
struct PlayStyle {
    Pace pace;
    bool lookahead = false;     // weighs each place with the next piece's best place after it
    double worseChance = 0;     // chance, at each piece, of taking a worse place than the best
    int worseRange = 1;         // a worse place is one of the next this many after the best
    Weights weights{};
};

// The three strengths, with the committed weights. Their reaction time is never shorter than
// their period, so neither is their first action on a piece after the last one on the piece
// before.
PlayStyle playStyle(Strength strength);
// "easy", "normal", "hard"; and back (nullopt for any other text).
const char* strengthName(Strength strength);
std::optional<Strength> strengthFromName(const std::string& name);

class ComputerPlayer {
public:
    ComputerPlayer(const PlayStyle& style, PlayerId who, std::uint64_t seed);

    PlayerId player() const { return m_who; }
    const PlayStyle& style() const { return m_style; }

    // A game started (its first piece has entered) or stepped. A new piece is planned for here.
    void start(const Game& game);
    void afterStep(const Game& game);

    // The slots of the interval the game is in now, for the current step interval.
    int slotCount(int interval) const;
    int slotOffset(int interval, int slot) const;
    // Slot SLOT of the current interval: the action to take now, if any.
    std::optional<KeyAction> act(const Game& game, int slot);

    // How many plans it made (each piece one, and one more for each slot that came late).
    std::int64_t plans() const { return m_plans; }

private:
    void plan(const Game& game, int used, bool mayErr);

    PlayStyle m_style;
    PlayerId m_who;
    GameRandom m_random;
    Planner m_planner;
    std::vector<PlannedAction> m_plan;
    std::size_t m_next = 0;
    int m_sinceEntry = 0;  // steps since the current piece entered
    bool m_playing = false;
    std::int64_t m_plans = 0;
};

}  // namespace brikx::engine
