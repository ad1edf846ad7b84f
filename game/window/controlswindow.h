// The Controls window, reached from the game window's Extras menu: for each player and each
// action its key, and for each stick the button of each action, every one rebindable; and the
// timing of the game's own key repeat. A key or button taken twice is refused, naming its
// other use; so are the keys of the window's own commands (F1, F2, F11). "Defaults" gives back
// the controls the game always had. The changes are made on a copy: OK keeps them all, Cancel
// (or Escape) none. Each opening starts from what the game uses then, with no message.
#pragma once

#include "game/store/feel.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace brikx {
class GameModel;
}

namespace brikx::engine {


// The name a player sees for a binding ("Up", "Space", "s").
QString keyName(const KeyBinding& binding);
// The caption of an action in the Controls window.
QString actionName(int action);

// What already uses KEY (a key code, or a character typed) besides action ACTION of player
// PLAYER under CONTROLS: "Player 2: Turn", "1 Player (F2)"; nothing when it is free.
std::optional<QString> otherUse(const Controls& controls, int player, int action, const KeyBinding& key);

class ControlsWindow : public QDialog {
public:
    static constexpr int kClientWidth = 560;
    static constexpr int kClientHeight = 330;

    // KEEP takes the choices once OK is pressed (nothing is kept on Cancel).
    ControlsWindow(std::function<void(const FeelChoices&)> keep, GameModel& model, QWidget* parent);

    // Shows the choices being edited in the controls.
    void showChoices();
    // Binds KEY to PLAYER's ACTION unless something else uses it (in the choices being
    // edited); the refusal (naming the other use) is shown in messageLabel. Returns whether it
    // was bound.
    bool bindKey(int player, int action, const KeyBinding& key);
    // Gives stick STICK's (0 or 1) BUTTON (0: none) to ACTION, refused like a key.
    bool bindButton(int stick, int action, int button);
    void defaultsClick();
    // Keeps the choices being edited (the game uses them from now on) and closes.
    void okClick();
    const FeelChoices& choices() const { return m_choices; }

    std::array<std::array<QPushButton*, kBoundActions>, 2> keyButtons{};
    std::array<std::array<QComboBox*, kBoundActions>, 2> buttonBoxes{};
    QSpinBox* delayField = nullptr;
    QSpinBox* rateField = nullptr;
    QLabel* messageLabel = nullptr;
    QPushButton* defaultsButton = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* helpButton = nullptr;  // and F1: the help file's topic on this window

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startListening(int player, int action);

    std::function<void(const FeelChoices&)> m_keep;
    GameModel& m_model;
    FeelChoices m_choices;
    // The key cell waiting for a key: player, action.
    std::optional<std::pair<int, int>> m_listening;
    bool m_showing = false;
};

}  // namespace brikx::engine
