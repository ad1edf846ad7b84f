// One player of a match: every source of play (the keyboard and the joysticks, the computer,
// the other machine of a network match, a replay) is bound to a slot of the match session,
// player 1's or player 2's, and hears of the match through the session's one notification path
// (MatchListener). A source acts through the session (MatchSession::act), which runs the action
// for the slot it holds; the session decides, once, who may act.
#pragma once

#include "game/rules/actions.h"
#include "game/rules/game.h"
#include "game/rules/handicap.h"
#include "game/rules/replay.h"

#include <cstdint>
#include <optional>

namespace brikx::engine {

enum class MatchState { Idle, Running, Paused };

// How a game is set up: who plays it (as the replay keeps it), the players, the handicap.
struct MatchSetup {
    bool twoPlayers = false;
    std::optional<Handicap> handicap;
    ReplayPlayers players = ReplayPlayers::People;
    // Player 2's well is played on another machine (a network match, or its replay); SIDE is
    // this machine's (0 host, 1 joiner).
    bool remoteTwo = false;
    std::uint8_t side = 0;
    // A game that is watched, not played: a person's key or stick stops it.
    bool watched = false;
    // A recording played back: nothing is recorded of it.
    bool playback = false;
};

// How a game ended.
enum class Ending {
    GameOver,  // a stack reached the top, on this machine's rules
    Decided,   // the match's referee said who won (a network match)
    Stopped,   // "Stop" on this machine, or a replay's end
    Lost,      // the connection to the other machine was lost: nobody won
};

struct MatchEnd {
    Ending how = Ending::GameOver;
    // The winner shown ("YOU WIN!"); nothing for a one-player game over, a stop, a lost match.
    std::optional<PlayerId> winner;
};

// The session's one notification path. Every call comes after the session's own state has
// changed; a listener may call the session back.
class MatchListener {
public:
    virtual ~MatchListener() = default;
    // A start, before the rules draw its first pieces: the generator stands where the game's
    // pieces come from.
    virtual void starting(const MatchSetup&) {}
    // The game runs, with its first pieces.
    virtual void started(const MatchSetup&) {}
    // Step N (1 for the first after the start) is about to run.
    virtual void beforeStep(std::int64_t) {}
    // A step ran (its number is MatchSession::steps()).
    virtual void stepped(const StepResult&) {}
    // An action changed the game (it moved or turned a piece).
    virtual void acted(const GameAction&) {}
    // Paused or continued (from either machine in a network match).
    virtual void paused(bool) {}
    // The game ended; the session is idle.
    virtual void ended(const MatchEnd&) {}
    // Player 2's well, played on another machine, changed as its owner told (PEER says how).
    enum class PeerChange { First, NewPiece, Turned, Moved, Rows, Counters };
    virtual void peerChanged(PeerChange) {}
    // The referee changed the level (both players' counters and the interval).
    virtual void levelSet(int) {}
};

class MatchSession;

class PlayerSource : public MatchListener {
public:
    enum class Kind { Person, Computer, Peer, Replay };
    virtual Kind kind() const = 0;
};

// The slot of a person at the keyboard and joysticks: the window forwards their actions to
// MatchSession::personAct, which runs them only for a slot a person holds.
class PersonSource : public PlayerSource {
public:
    Kind kind() const override { return Kind::Person; }
};

}  // namespace brikx::engine
