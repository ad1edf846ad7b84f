// The host's referee of a network match: the decisions that need both wells, made once, on the
// host (player 1 of the match), by the rules' own rules (game/rules/game.h): the shared level
// and its interval, the rubble balance (rows both sides sent within one step of the host's net
// out, as in one step on one machine), and the winner (the first stack at the top loses; when
// both reach it within one host step, the host wins, as player 1 does on one machine). It is
// fed the joiner's news as typed messages (game/net decodes them) and the host's own steps, and
// says what follows; it sends nothing itself.
#pragma once

#include "game/rules/game.h"

#include <cstdint>
#include <optional>

namespace brikx::engine {

class Referee {
public:
    struct Decision {
        int rubbleToJoiner = 0;          // rows now owed to the joiner, to send it
        std::optional<int> level;        // the shared level rose to this
        std::optional<PlayerId> winner;  // the match is over: PlayerId::One is the host
        // The joiner said it removed more rows than any match can owe for: nothing else is
        // decided, and the match is for its host to close.
        bool lied = false;
    };

    // A new match.
    void reset();
    // The joiner's well says it removed ROWS rows in one of its steps.
    void joinerRemovedRows(int rows);
    // The joiner's stack reached the top: the host wins, unless the match was already over.
    Decision joinerToppedOut();
    // The host's step ended: GAME is the host's (player 2 the joiner's picture, whose lines its
    // counters gave), OWNROWS the rows the host removed in it, HOSTTOPPED whether its stack
    // reached the top. Nets the rubble into GAME's balance (what the host is owed stays there,
    // received at its landing) and applies the level rule; the caller sets the level it gives.
    Decision hostStepped(Game& game, int ownRows, bool hostTopped);
    bool over() const { return m_over; }

private:
    int m_joinerRubble = 0;        // rubble the joiner sent since the host's last step
    bool m_joinerRemoved = false;  // the joiner removed rows since the host's last step
    bool m_over = false;
};

}  // namespace brikx::engine
