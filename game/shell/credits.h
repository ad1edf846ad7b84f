// The Credits window (TForm3): who and what made the game, with links to the projects' home
// pages, and its own music, played once while the window is shown when music is on.
#pragma once

#include "toolkit/form.h"

#include <vector>

namespace brikx {

class EffectLabel;
class TForm4;
class UrlLabel;

class TForm3 : public Form {
    Q_OBJECT

public:
    TForm3();

    // The windows this one hands over to; the main routine wires them before the loop runs.
    void connectWindows(Form* mainMenu, TForm4* options);

    void FormShow() override;
    void FormHide() override;
    void FormClose(CloseAction& action) override;
    void Button1Click();

    EffectLabel* LabelEffect1;
    EffectLabel* LabelEffect2;
    EffectLabel* LabelEffect3;
    EffectLabel* LabelEffect7;
    std::vector<EffectLabel*> names;
    std::vector<UrlLabel*> links;
    EffectLabel* Button1;

private:
    Form* m_mainMenu = nullptr;
    TForm4* m_options = nullptr;
};

}  // namespace brikx
