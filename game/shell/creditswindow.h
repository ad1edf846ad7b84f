// The Credits window, form TForm3 of the design: who and what made the game, with links to the
// projects' home pages, and its own music, played once while the window is shown when music is
// on. Designed controls, by role: programmingHeading LabelEffect1, additionalHeading
// LabelEffect2, testingHeading LabelEffect3, rightsNotice LabelEffect7, mainMenuButton Button1
// (its handler mainMenuClick is Button1Click); the name and link slots are nameLabels and
// linkLabels.
#pragma once

#include "toolkit/form.h"

#include <vector>

namespace brikx {

class EffectLabel;
class OptionsCore;
class Screens;
class UrlLabel;

class CreditsWindow : public Form {
    Q_OBJECT

public:
    CreditsWindow();

    // The Options window's players, and the screens this one hands over to; the program wires
    // them as soon as it has made the window.
    void connectWindows(OptionsCore* options, Screens* screens);

    void FormShow() override;
    void FormHide() override;
    void FormClose(CloseAction& action) override;
    void mainMenuClick();

    EffectLabel* programmingHeading;
    EffectLabel* additionalHeading;
    EffectLabel* testingHeading;
    EffectLabel* rightsNotice;
    std::vector<EffectLabel*> nameLabels;
    std::vector<UrlLabel*> linkLabels;
    EffectLabel* mainMenuButton;

private:
    OptionsCore* m_options = nullptr;
    Screens* m_screens = nullptr;
};

}  // namespace brikx
