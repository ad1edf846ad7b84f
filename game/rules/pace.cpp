#include "game/rules/pace.h"

#include <algorithm>
#include <numeric>

namespace brikx::engine {

namespace {

// Slot j lies at reaction + j x period after the entry; the first slot at or after TIME.
std::int64_t firstSlotFrom(const Pace& pace, std::int64_t time)
{
    const std::int64_t late = time - pace.reactionMs;
    return late <= 0 ? 0 : (late + pace.periodMs - 1) / pace.periodMs;
}

}  // namespace

int slotCount(const Pace& pace, int interval, int m)
{
    if (pace.unlimited())
        return Schedule::kUnlimited;
    interval = std::max(interval, 1);
    const std::int64_t begin = std::int64_t(m) * interval;
    // A slot at the very time of a step belongs to the interval that the step begins.
    return int(firstSlotFrom(pace, begin + interval) - firstSlotFrom(pace, begin));
}

int slotOffset(const Pace& pace, int interval, int m, int i)
{
    if (pace.unlimited())
        return 0;
    interval = std::max(interval, 1);
    const std::int64_t begin = std::int64_t(m) * interval;
    return int(pace.reactionMs + (firstSlotFrom(pace, begin) + i) * pace.periodMs - begin);
}

Schedule scheduleFrom(const Pace& pace, int interval, int m, int used)
{
    Schedule s;
    if (pace.unlimited()) {
        s.cycle[0] = Schedule::kUnlimited;
        return s;
    }
    interval = std::max(interval, 1);
    // Once the reaction time is over, the slots fall the same way into every run of
    // period / gcd(interval, period) intervals.
    const int settled = (pace.reactionMs + interval - 1) / interval;
    const int period = pace.periodMs / std::gcd(interval, pace.periodMs);
    const int leadEnd = std::max(m + 1, settled);
    s.leadCount = std::min(leadEnd - m, Schedule::kMaxLead);
    for (int k = 0; k < s.leadCount; ++k)
        s.lead[k] = std::uint16_t(slotCount(pace, interval, m + k));
    s.lead[0] = std::uint16_t(std::max(0, s.lead[0] - used));
    s.cycleCount = std::min(period, Schedule::kMaxCycle);
    int fewest = Schedule::kUnlimited;
    for (int k = 0; k < s.cycleCount; ++k) {
        s.cycle[k] = std::uint16_t(slotCount(pace, interval, m + s.leadCount + k));
        fewest = std::min<int>(fewest, s.cycle[k]);
    }
    // When every interval holds a slot or more, the planner counts on the fewest any holds (an
    // interval with one more leaves it unused): one budget for all is far quicker to plan with.
    if (fewest > 0) {
        s.cycle[0] = std::uint16_t(fewest);
        s.cycleCount = 1;
    }
    return s;
}

}  // namespace brikx::engine
