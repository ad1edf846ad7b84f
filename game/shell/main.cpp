// Brikxgame: the game program's model and windows, and the message loop. The program ends only
// through Quit on the main menu.
#include "common/names.h"
#include "game/shell/gameprogram.h"
#include "toolkit/application.h"
#include "toolkit/joystick.h"

#include <memory>

int main(int argc, char** argv)
{
    // Made before the application and gone after it: the windows may read the model while they
    // close.
    std::unique_ptr<brikx::GameProgram> program;
    return brikx::runWindowProgram(argc, argv, "BRIKX 1.0", [&](brikx::Application& app) {
        // The sound libraries load, and the joysticks are looked for, while the windows are
        // made: the menu's music and the game window's joystick control then find them ready.
        brikx::joystick::prepare();
        app.setHelpFile(brikx::names::kHelpFile);
        program = std::make_unique<brikx::GameProgram>(app);
        program->askNamesForHighScores();
        program->makeWindowsOnceShown();
        return app.run();
    });
}
