// The keyboard as a source of the action stream, with the players' own controls: each action
// of each player on the key the player chose (player 2's keys as they come are characters that
// Caps Lock silences; a rebound key is matched by its key, whatever Caps Lock and Shift say).
// Turning the other way and the hard drop act only while their choice is on. With the game's
// own repeat on, the desktop's repeats are ignored and a held move repeats after the chosen
// delay at the chosen rate; turns and drops then act once a press.
#pragma once

#include "game/rules/actions.h"
#include "game/rules/keyrepeat.h"
#include "game/store/feel.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;
class QTimer;

namespace brikx::engine {

// The actions a key plays under CONTROLS: for each player whose binding of an action matches
// (by key code, or by the character TEXT types). New actions whose choice is off play nothing.
std::vector<GameAction> actionsForKey(const Controls& controls, const FeelChoices& choices, int qtKey,
                                      const QString& text);

class KeyboardInput : public QObject {
public:
    // Actions go to SINK; CHOICES is read at every key (the model's, which outlives this).
    KeyboardInput(ActionSink& sink, const FeelChoices& choices, QObject* parent = nullptr);

    // A key went down or up on the game window. Returns whether it played anything.
    bool keyPressed(const QKeyEvent& event);
    void keyReleased(const QKeyEvent& event);
    // The window lost the keyboard: no key is held any more.
    void releaseAll();

    // The clock the own repeat runs on (milliseconds); a test puts its own.
    void setClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }
    // Gives every repeat due by now (the repeat timer's tick; a test calls it by hand).
    void repeatDue();
    const KeyRepeat& repeat() const { return m_repeat; }

private:
    void schedule();

    ActionSink& m_sink;
    const FeelChoices& m_choices;
    KeyRepeat m_repeat;
    QTimer* m_timer;
    QElapsedTimer m_elapsed;
    std::function<std::int64_t()> m_clock;
};

}  // namespace brikx::engine
