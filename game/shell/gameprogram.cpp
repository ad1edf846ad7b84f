#include "game/shell/gameprogram.h"

#include "game/shell/creditswindow.h"
#include "game/shell/mainmenu.h"
#include "game/shell/optionscore.h"
#include "game/shell/optionswindow.h"
#include "game/window/gamewindow.h"
#include "game/window/handicapdialog.h"
#include "game/window/highscoreswindow.h"
#include "game/window/networkitems.h"
#include "media/audiodevice.h"
#include "media/mediaplayer.h"
#include "media/sequencer.h"
#include "toolkit/application.h"

#include <QEvent>
#include <QTimer>

#include <functional>

namespace brikx {

namespace {

// Waits for the main menu's first paint, then starts loading the sound libraries and, once they
// are loaded, opens the sound device for the players that wait for it (their errors in their
// order), lets the synthesiser's set-up go and runs MAKENEXT once a turn until it says there is
// nothing left. Meanwhile the event loop runs: the menu answers, and a button clicked makes its
// window then. A menu shown minimized is never drawn, nor is one hidden at once (a network match
// opened from the command line): start-up is over then too. A child of the menu, gone with it.
class ShownWatch : public QObject {
public:
    ShownWatch(QWidget* menu, std::function<bool()> makeNext) : QObject(menu), m_makeNext(std::move(makeNext))
    {
        menu->installEventFilter(this);
        // Looked at often enough that the menu music starts within a few milliseconds of the
        // libraries: a notice from the loading thread would need an object sure to outlive it.
        m_loading.setTimerType(Qt::PreciseTimer);
        m_loading.setInterval(kLoadingLookMs);
        connect(&m_loading, &QTimer::timeout, this, [this] {
            if (!audio::preloaded())
                return;
            m_loading.stop();
            guard([] { MediaPlayer::releaseDevice(); });
            sequencer::holdSetUp(false);
            next();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool over = event->type() == QEvent::Paint || event->type() == QEvent::Hide
            || (event->type() == QEvent::Show && static_cast<QWidget*>(watched)->isMinimized());
        if (over && !m_started) {
            m_started = true;
            watched->removeEventFilter(this);
            // The sound libraries (some forty with their own) load on a thread of their own from
            // here on, not while the menu is made: on a busy machine their loading took the
            // cores the menu needed, and while a library loads every other waits (the
            // toolkit's plugins for the menu among them).
            audio::preload();
            m_loading.start();
        }
        return false;
    }

private:
    void next()
    {
        // A window that cannot be made is reported and the rest are left to their first use,
        // which tries again.
        bool more = false;
        if (guard([&] { more = m_makeNext(); }) && more)
            QTimer::singleShot(0, this, [this] { next(); });
    }

    static constexpr int kLoadingLookMs = 3;
    std::function<bool()> m_makeNext;
    QTimer m_loading;
    bool m_started = false;
};

}  // namespace

GameProgram::GameProgram(Application& app) : m_app(app)
{
    mainMenu = app.createForm<MainMenu>(model);
    optionsCore = new OptionsCore(model, mainMenu);
    // The Options window's create step, where the window was made before the game window.
    guard([&] { optionsCore->create(); });
    services = std::make_unique<ShellServices>(model, *this, *optionsCore);
    mainMenu->connectWindows(optionsCore, this);
}

GameProgram::~GameProgram() = default;

CreditsWindow* GameProgram::credits()
{
    if (!m_credits) {
        m_credits = m_app.createForm<CreditsWindow>();
        m_credits->connectWindows(optionsCore, this);
        m_made.push_back(m_credits);
    }
    return m_credits;
}

OptionsWindow* GameProgram::options()
{
    if (!m_options) {
        m_options = m_app.createForm<OptionsWindow>(model, *optionsCore, *this);
        m_made.push_back(m_options);
    }
    return m_options;
}

engine::GameWindow* GameProgram::gameWindow()
{
    if (!m_gameWindow) {
        m_gameWindow = m_app.createForm<engine::GameWindow>(model, *services);
        m_handicap = m_app.createForm<engine::HandicapDialog>(model);
        m_gameWindow->setHandicapDialog(m_handicap);
        m_handicap->setGameWindow(m_gameWindow);
        m_made.push_back(m_gameWindow);
        m_made.push_back(m_handicap);
        if (m_askNames)
            askNamesForHighScores();
    }
    return m_gameWindow;
}

engine::HandicapDialog* GameProgram::handicap()
{
    gameWindow();
    return m_handicap;
}

bool GameProgram::makeNextWindow()
{
    if (!m_credits)
        credits();
    else if (!m_options)
        options();
    else if (!m_gameWindow)
        gameWindow();
    return !(m_credits && m_options && m_gameWindow);
}

void GameProgram::finishStartUpOnceShown()
{
    MediaPlayer::holdDevice();
    sequencer::holdSetUp(true);
    new ShownWatch(mainMenu, [this] { return makeNextWindow(); });
}

void GameProgram::askNamesForHighScores()
{
    m_askNames = true;
    if (engine::GameWindow* window = m_gameWindow) {
        window->setNameAsker([window](std::int64_t score, const QString& lastName) {
            return engine::NameDialog::ask(window, score, lastName);
        });
    }
}

void GameProgram::openNetworkMatch(const net::NetworkRequest& request)
{
    if (request.kind == net::NetworkRequest::Kind::None)
        return;
    // As "Start" on the main menu does.
    mainMenu->Hide();
    showGameWindow();
    if (request.kind == net::NetworkRequest::Kind::Host)
        m_gameWindow->networkItems().hostAt(request.endpoint.port);
    else
        m_gameWindow->networkItems().joinAt(request.endpoint);
}

void GameProgram::showMainMenu() { mainMenu->Show(); }
void GameProgram::showCredits() { credits()->Show(); }
void GameProgram::showOptions() { options()->Show(); }
void GameProgram::showGameWindow() { gameWindow()->Show(); }

}  // namespace brikx
