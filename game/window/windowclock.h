// The match layer's clock on the toolkit: its tickers are toolkit timers (Timer1 of the design
// is the step loop's), each tick one handler inside the guard and the window's scope of
// deferred errors, and its time the elapsed timer's.
#pragma once

#include "game/match/clock.h"

#include <QElapsedTimer>
#include <QObject>

namespace brikx {
class DeferredErrors;
class Timer;
}

namespace brikx::engine {

class WindowClock : public Clock {
public:
    // The timers belong to OWNER; what a tick meets is kept in ERRORS until the tick is done.
    WindowClock(QObject* owner, DeferredErrors& errors);

    std::int64_t now() const override { return m_elapsed.elapsed(); }
    std::unique_ptr<Ticker> makeTicker(std::function<void()> fire) override;

    // The toolkit timer behind TICKER (one this clock made).
    static Timer& timerOf(Ticker& ticker);

private:
    QObject* m_owner;
    DeferredErrors& m_errors;
    QElapsedTimer m_elapsed;
};

}  // namespace brikx::engine
