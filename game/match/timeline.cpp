/*
 * Plays a recorded game back through a match session, feeding it the recorded actions and, for a
 * network match, the other machine's frames. Frames are checked when the playback is built, and
 * begin binds the slots and starts the session. From then on the session drives it: the start and
 * each step call feed, which hands over whatever is due by the session's step count.
 */
#include "game/match/timeline.h"

#include "game/match/matchsession.h"
#include "game/match/networkplay.h"
#include "platform/exception.h"

namespace brikx::engine {

// Gives nothing for bytes that do not decode or a message that does not change a match. The
// constructor puts every frame through this, so feed and ended can use the result unchecked.
std::optional<net::Message> decodeRecordedFrame(std::span<const unsigned char> bytes)
{
    const std::string_view body(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::optional<net::Message> message = net::decodeBody(body);
    if (!message || !changesMatch(*message))
        return std::nullopt;
    return message;
}

// The walk is set on the member's frames, since the parameter has been moved from.
TimelinePlayback::TimelinePlayback(MatchSession& session, Replay replay, NetworkPlay* peer)
    : m_session(session), m_peer(peer), m_replay(std::move(replay)), m_nextFrame(m_replay.frames)
{
    const bool network = m_replay.players == ReplayPlayers::Network;
    if (network && !peer)
        throw Exception("This replay is of a network match, which this window cannot play");
    for (ReplayFrames::Walk walk(m_replay.frames); !walk.done(); walk.next())
        if (!decodeRecordedFrame(walk.frame().bytes))
            throw Exception("The replay is damaged: a frame from the other machine is not one a match sends");
}

void TimelinePlayback::begin()
{
    const bool network = m_replay.players == ReplayPlayers::Network;
    MatchSetup setup;
    setup.twoPlayers = m_replay.twoPlayers;
    setup.handicap = m_replay.handicap;
    setup.players = m_replay.players;
    setup.remoteTwo = network;
    setup.side = m_replay.side;
    setup.watched = true;
    setup.playback = true;
    // Bound before the start, because started already feeds what is due at step 0.
    m_session.bind(PlayerId::One, this);
    if (network)
        m_peer->beginReplay(m_replay.side == 1 ? net::Role::Joiner : net::Role::Host);
    else
        m_session.bind(PlayerId::Two, this);
    m_session.start(setup);
}

void TimelinePlayback::started(const MatchSetup&) { feed(); }

void TimelinePlayback::stepped(const StepResult&) { feed(); }

void TimelinePlayback::ended(const MatchEnd&)
{
    if (!m_peer || m_replay.players != ReplayPlayers::Network)
        return;
    // Frames left over when the game ends still go to the peer.
    for (; !m_nextFrame.done(); m_nextFrame.next())
        m_peer->receive(*decodeRecordedFrame(m_nextFrame.frame().bytes));
}

void TimelinePlayback::feed()
{
    const std::int64_t now = m_session.steps();
    while (m_session.inProgress()) {
        // A frame also waits for the actions recorded before it: with actionsBefore 3 and two
        // actions done, the third runs first.
        if (!m_nextFrame.done() && m_nextFrame.frame().step <= now
            && m_nextFrame.frame().actionsBefore <= m_nextAction) {
            const std::optional<net::Message> message = decodeRecordedFrame(m_nextFrame.frame().bytes);
            // Moved on before the frame is delivered: receiving it may end the game, and ended
            // would then deliver the same frame again.
            m_nextFrame.next();
            // Recorded pauses are passed over, so they do not hold up the playback.
            if (!std::holds_alternative<net::Pause>(*message) && !std::holds_alternative<net::Continue>(*message))
                m_peer->receive(*message);
        } else if (m_nextAction < m_replay.actions.size() && m_replay.actions[m_nextAction].step <= now) {
            m_session.act(m_replay.actions[m_nextAction++].action);
        } else {
            break;
        }
    }
    // Stops only a game that its own actions and frames have not already ended.
    if (m_session.inProgress() && now >= m_replay.steps && m_nextFrame.done()
        && m_nextAction == m_replay.actions.size())
        m_session.stop();
}

}  // namespace brikx::engine
