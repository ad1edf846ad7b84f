/*
 * Keeps the held keys in the order pressed, each with its own next due time, which advance moves
 * on as it hands out repeats.
 */
#include "game/rules/keyrepeat.h"

#include <algorithm>

namespace brikx::engine {

void KeyRepeat::setTiming(int delayMs, int rateMs)
{
    // A rate of 0 would keep advance looping forever on the same due time.
    m_delay = std::max(1, delayMs);
    m_rate = std::max(1, rateMs);
}

void KeyRepeat::press(int key, const GameAction& action, std::int64_t now)
{
    release(key);
    m_held.push_back({key, action, now + m_delay});
}

void KeyRepeat::release(int key)
{
    std::erase_if(m_held, [key](const Held& h) { return h.key == key; });
}

std::vector<GameAction> KeyRepeat::advance(std::int64_t now)
{
    std::vector<GameAction> due;
    for (;;) {
        auto soonest = m_held.end();
        // The strict comparison lets the earlier pressed key win a tie.
        for (auto it = m_held.begin(); it != m_held.end(); ++it)
            if (it->due <= now && (soonest == m_held.end() || it->due < soonest->due))
                soonest = it;
        if (soonest == m_held.end())
            return due;
        due.push_back(soonest->action);
        // Counts from the due time, not from now, so late calls keep the rhythm: 170, 220, 270.
        soonest->due += m_rate;
    }
}

std::optional<std::int64_t> KeyRepeat::nextDue() const
{
    std::optional<std::int64_t> next;
    for (const Held& h : m_held)
        if (!next || h.due < *next)
            next = h.due;
    return next;
}

}  // namespace brikx::engine
