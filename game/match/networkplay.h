// A network match as the match layer plays it, on one machine: this machine's person is player
// 1 of its session, the other machine's well is player 2, a picture drawn only from what its
// owner sends (the peer's slot). What the local well does goes out as it happens; what arrives,
// decoded by game/net, is shown; on the host the referee (referee.h) decides what needs both
// wells. The connection itself is the window's (game/net's NetSession) or a test's pipe: it is
// seen through PeerLink, and whatever it delivers comes to receive().
//
// Every frame that changes the match is recorded in the session's timeline as it arrives, and a
// recorded network match plays back through the same handling (MatchSession::playBack), with
// no link: the same pieces, the other's same well, the same decisions of the host, the same end.
#pragma once

#include "game/match/matchsession.h"
#include "game/match/referee.h"
#include "game/net/protocol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace brikx::engine {

// What carries frames to the other machine.
class PeerLink {
public:
    virtual ~PeerLink() = default;
    // Sends MESSAGE; nothing once the link is closed.
    virtual void send(const net::Message& message) = 0;
    // Sends Leave, lets it go out and closes as closeAfterEnd does.
    virtual void leave() = 0;
    // Closes once the match has ended. When this side said the end and heard none, the other
    // side's last frames, sent before it heard of the end, still come to receive() for a while.
    virtual void closeAfterEnd() = 0;
    // Closes at once, quietly.
    virtual void close() = 0;
};

// What a person should read, worded by the window.
enum class NetworkNotice {
    OtherLeft,       // the host said the joiner won because the host left
    OtherStopped,    // the other side stopped (Leave): a win by forfeit
    YouStopped,      // "Stop" here: the other side wins by forfeit
    ConnectionLost,  // closed, broken or silent: nobody wins
    // The other side lied within the protocol's bounds; the match is closed and this side
    // wins by forfeit:
    RubbleSentBeyondAnyMatch,  // the joiner says it sent more rubble than any match can
    RubbleBeyondAnyMatch,      // the host says more rubble is owed than any match can owe
    BeyondAReplay,         // it sent more than a match's replay can keep
};

// Whether MESSAGE is one that changes a running match (the frames a replay keeps).
bool changesMatch(const net::Message& message);

class NetworkPlay : public MatchListener {
public:
    explicit NetworkPlay(MatchSession& session);
    ~NetworkPlay() override;

    // A connection is ready: LINK (which must outlive the match or be detached) carries what
    // this side sends, ROLE is this side's. Nothing is sent until the match starts.
    void attach(PeerLink* link, net::Role role);
    // The host, once both hellos agreed: starts the match with these seeds and handicap, and
    // tells the joiner.
    void hostStart(std::uint64_t hostSeed, std::uint64_t joinerSeed, std::optional<Handicap> handicap);
    // A message from the other side, in the order it came (heartbeats included: each counts as
    // hearing from it).
    void receive(const net::Message& message);
    // The link ended while a match ran (closed, broken, or nothing came for too long): a side
    // that stops hearing the other cannot tell which of them stalled or lost the line, so nobody
    // wins, and the replay ends where its recording does.
    void lost();
    // This side leaves a running match (a window closed, a cancel): the other side wins.
    void leave();

    // A live match runs through it.
    bool playing() const { return m_active && !m_replaying; }
    net::Role role() const { return m_role; }
    // The peer's slot of the session (player 2).
    PlayerSource& peerSource() { return m_peer; }
    // Told when a match it played ends, and what a person should read.
    std::function<void(NetworkNotice)> onNotice;
    std::function<void()> onMatchOver;

    // The timeline's playback of a recorded match from SIDE's view (no link).
    void beginReplay(net::Role side);

    // MatchListener
    void started(const MatchSetup& setup) override;
    void stepped(const StepResult& result) override;
    void acted(const GameAction& action) override;
    void paused(bool paused) override;
    void ended(const MatchEnd& end) override;

private:
    class Peer : public PlayerSource {
    public:
        Kind kind() const override { return Kind::Peer; }
    };

    bool hosting() const { return m_role == net::Role::Host; }
    void send(const net::Message& message);
    void begin(const net::Start& start);
    void handle(const net::Message& message);
    // Keeps MESSAGE in the timeline; false once it holds all a replay can but the last place.
    bool record(const net::Message& message);
    // The other side lied (NOTICE says how): closed as a connection lost, this side the winner.
    void peerLied(NetworkNotice notice);
    void sendPiece(bool evenIfSame = false);
    void sendWell(std::uint8_t flags, int rowsRemoved, int rubbleReceived);
    void sendCounters();
    void showPiece(const net::Piece& piece);
    void showWell(const net::Well& well);
    void decide(const Referee::Decision& decision);
    void finish(const MatchEnd& end, net::Ending how, std::optional<NetworkNotice> notice);
    void closeLink();
    // A frame the other side sent before it heard of the end.
    void receiveLate(const net::Message& message);

    MatchSession& m_session;
    Peer m_peer;
    Referee m_referee;
    PeerLink* m_link = nullptr;
    net::Role m_role = net::Role::Host;
    bool m_active = false;
    bool m_replaying = false;
    bool m_toppedOut = false;
    bool m_fromPeer = false;  // a pause, continue or end that came from the other side
    bool m_finishing = false;
    bool m_leftHere = false;  // this side sent Leave
    // The match ended here and the other side's last frames may still come: what they show of
    // its well counts (the end itself was this side's to say).
    bool m_late = false;
    bool m_lateKept = false;  // and go into the replay of a match played here
    std::optional<net::Piece> m_lastPiece;
    std::optional<net::Counters> m_lastCounters;
};

}  // namespace brikx::engine
