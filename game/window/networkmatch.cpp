/*
 * Carries a network match from the first connection to the last notice. Session callbacks bring in
 * the peer, its messages and failures. peerReady attaches the play to the connection, and from
 * then on received passes it each message, while the play sends back through this object as its
 * PeerLink. The phase is the state these paths share: a running match is ended through the play,
 * an unstarted one by closing the session.
 */
#include "game/window/networkmatch.h"

#include "game/rules/handicap.h"
#include "game/store/gamemodel.h"
#include "game/window/gamecontroller.h"
#include "toolkit/application.h"

#include <QHostInfo>

#include <chrono>
#include <random>

namespace brikx::engine {

NetworkMatch::NetworkMatch(GameController& controller, GameModel& model, QObject* parent)
    : QObject(parent), m_controller(controller), m_model(model), m_play(controller.session())
{
    m_session.onPeerReady = [this] { guard([&] { m_controller.errors().scope([&] { peerReady(); }); }); };
    m_session.onMessage = [this](const net::Message& m) {
        guard([&] { m_controller.errors().scope([&] { received(m); }); });
    };
    m_session.onFailed = [this](const QString& reason) {
        guard([&] { m_controller.errors().scope([&] { connectionFailed(reason); }); });
    };
    m_session.onJoinerDropped = [this](const QString& reason) {
        if (onJoinerTurnedAway)
            onJoinerTurnedAway(reason);
    };
    m_play.onNotice = [this](NetworkNotice n) { notice(n); };
    // An end without a notice goes idle here. If a notice comes as well, setPhase ignores the
    // repeat.
    m_play.onMatchOver = [this] { setPhase(Phase::Idle); };
}

NetworkMatch::~NetworkMatch()
{
    // Cleared first, so that closing the session cannot call connectionFailed on an object being
    // destroyed. The play lets go of its link, which is this object, before the session closes.
    m_session.onFailed = nullptr;
    m_play.attach(nullptr, net::Role::Host);
    m_session.close();
}

void NetworkMatch::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    // Stored before the callback, so a listener that asks for the phase gets the new one.
    m_phase = phase;
    if (onPhaseChanged)
        onPhaseChanged();
}

bool NetworkMatch::host(quint16 port, QString* why, quint16 discoveryPort)
{
    cancel();
    if (!m_session.host(port, QHostInfo::localHostName(), discoveryPort)) {
        if (why)
            *why = QStringLiteral("Cannot listen on port %1: %2.").arg(port).arg(m_session.listenError());
        return false;
    }
    setPhase(Phase::Hosting);
    return true;
}

void NetworkMatch::join(const QString& address, quint16 port)
{
    cancel();
    // Set before the join: should the session report a failure before join returns, the Idle from
    // connectionFailed stands.
    setPhase(Phase::Joining);
    m_session.join(address, port);
}

void NetworkMatch::cancel()
{
    // Both tests are needed, since the phase turns to Playing just before the play starts. This
    // branch leaves the phase to the play's callbacks.
    if (m_phase == Phase::Playing && m_play.playing()) {
        m_play.leave();
        return;
    }
    m_session.close();
    setPhase(Phase::Idle);
}

void NetworkMatch::peerReady()
{
    m_play.attach(this, m_session.role());
    if (m_session.role() != net::Role::Host)
        return;  // the joiner waits for the host's start
    std::pair<std::uint64_t, std::uint64_t> seeds;
    if (m_fixedSeeds) {
        seeds = *m_fixedSeeds;
    } else {
        std::mt19937_64 draw(std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count())
                             ^ std::random_device{}());
        // Braces evaluate left to right, so the first draw is the host's seed.
        seeds = {draw(), draw()};
    }
    std::optional<Handicap> handicap;
    const Session& session = m_model.session();
    if (session.type == GameType::Handicap)
        handicap = handicapFromFields(session.handicapLevel, session.handicapLines);
    // Comes before hostStart, so an end reported during the start is not overwritten with Playing.
    setPhase(Phase::Playing);
    m_play.hostStart(seeds.first, seeds.second, handicap);
}

void NetworkMatch::received(const net::Message& message)
{
    if (std::holds_alternative<net::Start>(message))
        setPhase(Phase::Playing);
    m_play.receive(message);
}

void NetworkMatch::connectionFailed(const QString& reason)
{
    if (m_phase == Phase::Playing && m_play.playing()) {
        // Kept before the play hears of the loss, because notice() puts it into the ConnectionLost
        // text.
        m_failure = reason;
        m_play.lost();
        return;
    }
    setPhase(Phase::Idle);
    if (onNotice)
        onNotice(reason);
}

void NetworkMatch::notice(NetworkNotice notice)
{
    QString text;
    switch (notice) {
    case NetworkNotice::OtherLeft:
        text = QStringLiteral("The other player left the match: you win by forfeit.");
        break;
    case NetworkNotice::OtherStopped:
        text = QStringLiteral("The other player stopped the match: you win by forfeit.");
        break;
    case NetworkNotice::YouStopped:
        text = QStringLiteral("You stopped the network match: the other player wins by forfeit.");
        break;
    case NetworkNotice::ConnectionLost:
        // The reason must be a whole sentence: "No answer." gives "Connection lost. No answer. The
        // match ends with no winner."
        text = QStringLiteral("Connection lost. %1 The match ends with no winner.").arg(m_failure);
        break;
    case NetworkNotice::RubbleSentBeyondAnyMatch:
        text = QStringLiteral("The other game says it sent more rubble than any match can; the match is closed."
                              " You win by forfeit.");
        break;
    case NetworkNotice::RubbleBeyondAnyMatch:
        text = QStringLiteral("The other game says more rubble is owed than any match can owe; the match is closed."
                              " You win by forfeit.");
        break;
    case NetworkNotice::BeyondAReplay:
        text = QStringLiteral("The other game sent more than a match's replay can keep; the match is closed."
                              " You win by forfeit.");
        break;
    }
    setPhase(Phase::Idle);
    if (onNotice)
        onNotice(text);
}

}  // namespace brikx::engine
