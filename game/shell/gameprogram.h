// The game program's parts: the game model, the Options window's steps and players, and the
// five windows on top of them, wired to each other. The main menu is made first and the Options
// window's create step runs where that window's creation stood, so what start-up reads and
// reports keeps its order; the other four windows (Credits, Options, the game window with its
// handicap dialog) are made when first shown or asked for, or once the main menu is on screen
// (finishStartUpOnceShown). The main routine makes one and runs the message loop; tests make
// one to drive the program through its windows.
#pragma once

#include "game/net/endpoint.h"
#include "game/shell/gameshell.h"
#include "game/shell/screens.h"
#include "game/store/gamemodel.h"

#include <memory>
#include <vector>

namespace brikx {

class Application;
class CreditsWindow;
class Form;
class MainMenu;
class OptionsCore;
class OptionsWindow;

namespace engine {
class GameWindow;
class HandicapDialog;
}  // namespace engine

struct GameProgram : Screens {
    // The windows belong to APP, which must go after this object: they may read the model
    // while they close.
    explicit GameProgram(Application& app);
    ~GameProgram() override;

    // One-player games that earn a place in the high-score table ask for a name.
    void askNamesForHighScores();
    // What start-up need not do before the main menu is on screen waits until the menu has been
    // drawn: the sound device, opened then for the players (the files they open are read and
    // checked before, in their places; the device's errors come then, in their order), the
    // synthesiser's set-up (menu music asked for meanwhile waits for it, silent), then the
    // windows not made yet, one an event-loop turn so that the menu answers between them. The
    // first click on a button then finds its window ready.
    void finishStartUpOnceShown();

    // Each window, made now when it has not been.
    CreditsWindow* credits();
    OptionsWindow* options();
    engine::GameWindow* gameWindow();
    engine::HandicapDialog* handicap();
    // The windows made so far besides the main menu, in the order they were made.
    const std::vector<Form*>& madeWindows() const { return m_made; }

    void showMainMenu() override;
    void showCredits() override;
    void showOptions() override;
    void showGameWindow() override;

    // The command line's --host or --join: the game window in place of the main menu, at
    // hosting or joining. Nothing for Kind::None.
    void openNetworkMatch(const net::NetworkRequest& request);

    GameModel model;
    MainMenu* mainMenu;
    // A child of the main menu, which is the last window to go: the players outlive every view
    // of them.
    OptionsCore* optionsCore;
    // What the game window asks of the others.
    std::unique_ptr<ShellServices> services;

protected:
    // Made yet, or null.
    CreditsWindow* m_credits = nullptr;
    OptionsWindow* m_options = nullptr;
    engine::GameWindow* m_gameWindow = nullptr;
    engine::HandicapDialog* m_handicap = nullptr;

private:
    // Makes the next window not made yet; false when all are.
    bool makeNextWindow();

    Application& m_app;
    std::vector<Form*> m_made;
    bool m_askNames = false;
};

}  // namespace brikx
