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
// Nothing may follow. A reader refuses anything else with a message naming what is wrong,
// among it more than kMaxActionsPerStep actions in one step, which no person or computer gives
// (the game window takes no more in a step either).
//
// Version 2 (what is written now) is version 1 with 2 in the version field and, between the
// actions and the CRC, what arrived from the other machine of a network match. Only frames that
// change the match are kept (the other's piece, well, counters, rubble, level, topped, pause,
// continue, game over, leave), never heartbeats; a connection lost during the match is kept as
// the Leave it amounts to.
//
//   58+5*N     1  this machine's side of a network match: 0 host, 1 joiner (0 otherwise)
//   59+5*N     4  number of frames M: at most 2,000,000 (0 unless a network match)
//   63+5*N   ...  the frames, in the order they arrived, each:
//                   4  the step it arrived in: the steps this machine had run when it came;
//                      never less than the one before, never more than the steps
//                   4  the actions given before it arrived: never less than the one before,
//                      never more than N, and agreeing with the actions' own steps
//                   1  length L: 1 to 64
//                   L  the frame as it travelled, without its length: type, then body
//                      (game/net/protocol.h; checked when the replay is played)
//   then           4  CRC-32 of every byte before it
#pragma once

#include "game/rules/actions.h"
#include "game/rules/handicap.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brikx::engine {

enum class ReplayPlayers : std::uint8_t { People = 0, AgainstComputer = 1, ComputerAlone = 2, Network = 3 };

// What arrived from the other machine of a network match, kept as the file keeps it (step,
// actions before, length, bytes, one after another), so that a replay read from a file holds
// its frames in no more room than the file did.
class ReplayFrames {
public:
    struct Frame {
        std::int64_t step = 0;
        std::uint32_t actionsBefore = 0;
        std::span<const unsigned char> bytes;  // into the frames: valid while they are unchanged
    };

    // Adds a frame of 1 to kMaxReplayFrameSize BYTES; the caller keeps the file's order rules.
    void push(std::int64_t step, std::uint32_t actionsBefore, std::span<const unsigned char> bytes);
    void push(std::int64_t step, std::uint32_t actionsBefore, std::initializer_list<unsigned char> bytes)
    {
        push(step, actionsBefore, std::span<const unsigned char>(bytes.begin(), bytes.size()));
    }
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    void clear() { m_records.clear(); m_count = 0; m_last = {}; }
    // The last frame pushed (only when not empty).
    Frame back() const { return frameAt(m_last); }
    // The records as the file has them, and frames taken from such records (readReplay).
    const std::vector<unsigned char>& records() const { return m_records; }
    void adopt(std::vector<unsigned char> records, std::size_t count);

    // Walks the frames in order.
    class Walk {
    public:
        explicit Walk(const ReplayFrames& frames) : m_frames(&frames) {}
        bool done() const { return m_at >= m_frames->m_records.size(); }
        Frame frame() const { return m_frames->frameAt(m_at); }
        void next() { m_at += 9 + m_frames->m_records[m_at + 8]; }

    private:
        const ReplayFrames* m_frames;
        std::size_t m_at = 0;
    };

    bool operator==(const ReplayFrames& o) const { return m_count == o.m_count && m_records == o.m_records; }

private:
    Frame frameAt(std::size_t at) const;

    std::vector<unsigned char> m_records;
    std::size_t m_count = 0;
    std::size_t m_last = 0;
};

struct Replay {
    std::uint64_t seed = 0;
    std::uint64_t drawsBefore = 0;
    bool twoPlayers = false;
    ReplayPlayers players = ReplayPlayers::People;
    std::optional<Handicap> handicap;
    std::int64_t steps = 0;
    std::int64_t score[2] = {0, 0};
    std::vector<ScriptedActions::Entry> actions;
    // A network match: this machine's side (0 host, 1 joiner) and what arrived from the other.
    std::uint8_t side = 0;
    ReplayFrames frames;

    bool operator==(const Replay& other) const;
};

inline constexpr std::uint16_t kReplayVersion = 2;
inline constexpr int kMaxReplayActionsPerStep = kMaxActionsPerStep;
inline constexpr std::uint64_t kMaxReplayDraws = 100'000'000;
inline constexpr std::int64_t kMaxReplaySteps = 100'000'000;
inline constexpr std::uint32_t kMaxReplayActions = 10'000'000;
inline constexpr std::size_t kReplayHeaderSize = 58;
inline constexpr std::uint32_t kMaxReplayFrames = 2'000'000;
inline constexpr std::size_t kMaxReplayFrameSize = 64;
// The largest file a reader takes: the most actions and the most frames of the longest size.
inline constexpr std::size_t kMaxReplayFileSize = kReplayHeaderSize + std::size_t(kMaxReplayActions) * 5 + 5
                                                  + std::size_t(kMaxReplayFrames) * (9 + kMaxReplayFrameSize) + 4;

// The file's bytes for REPLAY. Actions out of the file's ranges are never written: the replay
// must come from a recorder (steps in order, at most the game's steps).
std::vector<unsigned char> writeReplay(const Replay& replay);

// Reads a replay file, version 1 or 2. On any fault gives nothing and sets ERROR to a sentence for the player
// ("This is not a Brikx replay.", "The replay is damaged: ..."). Never reads outside BYTES,
// never throws. Every field is checked on BYTES before anything is allocated, and what is
// allocated is at most 16 bytes for each 5-byte action and the network section's own size:
// never more than four times the file's size, and nothing for a file it refuses.
std::optional<Replay> readReplay(std::span<const unsigned char> bytes, std::string& error);

// CRC-32 as zlib computes it.
std::uint32_t crc32(std::span<const unsigned char> bytes);

}  // namespace brikx::engine
