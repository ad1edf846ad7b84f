// How strong and how quick the computer player is, from seeded headless games (headless.h):
//   capped-games K/N          Hard without a pace limit: games that reach the line cap
//   pace-lines easy E normal N hard H level L
//                             each strength at its own pace under the real step timing: median
//                             lines until the loss, and the level Hard reached (median)
//   hard-beats-normal F       share of the matches Hard wins against Normal
//   normal-beats-easy F       and Normal against Easy (sides alternate)
//   decision-us median M p99 P
//                             time to plan a piece at Hard at its pace: the thread's own CPU
//                             time, so that other work on a shared machine does not count
//   decision-wall-us median M p99 P
//                             the same by the wall clock
//   opponent_bench [--quick]  (quick: 5 seeds, a cap of 10,000 lines, 40 matches a pairing;
//                              full: 20 seeds, 100,000 lines, 200 matches)
#include "game/rules/headless.h"
#include "game/rules/opponent.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace brikx::engine;
using Clock = std::chrono::steady_clock;

double threadMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

template <typename T>
T percentile(std::vector<T> values, double p)
{
    if (values.empty())
        return T{};
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

double beats(Strength stronger, Strength weaker, int matches)
{
    int wins = 0;
    for (int i = 0; i < matches; ++i) {
        HeadlessSetup setup;
        setup.seed = 5000 + std::uint64_t(i);
        const bool strongerFirst = i % 2 == 0;
        setup.player1 = playStyle(strongerFirst ? stronger : weaker);
        setup.player2 = playStyle(strongerFirst ? weaker : stronger);
        setup.lineCap = 100000;
        const HeadlessResult r = playHeadless(setup);
        if (r.winner && (*r.winner == PlayerId::One) == strongerFirst)
            ++wins;
    }
    return double(wins) / matches;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int seeds = quick ? 5 : 20;
    const std::int64_t cap = quick ? 10000 : 100000;
    const int matches = quick ? 40 : 200;
    const auto began = Clock::now();

    // Placement quality: no pace limit, every piece placed where Hard wants it.
    int capped = 0;
    std::vector<std::int64_t> cappedLines;
    for (int s = 0; s < seeds; ++s) {
        HeadlessSetup setup;
        setup.seed = 100 + std::uint64_t(s);
        setup.player1 = playStyle(Strength::Hard);
        setup.player1.pace = Pace{};
        setup.lineCap = cap;
        const HeadlessResult r = playHeadless(setup);
        capped += r.lines[0] >= cap;
        cappedLines.push_back(r.lines[0]);
    }
    std::printf("capped-games %d/%d\n", capped, seeds);
    std::fflush(stdout);

    // Each strength at its pace; Hard's plans are timed on the way.
    std::vector<double> decisions;
    std::vector<double> wallDecisions;
    std::int64_t medians[3] = {};
    int hardLevel = 0;
    for (const Strength strength : {Strength::Easy, Strength::Normal, Strength::Hard}) {
        std::vector<std::int64_t> lines;
        std::vector<int> levels;
        for (int s = 0; s < seeds; ++s) {
            HeadlessSetup setup;
            setup.seed = 200 + std::uint64_t(s);
            setup.player1 = playStyle(strength);
            setup.lineCap = cap;
            Clock::time_point start;
            double cpuStart = 0;
            if (strength == Strength::Hard) {
                setup.onDecision = [&](bool before) {
                    if (before) {
                        start = Clock::now();
                        cpuStart = threadMicros();
                        return;
                    }
                    decisions.push_back(threadMicros() - cpuStart);
                    wallDecisions.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
                };
            }
            const HeadlessResult r = playHeadless(setup);
            lines.push_back(r.lines[0]);
            levels.push_back(r.level);
        }
        medians[int(strength)] = percentile(lines, 0.5);
        if (strength == Strength::Hard)
            hardLevel = percentile(levels, 0.5);
    }
    std::printf("pace-lines easy %lld normal %lld hard %lld level %d\n", (long long)medians[0], (long long)medians[1],
                (long long)medians[2], hardLevel);
    std::fflush(stdout);

    std::printf("hard-beats-normal %.2f\n", beats(Strength::Hard, Strength::Normal, matches));
    std::fflush(stdout);
    std::printf("normal-beats-easy %.2f\n", beats(Strength::Normal, Strength::Easy, matches));
    std::printf("decision-us median %.0f p99 %.0f\n", percentile(decisions, 0.5), percentile(decisions, 0.99));
    std::printf("decision-wall-us median %.0f p99 %.0f\n", percentile(wallDecisions, 0.5), percentile(wallDecisions, 0.99));
    std::fprintf(stderr, "(quality games: lines %s; %.0f s in all)\n",
                 [&] {
                     static char text[512];
                     text[0] = 0;
                     for (std::int64_t l : cappedLines)
                         std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), "%lld ", (long long)l);
                     return text;
                 }(),
                 std::chrono::duration<double>(Clock::now() - began).count());
    return 0;
}
