// The joystick services of the classic multimedia system, fed from SDL's joystick API: a
// joystick is captured to a receiver, which then gets joystick messages through its event
// loop, polled at the period the capture asked for; a threshold keeps small moves quiet.
// Joystick 1 is the first joystick SDL knows, joystick 2 the second.
//
// Each message is a JoystickEvent posted to the receiver. It carries the buttons held as
// bits 0 to 3 of wParam (button 1 is bit 0; the button messages also set the changed buttons
// in bits 8 to 11), and the stick position in lParam: x in the low 16 bits, y in the high,
// each 0 to 65535 with 32768 at rest, x growing to the right and y towards the player.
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

// Starts loading the sound libraries, unless that has begun, and has the joystick system
// started on their loading thread: its look at the machine's input devices then costs the
// program's own thread nothing. For a program that captures joysticks, early on.
void prepare();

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

// A joystick message, posted to the capturing receiver.
class JoystickEvent : public QEvent {
public:
    JoystickEvent(int message, std::uint32_t wParam, std::uint32_t lParam)
        : QEvent(eventType()), m_message(message), m_wParam(wParam), m_lParam(lParam)
    {
    }
    static QEvent::Type eventType();

    int message() const { return m_message; }
    std::uint32_t wParam() const { return m_wParam; }
    std::uint32_t lParam() const { return m_lParam; }
    unsigned buttons() const { return m_wParam & 0xF; }
    unsigned x() const { return m_lParam & 0xFFFF; }
    unsigned y() const { return m_lParam >> 16; }

private:
    int m_message;
    std::uint32_t m_wParam;
    std::uint32_t m_lParam;
};

}  // namespace brikx::joystick
