/*
 * Two separate paths turn joystick reports into player actions. The poll timer reads the zone each
 * stick is held in and sends movement, while the control's change callbacks send button actions.
 * Both end in the same sink. The only state kept between reports is one button mask per stick,
 * which tells a new press from a button still held.
 */
#include "game/window/playerinput.h"

#include "game/rules/game.h"
#include "game/window/joystickcontrol.h"
#include "toolkit/application.h"
#include "toolkit/timer.h"

#include <optional>

namespace brikx::engine {

JoystickInput::JoystickInput(ActionSink& sink, const Game& game, QObject* parent)
    : QObject(parent), m_sink(sink), m_game(game)
{
    m_poll = new Timer(this);
    m_poll->setEnabled(false);
    m_poll->setInterval(kPollMs);
    connect(m_poll, &Timer::timer, this, handler(this, &JoystickInput::poll));
    m_control = new JoystickControl(this);
    m_control->OnJoyStick1Change = [this](JoystickControl*) { stickChanged(1); };
    m_control->OnJoyStick2Change = [this](JoystickControl*) { stickChanged(2); };
}

void JoystickInput::load()
{
    m_control->setScanPeriod(10);
    m_control->setMoveThreshHold(1000);
    m_control->setJoysticks(TJoysticks::joyJoystick1 | TJoysticks::joyJoystick2);
    m_control->Loaded();
}

void JoystickInput::setPolling(bool on) { m_poll->setEnabled(on); }

void JoystickInput::poll()
{
    auto move = [](JoyZone zone) -> std::optional<KeyAction> {
        switch (zone) {
        case JoyZone::Right: return KeyAction::Right;
        case JoyZone::Down: return KeyAction::Down;
        case JoyZone::Left: return KeyAction::Left;
        default: return std::nullopt;
        }
    };
    if (const auto key = move(m_control->state(1).zone))
        m_sink.act({PlayerId::One, *key});
    if (m_game.twoPlayers())
        if (const auto key = move(m_control->state(2).zone))
            m_sink.act({PlayerId::Two, *key});
}

void JoystickInput::stickChanged(int stick)
{
    const PlayerId who = stick == 2 ? PlayerId::Two : PlayerId::One;
    // The mask is stored before the return below, so a button already down is not taken for a new
    // press once choices are set. With a last mask of 0001 and buttons at 0101, pressed is 0100:
    // button 3 alone.
    const JoyState& state = m_control->state(stick);
    unsigned& last = m_lastButtons[stick == 2 ? 1 : 0];
    const unsigned pressed = state.buttons & ~last;
    last = state.buttons;
    if (!m_choices) {
        if (state.held(1))
            m_sink.act({who, KeyAction::Turn});
        return;
    }
    const auto& buttons = m_choices->controls.buttons[stick == 2 ? 1 : 0];
    for (int a = 0; a < kBoundActions; ++a) {
        const int button = buttons[std::size_t(a)];
        // A number outside 1 to 4 leaves the action without a button, and the check keeps the
        // shift below within 0 to 3.
        if (button < 1 || button > 4)
            continue;
        if ((a == kTurnBackAction && !m_choices->turnBack) || (a == kHardDropAction && !m_choices->hardDrop))
            continue;
        const bool acts = a == kTurnAction ? state.held(button) : (pressed & (1u << (button - 1))) != 0;
        if (acts)
            m_sink.act({who, KeyAction(a)});
    }
}

}  // namespace brikx::engine
