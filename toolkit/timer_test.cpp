/*
 * Runs Timer on a real event loop, since its ticks arrive only while events are processed. Ticks
 * are counted for a short interval, while restarts are judged by the remaining time of a long one,
 * which needs no wait for a tick.
 */
#include "toolkit/timer.h"
#include "toolkit/testsupport.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace brikx;

using brikx::test::pumpEvents;
using brikx::test::spinUntil;

namespace {

}  // namespace

TEST(Timer, StartsEnabledAtOneSecondAndTicksUntilDisabled)
{
    Timer timer;
    EXPECT_TRUE(timer.enabled());
    EXPECT_EQ(timer.interval(), 1000);
    int ticks = 0;
    QObject::connect(&timer, &Timer::timer, [&] { ++ticks; });
    timer.setInterval(1);
    QEventLoop loop;
    // Connected after the counter, so ticks already includes the current tick when this slot
    // compares it with 3.
    QObject::connect(&timer, &Timer::timer, &loop, [&] {
        if (ticks == 3)
            loop.quit();
    });
    // Ends the loop after 5 s if the ticks never come, so the test fails rather than hangs.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(ticks, 3);  // it stayed enabled after each tick
    timer.setEnabled(false);
    pumpEvents(20);
    EXPECT_EQ(ticks, 3);
}

// The remaining time shows whether the interval began anew: with a 10 s interval, a third of
// a second of waiting is unmistakable however loaded the machine is.
TEST(Timer, DisableAndEnableRestartsTheIntervalOtherChangesOnlyWhenTheyChangeSomething)
{
    constexpr int kInterval = 10000;
    // After 300 ms of waiting about 9700 ms remain, below this bound of 9850; a restarted interval
    // is back near 10000, above it.
    constexpr int kFresh = kInterval - 150;
    const struct {
        const char* name;
        void (*change)(Timer&);
        bool restarts;
    } cases[] = {
        {"disable and enable", [](Timer& t) { t.setEnabled(false); t.setEnabled(true); }, true},
        {"a new interval", [](Timer& t) { t.setInterval(kInterval + 1); }, true},
        {"enable while enabled", [](Timer& t) { t.setEnabled(true); }, false},
        {"the same interval", [](Timer& t) { t.setInterval(kInterval); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Timer timer;
        timer.setInterval(kInterval);
        pumpEvents(300);
        ASSERT_LT(timer.remainingTime(), kFresh);
        c.change(timer);
        EXPECT_EQ(timer.remainingTime() >= kFresh, c.restarts);
    }
}

TEST(Timer, ZeroIntervalOrDisabledMeansNoTicksDue)
{
    Timer timer;
    timer.setInterval(0);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_TRUE(timer.enabled());
    timer.setInterval(300);
    EXPECT_TRUE(timer.isRunning());
    timer.setEnabled(false);
    EXPECT_FALSE(timer.isRunning());
    // Only the interval is stored while disabled: restart() stops the timer and starts it again
    // only when enabled.
    timer.setInterval(50);  // a new interval does not enable it
    EXPECT_FALSE(timer.isRunning());
}
