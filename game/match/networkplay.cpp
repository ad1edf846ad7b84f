/*
 * Plays one side of a two-machine match on a session: it sends what player 1's well does, shows
 * the other well as player 2, and on the host carries out the referee's decisions. Local events
 * arrive through the listener calls and leave through send(); the other side's arrive in
 * receive(), which records them and passes them to handle(). The role set by attach() or
 * beginReplay() must be in place before the game starts, as seeds and decisions follow it. A
 * replay takes the same path with m_replaying silencing the link and the notices. Decided and lost
 * matches end through finish(), a local "Stop" through ended() alone.
 */
#include "game/match/networkplay.h"

#include <algorithm>
#include <limits>
#include <span>

namespace brikx::engine {

namespace {

// Held to what the 32-bit field carries: -5 goes out as 0, and anything above 4294967295 as
// 4294967295.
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
    // receiveLate() lets only these through: the others, Rubble or GameOver for instance, would
    // act on a match already over.
    return std::holds_alternative<net::Piece>(message) || std::holds_alternative<net::Well>(message)
           || std::holds_alternative<net::Counters>(message);
}

}  // namespace

// record() asks this. A message that handle() acts on but that is not listed here would be missing
// from the replay, which would then run differently from the match.
bool changesMatch(const net::Message& message)
{
    return std::holds_alternative<net::Piece>(message) || std::holds_alternative<net::Well>(message)
           || std::holds_alternative<net::Counters>(message) || std::holds_alternative<net::Rubble>(message)
           || std::holds_alternative<net::Level>(message) || std::holds_alternative<net::Topped>(message)
           || std::holds_alternative<net::Pause>(message) || std::holds_alternative<net::Continue>(message)
           || std::holds_alternative<net::GameOver>(message) || std::holds_alternative<net::Leave>(message);
}

// The session calls back into this object and the destructor calls the session, so the session
// must outlive it.
NetworkPlay::NetworkPlay(MatchSession& session) : m_session(session) { m_session.addListener(*this); }

NetworkPlay::~NetworkPlay() { m_session.removeListener(*this); }

void NetworkPlay::attach(PeerLink* link, net::Role role)
{
    m_link = link;
    m_role = role;
    // Late frames belong to the match played on the previous link; none may be taken from the new
    // one.
    m_late = false;
}

void NetworkPlay::send(const net::Message& message)
{
    if (m_link && !m_replaying)
        m_link->send(message);
}

void NetworkPlay::closeLink()
{
    if (m_link && !m_replaying)
        m_link->close();
}

// ---- the start ----

void NetworkPlay::hostStart(std::uint64_t hostSeed, std::uint64_t joinerSeed, std::optional<Handicap> handicap)
{
    net::Start start;
    start.hostSeed = hostSeed;
    start.joinerSeed = joinerSeed;
    if (handicap) {
        start.handicap = true;
        start.level = std::uint8_t(handicap->level);
        start.lines = std::uint8_t(handicap->lines);
    }
    // Start must go before begin(): that starts the session, and started() at once sends the first
    // Piece, Well and Counters, which the joiner drops while it has no match.
    send(start);
    begin(start);
}

void NetworkPlay::begin(const net::Start& start)
{
    // Stopped before the flags are set below, because ended() clears m_active and would switch off
    // the new match.
    if (m_session.inProgress())
        m_session.stop();
    // Each side plays from its own seed, and start() takes the generator where it stands, so this
    // comes first.
    m_session.random().reseed(hosting() ? start.hostSeed : start.joinerSeed);
    std::optional<Handicap> handicap;
    if (start.handicap)
        handicap = Handicap{start.level, start.lines};
    m_replaying = false;
    // Set before the session starts, or started() would return early and the other side would
    // never get the first picture.
    m_active = true;
    m_late = false;
    m_leftHere = false;
    m_session.bind(PlayerId::One, nullptr);
    m_session.bind(PlayerId::Two, &m_peer);
    MatchSetup setup;
    setup.twoPlayers = true;
    setup.handicap = handicap;
    setup.players = ReplayPlayers::Network;
    setup.remoteTwo = true;
    setup.side = hosting() ? 0 : 1;
    m_session.start(setup);
}

void NetworkPlay::beginReplay(net::Role side)
{
    m_role = side;
    m_replaying = true;
    m_active = true;
    m_late = false;
    m_session.bind(PlayerId::Two, &m_peer);
}

void NetworkPlay::started(const MatchSetup& setup)
{
    if (!m_active || !setup.remoteTwo)
        return;
    // What the last match sent is forgotten: sendCounters() skips values equal to the last ones,
    // so a new match with the same counters would send none.
    m_referee.reset();
    m_lastPiece.reset();
    m_lastCounters.reset();
    m_toppedOut = false;
    // The other side draws this well from scratch: all of it goes out once.
    sendPiece(true);
    sendWell(0, 0, 0);
    sendCounters();
}

// ---- what the local well does ----

void NetworkPlay::acted(const GameAction& action)
{
    if (m_active && action.player == PlayerId::One)
        sendPiece();
}

void NetworkPlay::stepped(const StepResult& result)
{
    if (!m_active || !m_session.inProgress())
        return;
    const PlayerStep& own = result.players[0];
    sendPiece();
    // The well goes out only when a flag is set, so a piece that merely falls costs one Piece
    // frame. A landing that removes two rows sends kLanded and kRowsRemoved with a count of 2.
    std::uint8_t flags = 0;
    if (own.landed)
        flags |= net::Well::kLanded;
    if (own.rowsRemoved > 0)
        flags |= net::Well::kRowsRemoved;
    if (own.rubbleRows > 0)
        flags |= net::Well::kRubbleReceived;
    if (flags != 0)
        sendWell(flags, own.rowsRemoved, own.rubbleRows);
    std::optional<PlayerId> winner;
    if (hosting()) {
        const Referee::Decision d = m_referee.hostStepped(m_session.game(), own.rowsRemoved, result.toppedOut);
        // A replay passes over the lie: the Leave that peerLied() recorded in the live match ends
        // it at the same place.
        if (d.lied && !m_replaying) {
            peerLied(NetworkNotice::RubbleSentBeyondAnyMatch);
            return;
        }
        // A Rubble frame carries its rows in one byte, so a larger debt is split: 600 rows go out
        // as 255, 255 and 90.
        for (int owed = d.rubbleToJoiner; owed > 0; owed -= 255)
            send(net::Rubble{std::uint8_t(std::min(owed, 255))});
        if (d.level) {
            // The level is set first, so that interval() below is already the new level's.
            m_session.setMatchLevel(*d.level);
            send(net::Level{std::uint8_t(*d.level), std::uint16_t(m_session.game().interval())});
        }
        winner = d.winner;
    }
    // Sent before any end is declared, so the other side has the final score when GameOver reaches
    // it.
    sendCounters();
    if (winner) {
        finish({Ending::Decided, winner}, net::Ending::Topped, std::nullopt);
    } else if (result.toppedOut && !hosting()) {
        // The host says who won; this well no longer moves meanwhile.
        m_toppedOut = true;
        // Resting keeps the session in progress, so receive() still takes the host's GameOver.
        m_session.rest();
        send(net::Topped{});
    }
}

void NetworkPlay::paused(bool paused)
{
    // A pause the other side asked for is not sent back to it.
    if (!playing() || m_fromPeer)
        return;
    if (paused)
        send(net::Pause{});
    else
        send(net::Continue{});
}

void NetworkPlay::ended(const MatchEnd& end)
{
    if (!m_active)
        return;
    // Read before m_replaying is cleared; the rest of the method depends on it.
    const bool live = !m_replaying;
    m_active = false;
    m_replaying = false;
    m_late = true;
    m_lateKept = live;
    // finish() closes the link and tells the window itself; going on here would do both twice.
    if (m_finishing || !live)
        return;
    // Ended here by "Stop": the other side wins by forfeit.
    if (end.how == Ending::Stopped) {
        if (m_link)
            m_link->leave();
        if (onNotice)
            onNotice(NetworkNotice::YouStopped);
    }
    if (onMatchOver)
        onMatchOver();
}

void NetworkPlay::leave()
{
    if (!playing())
        return;
    // Keeps finish() from sending a GameOver after the Leave.
    m_leftHere = true;
    if (m_link)
        m_link->leave();
    finish({Ending::Decided, PlayerId::Two}, net::Ending::Left, std::nullopt);
}

void NetworkPlay::sendPiece(bool evenIfSame)
{
    const PieceState& piece = m_session.game().player(PlayerId::One).piece;
    if (!piece.present)
        return;
    const net::Piece now = pieceOf(piece);
    // An empty m_lastPiece equals no piece, so the first one always goes out.
    if (!evenIfSame && m_lastPiece == now)
        return;
    m_lastPiece = now;
    send(now);
}

void NetworkPlay::sendWell(std::uint8_t flags, int rowsRemoved, int rubbleReceived)
{
    const Playfield& field = m_session.game().player(PlayerId::One).playfield;
    net::Well well;
    well.flags = flags;
    well.rowsRemoved = std::uint8_t(std::clamp(rowsRemoved, 0, 4));
    well.rubbleReceived = std::uint8_t(std::clamp(rubbleReceived, 0, 255));
    // One number a row, its lowest bit the first column: cells in the first and third columns give
    // 1 + 4 = 5.
    for (int y = 0; y <= Playfield::kLastRow; ++y) {
        std::uint16_t bits = 0;
        for (int x = Playfield::kFirstColumn; x <= Playfield::kLastColumn; ++x)
            if (field.occupied(x, y))
                bits |= std::uint16_t(1u << (x - Playfield::kFirstColumn));
        well.rows[std::size_t(y)] = bits;
    }
    send(well);
}

void NetworkPlay::sendCounters()
{
    const Player& p = m_session.game().player(PlayerId::One);
    const net::Counters now{clamp32(p.score), clamp32(p.lines), std::uint8_t(std::clamp(p.level, 1, kMaxLevel))};
    if (m_lastCounters == now)
        return;
    m_lastCounters = now;
    send(now);
}

void NetworkPlay::finish(const MatchEnd& end, net::Ending how, std::optional<NetworkNotice> notice)
{
    // Read now, because m_session.finish() calls ended(), which clears m_active.
    const bool live = playing();
    // After a Leave from here the end is said: a GameOver would only follow it into the drain.
    if (live && hosting() && !m_leftHere && end.how == Ending::Decided && end.winner)
        send(net::GameOver{*end.winner == PlayerId::One ? net::Role::Host : net::Role::Joiner, how});
    if (live && m_link)
        m_link->closeAfterEnd();
    m_finishing = true;
    m_session.finish(end);
    m_finishing = false;
    m_active = false;
    // A replay tells nothing: the person watching it heard it all when the match was played.
    if (live && notice && onNotice)
        onNotice(*notice);
    if (live && onMatchOver)
        onMatchOver();
}

// ---- what arrives ----

void NetworkPlay::receive(const net::Message& message)
{
    // Looked at before m_active, since it is what starts a match. A host ignores it.
    if (const auto* start = std::get_if<net::Start>(&message)) {
        if (!hosting())
            begin(*start);
        return;
    }
    if (!m_active) {
        if (m_late)
            receiveLate(message);
        return;
    }
    // A pause while paused, or a continue while running, changes nothing and is not kept.
    const MatchState state = m_session.state();
    const bool noChange = (std::holds_alternative<net::Pause>(message) && (state != MatchState::Running || m_toppedOut))
                          || (std::holds_alternative<net::Continue>(message) && state != MatchState::Paused);
    if (noChange)
        return;
    // Recorded before it is handled: a GameOver or Leave ends the game and closes the timeline,
    // and must be in it by then.
    const bool room = m_replaying || record(message);
    handle(message);
    if (!room && playing())
        peerLied(NetworkNotice::BeyondAReplay);
}

bool NetworkPlay::record(const net::Message& message)
{
    if (!changesMatch(message))
        return true;
    const std::string frame = net::encode(message);
    // The replay keeps the frame without its two bytes of length: its own length byte says it.
    return m_session.recordArrival(
        std::span(reinterpret_cast<const unsigned char*>(frame.data()) + 2, frame.size() - 2));
}

void NetworkPlay::receiveLate(const net::Message& message)
{
    if (!showsOtherWell(message))
        return;
    if (m_lateKept)
        record(message);
    // Piece and Well skip handle(), so a late Well no longer counts its removed rows with the
    // referee.
    if (const auto* piece = std::get_if<net::Piece>(&message))
        showPiece(*piece);
    else if (const auto* well = std::get_if<net::Well>(&message))
        showWell(*well);
    else if (const auto* counters = std::get_if<net::Counters>(&message))
        handle(*counters);
}

void NetworkPlay::peerLied(NetworkNotice notice)
{
    // As a connection lost: the replay ends with the Leave it amounts to.
    record(net::Leave{});
    // Closed before finish(), so the GameOver a host would send there goes nowhere.
    closeLink();
    finish({Ending::Decided, PlayerId::One}, net::Ending::Left, notice);
}

void NetworkPlay::handle(const net::Message& message)
{
    bool lied = false;  // the frames owe more rubble than any match can
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, net::Piece>) {
                showPiece(m);
            } else if constexpr (std::is_same_v<T, net::Well>) {
                showWell(m);
                if (hosting() && (m.flags & net::Well::kRowsRemoved))
                    m_referee.joinerRemovedRows(m.rowsRemoved);
            } else if constexpr (std::is_same_v<T, net::Counters>) {
                m_session.game().setRemoteCounters(m.score, m.lines, m.level);
                m_session.peerChanged(PeerChange::Counters);
            } else if constexpr (std::is_same_v<T, net::Rubble>) {
                // oweRubble() stands before the m_replaying test, so a replay owes the rubble as
                // well and only the accusation is left out.
                if (!hosting() && !m_session.game().oweRubble(m.rows) && !m_replaying)
                    lied = true;
            } else if constexpr (std::is_same_v<T, net::Level>) {
                if (!hosting()) {
                    m_session.setMatchLevel(m.level);
                    // Tells the host the level now in force here, unless it was told already.
                    sendCounters();
                }
            } else if constexpr (std::is_same_v<T, net::Topped>) {
                if (hosting()) {
                    const Referee::Decision d = m_referee.joinerToppedOut();
                    if (d.winner)
                        finish({Ending::Decided, d.winner}, net::Ending::Topped, std::nullopt);
                }
            } else if constexpr (std::is_same_v<T, net::Pause> || std::is_same_v<T, net::Continue>) {
                constexpr bool pause = std::is_same_v<T, net::Pause>;
                // Held while the session calls paused(), which would otherwise send the same
                // message back.
                m_fromPeer = true;
                if (pause && m_session.state() == MatchState::Running && !m_toppedOut)
                    m_session.pause();
                else if (!pause && m_session.state() == MatchState::Paused)
                    m_session.resume();
                m_fromPeer = false;
            } else if constexpr (std::is_same_v<T, net::GameOver>) {
                // Only a host sends GameOver, so the reader is the joiner, whose own person is
                // player 1 here.
                const bool iWon = m.winner == net::Role::Joiner;
                std::optional<NetworkNotice> notice;
                if (m.how == net::Ending::Left)
                    notice = NetworkNotice::OtherLeft;
                finish({Ending::Decided, iWon ? PlayerId::One : PlayerId::Two}, m.how, notice);
            } else if constexpr (std::is_same_v<T, net::Leave>) {
                finish({Ending::Decided, PlayerId::One}, net::Ending::Left, NetworkNotice::OtherStopped);
            }
        },
        message);
    // Left until the visit is done, as peerLied() ends the match.
    if (lied && playing())
        peerLied(NetworkNotice::RubbleBeyondAnyMatch);
}

void NetworkPlay::showPiece(const net::Piece& m)
{
    // A reference to what setRemotePiece() overwrites, so the differences are worked out before
    // that call. One change is told: a new piece that is also turned counts as NewPiece.
    const PieceState& piece = m_session.game().player(PlayerId::Two).piece;
    const bool first = !piece.present;
    const bool newPiece = piece.letter != m.letter || piece.nextLetter != m.next;
    const bool turned = piece.rotation != m.rotation;
    m_session.game().setRemotePiece(m.x, m.y, m.rotation, m.letter, m.next);
    if (first)
        m_session.peerChanged(PeerChange::First);
    else if (newPiece)
        m_session.peerChanged(PeerChange::NewPiece);
    else if (turned)
        m_session.peerChanged(PeerChange::Turned);
    else
        m_session.peerChanged(PeerChange::Moved);
}

void NetworkPlay::showWell(const net::Well& m)
{
    m_session.game().setRemoteCells(m.rows);
    m_session.peerChanged(PeerChange::Rows);
}

// ---- the connection ----

void NetworkPlay::lost()
{
    if (!playing())
        return;
    // With no winner, finish() sends no GameOver.
    finish({Ending::Lost, std::nullopt}, net::Ending::Left, NetworkNotice::ConnectionLost);
}

}  // namespace brikx::engine
