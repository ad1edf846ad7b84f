// The playback of a game's timeline (its replay): this machine's actions and, for a network
// match, what arrived from the other machine, each given at the step it came in and in the
// order it came, through the same slots a game is played through. What came after step N when
// the game was played comes after step N here too, once the session and its network play have
// done with that step; a game that ended on a stop (or with no word from the other machine)
// ends where its recording does. What the other side sent before it heard of the end comes
// after the end, as it did. A pause that arrived changed no well: the replay runs on.
#pragma once

#include "game/match/playersource.h"
#include "game/net/protocol.h"
#include "game/rules/replay.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace brikx::engine {

class MatchSession;
class NetworkPlay;

class TimelinePlayback : public PlayerSource {
public:
    // Checks every recorded frame first: one that is not a frame a match sends, or a network
    // match with no PEER to take it, throws an Exception naming the fault.
    TimelinePlayback(MatchSession& session, Replay replay, NetworkPlay* peer);

    Kind kind() const override { return Kind::Replay; }
    // Binds the slots and starts the game (the generator already stands at the replay's start).
    void begin();

    void started(const MatchSetup& setup) override;
    void stepped(const StepResult& result) override;
    void ended(const MatchEnd& end) override;

private:
    void feed();

    MatchSession& m_session;
    NetworkPlay* m_peer;
    // Kept, not copied: its frames are read where they lie as they come due.
    Replay m_replay;
    ReplayFrames::Walk m_nextFrame;
    std::size_t m_nextAction = 0;
};

// A frame as a replay keeps it (type and body), decoded; nothing when it is not one a match
// records.
std::optional<net::Message> decodeRecordedFrame(std::span<const unsigned char> bytes);

}  // namespace brikx::engine
