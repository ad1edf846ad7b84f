#include "toolkit/joystick.h"

#include "media/audiolib.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace brikx::joystick {

namespace {

constexpr unsigned kSticks = 2;
constexpr unsigned kMinPeriod = 10;
constexpr unsigned kMaxPeriod = 1000;
constexpr unsigned kRest = 32768;
constexpr int kButtons = 4;

// The state of one joystick number: its threshold always, the rest while captured.
struct Stick {
    unsigned threshold = 0;
    SDL_Joystick* handle = nullptr;
    QPointer<QObject> receiver;
    std::unique_ptr<QTimer> timer;
    bool changedOnly = true;
    unsigned buttons = 0;
    unsigned x = kRest;
    unsigned y = kRest;
};

std::array<Stick, kSticks>& sticks()
{
    static std::array<Stick, kSticks> s;
    return s;
}

// Starts SDL's joystick support.
bool startJoysticks()
{
    // SDL would otherwise take SIGINT and SIGTERM from the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return false;
    // The sticks are read by polling; SDL's own event queue would only fill up.
    SDL_JoystickEventState(SDL_IGNORE);
    return true;
}

// SDL's joystick support is started once and kept for the program's life: every start scans
// the machine's input devices again, which a failed capture (no stick plugged) would repeat.
bool joysticksReady()
{
    static const bool ready = audiolib::available() && startJoysticks();
    return ready;
}

unsigned position(SDL_Joystick* handle, int axis)
{
    if (axis >= SDL_JoystickNumAxes(handle))
        return kRest;
    return unsigned(int(SDL_JoystickGetAxis(handle, axis)) + int(kRest));
}

void post(Stick& stick, int message, unsigned buttons, unsigned changed = 0)
{
    const JoystickReading reading{buttons, changed, std::uint16_t(stick.x), std::uint16_t(stick.y)};
    QCoreApplication::postEvent(stick.receiver.data(), new JoystickEvent(message, reading));
}

void poll(unsigned id)
{
    Stick& stick = sticks()[id];
    SDL_JoystickUpdate();
    if (!stick.receiver || !SDL_JoystickGetAttached(stick.handle)) {
        releaseCapture(id);
        return;
    }
    const unsigned x = position(stick.handle, 0);
    const unsigned y = position(stick.handle, 1);
    unsigned buttons = 0;
    const int count = std::min(kButtons, SDL_JoystickNumButtons(stick.handle));
    for (int b = 0; b < count; ++b)
        if (SDL_JoystickGetButton(stick.handle, b))
            buttons |= 1u << b;

    const bool moved = unsigned(std::abs(int(x) - int(stick.x))) > stick.threshold
        || unsigned(std::abs(int(y) - int(stick.y))) > stick.threshold;
    const unsigned pressed = buttons & ~stick.buttons;
    const unsigned released = stick.buttons & ~buttons;
    stick.buttons = buttons;
    if (moved || !stick.changedOnly) {
        stick.x = x;
        stick.y = y;
        post(stick, id == kJoystick1 ? kJoy1Move : kJoy2Move, buttons);
    }
    if (pressed)
        post(stick, id == kJoystick1 ? kJoy1ButtonDown : kJoy2ButtonDown, buttons, pressed);
    if (released)
        post(stick, id == kJoystick1 ? kJoy1ButtonUp : kJoy2ButtonUp, buttons, released);
}

}  // namespace

QEvent::Type JoystickEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

int setCapture(QObject* receiver, unsigned id, unsigned periodMs, bool changedOnly)
{
    if (id >= kSticks || !receiver)
        return joyerr::kParams;
    Stick& stick = sticks()[id];
    if (stick.handle && stick.receiver && stick.receiver != receiver)
        return joyerr::kNoCanDo;
    releaseCapture(id);
    if (!joysticksReady())
        return joyerr::kUnplugged;
    SDL_JoystickUpdate();
    SDL_Joystick* handle = int(id) < SDL_NumJoysticks() ? SDL_JoystickOpen(int(id)) : nullptr;
    if (!handle)
        return joyerr::kUnplugged;
    stick.handle = handle;
    stick.receiver = receiver;
    stick.changedOnly = changedOnly;
    stick.buttons = 0;
    stick.x = stick.y = kRest;
    stick.timer = std::make_unique<QTimer>();
    stick.timer->setTimerType(Qt::PreciseTimer);
    stick.timer->setInterval(int(std::clamp(periodMs, kMinPeriod, kMaxPeriod)));
    QObject::connect(stick.timer.get(), &QTimer::timeout, [id] { poll(id); });
    stick.timer->start();
    return 0;
}

int setThreshold(unsigned id, unsigned threshold)
{
    if (id >= kSticks)
        return joyerr::kParams;
    sticks()[id].threshold = threshold;
    return 0;
}

int releaseCapture(unsigned id)
{
    if (id >= kSticks)
        return joyerr::kParams;
    Stick& stick = sticks()[id];
    if (!stick.handle)
        return 0;
    // Called from the timer's own tick when the joystick goes away: let the tick finish.
    stick.timer->stop();
    stick.timer.release()->deleteLater();
    SDL_JoystickClose(stick.handle);
    stick.handle = nullptr;
    stick.receiver = nullptr;
    return 0;
}

bool isPlugged(unsigned id)
{
    if (!joysticksReady() || id >= kSticks)
        return false;
    // Looks for devices that arrived or left since the last look.
    SDL_JoystickUpdate();
    return int(id) < SDL_NumJoysticks();
}

bool isCaptured(unsigned id, const QObject* receiver)
{
    if (id >= kSticks || !receiver)
        return false;
    const Stick& stick = sticks()[id];
    return stick.handle && stick.receiver == receiver;
}

}  // namespace brikx::joystick
