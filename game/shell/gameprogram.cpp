#include "game/shell/gameprogram.h"

#include "game/shell/creditswindow.h"
#include "game/shell/mainmenu.h"
#include "game/shell/optionswindow.h"
#include "game/window/gamewindow.h"
#include "game/window/handicapdialog.h"
#include "game/window/highscoreswindow.h"
#include "game/window/networkitems.h"
#include "toolkit/application.h"

namespace brikx {

GameProgram::GameProgram(Application& app)
{
    mainMenu = app.createForm<MainMenu>(model);
    credits = app.createForm<CreditsWindow>();
    options = app.createForm<OptionsWindow>(model);
    services = std::make_unique<ShellServices>(model, mainMenu, options);
    gameWindow = app.createForm<engine::GameWindow>(model, *services);
    handicap = app.createForm<engine::HandicapDialog>(model);

    gameWindow->setHandicapDialog(handicap);
    handicap->setGameWindow(gameWindow);
    mainMenu->connectWindows(credits, options, gameWindow);
    credits->connectWindows(mainMenu, options);
    options->connectWindows(mainMenu, gameWindow);
}

void GameProgram::askNamesForHighScores()
{
    engine::GameWindow* window = gameWindow;
    window->setNameAsker([window](std::int64_t score, const QString& lastName) {
        return engine::NameDialog::ask(window, score, lastName);
    });
}

void GameProgram::openNetworkMatch(const net::NetworkRequest& request)
{
    if (request.kind == net::NetworkRequest::Kind::None)
        return;
    // As "Start" on the main menu does.
    mainMenu->Hide();
    gameWindow->Show();
    if (request.kind == net::NetworkRequest::Kind::Host)
        gameWindow->networkItems().hostAt(request.endpoint.port);
    else
        gameWindow->networkItems().joinAt(request.endpoint);
}

}  // namespace brikx
