/*
 * Moves time by hand and fires tickers in order of their due times. The clock keeps plain pointers
 * to tickers their callers own: a ticker takes itself off the list when destroyed, and a clock
 * that goes first cuts the tickers' way back to it, so either may die before the other. Advancing
 * and firing share one search for the earliest due time.
 */
#include "game/match/fakeclock.h"

#include <algorithm>

namespace brikx::engine {

class FakeClock::FakeTicker : public Ticker {
public:
    FakeTicker(FakeClock& clock, std::function<void()> fire) : m_clock(&clock), m_fire(std::move(fire)) {}
    ~FakeTicker() override
    {
        if (m_clock)
            std::erase(m_clock->m_tickers, this);
    }

    // As the toolkit's timer: a change of interval starts the count again, the same one does not.
    void setInterval(int ms) override
    {
        ms = std::max(0, ms);
        if (ms == m_interval)
            return;
        m_interval = ms;
        if (m_enabled)
            m_due = now() + m_interval;
    }
    int interval() const override { return m_interval; }
    void setEnabled(bool on) override
    {
        if (on == m_enabled)
            return;
        m_enabled = on;
        if (on)
            m_due = now() + m_interval;
    }
    bool enabled() const override { return m_enabled; }

    std::int64_t now() const { return m_clock ? m_clock->m_now : 0; }
    std::int64_t due() const { return m_due; }
    void fire()
    {
        // A ticker of no interval fires once a millisecond at most, so that time moves on.
        m_due += std::max(1, m_interval);
        // Called after the due time has moved on: a callback that restarts this ticker sets a due
        // time that must stand.
        m_fire();
    }
    void orphan() { m_clock = nullptr; }

private:
    FakeClock* m_clock;
    std::function<void()> m_fire;
    int m_interval = 1000;
    bool m_enabled = false;
    std::int64_t m_due = 0;
};

FakeClock::~FakeClock()
{
    for (FakeTicker* t : m_tickers)
        t->orphan();
}

std::unique_ptr<Ticker> FakeClock::makeTicker(std::function<void()> fire)
{
    auto ticker = std::make_unique<FakeTicker>(*this, std::move(fire));
    m_tickers.push_back(ticker.get());
    return ticker;
}

bool FakeClock::nextDue(std::int64_t& at) const
{
    bool any = false;
    for (const FakeTicker* t : m_tickers)
        if (t->enabled() && (!any || t->due() < at)) {
            at = t->due();
            any = true;
        }
    return any;
}

bool FakeClock::fireNext()
{
    std::int64_t at = 0;
    if (!nextDue(at))
        return false;
    m_now = std::max(m_now, at);
    for (FakeTicker* t : m_tickers)
        if (t->enabled() && t->due() == at) {
            t->fire();
            // Leaves the loop at once, since the callback may have made or destroyed tickers and
            // so changed the list.
            return true;
        }
    return false;
}

void FakeClock::advance(std::int64_t ms)
{
    const std::int64_t until = m_now + ms;
    std::int64_t at = 0;
    while (nextDue(at) && at <= until)
        fireNext();
    // The rest of the span, after the last tick: from 0, advance(250) fires a 100 ms ticker at 100
    // and 200, then stops at 250.
    m_now = until;
}

}  // namespace brikx::engine
