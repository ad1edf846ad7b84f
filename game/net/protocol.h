// The network match protocol: what two copies of the game say to each other over one TCP
// connection while they play a match, and the datagrams that find a match on the local network.
// Plain C++: no sockets here, only bytes in and out, so the reader can be fuzzed and tested
// without a network.
//
// Roles. The host listens and is player 1 of the match; the joiner connects and is player 2.
// Each machine runs its own well and is the only authority for it: the other well is drawn from
// the changes that arrive. What a single machine decides for both players has one owner, the
// host: the shared level and step interval, the rubble balance (rows that both send in the same
// host step net out), and the winner (the first stack to reach the top loses; when both reach it
// within one host step the host wins, as player 1 does on one machine).
//
// Stream. Both directions carry frames, one after another, with no header or filler:
//   length   2 bytes, little-endian: the bytes that follow (type and body), 1 to kMaxFrame
//   type     1 byte, one of MessageType
//   body     exactly the size its type gives below; every multi-byte number little-endian
// A frame of an unknown type, of the wrong body size, or with a field out of its range is
// malformed and ends the match. Nothing in a frame names a file, a path or a command, and no
// text travels: what either side shows it words itself.
//
// Bodies (offset: size field):
//   Hello (0x01), 14 bytes, each side's first frame:
//     0: 4 magic "BRKX"      4: 2 version (kProtocolVersion)
//     6: 1 well columns (10) 7: 1 well rows (20)    8: 1 lines a level in a match (20)
//     9: 2 first interval, ms (1000)                11: 1 ms less a level (70)
//     12: 1 highest level (15)                      13: 1 role (0 host, 1 joiner)
//   Refuse (0x02), 3 bytes: 0: 1 reason (1 version, 2 rules, 3 busy), 1: 2 the refuser's version.
//     Sent instead of going on; the sender then closes.
//   Start (0x03), 19 bytes, host to joiner, once, after both Hellos:
//     0: 8 seed of the host's well   8: 8 seed of the joiner's well
//     16: 1 handicap (0 none, 1 on)  17: 1 starting level (1 to 14)  18: 1 rubble rows (0 to 19)
//   Piece (0x10), 5 bytes: the sender's falling piece after a move, a turn, a fall or a landing.
//     0: 1 origin column (0 to 11)   1: 1 origin row (0 to 21)   2: 1 rotation (1 to 4)
//     3: 1 letter ('a' to 'g')       4: 1 next letter ('a' to 'g')
//   Well (0x11), 45 bytes: the sender's landed cells after a landing, rubble or removed rows.
//     0: 1 flags (bit 0 landed, bit 1 rows removed, bit 2 rubble received; others 0)
//     1: 1 rows removed in that step (0 to 4)    2: 1 rubble rows received (0 to 255)
//     3: 42 rows 0 to 20, 2 bytes each: bit i set when column i + 1 is occupied (bits 10 to 15 0)
//   Counters (0x12), 9 bytes: 0: 4 score, 4: 4 lines, 8: 1 level (1 to 15).
//   Rubble (0x13), 1 byte, host to joiner: rows owed to the joiner (1 to 255), taken at its next
//     landing.
//   Level (0x14), 3 bytes, host to joiner: 0: 1 level (1 to 15), 1: 2 step interval, ms (20 to 1000).
//   Topped (0x15), 0 bytes, joiner to host: the joiner's stack reached the top.
//   Pause (0x20), Continue (0x21), 0 bytes: either side pauses or continues the match.
//   GameOver (0x22), 2 bytes, host to joiner: 0: 1 winner (0 host, 1 joiner), 1: 1 how (0 a stack
//     reached the top, 1 the other side left). The host closes after it (see Closing).
//   Leave (0x23), 0 bytes: the sender stops the match; the other side wins by forfeit.
//   Heartbeat (0x30), 0 bytes: sent every kHeartbeatMs by both sides at any time.
//
// Order (Conversation checks what the other side sends): Hello first and once; Refuse only
// before Start; Start only from the host, once, after Hello; the game frames only after Start;
// Rubble, Level and GameOver only from the host, Topped only from the joiner; nothing after
// Leave or GameOver but heartbeats. A frame out of this order ends the match.
//
// A person pauses and continues at most a few times a second: more than kMaxPauseChanges Pause
// and Continue frames within kPauseWindowMs are malformed and end the match.
//
// Closing (version 2). The side that hears Leave or GameOver ends its game and closes. The side
// that sent one reads on until that close (2 seconds at most): the frames the other side sent
// before it heard of the end still arrive, and its last Piece, Well and Counters still count,
// so both screens end on the same counters. A side that stops hearing the other (a closed or
// silent connection) cannot tell who failed: the match ends with no winner.
//
// Discovery, UDP on kDiscoveryPort: a joiner looking for matches sends a Query datagram; every
// host that listens answers the sender with an Announce datagram that echoes the query's nonce.
// The joiner takes only answers to a nonce it sent, and no answer is larger than its query, so
// a forged source address gains nothing by it.
//   Query, 52 bytes:   0: 8 magic "BRKXFIND"   8: 2 version   10: 8 nonce
//     18: 34 zero bytes, so that the query is as long as the longest answer
//   Announce, 20 to 52 bytes: 0: 8 magic "BRKXHOST"   8: 2 version   10: 2 the host's TCP port
//     12: 8 the query's nonce   20: the host's name, 0 to 32 bytes of printable ASCII (0x20 to 0x7E)
// Version 1 had no nonce and no padding (a query of 10 bytes, an answer of 12 to 44).
#pragma once

#include "game/rules/game.h"
#include "game/rules/playfield.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace brikx::net {

inline constexpr std::uint16_t kProtocolVersion = 2;
inline constexpr std::uint16_t kDefaultPort = 24680;
inline constexpr std::uint16_t kDiscoveryPort = 24681;
inline constexpr std::size_t kMaxFrame = 64;             // type and body of the longest frame
inline constexpr std::size_t kMaxBuffered = 64 * 1024;   // bytes held for one connection, either way
inline constexpr int kHeartbeatMs = 1000;
inline constexpr int kSilenceMs = 4000;                  // no byte for this long: the other side is gone
// The longest a side that said the end waits for the other side's last frames: well inside the
// silence that would end the connection, and longer than any frame takes to cross.
inline constexpr int kDrainMs = 2000;
inline constexpr std::size_t kMaxHostName = 32;
inline constexpr int kHelloDeadlineMs = 3000;            // from the connection to the other's hello
inline constexpr int kMaxPauseChanges = 8;
inline constexpr int kPauseWindowMs = 2000;
inline constexpr std::size_t kQuerySize = 52;
inline constexpr std::size_t kMaxAnnounceSize = 20 + kMaxHostName;
static_assert(kMaxAnnounceSize <= kQuerySize);

enum class Role : std::uint8_t { Host = 0, Joiner = 1 };

enum class MessageType : std::uint8_t {
    Hello = 0x01,
    Refuse = 0x02,
    Start = 0x03,
    Piece = 0x10,
    Well = 0x11,
    Counters = 0x12,
    Rubble = 0x13,
    Level = 0x14,
    Topped = 0x15,
    Pause = 0x20,
    Continue = 0x21,
    GameOver = 0x22,
    Leave = 0x23,
    Heartbeat = 0x30,
};

// The rules both sides must share for a match to be fair: by default this build's own
// (game/rules), so that a change to a rule is a change to the hello.
struct Rules {
    std::uint8_t columns = engine::Playfield::kLastColumn - engine::Playfield::kFirstColumn + 1;
    std::uint8_t rows = engine::Playfield::kLastRow;
    std::uint8_t linesPerLevel = engine::kMatchLinesPerLevel;
    std::uint16_t firstInterval = engine::kFirstInterval;
    std::uint8_t intervalPerLevel = engine::kIntervalPerLevel;
    std::uint8_t maxLevel = engine::kMaxLevel;
    bool operator==(const Rules&) const = default;
};

struct Hello {
    std::uint16_t version = kProtocolVersion;
    Rules rules;
    Role role = Role::Host;
    bool operator==(const Hello&) const = default;
};

enum class RefuseReason : std::uint8_t { Version = 1, Rules = 2, Busy = 3 };

struct Refuse {
    RefuseReason reason = RefuseReason::Version;
    std::uint16_t version = kProtocolVersion;
    bool operator==(const Refuse&) const = default;
};

struct Start {
    std::uint64_t hostSeed = 0;
    std::uint64_t joinerSeed = 0;
    bool handicap = false;
    std::uint8_t level = 1;
    std::uint8_t lines = 0;
    bool operator==(const Start&) const = default;
};

struct Piece {
    std::uint8_t x = 5;
    std::uint8_t y = 0;
    std::uint8_t rotation = 1;
    char letter = 'a';
    char next = 'a';
    bool operator==(const Piece&) const = default;
};

struct Well {
    static constexpr std::uint8_t kLanded = 1, kRowsRemoved = 2, kRubbleReceived = 4;
    std::uint8_t flags = 0;
    std::uint8_t rowsRemoved = 0;
    std::uint8_t rubbleReceived = 0;
    std::array<std::uint16_t, 21> rows{};  // row 0 (entry) to row 20 (bottom)
    bool operator==(const Well&) const = default;
};

struct Counters {
    std::uint32_t score = 0;
    std::uint32_t lines = 0;
    std::uint8_t level = 1;
    bool operator==(const Counters&) const = default;
};

struct Rubble {
    std::uint8_t rows = 1;
    bool operator==(const Rubble&) const = default;
};

struct Level {
    std::uint8_t level = 1;
    std::uint16_t interval = 1000;
    bool operator==(const Level&) const = default;
};

struct Topped { bool operator==(const Topped&) const = default; };
struct Pause { bool operator==(const Pause&) const = default; };
struct Continue { bool operator==(const Continue&) const = default; };

enum class Ending : std::uint8_t { Topped = 0, Left = 1 };

struct GameOver {
    Role winner = Role::Host;
    Ending how = Ending::Topped;
    bool operator==(const GameOver&) const = default;
};

struct Leave { bool operator==(const Leave&) const = default; };
struct Heartbeat { bool operator==(const Heartbeat&) const = default; };

using Message = std::variant<Hello, Refuse, Start, Piece, Well, Counters, Rubble, Level, Topped, Pause,
                             Continue, GameOver, Leave, Heartbeat>;

MessageType typeOf(const Message& message);

// The frame of MESSAGE, length first. Never throws except for lack of memory; a field out of its
// range is written as it is (the reader on the other side refuses it).
std::string encode(const Message& message);

// Takes the bytes of one direction of a connection as they arrive and gives back whole messages.
// It holds at most one unfinished frame (kMaxFrame + 2 bytes), so memory stays bounded whatever
// arrives. After the first malformed frame it stays failed and gives nothing more.
class FrameReader {
public:
    enum class Status { Ok, Malformed };

    // Appends BYTES; returns Malformed as soon as a length is out of range.
    Status feed(std::string_view bytes);
    // The next whole message, or nothing when none is complete yet or the reader failed (a frame
    // that is malformed sets failed()).
    std::optional<Message> next();
    bool failed() const { return m_failed; }
    // Why the reader failed, in words for a log or a test; empty while it has not.
    const std::string& error() const { return m_error; }
    std::size_t buffered() const { return m_buffer.size(); }

private:
    std::optional<Message> fail(const char* why);

    std::string m_buffer;
    bool m_failed = false;
    std::string m_error;
};

// The body of a frame, type first (without the length), read into a message; nothing when it is
// malformed, with WHY set to the reason.
std::optional<Message> decodeBody(std::string_view typeAndBody, std::string* why = nullptr);

// Checks the order of what the other side sends. Made for the side that reads: a host checks
// what its joiner sends and the other way round.
class Conversation {
public:
    explicit Conversation(Role self) : m_self(self) {}

    // Whether MESSAGE may come now; a message refused leaves the state as it was, and the reason
    // is kept in error().
    bool accept(const Message& message);
    // The host sent Start: from now on its joiner's game frames may come.
    void startSent();
    bool started() const { return m_state == State::Playing || m_state == State::Ended; }
    const std::string& error() const { return m_error; }

private:
    enum class State { AwaitHello, AwaitStart, Playing, Ended };
    bool refuse(const char* why);

    Role m_self;
    State m_state = State::AwaitHello;
    std::string m_error;
};

// The version and rules of this build, in the Hello of ROLE.
Hello ourHello(Role role);
// Whether two Hellos allow a match; nothing when they do, otherwise the reason to refuse.
std::optional<RefuseReason> mismatch(const Hello& ours, const Hello& theirs);

// Counts the Pause and Continue frames the other side sends: a rate no person can give is
// malformed. Times are ms of a monotonic clock; plain, so a test gives them.
class PauseGuard {
public:
    // Whether a Pause or Continue arriving at NOWMS is within a person's rate.
    bool allow(std::int64_t nowMs);

private:
    std::array<std::int64_t, kMaxPauseChanges> m_times{};
    std::size_t m_count = 0;
    std::size_t m_next = 0;
};

// ---- discovery datagrams ----

struct Announce {
    std::uint16_t version = kProtocolVersion;
    std::uint16_t port = kDefaultPort;
    std::uint64_t nonce = 0;  // the query's it answers
    std::string name;  // printable ASCII, at most kMaxHostName bytes
    bool operator==(const Announce&) const = default;
};

std::string encodeQuery(std::uint64_t nonce);
// The nonce of a query of this version; nothing for anything else.
std::optional<std::uint64_t> readQuery(std::string_view datagram);
// NAME is cut to kMaxHostName bytes and every byte outside printable ASCII becomes '?'.
std::string encodeAnnounce(const Announce& announce);
std::optional<Announce> decodeAnnounce(std::string_view datagram);

}  // namespace brikx::net
