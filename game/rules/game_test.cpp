/*
 * Checks the one-player rules by putting a game into a chosen position and running single steps or
 * key actions on it. A test usually starts the game, then overwrites the piece, cells or line
 * count through the player reference, and reads the outcome from both the StepResult and the
 * player. That order matters, because a start resets the well, the piece and the counters. Letters
 * come from a scripted generator, so a test that cares about them pushes their indexes before the
 * start or the landing that draws them.
 */
#include "game/rules/game.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "game/rules/rules_testsupport.h"

namespace brikx::engine {
namespace {

class OnePlayerGame : public ::testing::Test {
protected:
    Player& p1() { return game.player(PlayerId::One); }

    // Declared before the game because members are built in this order and destroyed in reverse:
    // the game holds a reference to the generator, which must outlive it.
    ScriptedRandom random;
    Game game{random};
};

// Without a piece both act and step return early, so the step does not even give its usual point.
TEST_F(OnePlayerGame, NoPieceBeforeTheFirstStart)
{
    for (PlayerId who : {PlayerId::One, PlayerId::Two}) {
        for (KeyAction action : {KeyAction::Turn, KeyAction::Right, KeyAction::Left, KeyAction::Down})
            EXPECT_FALSE(game.act(who, action));
    }
    const StepResult result = game.step();
    EXPECT_FALSE(result.players[0].fell);
    EXPECT_EQ(p1().score, 0);
    EXPECT_FALSE(game.running());
}

TEST_F(OnePlayerGame, StartPlacesTheFirstPieceAndSetsTheCounters)
{
    Player& p2 = game.player(PlayerId::Two);
    // Player 2 gets marks in the well and the score, to show that a one-player start clears the
    // counters but leaves the well alone.
    setRow(p2.playfield, 20, "#.#.#.....");
    p2.score = 77;
    // The numbers are letter indexes counted from 0 at "a". The start draws twice, first the
    // current letter and then the next one.
    random.push({3, 4});  // first letter "d", next "e"
    // Left over from an earlier game, as it were; the start must empty this row.
    setRow(p1().playfield, 20, "#########.");
    game.startOnePlayer();

    EXPECT_TRUE(game.running());
    EXPECT_FALSE(game.twoPlayers());
    EXPECT_EQ(game.linesPerLevel(), 10);
    EXPECT_EQ(game.rubbleBalance(), 0);
    EXPECT_EQ(game.interval(), 1000);
    const PieceState& piece = p1().piece;
    EXPECT_TRUE(piece.present);
    EXPECT_EQ(piece.x, 5);
    EXPECT_EQ(piece.y, 1);
    EXPECT_EQ(piece.rotation, 1);
    EXPECT_EQ(piece.letter, 'd');
    EXPECT_EQ(piece.blocks, *PieceShapes('d', 1));
    EXPECT_EQ(piece.nextLetter, 'e');
    EXPECT_EQ(piece.nextIndex, 4);
    EXPECT_EQ(rowText(p1().playfield, 20), "..........");
    EXPECT_EQ(p2.score, 0);
    EXPECT_EQ(p2.level, 1);
    EXPECT_EQ(p2.lines, 0);
    EXPECT_EQ(rowText(p2.playfield, 20), "#.#.#.....");  // player 2's side is left as it was
    EXPECT_FALSE(p2.piece.present);
}

// The first piece starts in row 1, so one step takes it to row 2, and the step's own point is the
// whole score.
TEST_F(OnePlayerGame, AFallingPieceMovesDownAndScoresOnePoint)
{
    game.startOnePlayer();
    const StepResult result = game.step();
    EXPECT_TRUE(result.players[0].fell);
    EXPECT_FALSE(result.players[0].landed);
    EXPECT_FALSE(result.rowClearSound);
    EXPECT_EQ(p1().piece.y, 2);
    EXPECT_EQ(p1().score, 1);
    EXPECT_EQ(result.interval, 1000);
}

TEST_F(OnePlayerGame, ALandingLocksThePieceAndTheNextOneEntersInRowZero)
{
    random.push({0, 6});  // "a", next "g"
    game.startOnePlayer();
    // The foot of this piece is two rows below its origin, so from row 18 it already stands on
    // floor row 20 and the next step must land it. The letter "g" drawn at the start stays next in
    // line.
    placePiece(p1(), 'a', 1, 3, 18);
    // A landing draws just one letter, the new next one; the piece that enters is the "g" shown
    // before.
    random.push({2});  // after "g" comes "c"
    const StepResult result = game.step();

    const PlayerStep& s = result.players[0];
    EXPECT_TRUE(s.landed);
    EXPECT_EQ(s.letter, 'g');
    EXPECT_EQ(s.nextLetter, 'c');
    EXPECT_EQ(rowText(p1().playfield, 20), "..##......");
    const PieceState& piece = p1().piece;
    EXPECT_EQ(piece.x, 5);
    EXPECT_EQ(piece.y, 0);
    EXPECT_EQ(piece.rotation, 1);
    EXPECT_EQ(piece.letter, 'g');
    EXPECT_EQ(piece.blocks, *PieceShapes('g', 1));
}

// The game-over test stops the game but does not leave the step, so the piece still falls or lands
// and the point is still given: 40 becomes 41.
TEST_F(OnePlayerGame, TheStepThatFindsGameOverStillCompletes)
{
    struct Case { const char* name; int pieceRow; bool lands; };
    for (const Case c : {Case{"falls", 1, false}, Case{"lands", 18, true}}) {
        SCOPED_TRACE(c.name);
        game.startOnePlayer();
        p1().score = 40;
        // A block in row 1, column 4 is enough for the game-over test; the piece at column 5 stays
        // clear of it.
        p1().playfield.setCell(4, 1, true);
        placePiece(p1(), 'a', 1, 5, c.pieceRow);
        const StepResult result = game.step();
        EXPECT_TRUE(result.gameOver);
        EXPECT_FALSE(result.winner);
        EXPECT_FALSE(game.running());
        EXPECT_EQ(result.players[0].fell, !c.lands);
        EXPECT_EQ(result.players[0].landed, c.lands);
        // A falling piece goes from row 1 to row 2; after a landing this is already the new piece,
        // which enters in row 0.
        EXPECT_EQ(p1().piece.y, c.lands ? 0 : 2);
        EXPECT_EQ(p1().score, 41);
    }
}

// Each case lands a piece near the top and looks at which columns of row 1 it fills. The lying bar
// from column 1 covers 1 to 4 and ends the game, from column 7 it covers 7 to 10 and does not; the
// square at column 2 covers 2 and 3 and just misses.
TEST_F(OnePlayerGame, OnlyALandingInColumnsFourToSixOfRowOneEndsTheGame)
{
    struct Case { char letter; int rotation, x, y; bool over; };
    for (const Case c : {Case{'d', 2, 1, 1, true}, Case{'d', 2, 7, 1, false}, Case{'c', 1, 2, 0, false},
                         Case{'c', 1, 6, 0, true}, Case{'c', 1, 3, 0, true}, Case{'a', 4, 7, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.letter << c.rotation << " at " << c.x << "," << c.y);
        game.startOnePlayer();
        placePiece(p1(), c.letter, c.rotation, c.x, c.y);
        const auto cells = p1().piece.cells();
        for (const Cell& cell : cells) {
            const Cell below{cell.x, cell.y + 1};
            // Only cells with none of the piece's own cells beneath get a support, otherwise the
            // stack would overlap the piece. The square at (2, 0) is held up by blocks at (2, 2)
            // and (3, 2).
            if (std::find(cells.begin(), cells.end(), below) == cells.end())
                p1().playfield.setCell(below.x, below.y, true);  // a stack right under it
        }
        // The game-over test comes before the landing within a step, so the step that fills row 1
        // does not report it; the following one does.
        const StepResult landing = game.step();
        ASSERT_TRUE(landing.players[0].landed);
        ASSERT_FALSE(landing.gameOver);
        EXPECT_EQ(game.step().gameOver, c.over);
    }
}

// The level rises once the lines reach 10 times the level: 5 + 4 = 9 stays at level 1, while 6 + 4
// = 10 gives level 2 and 1000 - 70 = 930 ms. The score is 25 x 16 for the rows and 1 for the step.
TEST_F(OnePlayerGame, FourRowsScoreFourHundredAndOneAndTheLevelFollowsTheLines)
{
    struct Case { int linesBefore; int level; int interval; };
    for (const Case c : {Case{0, 1, 1000}, Case{5, 1, 1000}, Case{6, 2, 930}, Case{9, 2, 930}}) {
        SCOPED_TRACE(c.linesBefore);
        game.startOnePlayer();
        p1().lines = c.linesBefore;
        prepareClear(p1(), 4);
        const StepResult result = game.step();
        EXPECT_TRUE(result.players[0].landed);
        EXPECT_EQ(result.players[0].rowsRemoved, 4);
        EXPECT_TRUE(result.rowClearSound);
        EXPECT_EQ(p1().score, 401);
        EXPECT_EQ(p1().lines, c.linesBefore + 4);
        EXPECT_EQ(p1().level, c.level);
        EXPECT_EQ(result.interval, c.interval);
        EXPECT_EQ(game.player(PlayerId::Two).level, 1);
        for (int y = 1; y <= 20; ++y)
            EXPECT_EQ(rowText(p1().playfield, y), "..........");
    }
}

// The expected scores are 26, 101, 226 and 401; the added one is the step's own point.
TEST_F(OnePlayerGame, ScoreIsTwentyFiveTimesTheSquareOfTheRowsPlusOne)
{
    for (int rows = 1; rows <= 4; ++rows) {
        game.startOnePlayer();
        prepareClear(p1(), rows);
        game.step();
        EXPECT_EQ(p1().score, 25 * rows * rows + 1) << rows << " rows";
    }
}

TEST_F(OnePlayerGame, AtMostOneLevelAStep)
{
    game.startOnePlayer();
    // Set once, outside the loop: lines and level carry over from one clear to the next, so the
    // order of the expected values matters.
    p1().lines = 9;
    struct Expect { int lines, level; };
    // 9 -> 13 gains one level only; 17 is still short of 20; 21 gives the next one.
    for (const Expect e : {Expect{13, 2}, Expect{17, 2}, Expect{21, 3}}) {
        prepareClear(p1(), 4);
        const StepResult result = game.step();
        EXPECT_EQ(p1().lines, e.lines);
        EXPECT_EQ(p1().level, e.level);
        // The game lowers its interval by 70 at each gain instead of computing it anew, so this
        // also checks that it keeps pace with the formula: 930, 930, 860.
        EXPECT_EQ(result.interval, stepInterval(e.level));
    }
}

TEST_F(OnePlayerGame, LevelFifteenIsTheLastAndKeepsTwentyMilliseconds)
{
    // The level comes first and the rubble lines second. Level 14 gives 1000 - 70 x 13 = 90 ms.
    game.startOnePlayer(Handicap{14, 0});
    EXPECT_EQ(game.interval(), 90);
    EXPECT_EQ(p1().level, 14);
    // A handicap level does not bring lines with it, so they are set here: 139 + 1 = 140 is
    // exactly 10 x 14, which reaches level 15.
    p1().lines = 139;
    prepareClear(p1(), 1);
    StepResult result = game.step();
    EXPECT_TRUE(result.levelGained);
    EXPECT_EQ(p1().level, 15);
    EXPECT_EQ(result.interval, 20);

    // Far more lines than 10 x 15, so only the level cap can refuse the gain. One more cut of 70
    // would turn the interval of 20 ms negative.
    p1().lines = 1000;
    prepareClear(p1(), 2);
    result = game.step();
    EXPECT_FALSE(result.levelGained);
    EXPECT_EQ(p1().level, 15);
    EXPECT_EQ(result.interval, 20);
}

TEST_F(OnePlayerGame, StopKeepsTheBoardAndAStartBeginsFromZero)
{
    game.startOnePlayer(Handicap{5, 3});
    // 7 + 3 = 10 lines would be enough at level 1, but at level 5 the next level needs 50. The
    // score is 25 x 9 + 1 = 226.
    p1().lines = 7;
    prepareClear(p1(), 3);
    game.step();
    game.stop();
    EXPECT_FALSE(game.running());
    EXPECT_EQ(p1().score, 226);
    EXPECT_EQ(p1().lines, 10);
    EXPECT_EQ(game.linesPerLevel(), 10);
    EXPECT_EQ(rowText(p1().playfield, 20), "#.........");  // the bar's top, left after the clear

    game.startOnePlayer();
    EXPECT_TRUE(game.running());
    EXPECT_EQ(p1().score, 0);
    EXPECT_EQ(p1().level, 1);
    EXPECT_EQ(p1().lines, 0);
    EXPECT_EQ(game.interval(), 1000);
    // Row 0, where later pieces enter, is checked as well as the twenty rows below it.
    for (int y = 0; y <= 20; ++y)
        EXPECT_EQ(rowText(p1().playfield, y), "..........") << "row " << y;
}

TEST_F(OnePlayerGame, KeysMoveAndTurnThePieceWhetherOrNotTheGameRuns)
{
    random.push({2});  // the square
    game.startOnePlayer();
    game.stop();
    const PieceState& piece = p1().piece;
    // Two rotations may list the same cells in a different order, so they are sorted by column and
    // then row before comparing.
    const auto sorted = [](std::array<Cell, 4> cells) {
        std::sort(cells.begin(), cells.end(), [](Cell a, Cell b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        return cells;
    };
    const auto cells = sorted(piece.cells());
    EXPECT_TRUE(game.act(PlayerId::One, KeyAction::Turn));
    EXPECT_EQ(piece.rotation, 2);  // the square's number advances, its cells stay
    EXPECT_EQ(sorted(piece.cells()), cells);
    EXPECT_TRUE(game.act(PlayerId::One, KeyAction::Right));
    EXPECT_TRUE(game.act(PlayerId::One, KeyAction::Left));
    EXPECT_TRUE(game.act(PlayerId::One, KeyAction::Left));
    EXPECT_TRUE(game.act(PlayerId::One, KeyAction::Down));
    // From column 5, one move right and two left give 4; from row 1, one move down gives 2.
    EXPECT_EQ(piece.x, 4);
    EXPECT_EQ(piece.y, 2);
    // The rotation stands at 2, so three more turns go through 3 and 4 back to 1.
    for (int turn = 0; turn < 3; ++turn)
        game.act(PlayerId::One, KeyAction::Turn);
    EXPECT_EQ(piece.rotation, 1);  // after 4 comes 1
    EXPECT_FALSE(game.act(PlayerId::Two, KeyAction::Right));  // player 2 never had a piece
}

TEST_F(OnePlayerGame, ARefusedKeyChangesNothing)
{
    game.startOnePlayer();
    // The upright bar fills rows 17 to 20 of column 10, against both the right wall and the floor,
    // so turning, right and down are all blocked. Left would be free and is not tried.
    placePiece(p1(), 'd', 1, 10, 17);
    // This has to be a copy: a reference would follow the piece and compare it with itself.
    const PieceState before = p1().piece;
    EXPECT_FALSE(game.act(PlayerId::One, KeyAction::Turn));
    EXPECT_FALSE(game.act(PlayerId::One, KeyAction::Right));
    EXPECT_FALSE(game.act(PlayerId::One, KeyAction::Down));
    EXPECT_EQ(p1().piece.rotation, before.rotation);
    EXPECT_EQ(p1().piece.blocks, before.blocks);
    EXPECT_EQ(p1().piece.x, before.x);
    EXPECT_EQ(p1().piece.y, before.y);
}

}  // namespace
}  // namespace brikx::engine
