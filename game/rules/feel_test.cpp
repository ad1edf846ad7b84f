// The choices that change how the game feels in the hands: turning the other way, the landing
// place a shadow shows, the hard drop, and the game's own repeat of held keys on a clock the
// test turns by hand.
#include "game/rules/keyrepeat.h"
#include "game/rules/pieces.h"
#include "game/rules/playfield.h"
#include "game/rules/rules_testsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace brikx::engine {
namespace {

struct Block {
    int x, y;
};

// Letter and rotation are stored first and SetShape then derives the blocks from the same two
// values, so the blocks always agree with the numbers the tests compare.
PieceState pieceAt(char letter, int rotation, int x, int y)
{
    PieceState piece;
    piece.present = true;
    piece.letter = letter;
    piece.rotation = rotation;
    piece.x = x;
    piece.y = y;
    piece.SetShape(letter, rotation);
    return piece;
}

// Each block is a column and a row, counted down to row 20 at the floor; the rest of the well
// stays as a new Playfield has it.
Playfield wellWith(const std::vector<Block>& blocks)
{
    Playfield field;
    for (const Block& b : blocks)
        field.setCell(b.x, b.y, true);
    return field;
}

TEST(TurnBack, TakesTheRotationBeforeWhenTheTurnTestAllowsAndItFits)
{
    const struct {
        const char* well;
        char letter;
        int rotation, x, y;
        std::vector<Block> blocks;
        // The same number as the starting rotation means that the turn is refused.
        int expected;  // the rotation afterwards
    } cases[] = {
        {"empty well, T from 2 to 1", 'e', 2, 5, 5, {}, 1},
        {"empty well, T from 1 round to 4", 'e', 1, 5, 5, {}, 4},
        {"the square turns like any piece", 'c', 1, 5, 5, {}, 4},
        {"the turn test of rotation 1 finds a block right of it", 'e', 2, 5, 5, {{6, 7}}, 2},
        {"rotation 1 would overlap a block where the piece stands", 'e', 2, 5, 5, {{5, 7}}, 2},
        {"the lying bar would reach through the right wall", 'd', 1, 9, 5, {}, 1},
        {"the upright bar's test looks right of its lower blocks", 'd', 2, 5, 5, {{6, 7}}, 2},
        {"a block beside, clear of both tests", 'd', 2, 5, 5, {{9, 6}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.well);
        const Playfield field = wellWith(c.blocks);
        PieceState piece = pieceAt(c.letter, c.rotation, c.x, c.y);
        // The wanted return value follows from the table: going from 2 to 1 must return true,
        // staying at 2 must return false.
        EXPECT_EQ(turnBack(field, piece), c.expected != c.rotation);
        EXPECT_EQ(piece.rotation, c.expected);
        // Comparing with a freshly built piece catches a refused turn that leaves the tried shape
        // behind, and a granted one that changes only the number.
        EXPECT_EQ(piece.blocks, pieceAt(c.letter, c.expected, c.x, c.y).blocks);
        EXPECT_EQ(piece.x, c.x);
        EXPECT_EQ(piece.y, c.y);
    }
}

// The result is the row of the origin, not of the lowest block. The upright bar reaches three rows
// below its origin, so on floor row 20 it gives 17; the square reaches one row below, so over a
// block in row 15 it gives 13.
TEST(Shadow, LandsWhereTheFallingPieceWouldStop)
{
    const struct {
        const char* well;
        char letter;
        int rotation, x, y;
        std::vector<Block> blocks;
        int landing;  // origin row
    } cases[] = {
        {"upright bar on the floor of an empty well", 'd', 1, 5, 1, {}, 17},
        {"square on a block in its column", 'c', 1, 5, 0, {{5, 15}}, 13},
        {"the L's foot stops on a block under it", 'a', 1, 3, 1, {{4, 10}}, 7},
        {"a block beside the piece's column is passed", 'c', 1, 5, 0, {{7, 15}}, 19},
        {"a piece on the floor stays", 'd', 2, 3, 20, {}, 20},
        {"a piece on the stack stays", 'c', 1, 1, 4, {{1, 6}}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.well);
        const PieceState piece = pieceAt(c.letter, c.rotation, c.x, c.y);
        EXPECT_EQ(landingRow(wellWith(c.blocks), piece), c.landing);
    }
}

// The hard drop takes the piece where the steps would have, with their points, and it locks
// at the next step like a piece that fell there.
TEST(HardDrop, LandsAndScoresAsTheStepsItSkips)
{
    // Builds the same position for both games. The piece's foot reaches two rows below its origin,
    // so above the block in row 12 it rests with the origin in row 9, eight rows under its start
    // in row 1.
    auto game = [](ScriptedRandom& random) {
        auto g = std::make_unique<Game>(random);
        g->startOnePlayer();
        placePiece(g->player(PlayerId::One), 'a', 1, 3, 1);
        g->player(PlayerId::One).playfield.setCell(4, 12, true);
        return g;
    };
    // One generator for each game, so the draws of one cannot shift the other's. They are declared
    // before the games because a Game keeps a reference to its generator.
    ScriptedRandom dropRandom, stepRandom;
    auto dropped = game(dropRandom);
    auto stepped = game(stepRandom);

    ASSERT_TRUE(dropped->act(PlayerId::One, KeyAction::HardDrop));
    EXPECT_EQ(dropped->player(PlayerId::One).piece.y, 9);
    EXPECT_EQ(dropped->player(PlayerId::One).score, 8) << "one point for each of the eight rows";
    EXPECT_FALSE(dropped->act(PlayerId::One, KeyAction::HardDrop)) << "nothing left to drop";
    // The drop itself only moves the piece and adds points; it is step that finds no room below
    // and locks it.
    EXPECT_TRUE(dropped->step().players[0].landed) << "locks at the next step";

    int steps = 0;
    // The step runs in the loop condition, so the one that lands is not counted: eight falls, then
    // the landing.
    while (!stepped->step().players[0].landed)
        ++steps;
    EXPECT_EQ(steps, 8);
    for (int y = 0; y <= 20; ++y)
        EXPECT_EQ(rowText(dropped->player(PlayerId::One).playfield, y),
                  rowText(stepped->player(PlayerId::One).playfield, y)) << y;
    // Both scores come to 9: eight for the drop and one for the landing step, against nine steps
    // at one point each.
    EXPECT_EQ(dropped->player(PlayerId::One).score, stepped->player(PlayerId::One).score);
}

// The calls build on each other: each advance hands out what fell due since the one before, so
// changing one time shifts the counts after it.
TEST(KeyRepeat, RepeatsAfterTheDelayAtTheRateUntilReleased)
{
    const GameAction left{PlayerId::One, KeyAction::Left};
    const GameAction down{PlayerId::Two, KeyAction::Down};
    KeyRepeat repeat;  // 170 ms, then every 50 ms
    EXPECT_FALSE(repeat.nextDue());

    repeat.press(1, left, 1000);
    EXPECT_TRUE(repeat.advance(1169).empty()) << "the press acts by itself; nothing before the delay";
    // The due time itself counts, so 1000 + 170 = 1170 already gives the first repeat.
    EXPECT_EQ(repeat.advance(1170), std::vector<GameAction>{left});
    EXPECT_EQ(*repeat.nextDue(), 1220);
    EXPECT_EQ(repeat.advance(1330).size(), 3u) << "1220, 1270 and 1320: a late caller gets what it missed";

    // Each key keeps its own schedule: this one is first due at 1330 + 170 = 1500, while the first
    // key goes on from its repeat at 1320.
    repeat.press(2, down, 1330);  // the other player holds a key too
    std::vector<GameAction> both = repeat.advance(1500);
    EXPECT_EQ(both, (std::vector<GameAction>{left, left, left, down}))
        << "1370, 1420, 1470 for the first key and 1500 for the second";

    // The first key was next due at 1520; released before that, it adds nothing by 1600.
    repeat.release(1);
    EXPECT_EQ(repeat.advance(1600), (std::vector<GameAction>{down, down})) << "1550 and 1600";
    repeat.release(2);
    EXPECT_TRUE(repeat.advance(5000).empty());
    EXPECT_FALSE(repeat.holding());

    repeat.setTiming(250, 30);
    repeat.press(3, left, 0);
    EXPECT_EQ(repeat.advance(310).size(), 3u) << "250, 280 and 310";
    // The key was not released, and its next repeat stood at 340. The new press replaces that with
    // 400 + 250 = 650, so 649 is still too early.
    repeat.press(3, left, 400);
    EXPECT_TRUE(repeat.advance(649).empty()) << "pressed again: the delay starts over";
}

}  // namespace
}  // namespace brikx::engine
