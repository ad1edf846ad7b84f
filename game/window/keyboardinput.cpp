/*
 * Turns key events into game actions. A press is looked up in both players' bindings and each
 * match goes to the sink at once. With the own repeat on, held left, right and down keys are also
 * kept in m_repeat, and a single-shot timer waits for the next due moment; its tick sends what is
 * due and sets the timer again. A change to the held keys must be followed by schedule(), or the
 * timer stays set for the old ones.
 */
#include "game/window/keyboardinput.h"

#include "toolkit/application.h"

#include <QKeyEvent>
#include <QTimer>

namespace brikx::engine {

static_assert(Qt::Key_Up == 0x01000013 && Qt::Key_Right == 0x01000014 && Qt::Key_Left == 0x01000012
                  && Qt::Key_Down == 0x01000015 && Qt::Key_End == 0x01000011 && Qt::Key_Space == 0x20,
              "the stored controls keep Qt's key codes");

namespace {

bool repeats(KeyAction key)
{
    return key == KeyAction::Left || key == KeyAction::Right || key == KeyAction::Down;
}

}  // namespace

std::vector<GameAction> actionsForKey(const Controls& controls, const FeelChoices& choices, int qtKey,
                                      const QString& text)
{
    std::vector<GameAction> actions;
    const char32_t typed = text.isEmpty() ? 0 : text.toUcs4().value(0);
    for (int p = 0; p < 2; ++p) {
        for (int a = 0; a < kBoundActions; ++a) {
            if ((a == kTurnBackAction && !choices.turnBack) || (a == kHardDropAction && !choices.hardDrop))
                continue;
            const KeyBinding& b = controls.keys[std::size_t(p)][std::size_t(a)];
            // A typed binding is compared with the first code point of the text, so a key without
            // text (0) cannot match it; a key code of 0 is unbound.
            const bool match = b.typed ? typed == b.typed : (b.key != 0 && b.key == qtKey);
            if (match)
                actions.push_back({p == 1 ? PlayerId::Two : PlayerId::One, KeyAction(a)});
        }
    }
    return actions;
}

KeyboardInput::KeyboardInput(ActionSink& sink, const FeelChoices& choices, QObject* parent)
    : QObject(parent), m_sink(sink), m_choices(choices)
{
    m_elapsed.start();
    m_clock = [this] { return m_elapsed.elapsed(); };
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] { guard([&] { repeatDue(); }); });
}

bool KeyboardInput::keyPressed(const QKeyEvent& event)
{
    const std::vector<GameAction> actions = actionsForKey(m_choices.controls, m_choices, event.key(), event.text());
    if (actions.empty())
        return false;
    const bool own = m_choices.ownRepeat;
    if (own && event.isAutoRepeat())
        return true;  // the desktop's repeat: the game keeps its own
    if (own) {
        // Set at each press, so a changed delay or rate counts from the next key down.
        m_repeat.setTiming(m_choices.repeatDelayMs, m_choices.repeatRateMs);
        for (const GameAction& a : actions)
            if (repeats(a.key))
                m_repeat.press(event.key(), a, m_clock());
    }
    for (const GameAction& a : actions)
        m_sink.act(a);
    if (own)
        schedule();
    return true;
}

void KeyboardInput::keyReleased(const QKeyEvent& event)
{
    // A desktop may report a held key as release and press pairs; such a release must not end the
    // hold.
    if (event.isAutoRepeat())
        return;
    m_repeat.release(event.key());
    schedule();
}

void KeyboardInput::releaseAll()
{
    m_repeat.releaseAll();
    m_timer->stop();
}

void KeyboardInput::repeatDue()
{
    // The choice can go off while a key is held; the holds are then dropped instead of repeating
    // on.
    if (!m_choices.ownRepeat) {
        releaseAll();
        return;
    }
    for (const GameAction& a : m_repeat.advance(m_clock()))
        m_sink.act(a);
    schedule();
}

void KeyboardInput::schedule()
{
    const auto due = m_repeat.nextDue();
    if (!due) {
        m_timer->stop();
        return;
    }
    // Due at 500 with the clock at 480 waits 20 ms; an overdue repeat waits 0 and comes on the
    // next pass of the event loop.
    m_timer->start(int(std::max<std::int64_t>(0, *due - m_clock())));
}

}  // namespace brikx::engine
