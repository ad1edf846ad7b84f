/*
 * Gives the match layer timed callbacks and the time since the clock was made. makeTicker wraps a
 * toolkit timer that starts switched off; once enabled, each tick runs the callback through guard
 * and the error scope.
 */
#include "game/window/windowclock.h"

#include "toolkit/application.h"
#include "toolkit/deferrederrors.h"
#include "toolkit/timer.h"

#include <QPointer>

namespace brikx::engine {

namespace {

class TimerTicker : public Ticker {
public:
    TimerTicker(QObject* owner, DeferredErrors& errors, std::function<void()> fire) : m_timer(new Timer(owner))
    {
        m_timer->setEnabled(false);
        QObject::connect(m_timer.data(), &Timer::timer, m_timer.data(), [&errors, fire = std::move(fire)] {
            guard([&] { errors.scope(fire); });
        });
    }
    // The owner may have taken its timers with it already.
    ~TimerTicker() override { delete m_timer.data(); }

    void setInterval(int ms) override { m_timer->setInterval(ms); }
    int interval() const override { return m_timer->interval(); }
    void setEnabled(bool on) override { m_timer->setEnabled(on); }
    bool enabled() const override { return m_timer->enabled(); }
    Timer& timer() { return *m_timer; }

private:
    // Becomes null when the owner deletes its timers, so the destructor cannot delete one twice.
    // The other methods dereference it unchecked and need the owner alive.
    QPointer<Timer> m_timer;
};

}  // namespace

WindowClock::WindowClock(QObject* owner, DeferredErrors& errors) : m_owner(owner), m_errors(errors)
{
    m_elapsed.start();
}

std::unique_ptr<Ticker> WindowClock::makeTicker(std::function<void()> fire)
{
    return std::make_unique<TimerTicker>(m_owner, m_errors, std::move(fire));
}

// The cast is unchecked: a Ticker of another class here is undefined behaviour.
Timer& WindowClock::timerOf(Ticker& ticker) { return static_cast<TimerTicker&>(ticker).timer(); }

}  // namespace brikx::engine
