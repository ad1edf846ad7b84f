// A match against a person on another machine, as the game window starts it: the connection
// (NetSession: hosting or joining, the hellos, the heartbeat, the watch for silence) joined to
// the match layer's network play (game/match/networkplay.h), which plays the match in the
// window's session. Here are only the connection's life and the words a person reads.
//
// Life: idle, then hosting or joining (waiting for the other side), then playing, then idle
// again when the match ends (a stack at the top, Stop on either side, the connection lost). The
// side that ends the match still takes what the other side sent before it heard of the end, so
// both screens show the same last counters.
#pragma once

#include "game/match/networkplay.h"
#include "game/net/netsession.h"
#include "game/store/gamemodel.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace brikx::engine {

class GameController;

class NetworkMatch : public QObject, private PeerLink {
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
    NetworkPlay& play() { return m_play; }
    // Seeds of the match's players, host's first: from the clock, or these (tests).
    void setSeeds(std::optional<std::pair<std::uint64_t, std::uint64_t>> seeds) { m_fixedSeeds = seeds; }

    // Something a person should read: a refusal, a lost connection, a forfeit.
    std::function<void(const QString& text)> onNotice;
    // The phase changed (the windows that show hosting or joining follow it).
    std::function<void()> onPhaseChanged;
    // While hosting: a joiner was turned away (another version, noise); hosting goes on.
    std::function<void(const QString& text)> onJoinerTurnedAway;

private:
    // PeerLink
    void send(const net::Message& message) override { m_session.send(message); }
    void leave() override { m_session.leave(); }
    void closeAfterEnd() override { m_session.closeAfterEnd(); }
    void close() override { m_session.close(); }

    void setPhase(Phase phase);
    void peerReady();
    void received(const net::Message& message);
    void connectionFailed(const QString& reason);
    void notice(NetworkNotice notice);

    GameController& m_controller;
    GameModel& m_model;
    net::NetSession m_session;
    NetworkPlay m_play;
    Phase m_phase = Phase::Idle;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> m_fixedSeeds;
    QString m_failure;  // why the connection failed, for the notice that follows
};

}  // namespace brikx::engine
