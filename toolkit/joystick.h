// The joystick services of the classic multimedia system, fed from SDL's joystick API: a
// joystick is captured to a receiver, which then gets joystick messages through its event
// loop, polled at the period the capture asked for; a threshold keeps small moves quiet.
// Joystick 1 is the first joystick SDL knows, joystick 2 the second.
//
// Each message is a JoystickEvent posted to the receiver, carrying a JoystickReading: the
// buttons held, for a button message the buttons that changed, and the stick's position.
#pragma once

#include "platform/errorcodes.h"

#include <QEvent>

#include <cstdint>

class QObject;

namespace brikx::joystick {

inline constexpr unsigned kJoystick1 = 0;
inline constexpr unsigned kJoystick2 = 1;

// The six messages.
inline constexpr int kJoy1Move = 0x3A0;
inline constexpr int kJoy2Move = 0x3A1;
inline constexpr int kJoy1ButtonDown = 0x3B5;
inline constexpr int kJoy2ButtonDown = 0x3B6;
inline constexpr int kJoy1ButtonUp = 0x3B7;
inline constexpr int kJoy2ButtonUp = 0x3B8;

// The services return 0 for success, else a joyerr code (platform/errorcodes.h).

// Captures joystick ID for RECEIVER: every PERIODMS milliseconds (held to 10 to 1000) the
// stick is read; with CHANGEDONLY a move message is sent only when x or y moved further than
// the threshold from where the last move message put it, else one is sent every period. A
// button pressed or released sends a button-down or button-up message. Reading starts from
// the rest position with no button held, so a stick already pushed reports at the first
// poll. The capture ends with releaseCapture, when the receiver is destroyed, or when the
// joystick is unplugged. Never throws.
int setCapture(QObject* receiver, unsigned id, unsigned periodMs, bool changedOnly);
// The distance, in position units, a stick must move before a move message is sent. Kept
// for the joystick number whether or not it is captured.
int setThreshold(unsigned id, unsigned threshold);
// Ends the capture of joystick ID; releasing one that is not captured is no error.
int releaseCapture(unsigned id);
// Whether a joystick of number ID is attached now, so that a capture would find it. Cheap
// enough to ask every second: the joystick system stays open from the first call on, where a
// failing capture opens and closes it each time. Never throws.
bool isPlugged(unsigned id);
// Whether joystick ID is captured by RECEIVER now (a capture ends by itself when the joystick
// is unplugged). Never throws.
bool isCaptured(unsigned id, const QObject* receiver);

// What a joystick message reports, read once from the stick.
struct JoystickReading {
    unsigned buttons = 0;  // held: button 1 is bit 0, to button 4 in bit 3
    unsigned changed = 0;  // for button down and up: the buttons that went down or up
    // Each axis 0 to 65535, 32768 at rest; x grows to the right, y towards the player.
    std::uint16_t x = 32768;
    std::uint16_t y = 32768;

    bool operator==(const JoystickReading&) const = default;
};

// A joystick message, posted to the capturing receiver.
class JoystickEvent : public QEvent {
public:
    JoystickEvent(int message, const JoystickReading& reading)
        : QEvent(eventType()), m_message(message), m_reading(reading)
    {
    }
    static QEvent::Type eventType();

    int message() const { return m_message; }
    const JoystickReading& reading() const { return m_reading; }

private:
    int m_message;
    JoystickReading m_reading;
};

}  // namespace brikx::joystick
