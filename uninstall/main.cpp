// Uninstall.exe: reverses an installation of Brikx in four visible steps.
#include "toolkit/application.h"
#include "uninstall/uninstallerwindow.h"

int main(int argc, char** argv)
{
    return brikx::runWindowProgram(argc, argv, QStringLiteral("Brikx Uninstaller"), [](brikx::Application& app) {
        app.createForm<brikx::uninstall::UninstallerWindow>();
        return app.run();
    });
}
