#include "game/rules/planner.h"

#include <algorithm>

#include "game/rules/playfield.h"

namespace brikx::engine {

namespace {

// Where every piece but a game's first enters.
constexpr PiecePose kEntry{5, 0, 1};

}  // namespace

double landingHeight(char letter, const PiecePose& pose)
{
    const int height = shapeMasks(letter, pose.rotation).height;
    return Playfield::kFloor - pose.y - (height - 1) / 2.0;
}

double Planner::placeValue(const PlanBoard& board, char letter, const PiecePose& pose, PlanBoard& after,
                           double* pieceTerms) const
{
    after = board;
    int eroded = 0;
    const int removed = after.place(letter, pose, &eroded);
    const Weights& w = m_options.weights;
    const double piece = w[0] * landingHeight(letter, pose) + w[1] * double(removed * eroded);
    if (pieceTerms)
        *pieceTerms = piece;
    if (after.gameOver())
        return kLost;
    return piece + weigh(w, wellFeatures(after));
}

const std::vector<RankedPlace>& Planner::rank(const PlanInput& input)
{
    m_input = input;
    const std::vector<PiecePose>& places = m_reach.search(input.board, input.letter, input.pose, input.schedule);
    m_ranked.clear();
    m_after.resize(places.size());
    std::vector<double> pieceTerms(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const double value = placeValue(input.board, input.letter, places[i], m_after[i], &pieceTerms[i]);
        m_ranked.push_back({places[i], value, int(i)});
    }
    auto better = [](const RankedPlace& a, const RankedPlace& b) { return a.value > b.value; };
    std::stable_sort(m_ranked.begin(), m_ranked.end(), better);
    if (!m_options.lookahead)
        return m_ranked;

    // The best few alone are weighed again with the next piece's best place after them; the
    // others keep their own value, below every place looked at twice.
    const int width = std::min<int>(m_options.lookaheadWidth, int(m_ranked.size()));
    PlanBoard final;
    for (int r = 0; r < width; ++r) {
        RankedPlace& place = m_ranked[r];
        if (place.value <= kLost)
            break;
        const PlanBoard& after = m_after[place.index];
        double best = kLost;
        for (const PiecePose& next : m_nextReach.search(after, input.nextLetter, kEntry, input.nextSchedule))
            best = std::max(best, placeValue(after, input.nextLetter, next, final, nullptr));
        // A place after which the next piece can only lose is still better than losing now.
        place.value = best <= kLost ? kLost / 2 + place.value : pieceTerms[place.index] + best;
    }
    for (int r = width; r < int(m_ranked.size()); ++r)
        m_ranked[r].value = std::min(m_ranked[r].value, kLost / 4) - 1;
    std::stable_sort(m_ranked.begin(), m_ranked.end(), better);
    return m_ranked;
}

std::vector<PlannedAction> Planner::actionsTo(const RankedPlace& place)
{
    return m_reach.pathTo(m_input.board, m_input.letter, m_input.pose, m_input.schedule, place.pose);
}

}  // namespace brikx::engine
