// The installer: asks for a target directory, registers the game, unpacks the package that lies
// in the directory it was started in, and makes the program links.
#include "installer/form1.h"
#include "installer/form2.h"
#include "toolkit/application.h"

int main(int argc, char** argv)
{
    brikx::Application app(argc, argv);
    app.setTitle("Brikx Installer");
    // The installer window first, so that it is the main window; the backdrop shows itself.
    auto* form1 = app.createForm<brikx::TForm1>();
    auto* form2 = app.createForm<brikx::TForm2>();
    form1->setCompletion(form2);
    form2->setInstallerWindow(form1);
    return app.run();
}
