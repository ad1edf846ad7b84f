// The game window's Extras items that change how the game feels in the hands, and what they
// bring with them: "Controls..." (the players' keys and joystick buttons, the own repeat's
// timing), the choices hard drop, turning the other way, the shadow, the holding pause, the
// own key repeat, the pause on focus loss, the resizable window and full screen (F11),
// "Components and licences" (the help file's page on them) and "Help on Extras" (F1). Choices
// are kept in the Extras subkey as they change and read again each time the window is shown.
// The hints of hard drop and turning back name the keys that do them.
//
// It also lets go of the keyboard's held keys and pauses a local game when the window loses
// the focus or is minimised (the one choice that is on by default; never in a network match),
// and gives F2, which starts a one-player game where "1 Player" would.
#pragma once

#include "game/store/feel.h"

#include <QObject>
#include <QPoint>

#include <optional>

class QAction;
class QMenu;

namespace brikx {
class Form;
class GameModel;
}  // namespace brikx

namespace brikx::engine {

class ControlsWindow;
class GameController;
class KeyboardInput;
class ScaledStage;

class FeelItems : public QObject {
public:
    // WINDOW is the game window, SCENE its scene inside the client area (what is scaled),
    // START the item that starts a one-player game; KEYBOARD is the window's keyboard source.
    FeelItems(Form& window, QWidget& scene, QAction& start, GameController& controller, GameModel& model,
              QMenu& extras, KeyboardInput& keyboard);
    ~FeelItems() override;

    // Puts the window in the state the model's choices say (full screen, resizable), once the
    // model has loaded them (the window is shown).
    void load();
    // Changes the choices: the model keeps them, the window follows.
    void change(const FeelChoices& choices);

    // Handlers of the items.
    void controlsClick();
    void fullScreenClick();
    void licencesClick();
    void helpClick();

    ControlsWindow& controlsWindow();
    ScaledStage& stage() { return *m_stage; }

    QAction* controlsItem = nullptr;
    QAction* hardDropItem = nullptr;
    QAction* turnBackItem = nullptr;
    QAction* shadowItem = nullptr;
    QAction* holdingPauseItem = nullptr;
    QAction* ownRepeatItem = nullptr;
    QAction* focusPauseItem = nullptr;
    QAction* resizableItem = nullptr;
    QAction* fullScreenItem = nullptr;
    QAction* licencesItem = nullptr;
    QAction* helpItem = nullptr;  // F1
    QAction* quickStart = nullptr;  // F2, not in the menu

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showState();
    void applyWindowMode();
    void lostFocus();

    Form& m_window;
    QAction& m_start;
    GameController& m_controller;
    GameModel& m_model;
    KeyboardInput& m_keyboard;
    ScaledStage* m_stage;
    ControlsWindow* m_controls = nullptr;
    std::optional<QPoint> m_normalPlace;  // where the window stood before full screen
};

}  // namespace brikx::engine
