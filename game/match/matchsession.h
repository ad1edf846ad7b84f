// A match session: the game (Game on its own generator), its step loop on an injected clock,
// start, pause, continue, stop and the end, one slot a player, and the timeline every game
// leaves (its replay). The game window drives one through its menus and shows what it tells;
// a headless test drives one on a fake clock.
//
// Who may act is decided here: a source acts for the slot it holds (act), a person's key or
// stick for a slot a person holds (personAct); any person's action stops a watched game.
//
// The step loop: a ticker of the clock fires step() at the game's interval, divided by the
// speed (a replay at 2x or 4x), whatever sets the interval (a level gained, or a network
// match's referee).
//
// The timeline holds what a replay file can: a game that fills it (its actions, or its steps)
// is stopped there, so that what it kept stays a replay the reader takes.
#pragma once

#include "game/match/clock.h"
#include "game/match/playersource.h"
#include "game/rules/game.h"
#include "game/rules/randomsource.h"
#include "game/rules/replay.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace brikx::engine {

class NetworkPlay;

class MatchSession {
public:
    // The generator is seeded once, with SEED; the clock must outlive the session.
    explicit MatchSession(Clock& clock, std::uint64_t seed = 0);
    ~MatchSession();
    MatchSession(const MatchSession&) = delete;
    MatchSession& operator=(const MatchSession&) = delete;

    // ---- what it holds ----
    const Game& game() const { return m_game; }
    // For the match layer's own players and for setting up positions in tests.
    Game& game() { return m_game; }
    GameRandom& random() { return m_random; }
    MatchState state() const { return m_state; }
    bool inProgress() const { return m_state != MatchState::Idle; }
    const MatchSetup& setup() const { return m_setup; }
    // Steps run since the last start.
    std::int64_t steps() const { return m_steps; }
    Ticker& stepTicker() { return *m_ticker; }

    // ---- who plays ----
    // LISTENER hears of everything from now on, after those added before it and before the
    // players bound to slots; remove it before it goes.
    void addListener(MatchListener& listener);
    void removeListener(MatchListener& listener);
    // Binds SOURCE (nothing: a person) to WHO's slot until the next bind; the binding outlives
    // games, so that keys after a match against the computer still leave its well alone.
    void bind(PlayerId who, PlayerSource* source);
    PlayerSource::Kind slotKind(PlayerId who) const;

    // ---- the game's life ----
    // Starts a game as SETUP says, from the generator where it stands.
    void start(const MatchSetup& setup);
    // One step of the rules (the ticker's tick); a game over ends the game here.
    void step();
    // Runs ACTION for its player whatever the game's state; returns whether the piece moved or
    // turned. For the match layer's players (computer, replay); a person's go through personAct.
    // Past kMaxActionsPerStep actions that moved a piece in one step, the rest of that step's
    // are ignored: no person or computer gives more, and a replay keeps no more.
    bool act(const GameAction& action);
    // A person's key or stick: stops a watched game, else acts when a person holds the
    // player's slot (and a pause that holds the pieces does not hold).
    void personAct(const GameAction& action);
    // Any person's key, playing or not: stops a watched game; returns whether it did.
    bool personInput();
    void setPauseHolds(bool holds) { m_pauseHolds = holds; }
    // Pause and continue; nothing when no game is in progress.
    void pause();
    void resume();
    void togglePause();
    // "Stop": the game ends where it stands.
    void stop();
    // Ends the game as the match's referee decided (WINNER shown as such), or as lost.
    void finish(const MatchEnd& end);
    // The step loop rests (the game window left for the menu, or a well that topped out and
    // waits for the referee); the game stays in progress.
    void rest();
    // Steps come DIVISOR times as often as the level says (1 to 4).
    void setSpeed(int divisor);
    int speed() const { return m_divisor; }
    // The level the referee decided, for both players, and its interval.
    void setMatchLevel(int level);
    // Player 2's well changed as the other machine told (the match layer's peer calls this).
    void peerChanged(MatchListener::PeerChange change);

    // ---- the timeline ----
    // A frame that changed the match arrived from the other machine (recorded with its step);
    // after the end, until the next start, one that the other side sent before it heard of the
    // end (it closes the match just kept). False once the timeline has room for one frame more
    // only: that last place is kept for the Leave that closes a match which filled the others.
    bool recordArrival(std::span<const unsigned char> frame);
    // The last game recorded to its end (or its stop); nothing before the first.
    const std::optional<Replay>& lastGame() const { return m_last; }
    // Plays REPLAY back through the slots at the current speed, from the generator put where
    // the recording started; PEER (the match layer's network play) takes a network match's
    // frames. The generator stands where it stood once the replay ends. Only while idle.
    // Throws an Exception naming the fault when a recorded frame is not one a match sends.
    void playBack(Replay replay, NetworkPlay* peer = nullptr);

private:
    template <typename F> void notify(F&& call);
    void setState(MatchState state);
    void applyInterval(int interval);
    void keepTimeline();
    void endGame(const MatchEnd& end);

    Clock& m_clock;
    GameRandom m_random;
    Game m_game{m_random};
    std::unique_ptr<Ticker> m_ticker;
    MatchState m_state = MatchState::Idle;
    MatchSetup m_setup;
    std::int64_t m_steps = 0;
    int m_divisor = 1;
    bool m_pauseHolds = false;
    std::int64_t m_actionsStep = -1;  // the step m_actionsInStep counts
    int m_actionsInStep = 0;
    bool m_full = false;  // the timeline holds what a replay can: the game stops
    std::vector<MatchListener*> m_listeners;
    std::array<PlayerSource*, 2> m_slots{};
    std::optional<Replay> m_recording;
    std::optional<Replay> m_last;
    bool m_lastTakesFrames = false;  // a network match ended and its last frames may come
    std::unique_ptr<PlayerSource> m_playback;
    std::unique_ptr<PlayerSource> m_ended;  // a playback that ended, freed at the next start
    std::optional<GameRandom> m_savedRandom;
};

}  // namespace brikx::engine
