// The computer player's choice of where the falling piece goes. For every place the piece can
// reach at its pace (reach.h) it weighs the well the piece would leave (planboard.h); looking
// ahead, it also lets the next piece, the one in the preview, take its best place on that well
// and weighs the well after both. The best place wins, and the actions to it are the plan.
#pragma once

#include <cstdint>
#include <vector>

#include "game/rules/planboard.h"
#include "game/rules/reach.h"

namespace brikx::engine {

struct PlannerOptions {
    Weights weights{};
    bool lookahead = false;   // weigh each place with the next piece's best place after it
    int lookaheadWidth = 10;  // how many of the best places alone are weighed with the next piece
};

// What the planner knows of the moment: the well, the falling piece and where it is, the next
// letter, and the computer's budgets from now on for this piece and for the next one.
struct PlanInput {
    PlanBoard board;
    char letter = 'a';
    PiecePose pose;
    char nextLetter = 'a';
    Schedule schedule;
    Schedule nextSchedule;
};

struct RankedPlace {
    PiecePose pose;
    double value = 0;
    int index = 0;  // in the search's placements, and in the wells they leave
};

class Planner {
public:
    static constexpr double kLost = -1e12;  // a place that ends the game at the next step

    explicit Planner(PlannerOptions options) : m_options(options) {}

    // Every place the piece can reach, best first. Never empty: a piece that cannot move at
    // all still locks where it is.
    const std::vector<RankedPlace>& rank(const PlanInput& input);
    // The actions to a place of the last rank(), in order, the soonest way there.
    std::vector<PlannedAction> actionsTo(const RankedPlace& place);

    const PlannerOptions& options() const { return m_options; }
    void setWeights(const Weights& weights) { m_options.weights = weights; }

private:
    // What locking LETTER at POSE on BOARD is worth, with the well it leaves in AFTER.
    double placeValue(const PlanBoard& board, char letter, const PiecePose& pose, PlanBoard& after,
                      double* pieceTerms) const;

    PlannerOptions m_options;
    PlanInput m_input;
    Reach m_reach;
    Reach m_nextReach;
    std::vector<RankedPlace> m_ranked;
    std::vector<PlanBoard> m_after;
};

// Rest height of a piece: how high its middle lies above the floor.
double landingHeight(char letter, const PiecePose& pose);

}  // namespace brikx::engine
