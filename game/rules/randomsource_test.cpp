/*
 * Checks that GameRandom repeats its draws for an equal seed and spreads them evenly below the
 * bound.
 */
#include "game/rules/randomsource.h"

#include <array>

#include <gtest/gtest.h>

namespace brikx::engine {
namespace {

TEST(GameRandom, SameSeedReplaysTheSameDraws)
{
    GameRandom first(12345), second(12345), other(12346);
    bool differs = false;
    for (int i = 0; i < 200; ++i) {
        const int a = first.uniform(7);
        EXPECT_EQ(a, second.uniform(7));
        // Two seeds may agree on single draws, so one difference within 200 is enough.
        differs |= a != other.uniform(7);
    }
    EXPECT_TRUE(differs);
}

TEST(GameRandom, DrawsStayInRangeAndAreEvenlySpread)
{
    GameRandom random(2024);
    for (int count : {2, 7, 10}) {
        SCOPED_TRACE(count);
        // Ten slots are enough for the largest count, 10.
        std::array<int, 10> seen{};
        const int draws = 7000 * count;
        for (int i = 0; i < draws; ++i) {
            const int v = random.uniform(count);
            // ASSERT ends the test before a value out of range could index seen.
            ASSERT_GE(v, 0);
            ASSERT_LT(v, count);
            ++seen[v];
        }
        // 7000 expected per value; a fair draw stays well within 5 %.
        for (int v = 0; v < count; ++v) {
            // 5 % of 7000 is 350, hence 6650 and 7350.
            EXPECT_GT(seen[v], 6650);
            EXPECT_LT(seen[v], 7350);
        }
    }
}

}  // namespace
}  // namespace brikx::engine
