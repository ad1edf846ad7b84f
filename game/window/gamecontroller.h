// Runs a game for the game window: the rules (Game, on a generator seeded once from the clock),
// the step timer (Timer1 of the window's design), the starts, pause, stop and game over, the
// scores and the high-score table, and the errors each of these meets. It consumes the action
// stream (it is the ActionSink every source feeds) and tells its view what to show; the session
// it runs (idle, running, paused; one or two players) is kept in the game model.
#pragma once

#include "game/rules/actions.h"
#include "game/rules/game.h"
#include "game/rules/handicap.h"
#include "game/rules/randomsource.h"
#include "game/store/gamemodel.h"
#include "game/store/highscores.h"
#include "toolkit/deferrederrors.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace brikx {
class GameModel;
class GameServices;
class Timer;
}  // namespace brikx

namespace brikx::engine {

// What the controller asks of the window that shows its game. Every call may throw, and a
// throw ends the handler that made it unless the controller keeps it for later.
class GameView {
public:
    virtual ~GameView() = default;

    // A game starts: the pictures of the players' block sets are read now, so that no step
    // waits on a file; the counters show the start's values; the messages rest below the wells.
    // MODE says who plays it (the session tells it only afterwards).
    virtual void prepareStart(bool twoPlayers, PlayMode mode) = 0;
    // A player's first piece: the well is cleared and drawn whole with the piece.
    virtual void showPlayerStart(PlayerId who) = 0;
    virtual void showCounters(bool bothPlayers) = 0;
    // Pause shows the wells cleared under "PAUSED"; continuing draws them whole again.
    virtual void showPaused(bool twoPlayers) = 0;
    virtual void showContinued() = 0;
    // "GAME OVER!" over player 1's well, or "YOU WIN!" and "GAME OVER!" in a match.
    virtual void showGameOver(std::optional<PlayerId> winner) = 0;
    // After a step: a landing's new piece and preview, a well to clear after removed rows or
    // rubble, and the well brought up to date. A well is brought up to date too when a running
    // game's piece moves or turns: nothing is drawn on a timer.
    virtual void showLanding(PlayerId who) = 0;
    virtual void showRowsChanged(PlayerId who) = 0;
    virtual void refreshWell(PlayerId who) = 0;
    // A turned piece's picture, shown at once.
    virtual void showTurn(PlayerId who) = 0;
    // The high-score table, with row HIGHLIGHT marked (-1: none).
    virtual void showHighScores(int highlight) = 0;
};

class GameController : public QObject, public ActionSink {
public:
    // Asks the player of a one-player game that earned a place in the high-score table for a
    // name (SCORE earned, the last name entered offered again); nullopt keeps the game out of
    // the table. With none set, no game is ranked.
    using NameAsker = std::function<std::optional<QString>(std::int64_t score, const QString& lastName)>;

    GameController(GameModel& model, GameServices& services, GameView& view, QObject* parent = nullptr);

    void setNameAsker(NameAsker asker) { m_askName = std::move(asker); }
    // The window creates the controller before it can draw: the wells start empty and the
    // generator is seeded from the clock once, here.
    void create();

    // "1 Player" and "2 Players": starts a game with the handicap when the game type is
    // Handicap. A music or sound player that fails is reported once the start is complete.
    // MODE says who plays; only a one-player game that people play enters the high scores.
    void start(bool twoPlayers, PlayMode mode = PlayMode::People);
    // A start with the handicap given here rather than the game type's (a replay's).
    void startWith(bool twoPlayers, PlayMode mode, std::optional<Handicap> handicap);
    // Steps come DIVISOR times as often as the level says (a replay at 2x or 4x); 1 as played.
    void setStepDivisor(int divisor) { m_divisor = divisor < 1 ? 1 : divisor; }
    // A match whose player 2 plays on another machine: player 1's pieces and rubble come from
    // a generator seeded with SEED, the handicap is the match's (not this window's game type),
    // and player 2's well stays empty until its owner tells what it holds (Game's remote
    // opponent). The match ends only through endMatch.
    void startRemoteMatch(std::uint64_t seed, std::optional<Handicap> handicap);
    // The replay of such a match: the same start from the generator where it stands, player 2's
    // well drawn only from the recorded frames; a replay, so never ranked.
    void startRemoteReplay(std::optional<Handicap> handicap);
    // Ends a match as its owner decided: the messages (WINNER "YOU WIN!", the other "GAME
    // OVER!"; none when nobody won), the step timer off, the session idle, the music stopped.
    // Nothing when no game is in progress.
    void endMatch(std::optional<PlayerId> winner);
    // "Pause" and "Continue".
    void togglePause();
    // "Stop": the game ends where it stands; boards and counters stay.
    void stop();
    // The step timer rests (the window is left for the main menu).
    void rest();
    // One tick of the step timer: the rules' step and all it shows and plays.
    void step();
    // An action of any source, whatever the game's state: a turn shows at once, moves wait for
    // the refresh. Past kMaxActionsPerStep actions that moved a piece in one step, the rest of
    // that step's are ignored.
    void act(const GameAction& action) override;

    // Sources that know their actions before the step they belong to hear of each step here,
    // just before it runs, with its number since the start (1 for the first).
    using StepListener = std::function<void(std::int64_t step)>;
    void setStepListener(StepListener listener) { m_stepListener = std::move(listener); }
    std::int64_t stepsSinceStart() const { return m_steps; }
    // Hear of every step once it has been shown, with what it did.
    using StepDoneListener = std::function<void(const StepResult& result)>;
    void addStepDoneListener(StepDoneListener listener) { m_stepDoneListeners.push_back(std::move(listener)); }
    // The window that shows this game: a well that is drawn from elsewhere is shown through it.
    GameView& view() { return m_view; }

    // Recorders hear of every start just before the rules draw its first pieces, of every
    // action that changed the game (with the steps run before it), and of every game entered
    // into the high-score table.
    using StartListener = std::function<void(bool twoPlayers, PlayMode mode, const std::optional<Handicap>& handicap)>;
    using ActionListener = std::function<void(const GameAction& action, std::int64_t steps)>;
    using RankedListener = std::function<void(const highscores::Entry& entry)>;
    void addStartListener(StartListener listener) { m_startListeners.push_back(std::move(listener)); }
    void addActionListener(ActionListener listener) { m_actionListeners.push_back(std::move(listener)); }
    void addRankedListener(RankedListener listener) { m_rankedListeners.push_back(std::move(listener)); }
    void addStepListener(StepListener listener) { m_stepListeners.push_back(std::move(listener)); }

    Game& game() { return m_game; }
    const Game& game() const { return m_game; }
    GameRandom& random() { return m_random; }
    Timer& stepTimer() { return *m_stepTimer; }
    // The window's deferred errors: its own handlers report through the same scope.
    DeferredErrors& errors() { return m_errors; }

private:
    void recordScore();

    GameModel& m_model;
    GameServices& m_services;
    GameView& m_view;
    GameRandom m_random;
    Game m_game{m_random};
    Timer* m_stepTimer;
    DeferredErrors m_errors;
    NameAsker m_askName;
    StepListener m_stepListener;
    std::vector<StepListener> m_stepListeners;
    std::vector<StartListener> m_startListeners;
    std::vector<ActionListener> m_actionListeners;
    std::vector<RankedListener> m_rankedListeners;
    std::vector<StepDoneListener> m_stepDoneListeners;
    std::int64_t m_steps = 0;
    std::int64_t m_actionsStep = -1;  // the step m_actionsInStep counts
    int m_actionsInStep = 0;
    int m_divisor = 1;
    bool m_remoteReplay = false;
};

}  // namespace brikx::engine
