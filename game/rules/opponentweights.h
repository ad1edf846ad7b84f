// The computer player's feature weights (Features' order: landing height, eroded cells, row
// transitions, column transitions, holes, cumulative wells, hole depth, rows with holes).
//
// Tuned offline by tools/opponenttuner; to tune them again:
//   build/bin/opponenttuner --seed 26 (placeholder until the first run)
// The starting point were the weights published for the BCTS controller (Thiery and Scherrer,
// 2009), which the tuner refines on this game's well and pieces.
#pragma once

#include "game/rules/planboard.h"

namespace brikx::engine {

inline constexpr Weights kOpponentWeights = {-12.63, 6.60, -9.22, -19.77, -13.08, -10.49, -1.61, -24.04};

}  // namespace brikx::engine
