#include "game/window/networkmatch.h"

#include "game/rules/handicap.h"
#include "game/store/gamemodel.h"
#include "game/window/gamecontroller.h"
#include "platform/exception.h"
#include "toolkit/application.h"
#include "toolkit/timer.h"

#include <QHostInfo>

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>
#include <span>
#include <string_view>
#include <utility>

namespace brikx::engine {

namespace {

constexpr int kMatchLinesPerLevel = 20;

std::uint32_t clamp32(std::int64_t value)
{
    return std::uint32_t(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

net::Piece pieceOf(const PieceState& piece)
{
    return net::Piece{std::uint8_t(piece.x), std::uint8_t(piece.y), std::uint8_t(piece.rotation), piece.letter,
                      piece.nextLetter};
}

// The frames that tell what the other well holds.
bool showsOtherWell(const net::Message& message)
{
    return std::holds_alternative<net::Piece>(message) || std::holds_alternative<net::Well>(message)
           || std::holds_alternative<net::Counters>(message);
}

// The frames that change a match once it runs: the ones a replay keeps.
bool changesMatch(const net::Message& message)
{
    return std::holds_alternative<net::Piece>(message) || std::holds_alternative<net::Well>(message)
           || std::holds_alternative<net::Counters>(message) || std::holds_alternative<net::Rubble>(message)
           || std::holds_alternative<net::Level>(message) || std::holds_alternative<net::Topped>(message)
           || std::holds_alternative<net::Pause>(message) || std::holds_alternative<net::Continue>(message)
           || std::holds_alternative<net::GameOver>(message) || std::holds_alternative<net::Leave>(message);
}

// A recorded frame as the message it was; nothing when it is not one a match records.
std::optional<net::Message> recordedMessage(std::span<const unsigned char> bytes)
{
    const std::string_view frame(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::optional<net::Message> message = net::decodeBody(frame);
    if (!message || !changesMatch(*message))
        return std::nullopt;
    return message;
}

}  // namespace

NetworkMatch::NetworkMatch(GameController& controller, GameModel& model, QObject* parent)
    : QObject(parent), m_controller(controller), m_model(model)
{
    m_session.onPeerReady = [this] { guard([&] { peerReady(); }); };
    m_session.onMessage = [this](const net::Message& m) { guard([&] { receive(m); }); };
    m_session.onFailed = [this](const QString& reason) { guard([&] { connectionFailed(reason); }); };
    m_session.onJoinerDropped = [this](const QString& reason) {
        if (onJoinerTurnedAway)
            onJoinerTurnedAway(reason);
    };
    // Listeners stay for the life of the window, which takes both this and the controller.
    m_controller.addStepDoneListener([this](const StepResult& result) { stepDone(result); });
    m_controller.addActionListener([this](const GameAction& action, std::int64_t) { actionDone(action); });
    m_model.subscribe(this, [this](GameModel::Change change) {
        if (change == GameModel::Change::Session)
            guard([&] { sessionChanged(); });
    });
}

NetworkMatch::~NetworkMatch()
{
    m_model.unsubscribe(this);
    m_session.onFailed = nullptr;
    m_session.close();
}

void NetworkMatch::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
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
    setPhase(Phase::Joining);
    m_session.join(address, port);
}

void NetworkMatch::cancel()
{
    if (m_phase == Phase::Playing) {
        m_session.leave();
        finish(PlayerId::Two, net::Ending::Left);
        return;
    }
    m_session.close();
    setPhase(Phase::Idle);
}

// ---- the start ----

void NetworkMatch::peerReady()
{
    if (m_session.role() != net::Role::Host)
        return;  // the joiner waits for the host's start
    std::pair<std::uint64_t, std::uint64_t> seeds;
    if (m_fixedSeeds) {
        seeds = *m_fixedSeeds;
    } else {
        std::mt19937_64 draw(std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count())
                             ^ std::random_device{}());
        seeds = {draw(), draw()};
    }
    net::Start start;
    start.hostSeed = seeds.first;
    start.joinerSeed = seeds.second;
    const Session& session = m_model.session();
    if (session.type == GameType::Handicap) {
        const Handicap h = handicapFromFields(session.handicapLevel, session.handicapLines);
        start.handicap = true;
        start.level = std::uint8_t(h.level);
        start.lines = std::uint8_t(h.lines);
    }
    m_session.send(start);
    begin(start);
}

void NetworkMatch::begin(const net::Start& start)
{
    const bool hosting = side() == net::Role::Host;
    m_lastPiece.reset();
    m_lastCounters.reset();
    m_joinerRowsPending = 0;
    m_joinerRemovedRows = false;
    m_toppedOut = false;
    setPhase(Phase::Playing);
    std::optional<Handicap> handicap;
    if (start.handicap)
        handicap = Handicap{start.level, start.lines};
    m_controller.startRemoteMatch(hosting ? start.hostSeed : start.joinerSeed, handicap);
    // The other side draws this well from scratch: all of it goes out once.
    sendPiece(true);
    sendWell(0, 0, 0);
    sendCounters();
}

// ---- what the local well does ----

void NetworkMatch::actionDone(const GameAction& action)
{
    if (active() && action.player == PlayerId::One)
        sendPiece();
}

void NetworkMatch::stepDone(const StepResult& result)
{
    if (!active())
        return;
    const PlayerStep& own = result.players[0];
    sendPiece();
    std::uint8_t flags = 0;
    if (own.landed)
        flags |= net::Well::kLanded;
    if (own.rowsRemoved > 0)
        flags |= net::Well::kRowsRemoved;
    if (own.rubbleRows > 0)
        flags |= net::Well::kRubbleReceived;
    if (flags != 0)
        sendWell(flags, own.rowsRemoved, own.rubbleRows);
    if (side() == net::Role::Host) {
        settleRubble(own.rowsRemoved);
        if (!active())
            return;
        applyLevelRule(own.rowsRemoved > 0 || m_joinerRemovedRows);
    }
    sendCounters();
    if (result.toppedOut) {
        if (side() == net::Role::Host) {
            // Had the joiner's stack reached the top first, the match would be over already.
            finish(PlayerId::Two, net::Ending::Topped);
        } else {
            // The host says who won; this well no longer moves meanwhile.
            m_toppedOut = true;
            m_controller.rest();
            m_session.send(net::Topped{});
        }
    }
    if (m_replaying)
        feedRecorded();
}

void NetworkMatch::sendPiece(bool evenIfSame)
{
    const PieceState& piece = m_controller.game().player(PlayerId::One).piece;
    if (!piece.present)
        return;
    const net::Piece now = pieceOf(piece);
    if (!evenIfSame && m_lastPiece == now)
        return;
    m_lastPiece = now;
    m_session.send(now);
}

void NetworkMatch::sendWell(std::uint8_t flags, int rowsRemoved, int rubbleReceived)
{
    const Playfield& field = m_controller.game().player(PlayerId::One).playfield;
    net::Well well;
    well.flags = flags;
    well.rowsRemoved = std::uint8_t(std::clamp(rowsRemoved, 0, 4));
    well.rubbleReceived = std::uint8_t(std::clamp(rubbleReceived, 0, 255));
    for (int y = 0; y <= Playfield::kLastRow; ++y) {
        std::uint16_t bits = 0;
        for (int x = Playfield::kFirstColumn; x <= Playfield::kLastColumn; ++x)
            if (field.occupied(x, y))
                bits |= std::uint16_t(1u << (x - Playfield::kFirstColumn));
        well.rows[std::size_t(y)] = bits;
    }
    m_session.send(well);
}

void NetworkMatch::sendCounters()
{
    const Player& p = m_controller.game().player(PlayerId::One);
    const net::Counters now{clamp32(p.score), clamp32(p.lines), std::uint8_t(std::clamp(p.level, 1, kMaxLevel))};
    if (m_lastCounters == now)
        return;
    m_lastCounters = now;
    m_session.send(now);
}

// ---- the host's decisions ----

void NetworkMatch::settleRubble(int ownRowsRemoved)
{
    Game& game = m_controller.game();
    // Rows both sides removed since the last step net out, as in one step on one machine.
    const int delta = rubbleForRows(ownRowsRemoved) - m_joinerRowsPending;
    m_joinerRowsPending = 0;
    if (!game.oweRubble(-delta) && !m_replaying) {
        peerLied(QStringLiteral("The other game says it sent more rubble than any match can; the match is closed."));
        return;
    }
    int owedToJoiner = game.RubbleBalance();
    if (owedToJoiner <= 0)
        return;
    game.oweRubble(owedToJoiner);
    while (owedToJoiner > 0) {
        const int rows = std::min(owedToJoiner, 255);
        m_session.send(net::Rubble{std::uint8_t(rows)});
        owedToJoiner -= rows;
    }
}

void NetworkMatch::applyLevelRule(bool rowsRemoved)
{
    m_joinerRemovedRows = false;
    if (!rowsRemoved)
        return;
    Game& game = m_controller.game();
    const Player& p1 = game.player(PlayerId::One);
    const std::int64_t allLines = p1.lines + game.player(PlayerId::Two).lines;
    if (p1.level >= kMaxLevel || allLines < std::int64_t{kMatchLinesPerLevel} * p1.level)
        return;
    game.setMatchLevel(p1.level + 1);
    m_controller.stepTimer().setInterval(game.interval());
    m_session.send(net::Level{std::uint8_t(p1.level), std::uint16_t(game.interval())});
    m_controller.view().showCounters(true);
}

void NetworkMatch::finish(std::optional<PlayerId> winner, net::Ending how, const QString& notice)
{
    // A replay tells nothing: the person watching it heard it all when the match was played.
    const bool tell = !m_replaying;
    if (winner && m_session.role() == net::Role::Host && m_session.connected() && !m_session.draining())
        m_session.send(net::GameOver{*winner == PlayerId::One ? net::Role::Host : net::Role::Joiner, how});
    m_session.closeAfterEnd();
    setPhase(Phase::Idle);
    if (m_replaying) {
        // What came from the other side after the end was kept last; it comes now, as it did.
        for (; m_nextFrame && !m_nextFrame->done(); m_nextFrame->next())
            if (const std::optional<net::Message> message = recordedMessage(m_nextFrame->frame().bytes))
                showLate(*message);
    }
    m_controller.endMatch(winner);
    if (tell && !notice.isEmpty() && onNotice)
        onNotice(notice);
}

// ---- what arrives ----

void NetworkMatch::receive(const net::Message& message)
{
    const bool hosting = side() == net::Role::Host;
    if (const auto* start = std::get_if<net::Start>(&message)) {
        begin(*start);
        return;
    }
    if (!active()) {
        // The other side played on until it heard of the end: its last frames still count. Only
        // what it shows of its well: the end itself was this side's to say.
        if (m_session.draining() && m_phase == Phase::Idle && showsOtherWell(message)) {
            record(message);
            showLate(message);
        }
        return;
    }
    // A pause while paused, or a continue while running, changes nothing and is not kept.
    const SessionState state = m_model.session().state;
    const bool noChange = (std::holds_alternative<net::Pause>(message) && (state != SessionState::Running || m_toppedOut))
                          || (std::holds_alternative<net::Continue>(message) && state != SessionState::Paused);
    if (noChange)
        return;
    const bool room = m_replaying || record(message);
    bool lied = false;  // the frames owe more rubble than any match can
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, net::Piece>) {
                showPiece(m);
            } else if constexpr (std::is_same_v<T, net::Well>) {
                showWell(m);
                if (hosting && (m.flags & net::Well::kRowsRemoved)) {
                    // Counted no further than a lie needs to show: settleRubble finds it.
                    m_joinerRowsPending = std::min(m_joinerRowsPending + rubbleForRows(m.rowsRemoved), 2 * kMaxRubbleOwed);
                    m_joinerRemovedRows = true;
                }
            } else if constexpr (std::is_same_v<T, net::Counters>) {
                showCounters(m);
            } else if constexpr (std::is_same_v<T, net::Rubble>) {
                if (!m_controller.game().oweRubble(m.rows))
                    lied = true;
            } else if constexpr (std::is_same_v<T, net::Level>) {
                m_controller.game().setMatchLevel(m.level);
                m_controller.stepTimer().setInterval(m.interval);
                sendCounters();
                m_controller.view().showCounters(true);
            } else if constexpr (std::is_same_v<T, net::Topped>) {
                finish(PlayerId::One, net::Ending::Topped);
            } else if constexpr (std::is_same_v<T, net::Pause> || std::is_same_v<T, net::Continue>) {
                m_applyingRemote = true;
                m_controller.togglePause();
                m_applyingRemote = false;
            } else if constexpr (std::is_same_v<T, net::GameOver>) {
                const bool iWon = m.winner == net::Role::Joiner;
                finish(iWon ? PlayerId::One : PlayerId::Two, m.how,
                       m.how == net::Ending::Left ? QStringLiteral("The other player left the match: you win by forfeit.")
                                                  : QString());
            } else if constexpr (std::is_same_v<T, net::Leave>) {
                finish(PlayerId::One, net::Ending::Left,
                       QStringLiteral("The other player stopped the match: you win by forfeit."));
            }
        },
        message);
    if (lied && !m_replaying && m_phase == Phase::Playing) {
        peerLied(QStringLiteral("The other game says more rubble is owed than any match can owe; the match is closed."));
        return;
    }
    if (!room && m_phase == Phase::Playing) {
        peerLied(QStringLiteral("The other game sent more than a match's replay can keep; the match is closed."));
    }
}

void NetworkMatch::peerLied(const QString& why)
{
    // As a connection lost: the replay ends with the Leave it amounts to.
    record(net::Leave{});
    m_session.close();
    finish(PlayerId::One, net::Ending::Left, why + QStringLiteral(" You win by forfeit."));
}

void NetworkMatch::showLate(const net::Message& message)
{
    if (const auto* piece = std::get_if<net::Piece>(&message))
        showPiece(*piece);
    else if (const auto* well = std::get_if<net::Well>(&message))
        showWell(*well);
    else if (const auto* counters = std::get_if<net::Counters>(&message))
        showCounters(*counters);
    else
        return;
    // No step follows to bring the other well up to date.
    m_controller.view().refreshWell(PlayerId::Two);
}

void NetworkMatch::showPiece(const net::Piece& m)
{
    Player& p2 = m_controller.game().player(PlayerId::Two);
    PieceState& piece = p2.piece;
    const bool first = !piece.present;
    const bool newPiece = piece.letter != m.letter || piece.nextLetter != m.next;
    const bool turned = piece.rotation != m.rotation;
    piece.present = true;
    piece.x = m.x;
    piece.y = m.y;
    piece.rotation = m.rotation;
    piece.letter = m.letter;
    piece.nextLetter = m.next;
    piece.nextIndex = letterIndex(m.next);
    piece.SetShape(m.letter, m.rotation);

    GameView& view = m_controller.view();
    if (first) {
        view.showPlayerStart(PlayerId::Two);
        return;
    }
    if (newPiece)
        view.showLanding(PlayerId::Two);
    else if (turned)
        view.showTurn(PlayerId::Two);
    if (m_model.session().state == SessionState::Running)
        view.refreshWell(PlayerId::Two);
}

void NetworkMatch::showWell(const net::Well& m)
{
    Playfield& field = m_controller.game().player(PlayerId::Two).playfield;
    for (int y = 0; y <= Playfield::kLastRow; ++y)
        for (int x = Playfield::kFirstColumn; x <= Playfield::kLastColumn; ++x)
            field.setCell(x, y, (m.rows[std::size_t(y)] >> (x - Playfield::kFirstColumn)) & 1);
    GameView& view = m_controller.view();
    view.showRowsChanged(PlayerId::Two);
    if (m_model.session().state == SessionState::Running)
        view.refreshWell(PlayerId::Two);
}

void NetworkMatch::showCounters(const net::Counters& m)
{
    Player& p2 = m_controller.game().player(PlayerId::Two);
    p2.score = m.score;
    p2.lines = m.lines;
    p2.level = m.level;
    m_controller.view().showCounters(true);
}

// ---- the connection and the session ----

void NetworkMatch::connectionFailed(const QString& reason)
{
    if (m_phase == Phase::Playing) {
        // A side that stops hearing the other cannot tell which of them stalled or lost the
        // line: nobody wins, and the replay ends where the recording does.
        finish(std::nullopt, net::Ending::Left,
               QStringLiteral("Connection lost. %1 The match ends with no winner.").arg(reason));
        return;
    }
    setPhase(Phase::Idle);
    if (onNotice)
        onNotice(reason);
}

void NetworkMatch::sessionChanged()
{
    const SessionState last = std::exchange(m_lastState, m_model.session().state);
    if (m_replaying) {
        // A start tells of its mode and players before it runs: only the end of a replay that
        // ran ends it.
        if (last != SessionState::Idle && m_model.session().state == SessionState::Idle)
            m_replaying = false;
        return;
    }
    if (m_phase != Phase::Playing || m_applyingRemote)
        return;
    // Only changes of state count: the model also tells of the mode and the players.
    if (last == m_model.session().state)
        return;
    switch (m_model.session().state) {
    case SessionState::Paused:
        m_session.send(net::Pause{});
        break;
    case SessionState::Running:
        if (last == SessionState::Paused)
            m_session.send(net::Continue{});
        break;
    case SessionState::Idle:
        // "Stop" on this side: the other side wins by forfeit.
        m_session.leave();
        setPhase(Phase::Idle);
        if (onNotice)
            onNotice(QStringLiteral("You stopped the network match: the other player wins by forfeit."));
        break;
    }
}

}  // namespace brikx::engine

namespace brikx::engine {

// ---- kept and played back ----

bool NetworkMatch::record(const net::Message& message)
{
    if (!onArrived || !changesMatch(message))
        return true;
    const std::string frame = net::encode(message);
    // The replay keeps the frame without its two bytes of length: its own length byte says it.
    return onArrived(std::vector<unsigned char>(frame.begin() + 2, frame.end()), m_controller.stepsSinceStart());
}

void NetworkMatch::playBack(Replay replay)
{
    if (m_model.session().inProgress() || m_phase != Phase::Idle)
        return;
    for (ReplayFrames::Walk walk(replay.frames); !walk.done(); walk.next())
        if (!recordedMessage(walk.frame().bytes))
            throw Exception("The replay is damaged: a frame from the other machine is not one a match sends");
    m_replaySide = replay.side == 1 ? net::Role::Joiner : net::Role::Host;
    m_replay = std::move(replay);
    m_nextFrame.emplace(m_replay.frames);
    m_nextAction = 0;
    m_replaySteps = m_replay.steps;
    m_lastPiece.reset();
    m_lastCounters.reset();
    m_joinerRowsPending = 0;
    m_joinerRemovedRows = false;
    m_toppedOut = false;
    m_replaying = true;
    m_controller.startRemoteReplay(m_replay.handicap);
    if (!m_model.session().inProgress()) {
        m_replaying = false;
        return;
    }
    feedRecorded();
}

void NetworkMatch::feedRecorded()
{
    // What came after step N when the match was played came before step N + 1: given here, at
    // the end of step N (or right after the start), in the order it came.
    const std::int64_t now = m_controller.stepsSinceStart();
    const std::vector<ScriptedActions::Entry>& actions = m_replay.actions;
    while (m_replaying) {
        const bool frameDue = !m_nextFrame->done() && m_nextFrame->frame().step <= now
                              && m_nextFrame->frame().actionsBefore <= m_nextAction;
        if (frameDue) {
            const std::optional<net::Message> message = recordedMessage(m_nextFrame->frame().bytes);
            m_nextFrame->next();
            // A pause changed no well; the replay runs on through it.
            if (!std::holds_alternative<net::Pause>(*message) && !std::holds_alternative<net::Continue>(*message))
                receive(*message);
        } else if (m_nextAction < actions.size() && actions[m_nextAction].step <= now) {
            m_controller.act(actions[m_nextAction++].action);
        } else {
            break;
        }
    }
    // A match that ended on this machine's Stop, or with no word from the other side, ends where
    // its recording does.
    if (m_replaying && now >= m_replaySteps && m_nextFrame->done() && m_nextAction == actions.size())
        m_controller.stop();
}

}  // namespace brikx::engine
