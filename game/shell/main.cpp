// Brikxgame: the five windows, created once in their order, and the message loop. The program
// ends only through Quit on the main menu.
#include "common/names.h"
#include "game/engine/highscoreswindow.h"
#include "game/engine/tform1.h"
#include "game/engine/tform5.h"
#include "game/shell/credits.h"
#include "game/shell/gameshell.h"
#include "game/shell/mainmenu.h"
#include "game/shell/options.h"
#include "toolkit/application.h"
#include "toolkit/joystick.h"

int main(int argc, char** argv)
{
    brikx::Application app(argc, argv);
    // The sound libraries load, and the joysticks are looked for, while the windows are made:
    // the menu's music and the game window's joystick control then find them ready.
    brikx::joystick::prepare();
    app.setTitle("BRIKX 1.0");
    app.setHelpFile(brikx::names::kHelpFile);

    auto* MAIN = app.createForm<brikx::TMAIN>();
    auto* Form3 = app.createForm<brikx::TForm3>();
    auto* Form4 = app.createForm<brikx::TForm4>();
    // What the game window asks of the others; it needs only the windows made before it.
    brikx::ShellServices shell(MAIN, Form4);
    auto* Form5 = app.createForm<brikx::engine::TForm5>(shell);
    auto* Form1 = app.createForm<brikx::engine::TForm1>();

    Form5->setHandicapDialog(Form1);
    Form5->setNameAsker([Form5](std::int64_t score, const QString& lastName) {
        return brikx::engine::NameDialog::ask(Form5, score, lastName);
    });
    Form1->setGameWindow(Form5);
    MAIN->connectWindows(Form3, Form4, Form5);
    Form3->connectWindows(MAIN, Form4);
    Form4->connectWindows(MAIN, Form5);

    return app.run();
}
