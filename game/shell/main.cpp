// Brikxgame: the game program's model and windows, and the message loop. The program ends only
// through Quit on the main menu.
#include "common/names.h"
#include "game/shell/gameprogram.h"
#include "media/audiodevice.h"
#include "toolkit/application.h"

#include <QAccessible>

#include <memory>

int main(int argc, char** argv)
{
    // Made before the application and gone after it: the windows may read the model while they
    // close.
    std::unique_ptr<brikx::GameProgram> program;
    return brikx::runWindowProgram(argc, argv, "BRIKX 1.0", [&](brikx::Application& app) {
        // The accessibility bridge starts a thread for its session-bus connection when the first
        // window shows. Started now, before the sound libraries load: while a library loads, the
        // C library holds back every new thread of the program.
        QAccessible::isActive();
        // The sound libraries load while the main menu is made, for its players; the joysticks
        // are looked for once the game window is made, after the menu is on screen.
        brikx::audio::preload();
        app.setHelpFile(brikx::names::kHelpFile);
        program = std::make_unique<brikx::GameProgram>(app);
        program->askNamesForHighScores();
        program->finishStartUpOnceShown();
        return app.run();
    });
}
