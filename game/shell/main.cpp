// Brikxgame: the five windows, created once in their order, and the message loop. The program
// ends only through Quit on the main menu.
#include "game/shell/credits.h"
#include "game/shell/gameshell.h"
#include "game/shell/mainmenu.h"
#include "game/shell/options.h"
#include "game/shell/standingame.h"
#include "toolkit/application.h"

#include "common/names.h"

int main(int argc, char** argv)
{
    brikx::Application app(argc, argv);
    app.setTitle("BRIKX 1.0");
    app.setHelpFile(brikx::names::kHelpFile);

    auto* MAIN = app.createForm<brikx::TMAIN>();
    auto* Form3 = app.createForm<brikx::TForm3>();
    auto* Form4 = app.createForm<brikx::TForm4>();
    auto* Form5 = app.createForm<brikx::StandInGameWindow>();
    // The handicap dialog (Form1) comes with the real game window.

    brikx::ShellServices shell(MAIN, Form4);
    Form5->setShell(&shell);
    MAIN->connectWindows(Form3, Form4, Form5);
    Form3->connectWindows(MAIN, Form4);
    Form4->connectWindows(MAIN, Form5);

    return app.run();
}
