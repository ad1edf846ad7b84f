// The replays of the high-score table's games, kept with the table: binary values of the subkey
// "Replays" below the scores' subkey (so the uninstaller's deletion of the settings key takes
// them along with the scores, and nothing of them lies in the install folder). A replay is
// named by its entry (a digest of the entry as stored), so it follows its entry up and down the
// table and goes when the entry drops out of it.
#pragma once

#include "game/rules/replay.h"
#include "game/store/highscores.h"

#include <optional>
#include <string>
#include <vector>

namespace brikx::scorereplays {

// The value name of ENTRY's replay.
std::string nameFor(const highscores::Entry& entry);

// Keeps BYTES as ENTRY's replay (nothing when they are larger than a replay file may be) and drops the replays of games no longer in TABLE. Throws
// ERegistryException "Failed to set data for '%s'" when it cannot write (the settings key
// missing included), like every write of the game.
void keep(const highscores::Entry& entry, const std::vector<unsigned char>& bytes,
          const std::vector<highscores::Entry>& table);

// Whether ENTRY has a replay kept of at most LARGEST bytes (by default the largest replay
// file); the value is not read. Never throws.
bool has(const highscores::Entry& entry, std::size_t largest = engine::kMaxReplayFileSize);

// ENTRY's replay, or nothing when none is kept, it cannot be read or it is larger than LARGEST
// (it is not read then). Never throws.
std::optional<std::vector<unsigned char>> find(const highscores::Entry& entry,
                                               std::size_t largest = engine::kMaxReplayFileSize);

}  // namespace brikx::scorereplays
