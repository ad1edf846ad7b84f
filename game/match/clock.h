// The time a match runs on, injected: the game window gives its toolkit timers and its elapsed
// timer, a headless test a fake clock whose time it moves by hand (fakeclock.h). Nothing in the
// match layer reads the host's time or sleeps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace brikx::engine {

// A repeating timer, as the toolkit's: while enabled it fires every interval; enabling it (or
// changing its interval while enabled) starts the count again.
class Ticker {
public:
    virtual ~Ticker() = default;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    virtual void setEnabled(bool on) = 0;
    virtual bool enabled() const = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since some fixed moment; never goes back.
    virtual std::int64_t now() const = 0;
    // A ticker, disabled, that calls FIRE on each of its ticks until it is destroyed.
    virtual std::unique_ptr<Ticker> makeTicker(std::function<void()> fire) = 0;
};

}  // namespace brikx::engine
