// The computer player at its pace: never two actions closer than its period, none before its
// reaction time on a new piece, and seeded games that play the same every time.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/rules/headless.h"
#include "game/rules/opponent.h"

namespace brikx::engine {
namespace {

// Checks the order between the strengths rather than exact figures, so the values in playStyle()
// can be tuned without touching this test as long as Easy stays slowest and Hard fastest.
TEST(OpponentTest, StrengthsDifferAsPromised)
{
    const PlayStyle easy = playStyle(Strength::Easy);
    const PlayStyle normal = playStyle(Strength::Normal);
    const PlayStyle hard = playStyle(Strength::Hard);
    EXPECT_GT(easy.pace.periodMs, normal.pace.periodMs);
    EXPECT_GT(normal.pace.periodMs, hard.pace.periodMs);
    EXPECT_GT(easy.pace.reactionMs, normal.pace.reactionMs);
    EXPECT_GT(normal.pace.reactionMs, hard.pace.reactionMs);
    EXPECT_FALSE(easy.lookahead);
    EXPECT_TRUE(hard.lookahead);
    EXPECT_GT(easy.worseChance, normal.worseChance);
    // Exactly zero matters: plan() then skips its random draws, and Hard takes the top-ranked
    // place for each piece.
    EXPECT_EQ(hard.worseChance, 0);
    for (const PlayStyle& s : {easy, normal, hard})
        EXPECT_GE(s.pace.reactionMs, s.pace.periodMs) << "the first action on a piece keeps the pace too";
    for (const Strength s : {Strength::Easy, Strength::Normal, Strength::Hard})
        EXPECT_EQ(strengthFromName(strengthName(s)), s);
    EXPECT_EQ(strengthFromName("impossible"), std::nullopt);
}

// Walks the slots of one piece through its first 60 intervals, using the pace functions alone
// without a game.
TEST(OpponentTest, SlotsKeepThePaceAtEveryInterval)
{
    for (const Strength strength : {Strength::Easy, Strength::Normal, Strength::Hard}) {
        const Pace pace = playStyle(strength).pace;
        for (int level = 1; level <= 15; ++level) {
            const int interval = stepInterval(level);
            // Far enough in the past that the first slot passes the spacing check; the reaction
            // check covers that slot instead.
            std::int64_t last = -1000000;
            // Totalled to catch skipped slots, which the spacing checks would let through. Hard
            // with 20 ms intervals has slots at 80, 120 and so on below 1200 ms: (1200 - 80 + 39)
            // / 40 = 28.
            int slots = 0;
            for (int m = 0; m < 60; ++m) {
                const int n = slotCount(pace, interval, m);
                const Schedule s = scheduleFrom(pace, interval, 0, 0);
                EXPECT_LE(s.budget(s.position(m)), n) << "a plan never asks for more than the slots, interval " << m;
                // One less is allowed because scheduleFrom() flattens the cycle to its smallest
                // count. Hard with 100 ms intervals has 2 slots from 100 to 200 ms (120, 160) but
                // 3 from 200 to 300 ms (200, 240, 280), and the budget is 2 for both.
                EXPECT_GE(s.budget(s.position(m)), n - 1) << "nor for much less, interval " << m;
                for (int i = 0; i < n; ++i) {
                    const std::int64_t t = std::int64_t(m) * interval + slotOffset(pace, interval, m, i);
                    ASSERT_GE(t, pace.reactionMs) << strengthName(strength) << " level " << level;
                    ASSERT_GE(t - last, pace.periodMs) << strengthName(strength) << " level " << level;
                    // Strictly less, since a slot falling exactly on a step counts for the
                    // interval that step begins.
                    ASSERT_LT(slotOffset(pace, interval, m, i), interval);
                    last = t;
                    ++slots;
                }
            }
            // Not slower than the pace either.
            EXPECT_EQ(slots, (60 * interval - pace.reactionMs + pace.periodMs - 1) / pace.periodMs)
                << strengthName(strength) << " level " << level;
        }
    }
}

// Checks the same limits on the actions really taken in headless games, where replanning and piece
// changes come into play.
TEST(OpponentTest, NoMoreActionsThanThePaceAllows)
{
    for (const Strength strength : {Strength::Easy, Strength::Normal, Strength::Hard}) {
        for (const int level : {1, 7, 14}) {
            SCOPED_TRACE(std::string(strengthName(strength)) + " from level " + std::to_string(level));
            const PlayStyle style = playStyle(strength);
            HeadlessSetup setup;
            setup.seed = 5;
            setup.player1 = style;
            setup.handicap = Handicap{level, 0};
            setup.stepCap = 3000;
            std::int64_t lastAction = -1000000;
            std::int64_t entered = 0;
            bool firstOnPiece = true;
            int actions = 0;
            int pieces = 0;
            setup.onEntry = [&](std::int64_t ms, PlayerId) {
                entered = ms;
                firstOnPiece = true;
                ++pieces;
            };
            // lastAction is not reset when a piece enters, so the spacing is also checked across
            // two pieces. A failed ASSERT leaves just this callback, not the test, and skips the
            // updates below it.
            setup.onAction = [&](std::int64_t ms, PlayerId who, KeyAction) {
                EXPECT_EQ(who, PlayerId::One);
                ASSERT_GE(ms - lastAction, style.pace.periodMs) << "at " << ms << " ms";
                if (firstOnPiece) {
                    ASSERT_GE(ms - entered, style.pace.reactionMs) << "at " << ms << " ms";
                }
                firstOnPiece = false;
                lastAction = ms;
                ++actions;
            };
            const HeadlessResult r = playHeadless(setup);
            EXPECT_GT(pieces, 10);
            EXPECT_GT(actions, pieces) << "it plays, not just drops";
            if (level == 1) {
                EXPECT_GT(r.lines[0], 0);
            }
        }
    }
}

TEST(OpponentTest, ASeededMatchPlaysTheSameTwice)
{
    HeadlessSetup setup;
    setup.seed = 2026;
    // Normal draws from its own generator for its worse choices, so the comparison covers those
    // draws too.
    setup.player1 = playStyle(Strength::Normal);
    setup.player2 = playStyle(Strength::Hard);
    setup.stepCap = 2000000;
    const HeadlessResult first = playHeadless(setup);
    const HeadlessResult second = playHeadless(setup);
    EXPECT_TRUE(first.ended) << "played to its end, " << first.steps << " steps";
    ASSERT_TRUE(first.winner.has_value());
    EXPECT_GT(first.lines[0] + first.lines[1], 20);
    EXPECT_EQ(first, second);

    // Guards against a seed that is ignored, which would satisfy the equality above.
    setup.seed = 2027;
    EXPECT_NE(playHeadless(setup), first) << "another seed, another match";
}

TEST(OpponentTest, WithoutAPaceItPlaysOnAndOn)
{
    HeadlessSetup setup;
    setup.seed = 3;
    setup.player1 = playStyle(Strength::Hard);
    // A period of 0 means unlimited: each interval offers 1000 slots, all at offset 0, so
    // placement is tested apart from speed.
    setup.player1.pace = Pace{};
    setup.lineCap = 300;
    const HeadlessResult r = playHeadless(setup);
    // Not ended means the line cap stopped the game, not a loss. The count may pass 300, as one
    // piece can clear several rows.
    EXPECT_FALSE(r.ended);
    EXPECT_GE(r.lines[0], 300);
}

}  // namespace
}  // namespace brikx::engine
