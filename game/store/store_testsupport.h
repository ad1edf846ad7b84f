// Test support for what the game keeps beside its settings: the Extras subkey's values, the
// feel choices, the high-score table and its replays, read and written behind the game's back
// (the windows themselves reach them only through the game model).
#pragma once

#include "game/store/extras.h"
#include "game/store/feel.h"
#include "game/store/highscores.h"
#include "game/store/scorereplays.h"
#include "game/store/settings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace brikx::test {

inline std::string extrasValue(const char* name) { return extras::read(name); }
inline void setExtrasValue(const char* name, const std::string& value) { extras::write(name, value); }
// A value of the settings key itself ("" when missing).
inline std::string settingValue(const char* name) { return readSetting(name); }

inline FeelChoices storedFeel() { return feel::load(); }
inline void storeFeel(const FeelChoices& choices) { feel::save(choices); }

inline std::vector<highscores::Entry> storedScores() { return highscores::load(); }
inline void storeScores(const std::vector<highscores::Entry>& table) { highscores::save(table); }
inline std::optional<std::vector<unsigned char>> storedScoreReplay(
    const highscores::Entry& entry, std::size_t largest = engine::kMaxReplayFileSize)
{
    return scorereplays::find(entry, largest);
}
inline bool hasStoredScoreReplay(const highscores::Entry& entry, std::size_t largest = engine::kMaxReplayFileSize)
{
    return scorereplays::has(entry, largest);
}
// The name of the registry value that keeps ENTRY's replay.
inline std::string storedScoreReplayName(const highscores::Entry& entry) { return scorereplays::nameFor(entry); }
inline void storeScoreReplay(const highscores::Entry& entry, const std::vector<unsigned char>& bytes,
                             const std::vector<highscores::Entry>& table)
{
    scorereplays::keep(entry, bytes, table);
}

}  // namespace brikx::test
