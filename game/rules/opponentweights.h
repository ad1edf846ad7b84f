// The computer player's feature weights (Features' order: landing height, eroded cells, row
// transitions, column transitions, holes, cumulative wells, hole depth, rows with holes).
//
// Tuned offline by tools/opponenttuner (cross-entropy method over seeded headless games), from
// the weights published for the BCTS controller (Thiery and Scherrer, 2009) as the first mean:
//   build/bin/opponenttuner --seed 26 --generations 8 --candidates 16 --games 8 --cap 1000 --level 14 --rubble 8
// (about a minute of one core). On 30 other seeds of the tuner's task the result plays as well as
// its starting point (mean 168 lines against 173, median 165 against 166): within the noise of so
// short a run. A longer run (more games a candidate) is the way to better weights.
#pragma once

#include "game/rules/planboard.h"

namespace brikx::engine {

inline constexpr Weights kOpponentWeights = {-16.73, 10.14, -21.51, -33.21, -11.49, -10.10, -0.03, -40.41};

}  // namespace brikx::engine
