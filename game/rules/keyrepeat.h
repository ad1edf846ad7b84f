// The game's own repeat of held keys, beside the desktop's: a key held down acts once when it
// is pressed, again after a delay, and then at a steady rate until it is released. Time is
// given by the caller in milliseconds of any monotonic clock, so a test drives it by hand.
//
// Each held key repeats on its own, so two players holding keys at once both get their
// repeats. Only moves are meant to repeat (left, right, down); what is put in is what repeats.
#pragma once

#include "game/rules/actions.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace brikx::engine {

class KeyRepeat {
public:
    static constexpr int kDefaultDelayMs = 170;
    static constexpr int kDefaultRateMs = 50;

    KeyRepeat(int delayMs = kDefaultDelayMs, int rateMs = kDefaultRateMs) { setTiming(delayMs, rateMs); }

    // Delays and rates below 1 ms count as 1 ms.
    void setTiming(int delayMs, int rateMs);
    int delayMs() const { return m_delay; }
    int rateMs() const { return m_rate; }

    // KEY (any number naming a physical key) went down at NOW and plays ACTION. The press's own
    // action is the caller's to give; the first repeat falls due at NOW + delay. A key pressed
    // again while held starts over.
    void press(int key, const GameAction& action, std::int64_t now);
    // KEY went up: it repeats no more. An unknown key does nothing.
    void release(int key);
    void releaseAll() { m_held.clear(); }
    bool holding() const { return !m_held.empty(); }

    // Every repeat due at or before NOW, in the order they fell due (equal times: in the order
    // the keys were pressed). A caller that comes late gets all the repeats it missed.
    std::vector<GameAction> advance(std::int64_t now);
    // When the next repeat falls due; nothing while no key is held.
    std::optional<std::int64_t> nextDue() const;

private:
    struct Held {
        int key;
        GameAction action;
        std::int64_t due;
    };
    int m_delay = kDefaultDelayMs;
    int m_rate = kDefaultRateMs;
    std::vector<Held> m_held;
};

}  // namespace brikx::engine
