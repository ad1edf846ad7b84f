/*
 * Joystick input travels from the toolkit's capture services, as events, to the hidden receiver
 * and from there into message(), which stores the stick's new state and then calls the handlers.
 * Nothing is captured before Loaded(), which makes the receiver and starts the timer. Two paths
 * lead to captureMissing(): a restart, which frees both sticks and tries them again at once, and
 * the timer, which picks up sticks attached later.
 */
#include "game/window/joystickcontrol.h"

#include "toolkit/application.h"
#include "toolkit/joystick.h"

namespace brikx::engine {

namespace {

constexpr int kRest = 32768;
constexpr int kScale = 10000;
constexpr int kZoneEdge = 3334;
// How often a stick that is not captured is looked for. Looking costs a scan of the devices,
// so it is far rarer than the stick's own polling.
constexpr int kPlugWatchMs = 1000;

int scaled(unsigned raw)
{
    // Truncation makes the two ends uneven: raw 0 gives -10000, but 65535 gives 32767 * 10000 /
    // 32768 = 9999.
    return (int(raw) - kRest) * kScale / kRest;
}

JoyZone zoneOf(int x, int y)
{
    const int column = x <= -kZoneEdge ? -1 : (x > kZoneEdge ? 1 : 0);
    const int row = y <= -kZoneEdge ? -1 : (y > kZoneEdge ? 1 : 0);
    static constexpr JoyZone zones[3][3] = {
        // column -1 (left), 0, 1 (right); rows down, centre, up
        {JoyZone::DownLeft, JoyZone::Down, JoyZone::DownRight},
        {JoyZone::Left, JoyZone::Centre, JoyZone::Right},
        {JoyZone::UpLeft, JoyZone::Up, JoyZone::UpRight},
    };
    // Adding 1 turns -1..1 into an index: x 9999 and y -9999 give column 1 and row -1, so
    // zones[0][2], DownRight.
    return zones[row + 1][column + 1];
}

}  // namespace

JoyState joyStateFrom(const joystick::JoystickReading& reading)
{
    JoyState state;
    state.buttons = reading.buttons & 0xF;
    state.X = scaled(reading.x);
    // Negated after scaling, so the short end is down: raw 65535 becomes -9999 and raw 0 becomes
    // 10000.
    state.Y = -scaled(reading.y);
    state.zone = zoneOf(state.X, state.Y);
    return state;
}

// The hidden window the joystick messages are sent to.
class JoystickControl::Receiver : public QObject {
public:
    explicit Receiver(JoystickControl& control) : m_control(control) {}

protected:
    void customEvent(QEvent* event) override
    {
        // The cast below is unchecked, so other event types must be turned away first.
        if (event->type() != joystick::JoystickEvent::eventType())
            return;
        auto* e = static_cast<joystick::JoystickEvent*>(event);
        m_control.message(e->message(), e->reading());
    }

private:
    JoystickControl& m_control;
};

JoystickControl::JoystickControl(QObject* owner) : QObject(owner)
{
    m_plugWatch.setInterval(kPlugWatchMs);
    connect(&m_plugWatch, &QTimer::timeout, this, [this] { captureMissing(false); });
}

JoystickControl::~JoystickControl()
{
    // Qt drops the events still posted to an object when it is destroyed, so with the receiver
    // gone first no late message can reach the dying control.
    m_receiver.reset();
    joystick::releaseCapture(joystick::kJoystick1);
    joystick::releaseCapture(joystick::kJoystick2);
}

void JoystickControl::setScanPeriod(int milliseconds)
{
    m_scanPeriod = milliseconds;
    startCapture();
}

void JoystickControl::setMoveThreshHold(int threshold)
{
    m_moveThreshHold = threshold;
    startCapture();
}

void JoystickControl::setJoysticks(TJoystickSet joysticks)
{
    m_joysticks = joysticks;
    startCapture();
}

void JoystickControl::Loaded()
{
    if (!m_receiver)
        m_receiver = std::make_unique<Receiver>(*this);
    startCapture();
    m_plugWatch.start();
}

void JoystickControl::startCapture()
{
    // Before Loaded there is nothing to send the messages to.
    if (!m_receiver)
        return;
    // captureMissing() skips a stick that is already captured, so both are freed first; otherwise
    // a new period or threshold would not reach it, and a stick taken out of the set would stay
    // captured.
    joystick::releaseCapture(joystick::kJoystick1);
    joystick::releaseCapture(joystick::kJoystick2);
    captureMissing(true);
}

void JoystickControl::captureMissing(bool always)
{
    const struct {
        TJoysticks flag;
        unsigned id;
    } sticks[] = {{TJoysticks::joyJoystick1, joystick::kJoystick1}, {TJoysticks::joyJoystick2, joystick::kJoystick2}};
    for (const auto& stick : sticks) {
        if (!m_joysticks.testFlag(stick.flag) || joystick::isCaptured(stick.id, m_receiver.get()))
            continue;
        if (!always && !joystick::isPlugged(stick.id))
            continue;
        // No stick of that number: the capture fails quietly and is tried again later.
        joystick::setThreshold(stick.id, unsigned(m_moveThreshHold));
        joystick::setCapture(m_receiver.get(), stick.id, unsigned(m_scanPeriod), true);
    }
}

void JoystickControl::raise(const TNotifyEvent& event, JoystickControl* sender)
{
    if (event)
        guard([&] { event(sender); });
}

void JoystickControl::message(int message, const joystick::JoystickReading& reading)
{
    const TNotifyEvent* specific = nullptr;
    int stick = 1;
    switch (message) {
    case joystick::kJoy1Move: specific = &OnJoyStick1Move; break;
    case joystick::kJoy1ButtonDown: specific = &OnJoyStick1Down; break;
    case joystick::kJoy1ButtonUp: specific = &OnJoyStick1Up; break;
    case joystick::kJoy2Move: specific = &OnJoyStick2Move; stick = 2; break;
    case joystick::kJoy2ButtonDown: specific = &OnJoyStick2Down; stick = 2; break;
    case joystick::kJoy2ButtonUp: specific = &OnJoyStick2Up; stick = 2; break;
    default: return;
    }
    // Stored before the handlers run, so that they read the new state through the sender. A button
    // message replaces the position too, since the whole reading is converted.
    m_state[stick - 1] = joyStateFrom(reading);
    raise(*specific, this);
    raise(stick == 1 ? OnJoyStick1Change : OnJoyStick2Change, this);
}

}  // namespace brikx::engine
