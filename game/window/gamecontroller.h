// Runs games for the game window: the match session (game/match: the rules on a generator
// seeded once from the clock, the step loop on the step timer, Timer1 of the window's design,
// the slots of the players, the timeline) on the window's clock, and what the session tells
// turned into what the window shows and plays: the starts, pause, stop and game over, the
// scores and the high-score table, and the errors each of these meets. It is the ActionSink
// scripted sources feed; the session it runs (idle, running, paused; one or two players) is
// mirrored in the game model for the menus.
#pragma once

#include "game/match/matchsession.h"
#include "game/rules/actions.h"
#include "game/rules/game.h"
#include "game/rules/handicap.h"
#include "game/rules/randomsource.h"
#include "game/store/gamemodel.h"
#include "game/store/highscores.h"
#include "game/window/windowclock.h"
#include "toolkit/deferrederrors.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace brikx {
class GameModel;
class GameServices;
class Timer;
}  // namespace brikx

namespace brikx::engine {

class NetworkPlay;

// What the controller asks of the window that shows its game. Every call may throw, and a
// throw ends the handler that made it unless the controller keeps it for later.
class GameView {
public:
    virtual ~GameView() = default;

    // A game starts: the pictures of the players' block sets are read now, so that no step
    // waits on a file; the counters show the start's values; the messages rest below the wells.
    // MODE says who plays it (the session tells it only afterwards); COMPUTERTWO, that the
    // computer plays player 2 (in a match against it, or in its replay).
    virtual void prepareStart(bool twoPlayers, PlayMode mode, bool computerTwo) = 0;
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

class GameController : public QObject, public ActionSink, private MatchListener {
public:
    // Asks the player of a one-player game that earned a place in the high-score table for a
    // name (SCORE earned, the last name entered offered again); nullopt keeps the game out of
    // the table. With none set, no game is ranked.
    using NameAsker = std::function<std::optional<QString>(std::int64_t score, const QString& lastName)>;

    GameController(GameModel& model, GameServices& services, GameView& view, QObject* parent = nullptr);
    ~GameController() override;

    void setNameAsker(NameAsker asker) { m_askName = std::move(asker); }
    // The window creates the controller before it can draw: the wells start empty and the
    // generator is seeded from the clock once, here.
    void create();

    // "1 Player" and "2 Players": starts a game with the handicap when the game type is
    // Handicap. A music or sound player that fails is reported once the start is complete.
    // MODE says who plays: people hold both slots, or (AgainstComputer, Watching) the computer
    // takes its slot once started (OpponentItems). Only a one-player game that people play
    // enters the high scores.
    void start(bool twoPlayers, PlayMode mode = PlayMode::People);
    // A start with the handicap given here rather than the game type's.
    void startWith(bool twoPlayers, PlayMode mode, std::optional<Handicap> handicap);
    // Plays REPLAY back at SPEED (1, 2 or 4) through the session's slots; PEER plays a network
    // match's frames. Only while no game runs; throws an Exception naming a damaged replay.
    void playBack(Replay replay, int speed, NetworkPlay* peer);
    // "Pause" and "Continue".
    void togglePause();
    // "Stop": the game ends where it stands; boards and counters stay.
    void stop();
    // The step timer rests (the window is left for the main menu).
    void rest();
    // One tick of the step timer: the rules' step and all it shows and plays.
    void step();
    // An action of a scripted source, whatever the game's state: a turn shows at once, moves
    // wait for the refresh.
    void act(const GameAction& action) override;
    // A person's key or stick (the session decides whether it plays); any key stops a watched
    // game (personInput returns whether it did).
    void personAct(const GameAction& action);
    bool personInput();

    std::int64_t stepsSinceStart() const { return m_session.steps(); }
    MatchSession& session() { return m_session; }
    Clock& clock() { return m_clock; }
    // The last game played to its end (or its stop); nothing before the first.
    const std::optional<Replay>& lastGame() const { return m_session.lastGame(); }

    Game& game() { return m_session.game(); }
    const Game& game() const { return m_session.game(); }
    GameRandom& random() { return m_session.random(); }
    Timer& stepTimer() { return WindowClock::timerOf(m_session.stepTicker()); }
    // The window's deferred errors: its own handlers report through the same scope.
    DeferredErrors& errors() { return m_errors; }

private:
    // MatchListener
    void starting(const MatchSetup& setup) override;
    void started(const MatchSetup& setup) override;
    void stepped(const StepResult& result) override;
    void acted(const GameAction& action) override;
    void paused(bool paused) override;
    void ended(const MatchEnd& end) override;
    void peerChanged(PeerChange change) override;
    void levelSet(int level) override;

    void recordScore();

    GameModel& m_model;
    GameServices& m_services;
    GameView& m_view;
    DeferredErrors m_errors;
    WindowClock m_clock{this, m_errors};
    MatchSession m_session{m_clock};
    NameAsker m_askName;
};

}  // namespace brikx::engine
