// The game program's parts: the game model and the five windows on top of it, made once in
// their order and wired to each other. The main routine makes one and runs the message loop;
// tests make one to drive the program through its windows.
#pragma once

#include "game/net/endpoint.h"
#include "game/shell/gameshell.h"
#include "game/store/gamemodel.h"

#include <memory>

namespace brikx {

class Application;
class CreditsWindow;
class MainMenu;
class OptionsWindow;

namespace engine {
class GameWindow;
class HandicapDialog;
}  // namespace engine

struct GameProgram {
    // The windows belong to APP, which must go after this object: they may read the model
    // while they close.
    explicit GameProgram(Application& app);
    // One-player games that earn a place in the high-score table ask for a name.
    void askNamesForHighScores();
    // The command line's --host or --join: the game window in place of the main menu, at
    // hosting or joining. Nothing for Kind::None.
    void openNetworkMatch(const net::NetworkRequest& request);

    GameModel model;
    MainMenu* mainMenu;
    CreditsWindow* credits;
    OptionsWindow* options;
    // What the game window asks of the others; it needs only the windows made before it.
    std::unique_ptr<ShellServices> services;
    engine::GameWindow* gameWindow;
    engine::HandicapDialog* handicap;
};

}  // namespace brikx
