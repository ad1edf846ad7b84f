// A recorded game and its file. Every game the window plays is recorded as where its pieces
// came from (the window's generator: the seed it was given and how many of its draws came
// before the start), who played, the handicap, and the action stream with the step each
// action fell in. Played back from the same place with the same actions at the same steps,
// the rules give the same pieces, the same end and the same score.
//
// The file, version 1. All numbers little-endian; offsets in bytes.
//
//   offset  size  field
//        0     8  magic "BRIKXRPL"
//        8     2  version: 1
//       10     1  flags: bit 0 a two-player game, bit 1 a handicap start; other bits 0
//       11     1  who played: 0 people, 1 a person against the computer, 2 the computer
//                 alone, 3 a network match (both sides' streams as they arrived)
//       12     8  the generator's seed
//       20     8  the generator's draws before the start: at most 100,000,000
//       28     1  handicap starting level: 1 to 14 (1 without a handicap)
//       29     1  handicap rubble rows: 0 to 19 (0 without a handicap)
//       30     8  steps the game ran: at most 100,000,000
//       38     8  player 1's final score, signed
//       46     8  player 2's final score, signed
//       54     4  number of actions N: at most 10,000,000
//       58   5*N  the actions, in the order they were given:
//                   4  the step it fell in: the steps run before it (0: right after the
//                      start); never less than the one before, never more than the steps
//                   1  bit 7 the player (0: player 1), bits 0-2 the action (0 turn, 1 right,
//                      2 left, 3 down, 4 turn the other way, 5 hard drop), bits 3-6 zero
//   58+5*N     4  CRC-32 (IEEE, as zlib's crc32) of every byte before it
//
// Nothing may follow. A reader refuses anything else with a message naming what is wrong.
#pragma once

#include "game/rules/actions.h"
#include "game/rules/handicap.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brikx::engine {

enum class ReplayPlayers : std::uint8_t { People = 0, AgainstComputer = 1, ComputerAlone = 2, Network = 3 };

struct Replay {
    std::uint64_t seed = 0;
    std::uint64_t drawsBefore = 0;
    bool twoPlayers = false;
    ReplayPlayers players = ReplayPlayers::People;
    std::optional<Handicap> handicap;
    std::int64_t steps = 0;
    std::int64_t score[2] = {0, 0};
    std::vector<ScriptedActions::Entry> actions;

    bool operator==(const Replay& other) const;
};

inline constexpr std::uint16_t kReplayVersion = 1;
inline constexpr std::uint64_t kMaxReplayDraws = 100'000'000;
inline constexpr std::int64_t kMaxReplaySteps = 100'000'000;
inline constexpr std::uint32_t kMaxReplayActions = 10'000'000;
inline constexpr std::size_t kReplayHeaderSize = 58;

// The file's bytes for REPLAY. Actions out of the file's ranges are never written: the replay
// must come from a recorder (steps in order, at most the game's steps).
std::vector<unsigned char> writeReplay(const Replay& replay);

// Reads a replay file. On any fault gives nothing and sets ERROR to a sentence for the player
// ("This is not a Brikx replay.", "The replay is damaged: ..."). Never reads outside BYTES,
// never throws, never allocates more than the file's size allows.
std::optional<Replay> readReplay(std::span<const unsigned char> bytes, std::string& error);

// CRC-32 as zlib computes it.
std::uint32_t crc32(std::span<const unsigned char> bytes);

}  // namespace brikx::engine
