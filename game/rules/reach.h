// Where a falling piece can come to rest, and how: a search over the piece's poses through the
// rules' own actions (turn, right, left, down) at the computer's pace, the piece falling one
// row at every step between its actions. It runs interval by interval, so each resting place is
// found first by the way that gets there soonest. A pose reached again at the same place of the
// schedule with no more actions left than before is not searched again: the earlier arrival
// can do all the later one can. A turn that would put the piece on an occupied cell (the
// rules allow some) is never planned.
#pragma once

#include <cstdint>
#include <vector>

#include "game/rules/game.h"
#include "game/rules/pace.h"
#include "game/rules/planboard.h"

namespace brikx::engine {

// One action of a plan: taken in the INTERVAL-th interval from the plan's start (0: the one it
// starts in), with the piece at BEFORE.
struct PlannedAction {
    int interval = 0;
    KeyAction key = KeyAction::Down;
    PiecePose before;
};

// A pose where the piece locks: the step finds that it cannot fall.
struct Placement {
    PiecePose pose;
    int state = 0;  // the search state it locks from (layer and pose), for the actions to it
};

class Reach {
public:
    Reach();

    // Searches from the piece LETTER at START, with the budgets of SCHEDULE. Afterwards
    // placements() holds every pose where it can lock, each cell set once.
    void search(const PlanBoard& board, char letter, const PiecePose& start, const Schedule& schedule);

    const std::vector<Placement>& placements() const { return m_placements; }
    // The actions that bring the piece from the start to PLACEMENT, in order.
    std::vector<PlannedAction> actionsTo(const Placement& placement) const;
    // States the last search visited, for the benchmark's curious.
    int visited() const { return m_visited; }

private:
    static constexpr int kPoses = 4 * PlanBoard::kRows * 12;
    static constexpr int kLayers = PlanBoard::kRows + 1;  // every step moves the piece a row down
    static int poseKey(const PiecePose& p) { return ((p.rotation - 1) * PlanBoard::kRows + p.y) * 12 + p.x; }
    void visit(const PiecePose& pose, int layer, int position, int left, int from, std::int8_t move);

    // Per layer and pose: the state before and the move that led there.
    std::vector<std::int32_t> m_from;
    std::vector<std::int8_t> m_move;  // KeyAction, or -1 for a step's fall
    std::vector<std::int16_t> m_left;
    // Per schedule position and pose: the most actions left seen there, when stamped.
    std::vector<std::uint32_t> m_bestStamp;
    std::vector<std::int16_t> m_best;
    std::vector<int> m_layer;
    std::vector<int> m_nextLayer;
    std::vector<std::uint32_t> m_placed;
    std::vector<Placement> m_placements;
    std::uint32_t m_generation = 0;
    int m_visited = 0;
};

}  // namespace brikx::engine
