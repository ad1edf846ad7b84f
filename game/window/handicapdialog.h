// The handicap dialog "Handicap!", form TForm1 of the game's design: a starting level and a
// number of rubble rows for the games started while the game type is Handicap. What the player
// types is the model's handicap at once; "OK" or Enter in either field puts an invalid field
// back to its default and returns to the game window; the close box does nothing.
//
// Designed controls, by role: levelTitle LabelEffect2, linesTitle LabelEffect1, levelField
// Edit1, linesField Edit2, okButton Button1.
#pragma once

#include "toolkit/form.h"

class QLineEdit;

namespace brikx {
class EffectLabel;
class GameModel;
}  // namespace brikx

namespace brikx::engine {

class HandicapDialog : public Form {
public:
    static constexpr int kClientWidth = 194;
    static constexpr int kClientHeight = 94;

    explicit HandicapDialog(GameModel& model, QWidget* parent = nullptr);

    // The window "OK" returns to.
    void setGameWindow(Form* gameWindow) { m_gameWindow = gameWindow; }

    // "OK", and Enter in either field (the designed Button1Click and Edit1KeyDown).
    void okClick();
    void FormClose(CloseAction& action) override;

    EffectLabel* linesTitle = nullptr;
    EffectLabel* levelTitle = nullptr;
    QLineEdit* levelField = nullptr;
    QLineEdit* linesField = nullptr;
    EffectLabel* okButton = nullptr;

private:
    GameModel& m_model;
    Form* m_gameWindow = nullptr;
};

}  // namespace brikx::engine
