#include "game/window/gamecontroller.h"

#include "game/rules/handicap.h"
#include "game/store/gamemodel.h"
#include "game/store/highscores.h"
#include "game/window/gameservices.h"
#include "toolkit/application.h"
#include "toolkit/timer.h"

#include <QDate>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace brikx::engine {

GameController::GameController(GameModel& model, GameServices& services, GameView& view, QObject* parent)
    : QObject(parent), m_model(model), m_services(services), m_view(view)
{
    m_stepTimer = new Timer(this);
    m_stepTimer->setEnabled(false);
    m_stepTimer->setInterval(kFirstInterval);
    connect(m_stepTimer, &Timer::timer, this, handler(this, &GameController::step));
}

void GameController::create()
{
    m_game.player(PlayerId::One).playfield.reset();
    m_game.player(PlayerId::Two).playfield.reset();
    m_random.reseed(std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
}

void GameController::start(bool twoPlayers, PlayMode mode)
{
    const Session& session = m_model.session();
    std::optional<Handicap> handicap;
    if (session.type == GameType::Handicap)
        handicap = handicapFromFields(session.handicapLevel, session.handicapLines);
    startWith(twoPlayers, mode, handicap);
}

void GameController::startRemoteMatch(std::uint64_t seed, std::optional<Handicap> handicap)
{
    m_random.reseed(seed);
    startWith(true, PlayMode::Network, handicap);
}

void GameController::startRemoteReplay(std::optional<Handicap> handicap)
{
    m_remoteReplay = true;
    startWith(true, PlayMode::Replay, handicap);
    m_remoteReplay = false;
}

void GameController::endMatch(std::optional<PlayerId> winner)
{
    if (!m_model.session().inProgress())
        return;
    m_errors.scope([&] {
        m_game.stop();
        m_stepTimer->setEnabled(false);
        if (winner)
            m_view.showGameOver(winner);
        m_model.setSessionState(SessionState::Idle);
        m_errors.attempt([&] { m_services.stopMusic(); });
    });
}

void GameController::startWith(bool twoPlayers, PlayMode mode, std::optional<Handicap> handicap)
{
    m_errors.scope([&] {
        // What failed in the last game is told again in this one.
        m_errors.forgetReported();
        for (const StartListener& listener : m_startListeners)
            listener(twoPlayers, mode, handicap);
        // Only a network match leaves player 2's well to its owner on the other machine.
        m_game.setRemoteOpponent(mode == PlayMode::Network || m_remoteReplay);
        if (twoPlayers)
            m_game.startTwoPlayers(handicap);
        else
            m_game.startOnePlayer(handicap);
        m_steps = 0;
        m_actionsStep = -1;

        m_view.prepareStart(twoPlayers, mode);
        m_model.setPlayMode(mode);
        m_model.setTwoPlayers(twoPlayers);
        m_model.setSessionState(SessionState::Running);
        // A player that cannot be opened is reported once the start is complete: the game
        // starts all the same, without that music or sound.
        m_errors.attempt([&] {
            if (m_model.musicOn())
                m_services.playGameMusic();
        });
        m_errors.attempt([&] {
            if (m_model.soundOn())
                m_services.openEffectPlayer();
        });
        m_stepTimer->setEnabled(true);
        m_stepTimer->setInterval(std::max(1, m_game.interval() / m_divisor));

        m_view.showPlayerStart(PlayerId::One);
        // A well played elsewhere is shown once its owner has told what it holds.
        if (twoPlayers && m_game.player(PlayerId::Two).piece.present)
            m_view.showPlayerStart(PlayerId::Two);
    });
}

void GameController::togglePause()
{
    if (m_model.session().state == SessionState::Running) {
        m_stepTimer->setEnabled(false);
        m_model.setSessionState(SessionState::Paused);
        m_view.showPaused(m_game.TwoPlayers());
        return;
    }
    m_stepTimer->setEnabled(true);
    m_model.setSessionState(SessionState::Running);
    m_view.showContinued();
}

void GameController::stop()
{
    m_game.stop();
    m_stepTimer->setEnabled(false);
    m_model.setSessionState(SessionState::Idle);
    m_services.stopMusic();
}

void GameController::rest()
{
    m_stepTimer->setEnabled(false);
}

void GameController::step()
{
    m_errors.scope([&] {
        ++m_steps;
        if (m_stepListener)
            m_stepListener(m_steps);
        for (const StepListener& listener : m_stepListeners)
            listener(m_steps);
        const StepResult result = m_game.step();
        const bool twoPlayers = m_game.TwoPlayers();

        if (result.gameOver) {
            m_view.showGameOver(result.winner);
            m_stepTimer->setEnabled(false);
            m_model.setSessionState(SessionState::Idle);
            // Asked once this step has ended, so the last board is on screen behind the dialog.
            if (!twoPlayers && m_askName && m_model.session().mode == PlayMode::People)
                QTimer::singleShot(0, this, handler(this, &GameController::recordScore));
        }

        // Counters first: nothing the window does afterwards can lose them.
        m_view.showCounters(twoPlayers);

        for (PlayerId who : {PlayerId::One, PlayerId::Two}) {
            if (who == PlayerId::Two && !twoPlayers)
                break;
            const PlayerStep& s = result.players[who == PlayerId::Two ? 1 : 0];
            if (s.landed)
                m_view.showLanding(who);
            if (s.rubbleRows > 0 || s.rowsRemoved > 0)
                m_view.showRowsChanged(who);
            // The wells are brought up to date at once, so a landing or removed rows never
            // leave a well blank for a moment, and the last board of a game shows whole.
            m_view.refreshWell(who);
        }
        const int interval = std::max(1, result.interval / m_divisor);
        if (m_stepTimer->enabled() && m_stepTimer->interval() != interval)
            m_stepTimer->setInterval(interval);

        if (result.gameOver)
            m_errors.attempt([&] { m_services.stopMusic(); });
        // A player that fails once fails every time: told once a game.
        if (result.rowClearSound && m_model.soundOn())
            m_errors.attemptOnce("row-clear sound", [&] { m_services.playRowClear(); });
        for (const StepDoneListener& listener : m_stepDoneListeners)
            listener(result);
    });
}

void GameController::act(const GameAction& action)
{
    // No person or computer gives more in a step; a replay keeps no more either.
    if (m_actionsStep != m_steps) {
        m_actionsStep = m_steps;
        m_actionsInStep = 0;
    }
    if (m_actionsInStep >= kMaxActionsPerStep)
        return;
    if (!m_game.act(action.player, action.key))
        return;
    ++m_actionsInStep;
    for (const ActionListener& listener : m_actionListeners)
        listener(action, m_steps);
    m_errors.scope([&] {
        // A turn, either way, shows at once, even in a pause or after the game; a move shows only
        // while the game runs (in a pause it shows on continuing).
        if (action.key == KeyAction::Turn || action.key == KeyAction::TurnBack)
            m_view.showTurn(action.player);
        if (m_model.session().state == SessionState::Running
            && (action.player == PlayerId::One || m_game.TwoPlayers()))
            m_view.refreshWell(action.player);
    });
}

void GameController::recordScore()
{
    const Player& player = m_game.player(PlayerId::One);
    std::vector<highscores::Entry> table = highscores::load();
    if (!highscores::qualifies(table, player.score))
        return;
    const std::optional<QString> name = m_askName(player.score, QString::fromStdString(highscores::lastName()));
    if (!name)
        return;
    const highscores::Entry entry{name->toStdString(), player.score, player.level, int(player.lines),
                                  QDate::currentDate().toString(Qt::ISODate).toStdString()};
    const int rank = highscores::insert(table, entry);
    highscores::setLastName(entry.name);
    highscores::save(table);
    for (const RankedListener& listener : m_rankedListeners)
        listener(entry);
    m_view.showHighScores(rank);
}

}  // namespace brikx::engine
