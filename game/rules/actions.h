// The action stream: every source of play turns what it sees into game actions for a player.
// The keyboard and the joysticks hand theirs to a sink (the game window's person, which the
// match session runs only for a slot a person holds); the computer and a replay act through
// the match session for the slot they hold (game/match); a network peer sends its well instead.
//
// A source that knows its actions in advance gives each before the step it belongs to
// (ScriptedActions: a scripted game in a test, and the shape of a replay's actions).
#pragma once

#include "game/rules/game.h"

#include <cstdint>
#include <cstddef>
#include <vector>

namespace brikx::engine {

// The most actions the game takes in one step, both players together: a hard drop, an instant
// auto-repeat and the computer at its fastest all fit, and a replay holds no more.
inline constexpr int kMaxActionsPerStep = 64;

struct GameAction {
    PlayerId player = PlayerId::One;
    KeyAction key = KeyAction::Turn;

    bool operator==(const GameAction&) const = default;
};

class ActionSink {
public:
    virtual ~ActionSink() = default;
    // Runs ACTION for its player now, whatever the game's state (as a key press does).
    virtual void act(const GameAction& action) = 0;
};

// A source that knows its actions in advance, each tied to the step it comes before: a
// scripted game in a test, and the shape of a replay. Steps count from 1, the first step after
// the start; actions of step 0 come right after the start.
class ScriptedActions {
public:
    struct Entry {
        std::int64_t step = 0;
        GameAction action;
    };

    // ENTRIES in the order they are to be given; their steps never decrease.
    explicit ScriptedActions(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    // Hands SINK, in order, every action not given yet whose step is at most STEP.
    void giveUntil(std::int64_t step, ActionSink& sink)
    {
        while (m_next < m_entries.size() && m_entries[m_next].step <= step)
            sink.act(m_entries[m_next++].action);
    }
    bool done() const { return m_next == m_entries.size(); }

private:
    std::vector<Entry> m_entries;
    std::size_t m_next = 0;
};

}  // namespace brikx::engine
