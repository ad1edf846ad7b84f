// Brikxgame: the game program's model and windows, and the message loop. The program ends only
// through Quit on the main menu. --host[=PORT] and --join=ADDRESS[:PORT] open the game window
// at hosting or joining a network match in place of the main menu.
#include "common/names.h"
#include "game/net/protocol.h"
#include "game/shell/gameprogram.h"
#include "toolkit/application.h"

#include <QAccessible>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Made before the application and gone after it: the windows may read the model while they
    // close.
    std::unique_ptr<brikx::GameProgram> program;
    const brikx::net::NetworkRequest request =
        brikx::net::parseNetworkArguments(std::vector<std::string>(argv + 1, argv + argc), brikx::net::kDefaultPort);
    if (!request.error.empty()) {
        std::fprintf(stderr, "Brikxgame: %s\n", request.error.c_str());
        return 2;
    }
    return brikx::runWindowProgram(argc, argv, "BRIKX 1.0", [&](brikx::Application& app) {
        // The accessibility bridge starts a thread for its session-bus connection when the first
        // window shows. Started now, while the main menu is made.
        QAccessible::isActive();
        app.setHelpFile(brikx::names::kHelpFile);
        program = std::make_unique<brikx::GameProgram>(app);
        program->askNamesForHighScores();
        program->finishStartUpOnceShown();
        if (request.kind != brikx::net::NetworkRequest::Kind::None)
            QTimer::singleShot(0, [&] { program->openNetworkMatch(request); });
        return app.run();
    });
}
