#include "game/rules/opponent.h"

#include "game/rules/opponentweights.h"

namespace brikx::engine {

PlayStyle playStyle(Strength strength)
{
    PlayStyle style;
    style.weights = kOpponentWeights;
    switch (strength) {
    case Strength::Easy:
        // Two or three moves a second, a long look at each new piece, and now and then a
        // place a little off the best: a game a beginner can win.
        style.pace = {400, 700};
        style.worseChance = 0.25;
        style.worseRange = 4;
        break;
    case Strength::Normal:
        style.pace = {150, 300};
        style.worseChance = 0.05;
        style.worseRange = 3;
        break;
    case Strength::Hard:
        // 25 moves a second: at level 15 (20 ms a step) that is one move every other row, and
        // enough to keep going there for thousands of rows; at 20 moves a second it is not.
        style.pace = {40, 80};
        style.lookahead = true;
        break;
    }
    return style;
}

const char* strengthName(Strength strength)
{
    switch (strength) {
    case Strength::Easy: return "easy";
    case Strength::Normal: return "normal";
    case Strength::Hard: return "hard";
    }
    return "normal";
}

std::optional<Strength> strengthFromName(const std::string& name)
{
    for (Strength s : {Strength::Easy, Strength::Normal, Strength::Hard}) {
        if (name == strengthName(s))
            return s;
    }
    return std::nullopt;
}

ComputerPlayer::ComputerPlayer(const PlayStyle& style, PlayerId who, std::uint64_t seed)
    : m_style(style), m_who(who), m_random(seed), m_planner({style.weights, style.lookahead})
{
}

void ComputerPlayer::start(const Game& game)
{
    m_playing = game.running() && game.player(m_who).piece.present;
    m_sinceEntry = 0;
    if (m_playing)
        plan(game, 0, true);
}

void ComputerPlayer::afterStep(const Game& game)
{
    m_playing = game.running();
    if (!m_playing) {
        m_plan.clear();
        return;
    }
    // Every step moves the piece a row down, or lands it and brings the next one in at row 0.
    if (game.player(m_who).piece.y == 0) {
        m_sinceEntry = 0;
        plan(game, 0, true);
    } else {
        ++m_sinceEntry;
    }
}

int ComputerPlayer::slotCount(int interval) const
{
    return m_playing ? engine::slotCount(m_style.pace, interval, m_sinceEntry) : 0;
}

int ComputerPlayer::slotOffset(int interval, int slot) const
{
    return engine::slotOffset(m_style.pace, interval, m_sinceEntry, slot);
}

void ComputerPlayer::plan(const Game& game, int used, bool mayErr)
{
    ++m_plans;
    const Player& me = game.player(m_who);
    PlanInput input;
    input.board = PlanBoard(me.playfield);
    input.letter = me.piece.letter;
    input.pose = {me.piece.x, me.piece.y, me.piece.rotation};
    input.nextLetter = me.piece.nextLetter;
    input.schedule = scheduleFrom(m_style.pace, game.interval(), m_sinceEntry, used);
    input.nextSchedule = scheduleFrom(m_style.pace, game.interval(), 0, 0);
    const std::vector<RankedPlace>& ranked = m_planner.rank(input);

    std::size_t choice = 0;
    if (mayErr && m_style.worseChance > 0 && ranked.size() > 1) {
        // Drawn for every piece, taken or not, so that one choice never shifts the next.
        const bool err = m_random.uniform(1000) < int(m_style.worseChance * 1000);
        const int pick = 1 + m_random.uniform(std::max(1, m_style.worseRange));
        if (err && std::size_t(pick) < ranked.size() && ranked[pick].value > Planner::kLost)
            choice = std::size_t(pick);
    }
    m_plan = m_planner.actionsTo(ranked[choice]);
    for (PlannedAction& a : m_plan)
        a.interval += m_sinceEntry;
    m_next = 0;
}

std::optional<KeyAction> ComputerPlayer::act(const Game& game, int slot)
{
    if (!m_playing || !game.running())
        return std::nullopt;
    const PieceState& piece = game.player(m_who).piece;
    const PiecePose now{piece.x, piece.y, piece.rotation};
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_next >= m_plan.size())
            return std::nullopt;
        const PlannedAction& a = m_plan[m_next];
        if (a.interval > m_sinceEntry)
            return std::nullopt;
        if (a.interval == m_sinceEntry && a.before == now) {
            ++m_next;
            return a.key;
        }
        // Late, or the piece is elsewhere: plan again from here, with this slot still to use.
        plan(game, slot, false);
    }
    return std::nullopt;
}

}  // namespace brikx::engine
