#include "game/window/gamecontroller.h"

#include "game/match/networkplay.h"
#include "game/rules/handicap.h"
#include "game/store/gamemodel.h"
#include "game/store/highscores.h"
#include "game/window/gameservices.h"
#include "toolkit/application.h"
#include "toolkit/timer.h"

#include <QDate>
#include <QTimer>

#include <chrono>

namespace brikx::engine {

namespace {

ReplayPlayers playersOf(PlayMode mode)
{
    switch (mode) {
    case PlayMode::AgainstComputer: return ReplayPlayers::AgainstComputer;
    case PlayMode::Watching: return ReplayPlayers::ComputerAlone;
    case PlayMode::Network: return ReplayPlayers::Network;
    default: return ReplayPlayers::People;
    }
}

PlayMode modeOf(const MatchSetup& setup)
{
    if (setup.playback)
        return PlayMode::Replay;
    switch (setup.players) {
    case ReplayPlayers::AgainstComputer: return PlayMode::AgainstComputer;
    case ReplayPlayers::ComputerAlone: return PlayMode::Watching;
    case ReplayPlayers::Network: return PlayMode::Network;
    default: return PlayMode::People;
    }
}

}  // namespace

GameController::GameController(GameModel& model, GameServices& services, GameView& view, QObject* parent)
    : QObject(parent), m_model(model), m_services(services), m_view(view)
{
    m_session.addListener(*this);
}

GameController::~GameController() { m_session.removeListener(*this); }

void GameController::create()
{
    game().player(PlayerId::One).playfield.reset();
    game().player(PlayerId::Two).playfield.reset();
    random().reseed(std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
}

void GameController::start(bool twoPlayers, PlayMode mode)
{
    const Session& session = m_model.session();
    std::optional<Handicap> handicap;
    if (session.type == GameType::Handicap)
        handicap = handicapFromFields(session.handicapLevel, session.handicapLines);
    startWith(twoPlayers, mode, handicap);
}

void GameController::startWith(bool twoPlayers, PlayMode mode, std::optional<Handicap> handicap)
{
    m_errors.scope([&] {
        MatchSetup setup;
        setup.twoPlayers = twoPlayers;
        setup.handicap = handicap;
        setup.players = playersOf(mode);
        setup.watched = mode == PlayMode::Watching;
        // People hold both slots until a computer takes its own.
        m_session.bind(PlayerId::One, nullptr);
        m_session.bind(PlayerId::Two, nullptr);
        m_session.start(setup);
    });
}

void GameController::playBack(Replay replay, int speed, NetworkPlay* peer)
{
    if (m_session.inProgress())
        return;
    m_errors.scope([&] {
        m_session.setSpeed(speed);
        try {
            m_session.playBack(std::move(replay), peer);
        } catch (...) {
            m_session.setSpeed(1);
            throw;
        }
    });
}

void GameController::togglePause()
{
    m_errors.scope([&] { m_session.togglePause(); });
}

void GameController::stop()
{
    if (!m_session.inProgress()) {
        m_session.stop();
        m_model.setSessionState(SessionState::Idle);
        m_services.stopMusic();
        return;
    }
    m_errors.scope([&] { m_session.stop(); });
}

void GameController::rest() { m_session.rest(); }

void GameController::step()
{
    m_errors.scope([&] { m_session.step(); });
}

void GameController::act(const GameAction& action)
{
    m_errors.scope([&] { m_session.act(action); });
}

void GameController::personAct(const GameAction& action)
{
    m_errors.scope([&] {
        m_session.setPauseHolds(m_model.feel().holdingPause);
        m_session.personAct(action);
    });
}

bool GameController::personInput()
{
    bool stopped = false;
    m_errors.scope([&] { stopped = m_session.personInput(); });
    return stopped;
}

// ---- what the session tells ----

void GameController::starting(const MatchSetup&)
{
    // What failed in the last game is told again in this one.
    m_errors.forgetReported();
}

void GameController::started(const MatchSetup& setup)
{
    m_errors.scope([&] {
        m_view.prepareStart(setup.twoPlayers, modeOf(setup), setup.players == ReplayPlayers::AgainstComputer);
        m_model.setPlayMode(modeOf(setup));
        m_model.setTwoPlayers(setup.twoPlayers);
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
        m_view.showPlayerStart(PlayerId::One);
        // A well played elsewhere is shown once its owner has told what it holds.
        if (setup.twoPlayers && game().player(PlayerId::Two).piece.present)
            m_view.showPlayerStart(PlayerId::Two);
    });
}

void GameController::stepped(const StepResult& result)
{
    m_errors.scope([&] {
        const bool twoPlayers = game().twoPlayers();
        if (result.gameOver) {
            m_view.showGameOver(result.winner);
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
        // A player that fails once fails every time: told once a game.
        if (result.rowClearSound && m_model.soundOn())
            m_errors.attemptOnce("row-clear sound", [&] { m_services.playRowClear(); });
    });
}

void GameController::acted(const GameAction& action)
{
    m_errors.scope([&] {
        // A turn, either way, shows at once, even in a pause or after the game; a move shows only
        // while the game runs (in a pause it shows on continuing).
        if (action.key == KeyAction::Turn || action.key == KeyAction::TurnBack)
            m_view.showTurn(action.player);
        if (m_model.session().state == SessionState::Running
            && (action.player == PlayerId::One || game().twoPlayers()))
            m_view.refreshWell(action.player);
    });
}

void GameController::paused(bool paused)
{
    m_errors.scope([&] {
        if (paused) {
            m_model.setSessionState(SessionState::Paused);
            m_view.showPaused(game().twoPlayers());
        } else {
            m_model.setSessionState(SessionState::Running);
            m_view.showContinued();
        }
    });
}

void GameController::ended(const MatchEnd& end)
{
    m_errors.scope([&] {
        if (end.how == Ending::Decided)
            m_view.showGameOver(end.winner);
        if (m_model.session().state != SessionState::Idle)
            m_model.setSessionState(SessionState::Idle);
        if (end.how == Ending::Stopped)
            m_services.stopMusic();
        else
            m_errors.attempt([&] { m_services.stopMusic(); });
    });
}

void GameController::peerChanged(PeerChange change)
{
    m_errors.scope([&] {
        const bool running = m_model.session().state == SessionState::Running;
        switch (change) {
        case PeerChange::First:
            m_view.showPlayerStart(PlayerId::Two);
            return;
        case PeerChange::NewPiece:
            m_view.showLanding(PlayerId::Two);
            break;
        case PeerChange::Turned:
            m_view.showTurn(PlayerId::Two);
            break;
        case PeerChange::Moved:
            break;
        case PeerChange::Rows:
            m_view.showRowsChanged(PlayerId::Two);
            break;
        case PeerChange::Counters:
            m_view.showCounters(true);
            return;
        }
        // After the end, the other side's last frames still show: no step follows to draw them.
        if (running || m_model.session().state == SessionState::Idle)
            m_view.refreshWell(PlayerId::Two);
    });
}

void GameController::levelSet(int)
{
    m_errors.scope([&] { m_view.showCounters(true); });
}

void GameController::recordScore()
{
    const Player& player = game().player(PlayerId::One);
    if (!highscores::qualifies(m_model.highScores(), player.score))
        return;
    const std::optional<QString> name = m_askName(player.score, QString::fromStdString(m_model.lastName()));
    if (!name)
        return;
    const highscores::Entry entry{name->toStdString(), player.score, player.level, int(player.lines),
                                  QDate::currentDate().toString(Qt::ISODate).toStdString()};
    std::optional<std::vector<unsigned char>> replay;
    if (lastGame())
        replay = writeReplay(*lastGame());
    const int rank = m_model.rankScore(entry, replay ? &*replay : nullptr);
    m_view.showHighScores(rank);
}

}  // namespace brikx::engine
