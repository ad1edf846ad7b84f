// The program around the game window, as the game window sees it (GameServices): the settings
// reloaded through the Options window's steps, its media players, and the other screens.
#pragma once

#include "game/window/gameservices.h"

namespace brikx {

class GameModel;
class OptionsCore;
class Screens;

class ShellServices : public GameServices {
public:
    ShellServices(GameModel& model, Screens& screens, OptionsCore& options)
        : m_model(model), m_screens(screens), m_options(options)
    {
    }

    // The Options window's show step and hide step, one after the other, each inside the
    // handler guard as if the window were shown and hidden: a failure of one is reported and
    // the other still runs. The window is never seen.
    void reloadSettings() override;
    void playGameMusic() override;
    // Stops the music player when it is open (a player whose Open failed has nothing to stop).
    void stopMusic() override;
    void openEffectPlayer() override;
    void playRowClear() override;
    void showOptions() override;
    void showMainMenu() override;

private:
    GameModel& m_model;
    Screens& m_screens;
    OptionsCore& m_options;
};

}  // namespace brikx
