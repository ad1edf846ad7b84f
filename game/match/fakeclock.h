// A clock for headless matches: time moves only when the test says, and every ticker due by
// then fires in the order of its due time (the one made first at the same time), as often as
// it is due. A ticker may enable, disable or change tickers, itself included, as it fires.
#pragma once

#include "game/match/clock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace brikx::engine {

class FakeClock : public Clock {
public:
    FakeClock() = default;
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    std::int64_t now() const override { return m_now; }
    std::unique_ptr<Ticker> makeTicker(std::function<void()> fire) override;

    // Moves time on by MS, firing what falls due on the way.
    void advance(std::int64_t ms);
    // Moves time to the next tick due and fires it; false when no ticker is enabled.
    bool fireNext();
    // When the next enabled ticker is due (nothing when none is).
    bool nextDue(std::int64_t& at) const;

private:
    class FakeTicker;
    friend class FakeTicker;

    std::int64_t m_now = 0;
    std::vector<FakeTicker*> m_tickers;
};

}  // namespace brikx::engine
