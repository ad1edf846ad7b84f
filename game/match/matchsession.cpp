/*
 * Runs a match from its start to its end. A ticker drives the steps, keys come in through act, and
 * listeners and the sources bound to the slots hear of each change. A match that is not a playback
 * is recorded as it goes, and its recording becomes the last timeline when it ends. Game over, a
 * stop and an end given from outside all meet in endGame, with the ticker off and the state idle
 * before it is called.
 */
#include "game/match/matchsession.h"

#include "game/match/timeline.h"

#include <algorithm>

namespace brikx::engine {

MatchSession::MatchSession(Clock& clock, std::uint64_t seed) : m_clock(clock), m_random(seed)
{
    m_ticker = m_clock.makeTicker([this] { step(); });
    m_ticker->setInterval(kFirstInterval);
}

MatchSession::~MatchSession() = default;

template <typename F>
void MatchSession::notify(F&& call)
{
    // Copies: a listener may add or remove listeners, or bind slots, as it hears.
    const std::vector<MatchListener*> listeners = m_listeners;
    // Looked up in the live list each time: a listener removed by an earlier one must not be
    // called any more.
    for (MatchListener* l : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
            call(*l);
    // Copied only after the listeners have run, so a source that one of them binds hears this same
    // event.
    const std::array<PlayerSource*, 2> slots = m_slots;
    if (slots[0])
        call(*slots[0]);
    // One source may hold both slots, and hears each event once.
    if (slots[1] && slots[1] != slots[0])
        call(*slots[1]);
}

void MatchSession::addListener(MatchListener& listener) { m_listeners.push_back(&listener); }

void MatchSession::removeListener(MatchListener& listener) { std::erase(m_listeners, &listener); }

void MatchSession::bind(PlayerId who, PlayerSource* source) { m_slots[who == PlayerId::Two ? 1 : 0] = source; }

PlayerSource::Kind MatchSession::slotKind(PlayerId who) const
{
    const PlayerSource* s = m_slots[who == PlayerId::Two ? 1 : 0];
    return s ? s->kind() : PlayerSource::Kind::Person;
}

void MatchSession::setState(MatchState state) { m_state = state; }

// An unchanged interval is left alone, because setting a new one starts the ticker's count again.
// The division rounds down and stays at least 1: 500 at divisor 4 gives 125, and 3 gives 1 instead
// of 0.
void MatchSession::applyInterval(int interval)
{
    const int divided = std::max(1, interval / m_divisor);
    if (m_ticker->interval() != divided)
        m_ticker->setInterval(divided);
}

void MatchSession::start(const MatchSetup& setup)
{
    m_ended.reset();
    m_setup = setup;
    notify([&](MatchListener& l) { l.starting(setup); });
    m_recording.reset();
    m_lastTakesFrames = false;
    if (!setup.playback) {
        Replay r;
        // Seed and draw count are taken before the game starts, so that playBack can put the
        // generator at this same point.
        r.seed = m_random.seed();
        r.drawsBefore = m_random.draws();
        r.twoPlayers = setup.twoPlayers;
        r.players = setup.players;
        r.handicap = setup.handicap;
        r.side = setup.remoteTwo ? setup.side : 0;
        m_recording = std::move(r);
    }
    m_game.setRemoteOpponent(setup.remoteTwo);
    if (setup.twoPlayers)
        m_game.startTwoPlayers(setup.handicap);
    else
        m_game.startOnePlayer(setup.handicap);
    m_steps = 0;
    // Matches no step, so the first action of the match resets the count in act.
    m_actionsStep = -1;
    m_full = false;
    setState(MatchState::Running);
    m_ticker->setInterval(std::max(1, m_game.interval() / m_divisor));
    m_ticker->setEnabled(true);
    notify([&](MatchListener& l) { l.started(setup); });
}

void MatchSession::step()
{
    // Counted before anyone is told: an action taken in beforeStep already belongs to the new
    // step.
    ++m_steps;
    notify([&](MatchListener& l) { l.beforeStep(m_steps); });
    const StepResult result = m_game.step();
    if (result.gameOver) {
        m_ticker->setEnabled(false);
        setState(MatchState::Idle);
        // Kept before anyone hears of the step: a listener that sees the game over sees its
        // timeline too.
        keepTimeline();
    }
    if (m_ticker->enabled())
        applyInterval(result.interval);
    notify([&](MatchListener& l) { l.stepped(result); });
    if (result.gameOver)
        endGame({Ending::GameOver, result.winner});
    // One step early: the timeline's steps never pass what a replay file holds.
    else if (m_recording && inProgress() && m_steps >= kMaxReplaySteps - 1)
        stop();
}

// False when this step's allowance is used up or the game refuses the key; a refused key is not
// counted, recorded or announced.
bool MatchSession::act(const GameAction& action)
{
    if (m_actionsStep != m_steps) {
        m_actionsStep = m_steps;
        m_actionsInStep = 0;
    }
    if (m_actionsInStep >= kMaxActionsPerStep)
        return false;
    if (!m_game.act(action.player, action.key))
        return false;
    ++m_actionsInStep;
    if (m_recording && inProgress()) {
        if (m_recording->actions.size() < kMaxReplayActions)
            m_recording->actions.push_back({m_steps, action});
        else
            m_full = true;
    }
    notify([&](MatchListener& l) { l.acted(action); });
    // Once the action that filled it is done.
    if (m_full && inProgress())
        stop();
    return true;
}

// True when the input was spent on ending a watched match, so the caller must not play it as well.
bool MatchSession::personInput()
{
    if (!m_setup.watched || !inProgress())
        return false;
    stop();
    return true;
}

void MatchSession::personAct(const GameAction& action)
{
    if (personInput())
        return;
    if (slotKind(action.player) != PlayerSource::Kind::Person)
        return;
    if (m_state == MatchState::Paused && m_pauseHolds)
        return;
    act(action);
}

void MatchSession::pause()
{
    if (m_state != MatchState::Running)
        return;
    m_ticker->setEnabled(false);
    setState(MatchState::Paused);
    notify([&](MatchListener& l) { l.paused(true); });
}

void MatchSession::resume()
{
    if (m_state != MatchState::Paused)
        return;
    // The step's count starts again from a whole interval. Listeners hear of it afterwards and can
    // time themselves from the same moment.
    m_ticker->setEnabled(true);
    setState(MatchState::Running);
    notify([&](MatchListener& l) { l.paused(false); });
}

void MatchSession::togglePause()
{
    if (m_state == MatchState::Running)
        pause();
    else
        resume();
}

// Halts the game and the ticker even when idle, but announces an end only for a match in progress,
// so a second call tells nobody.
void MatchSession::stop()
{
    m_game.stop();
    m_ticker->setEnabled(false);
    if (!inProgress())
        return;
    setState(MatchState::Idle);
    endGame({Ending::Stopped, std::nullopt});
}

void MatchSession::finish(const MatchEnd& end)
{
    if (!inProgress())
        return;
    m_game.stop();
    m_ticker->setEnabled(false);
    setState(MatchState::Idle);
    endGame(end);
}

// At game over this runs twice, from step and again from endGame; the second call finds no
// recording and changes nothing.
void MatchSession::keepTimeline()
{
    if (!m_recording)
        return;
    m_recording->steps = m_steps;
    m_recording->score[0] = m_game.player(PlayerId::One).score;
    m_recording->score[1] = m_game.player(PlayerId::Two).score;
    m_last = std::move(m_recording);
    // A moved-from optional still holds a value: without the reset, the second call would
    // overwrite the kept timeline with an emptied one.
    m_recording.reset();
    m_lastTakesFrames = m_last->players == ReplayPlayers::Network;
}

void MatchSession::endGame(const MatchEnd& end)
{
    keepTimeline();
    notify([&](MatchListener& l) { l.ended(end); });
    if (m_playback) {
        // The games after a replay draw as if it had never been watched.
        if (m_savedRandom)
            m_random = *m_savedRandom;
        m_savedRandom.reset();
        setSpeed(1);
        for (PlayerSource*& slot : m_slots)
            if (slot == m_playback.get())
                slot = nullptr;
        // Set aside, not destroyed, as one of its own calls may have led here; the next start
        // frees it.
        m_ended = std::move(m_playback);
    }
}

void MatchSession::rest() { m_ticker->setEnabled(false); }

void MatchSession::setSpeed(int divisor)
{
    m_divisor = std::clamp(divisor, 1, 4);
    if (inProgress())
        applyInterval(m_game.interval());
}

void MatchSession::setMatchLevel(int level)
{
    m_game.setMatchLevel(level);
    applyInterval(m_game.interval());
    notify([&](MatchListener& l) { l.levelSet(level); });
}

void MatchSession::peerChanged(MatchListener::PeerChange change)
{
    notify([&](MatchListener& l) { l.peerChanged(change); });
}

// The result tells whether to go on, not whether the frame was kept: the frame that leaves just
// one place free is stored and still gives false. After the end, late frames go to the last
// timeline, until a new start or playback closes it.
bool MatchSession::recordArrival(std::span<const unsigned char> frame)
{
    std::optional<Replay>& into = inProgress() ? m_recording : m_last;
    if (!into || into->players != ReplayPlayers::Network || (!inProgress() && !m_lastTakesFrames))
        return true;
    if (into->frames.size() >= kMaxReplayFrames)
        return false;
    // The action count places the frame among the keys of the same step.
    into->frames.push(m_steps, std::uint32_t(into->actions.size()), frame);
    return into->frames.size() + 1 < kMaxReplayFrames;
}

void MatchSession::playBack(Replay replay, NetworkPlay* peer)
{
    if (inProgress())
        return;
    // Read before the replay is moved into the playback.
    const std::uint64_t seed = replay.seed;
    const std::uint64_t draws = replay.drawsBefore;
    m_lastTakesFrames = false;
    auto playback = std::make_unique<TimelinePlayback>(*this, std::move(replay), peer);
    m_savedRandom = m_random;
    m_random.reseedAt(seed, draws);
    // Held before begin, so that an end during it finds the playback and restores the generator.
    m_playback = std::move(playback);
    static_cast<TimelinePlayback&>(*m_playback).begin();
}

}  // namespace brikx::engine
