// Where a falling piece can come to rest, and how: searches over the piece's poses through the
// rules' own actions (turn, right, left, down) at the computer's pace, the piece falling one
// row at every step between its actions. A turn that would put the piece on an occupied cell
// (the rules allow some) is never planned.
//
// search() finds every resting place. What a piece can still do depends on its pose, the
// actions left in its interval and the budgets of the intervals to come; of two arrivals at
// the same pose with the same intervals to come, the one with more actions left can do all the
// other can (the piece can always wait). A piece only ever goes down, so the search takes the
// rows from the top, and in each row the poses with the most actions left first, all columns
// of a row at once as bit masks: a few hundred machine operations find all the places.
//
// pathTo() then finds the way to one place that gets there soonest: interval by interval, the
// actions of an interval breadth first, so the piece is pushed down rather than left to fall
// whenever that is as good.
#pragma once

#include <array>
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

class Reach {
public:
    Reach();

    // Searches from the piece LETTER at START, with the budgets of SCHEDULE. Returns every pose
    // where the piece can lock (the step finds that it cannot fall), each set of cells once.
    const std::vector<PiecePose>& search(const PlanBoard& board, char letter, const PiecePose& start,
                                         const Schedule& schedule);
    const std::vector<PiecePose>& placements() const { return m_placements; }

    // The actions that bring the piece from START to lock at TARGET soonest, in order; empty
    // when TARGET cannot be reached (or is START itself).
    std::vector<PlannedAction> pathTo(const PlanBoard& board, char letter, const PiecePose& start,
                                      const Schedule& schedule, const PiecePose& target);

    // States the last search looked at, for the benchmark's curious.
    int visited() const { return m_visited; }

private:
    static constexpr int kPoses = 4 * PlanBoard::kRows * 12;
    static constexpr int kLayers = PlanBoard::kRows + 1;  // every step moves the piece a row down
    static int poseKey(const PiecePose& p) { return ((p.rotation - 1) * PlanBoard::kRows + p.y) * 12 + p.x; }

    // Where the piece LETTER fits on the board: bit x of fit[rotation - 1][y] is set when it
    // covers no occupied cell at origin (x, y).
    void fitPiece(const PlanBoard& board, char letter);
    bool fits(int x, int y, int rotation) const { return (m_fit[rotation - 1][y] >> x) & 1u; }
    bool canTurn(const PlanBoard& board, char letter, const PiecePose& p) const;
    void nextGeneration();
    // A state is known by its pose and the schedule position of the interval after its own.
    bool improve(int future, const PiecePose& pose, int left);
    void visitLayer(const PiecePose& pose, int layer, int future, int left, int from, std::int8_t move);

    std::array<std::array<std::uint32_t, PlanBoard::kRows + 1>, 4> m_fit{};
    std::vector<std::uint32_t> m_bestStamp;
    std::vector<std::int16_t> m_best;
    std::uint32_t m_generation = 0;
    std::vector<PiecePose> m_placements;
    // search(): the poses that arrived in a row, by the schedule position of the interval after
    // theirs ("future") and by actions left, as masks of columns per rotation.
    static constexpr int kMaxLeft = 63;
    struct Arrivals {
        int future = 0;
        int maxLeft = -1;
        std::array<std::array<std::uint32_t, 4>, kMaxLeft + 1> masks{};
    };
    Arrivals& arrivalsFor(std::vector<Arrivals>& row, int& used, int future);
    std::vector<Arrivals> m_row;
    std::vector<Arrivals> m_below;
    // pathTo(): per layer and pose, the state before and the move that led there.
    std::vector<std::int32_t> m_from;
    std::vector<std::int8_t> m_move;  // KeyAction, or -1 for a step's fall
    std::vector<std::int16_t> m_left;
    std::vector<int> m_layer;
    std::vector<int> m_nextLayer;
    int m_visited = 0;
};

// Poses with the same cells: the square in every rotation, the bar and the two skews in
// rotations 1 and 3, and 2 and 4.
bool sameCells(char letter, const PiecePose& a, const PiecePose& b);

}  // namespace brikx::engine
