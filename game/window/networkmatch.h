// A match against a person on another machine, played on the game window: the local person is
// player 1 (left well, player 1's keys and first joystick), the other machine's well is player 2
// (right well), drawn only from what its owner sends. It joins the connection (NetSession) to
// the controller: what the local well does goes out as it happens, what arrives is shown, and
// the decisions that need both wells are made by the host (player 1 of the match): the level
// and step interval, the rubble balance and the winner.
//
// Life: idle, then hosting or joining (waiting for the other side), then playing, then idle
// again when the match ends (a stack at the top, Stop on either side, the connection lost). The
// step timers run apart on the two machines; nothing here waits for the network. The side that
// ends the match still takes what the other side sent before it heard of the end, so both
// screens show the same last counters. A lost connection ends the match with no winner on
// either side: neither can tell who stalled.
//
// A match is kept as a replay from this machine's view: its own actions by step and every frame
// that changed the match as it arrived, with the steps run before it (onArrived). Played back
// (playBack), the recorded frames go through the same handling as arriving ones, each once the
// steps and actions it came after have been given: the same pieces, the other's same well, the
// same decisions of the host, the same end.
#pragma once

#include "game/net/netsession.h"
#include "game/rules/actions.h"
#include "game/rules/game.h"
#include "game/rules/replay.h"
#include "game/store/gamemodel.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace brikx::engine {

class GameController;

class NetworkMatch : public QObject {
public:
    enum class Phase { Idle, Hosting, Joining, Playing };

    NetworkMatch(GameController& controller, GameModel& model, QObject* parent = nullptr);
    ~NetworkMatch() override;

    // Starts listening on PORT (and answering discovery on DISCOVERYPORT, 0 for none). False,
    // with the reason in words, when the port cannot be had.
    bool host(quint16 port, QString* why = nullptr, quint16 discoveryPort = net::kDiscoveryPort);
    // Goes to the match at ADDRESS:PORT.
    void join(const QString& address, quint16 port);
    // Stops hosting or joining before the match starts; a match that runs is left (the other
    // side wins by forfeit).
    void cancel();

    Phase phase() const { return m_phase; }
    quint16 listeningPort() const { return m_session.port(); }
    net::NetSession& session() { return m_session; }
    // Seeds of the match's players, host's first: from the clock, or these (tests).
    void setSeeds(std::optional<std::pair<std::uint64_t, std::uint64_t>> seeds) { m_fixedSeeds = seeds; }

    // Recorders hear of every frame that changes the match as it arrives (type and body, as it
    // travelled without its length) with the steps this machine had run, and of the other
    // side's last frames that arrive once the match has ended here (after the game went idle:
    // they belong to the match just ended). A lost connection adds nothing. Heartbeats never
    // come, nor a pause or a continue that changed nothing. The recorder answers whether it has
    // room for more than a last Leave: when it has not, the match is closed, so that its replay
    // stays one the reader takes.
    std::function<bool(std::vector<unsigned char> frame, std::int64_t steps)> onArrived;

    // Plays back REPLAY, a network match kept on this machine, with no network: starts it from
    // the generator where it stands (the caller put it at the replay's seed). Only while no game
    // runs. A frame that is not one a match records throws an Exception naming the fault, before
    // anything starts. The replay is kept while it plays and its frames are read as they are
    // given: no second copy of them is made.
    void playBack(Replay replay);
    bool playingBack() const { return m_replaying; }

    // Something a person should read: a refusal, a lost connection, a forfeit.
    std::function<void(const QString& text)> onNotice;
    // The phase changed (the windows that show hosting or joining follow it).
    std::function<void()> onPhaseChanged;
    // While hosting: a joiner was turned away (another version, noise); hosting goes on.
    std::function<void(const QString& text)> onJoinerTurnedAway;

private:
    void setPhase(Phase phase);
    bool active() const { return m_phase == Phase::Playing || m_replaying; }
    net::Role side() const { return m_replaying ? m_replaySide : m_session.role(); }
    bool record(const net::Message& message);
    void feedRecorded();
    void peerReady();
    void begin(const net::Start& start);
    void receive(const net::Message& message);
    void connectionFailed(const QString& reason);
    // The other side sent what no fair match sends: the match closes, with WHY on screen.
    void peerLied(const QString& why);
    void stepDone(const StepResult& result);
    void actionDone(const GameAction& action);
    void sessionChanged();

    // What goes out about the local well.
    void sendPiece(bool evenIfSame = false);
    void sendWell(std::uint8_t flags, int rowsRemoved, int rubbleReceived);
    void sendCounters();

    // What comes in about the other well.
    void showPiece(const net::Piece& piece);
    void showWell(const net::Well& well);
    void showCounters(const net::Counters& counters);
    // A frame the other side sent before it heard of the end.
    void showLate(const net::Message& message);

    // The host's decisions.
    void settleRubble(int ownRowsRemoved);
    void applyLevelRule(bool rowsRemoved);
    // WINNER none: the connection was lost and nobody wins.
    void finish(std::optional<PlayerId> winner, net::Ending how, const QString& notice = {});

    GameController& m_controller;
    GameModel& m_model;
    net::NetSession m_session;
    Phase m_phase = Phase::Idle;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> m_fixedSeeds;
    std::optional<net::Piece> m_lastPiece;
    std::optional<net::Counters> m_lastCounters;
    int m_joinerRowsPending = 0;  // host: rubble the joiner sent since the host's last step
    bool m_joinerRemovedRows = false;
    bool m_toppedOut = false;
    bool m_applyingRemote = false;  // a pause or continue that came from the other side
    SessionState m_lastState = SessionState::Idle;

    // Playing back.
    bool m_replaying = false;
    net::Role m_replaySide = net::Role::Host;
    Replay m_replay;
    std::optional<ReplayFrames::Walk> m_nextFrame;
    std::size_t m_nextAction = 0;
    std::int64_t m_replaySteps = 0;
};

}  // namespace brikx::engine
