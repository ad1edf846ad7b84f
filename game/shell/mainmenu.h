// The main menu (TMAIN), the program's main window: the logo, the title, the credits banner and
// five labels used as buttons. Every return to it reloads the settings through the Options
// window and restarts the menu music from its beginning when music is on.
#pragma once

#include "toolkit/form.h"

namespace brikx {

class Banner;
class EffectLabel;
class GameWindowPort;
class Image;
class TForm3;
class TForm4;

class TMAIN : public Form {
    Q_OBJECT

public:
    TMAIN();

    // The windows this one hands over to; the main routine wires them before the loop runs.
    void connectWindows(TForm3* credits, TForm4* options, GameWindowPort* gameWindow);

    void FormShow() override;
    void FormHide() override;
    void FormClose(CloseAction& action) override;

    void LabelEffect1Click();  // Start
    void LabelEffect2Click();  // Options
    void LabelEffect3Click();  // Credits
    void LabelEffect5Click();  // Help
    void LabelEffect6Click();  // Quit

    Image* Image1;
    EffectLabel* LabelEffect7;
    Banner* Banner1;
    EffectLabel* LabelEffect1;
    EffectLabel* LabelEffect2;
    EffectLabel* LabelEffect3;
    EffectLabel* LabelEffect5;
    EffectLabel* LabelEffect6;

private:
    TForm3* m_credits = nullptr;
    TForm4* m_options = nullptr;
    GameWindowPort* m_gameWindow = nullptr;
};

}  // namespace brikx
