#include "game/match/referee.h"

#include <algorithm>

namespace brikx::engine {

void Referee::reset()
{
    m_joinerRubble = 0;
    m_joinerRemoved = false;
    m_over = false;
}

void Referee::joinerRemovedRows(int rows)
{
    if (rows <= 0)
        return;
    m_joinerRemoved = true;
    // Counted no further than a lie needs to show: hostStepped finds it.
    m_joinerRubble = std::min(m_joinerRubble + rubbleForRows(rows), 2 * kMaxRubbleOwed);
}

Referee::Decision Referee::joinerToppedOut()
{
    Decision d;
    if (m_over)
        return d;
    m_over = true;
    d.winner = PlayerId::One;
    return d;
}

Referee::Decision Referee::hostStepped(Game& game, int ownRows, bool hostTopped)
{
    Decision d;
    if (m_over)
        return d;
    // Rows both sides removed since the last step net out, as in one step on one machine: what
    // the host sends first pays off what it is owed, the rest goes to the joiner.
    const int delta = rubbleForRows(ownRows) - m_joinerRubble;
    m_joinerRubble = 0;
    if (!game.oweRubble(-delta)) {
        d.lied = true;
        return d;
    }
    if (game.rubbleBalance() > 0) {
        d.rubbleToJoiner = game.rubbleBalance();
        game.oweRubble(d.rubbleToJoiner);
    }

    const bool removed = ownRows > 0 || m_joinerRemoved;
    m_joinerRemoved = false;
    const Player& host = game.player(PlayerId::One);
    const std::int64_t allLines = host.lines + game.player(PlayerId::Two).lines;
    if (removed && levelRises(host.level, allLines, kMatchLinesPerLevel))
        d.level = host.level + 1;
    if (hostTopped) {
        // Had the joiner's stack reached the top first, the match would be over already.
        m_over = true;
        d.winner = PlayerId::Two;
    }
    return d;
}

}  // namespace brikx::engine
