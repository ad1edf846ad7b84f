// Uninstall.exe: reverses an installation of Brikx in four visible steps.
#include "toolkit/application.h"
#include "uninstall/uninstallerwindow.h"

int main(int argc, char** argv)
{
    brikx::Application app(argc, argv);
    app.setTitle(QStringLiteral("Brikx Uninstaller"));
    app.createForm<brikx::uninstall::UninstallerWindow>();
    return app.run();
}
