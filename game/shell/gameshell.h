// The program around the game window, as the game window sees it (GameShell): the live
// settings and media players of the Options window, and the other screens.
#pragma once

#include "game/engine/gameports.h"

namespace brikx {

class TForm4;
class Form;

class ShellServices : public GameShell {
public:
    ShellServices(Form* mainMenu, TForm4* options) : m_mainMenu(mainMenu), m_options(options) {}

    // The Options window's show step and hide step, one after the other, each inside the
    // handler guard as if the window were shown and hidden: a failure of one is reported and
    // the other still runs. The window is never seen.
    void reloadSettings() override;
    QString installPath() const override;
    bool musicOn() const override;
    bool soundOn() const override;
    void playGameMusic() override;
    // Stops the music player when it is open (a player whose Open failed has nothing to stop).
    void stopMusic() override;
    void openEffectPlayer() override;
    void playRowClear() override;
    void showOptions() override;
    void showMainMenu() override;

private:
    Form* m_mainMenu;
    TForm4* m_options;
};

}  // namespace brikx
