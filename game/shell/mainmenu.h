// The main menu, form TMAIN of the design and the program's main window: the logo, the title,
// the credits banner and five labels used as buttons. Every return to it reloads the settings
// through the Options window and restarts the menu music from its beginning when music is on.
// Designed controls, by role: logo Image1, titleLabel LabelEffect7, banner Banner1, startButton
// LabelEffect1, optionsButton LabelEffect2, creditsButton LabelEffect3, helpButton
// LabelEffect5, quitButton LabelEffect6; each handler is named after its button.
#pragma once

#include "toolkit/form.h"

namespace brikx {

class Banner;
class EffectLabel;
class GameModel;
class Image;
class OptionsCore;
class Screens;

class MainMenu : public Form {
    Q_OBJECT

public:
    explicit MainMenu(GameModel& model);

    // The Options window's steps and players, and the screens this one hands over to; the main
    // routine wires them before the loop runs.
    void connectWindows(OptionsCore* options, Screens* screens);

    void FormShow() override;
    void FormHide() override;
    void FormClose(CloseAction& action) override;

    void startClick();
    void optionsClick();
    void creditsClick();
    void helpClick();
    void quitClick();

    Image* logo;
    EffectLabel* titleLabel;
    Banner* banner;
    EffectLabel* startButton;
    EffectLabel* optionsButton;
    EffectLabel* creditsButton;
    EffectLabel* helpButton;
    EffectLabel* quitButton;

    // The button the arrow keys have reached (-1 before any arrow key): Start, Options,
    // Credits, Help, Quit in that order.
    int currentButton() const { return m_current; }

protected:
    // Arrow keys move between the buttons (left and up back, right and down on, round the
    // ends), Enter or Return presses the one reached, shown in maroon.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showCurrent();

    GameModel& m_model;
    OptionsCore* m_options = nullptr;
    Screens* m_screens = nullptr;
    int m_current = -1;
};

}  // namespace brikx
