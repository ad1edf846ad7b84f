// Brikxgame: the game model, the five windows made once in their order on top of it, and the
// message loop. The program ends only through Quit on the main menu.
#include "common/names.h"
#include "game/shell/creditswindow.h"
#include "game/shell/gameshell.h"
#include "game/shell/mainmenu.h"
#include "game/shell/optionswindow.h"
#include "game/store/gamemodel.h"
#include "game/window/gamewindow.h"
#include "game/window/handicapdialog.h"
#include "game/window/highscoreswindow.h"
#include "toolkit/application.h"
#include "toolkit/joystick.h"

int main(int argc, char** argv)
{
    // The model outlives the windows, which may still read it while they close.
    brikx::GameModel model;
    brikx::Application app(argc, argv);
    // The sound libraries load, and the joysticks are looked for, while the windows are made:
    // the menu's music and the game window's joystick control then find them ready.
    brikx::joystick::prepare();
    app.setTitle("BRIKX 1.0");
    app.setHelpFile(brikx::names::kHelpFile);

    auto* mainMenu = app.createForm<brikx::MainMenu>(model);
    auto* credits = app.createForm<brikx::CreditsWindow>();
    auto* options = app.createForm<brikx::OptionsWindow>(model);
    // What the game window asks of the others; it needs only the windows made before it.
    brikx::ShellServices services(model, mainMenu, options);
    auto* gameWindow = app.createForm<brikx::engine::GameWindow>(model, services);
    auto* handicap = app.createForm<brikx::engine::HandicapDialog>(model);

    gameWindow->setHandicapDialog(handicap);
    gameWindow->setNameAsker([gameWindow](std::int64_t score, const QString& lastName) {
        return brikx::engine::NameDialog::ask(gameWindow, score, lastName);
    });
    handicap->setGameWindow(gameWindow);
    mainMenu->connectWindows(credits, options, gameWindow);
    credits->connectWindows(mainMenu, options);
    options->connectWindows(mainMenu, gameWindow);

    return app.run();
}
