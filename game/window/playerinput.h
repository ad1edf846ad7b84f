// The game window's joystick source of the action stream (the keyboard's is keyboardinput.h):
// it turns what the sticks report into GameActions for a player and hands them to the sink.
#pragma once

#include "game/rules/actions.h"
#include "game/store/feel.h"

#include <QObject>

namespace brikx {
class Timer;
}

namespace brikx::engine {

class Game;
class JoystickControl;

// The joysticks: stick 1 plays player 1, stick 2 player 2. While the joysticks are on, a stick
// held left, right or down moves its player's piece at every poll (75 ms; stick 2 only in a
// match); button 1 pressed turns the piece, whether the joysticks are on or off. The players'
// controls may give each button an action of its own: a turn acts at every report while its
// button is held (as button 1 always did), any other action once a press.
class JoystickInput : public QObject {
public:
    static constexpr int kPollMs = 75;

    JoystickInput(ActionSink& sink, const Game& game, QObject* parent = nullptr);

    // The players' choices and controls (the model's, which outlives this); without them button
    // 1 turns and no other button acts.
    void setChoices(const FeelChoices* choices) { m_choices = choices; }

    // Starts the capture of both sticks (the window's create step).
    void load();
    // Joysticks On or Off: the poll of held sticks runs or rests.
    void setPolling(bool on);

    // The poll (the design's joy timer) and one stick's button change.
    void poll();
    void stickChanged(int stick);

    Timer& pollTimer() { return *m_poll; }
    JoystickControl& control() { return *m_control; }

private:
    ActionSink& m_sink;
    const Game& m_game;
    Timer* m_poll;
    JoystickControl* m_control;
    const FeelChoices* m_choices = nullptr;
    unsigned m_lastButtons[2] = {0, 0};
};

}  // namespace brikx::engine
