// The handicap dialog "Handicap!": a starting level and a number of rubble rows for the games
// started while the game type is Handicap. "OK" or Enter in either field puts an invalid field
// back to its default and returns to the game window; the close box does nothing.
#pragma once

#include "toolkit/form.h"

class QLineEdit;

namespace brikx {
class EffectLabel;
}

namespace brikx::engine {

class TForm1 : public Form {
public:
    static constexpr int kClientWidth = 194;
    static constexpr int kClientHeight = 94;
    static constexpr int kVkReturn = 13;

    explicit TForm1(QWidget* parent = nullptr);

    // The window "OK" returns to.
    void setGameWindow(Form* gameWindow) { m_gameWindow = gameWindow; }

    void Button1Click();
    // A key in either field.
    void Edit1KeyDown(int key);
    void FormClose(CloseAction& action) override;

    EffectLabel* LabelEffect1 = nullptr;  // "Number of lines:"
    EffectLabel* LabelEffect2 = nullptr;  // "Starting level:"
    QLineEdit* Edit1 = nullptr;           // starting level
    QLineEdit* Edit2 = nullptr;           // number of lines
    EffectLabel* Button1 = nullptr;       // "OK"

private:
    Form* m_gameWindow = nullptr;
};

}  // namespace brikx::engine
