// The sound effects, each a recipe for the synthesiser.
#pragma once

#include "tools/soundmaker/synth.h"

namespace brikx::sound {

// The row-clear sound: a bright rising run of four notes over a sweep of air, about half a
// second.
Buffer rowClear();

// The installer's button click: a short dry tick with a little body, under a tenth of a
// second.
Buffer click();

}  // namespace brikx::sound
