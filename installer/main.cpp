// The installer: asks for a target directory, registers the game, unpacks the package that lies
// in the directory it was started in, and makes the program links.
#include "installer/installerbackdrop.h"
#include "installer/installerwindow.h"
#include "toolkit/application.h"

int main(int argc, char** argv)
{
    return brikx::runWindowProgram(argc, argv, "Brikx Installer", [](brikx::Application& app) {
        // The installer window first, so that it is the main window; the backdrop shows itself.
        auto* window = app.createForm<brikx::InstallerWindow>();
        auto* backdrop = app.createForm<brikx::InstallerBackdrop>();
        window->setCompletion(backdrop);
        backdrop->setInstallerWindow(window);
        return app.run();
    });
}
