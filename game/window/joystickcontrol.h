// The joystick component of the game window, TJoyControl of its design: it captures up to two joysticks through the
// toolkit's joystick services and turns their messages into a state record per stick (the
// buttons held, the position scaled to -10000..+10000 with Y growing upwards, and one of nine
// zones) and into events. A stick that is not there when the capture starts, or that is
// unplugged and plugged in again, is captured as soon as it appears.
#pragma once

#include "toolkit/joystick.h"

#include <QFlags>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

namespace brikx::engine {

enum class TJoysticks { joyJoystick1 = 1, joyJoystick2 = 2 };
Q_DECLARE_FLAGS(TJoystickSet, TJoysticks)
Q_DECLARE_OPERATORS_FOR_FLAGS(TJoystickSet)

enum class JoyZone { Centre, Up, UpRight, Right, DownRight, Down, DownLeft, Left, UpLeft };

// What a stick last reported. Only changes are reported, so a stick held still keeps its state.
struct JoyState {
    unsigned buttons = 0;  // button k (1 to 4) held: bit k - 1
    int X = 0;             // -10000 (left) to +10000 (right)
    int Y = 0;             // -10000 (down) to +10000 (up)
    JoyZone zone = JoyZone::Centre;

    bool held(int button) const { return buttons & (1u << (button - 1)); }
};

// The state a joystick reading gives: buttons 1 to 4 held, and the position scaled from 0 to
// 65535 (32768 at rest, y growing towards the player) with truncation towards zero; an axis
// counts as pushed beyond a third of its travel (X <= -3334 left, X > 3334 right, the same
// for Y).
JoyState joyStateFrom(const joystick::JoystickReading& reading);

class JoystickControl : public QObject {
public:
    // Defaults: ScanPeriod 250 ms, MoveThreshHold 1000, Joysticks = [joyJoystick1]. Nothing is
    // captured until Loaded().
    explicit JoystickControl(QObject* owner = nullptr);
    // Releases the capture of both joysticks.
    ~JoystickControl() override;

    int ScanPeriod() const { return m_scanPeriod; }
    int MoveThreshHold() const { return m_moveThreshHold; }
    TJoystickSet Joysticks() const { return m_joysticks; }
    // Each restarts the capture (once loaded).
    void setScanPeriod(int milliseconds);
    void setMoveThreshHold(int threshold);
    void setJoysticks(TJoystickSet joysticks);

    // The owner has set the properties: make the message receiver and start the capture.
    void Loaded();

    // Stick 1 or 2.
    const JoyState& state(int stick) const { return m_state[stick == 2 ? 1 : 0]; }

    // The events, each with the component as sender; an empty one is skipped. Each runs inside
    // the handler guard.
    using TNotifyEvent = std::function<void(JoystickControl* sender)>;
    TNotifyEvent OnJoyStick1Change, OnJoyStick2Change;
    TNotifyEvent OnJoyStick1Move, OnJoyStick2Move;
    TNotifyEvent OnJoyStick1Up, OnJoyStick2Up;
    TNotifyEvent OnJoyStick1Down, OnJoyStick2Down;

    // A joystick message as the services post it: updates the stick's state, raises the
    // message's own event and then the stick's change event. Other messages are ignored.
    void message(int message, const joystick::JoystickReading& reading);

private:
    class Receiver;
    void startCapture();
    // Captures the sticks in Joysticks that are not captured; unless ALWAYS, only those attached.
    void captureMissing(bool always);
    static void raise(const TNotifyEvent& event, JoystickControl* sender);

    int m_scanPeriod = 250;
    int m_moveThreshHold = 1000;
    TJoystickSet m_joysticks = TJoysticks::joyJoystick1;
    JoyState m_state[2];
    std::unique_ptr<Receiver> m_receiver;
    // Looks for sticks plugged in after the capture started.
    QTimer m_plugWatch;
};

}  // namespace brikx::engine
