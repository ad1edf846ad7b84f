#include <gtest/gtest.h>

#include <limits>

#include "game/rules/game.h"
#include "game/rules/rules_testsupport.h"

namespace brikx::engine {
namespace {

class Match : public ::testing::Test {
protected:
    Player& p1() { return game.player(PlayerId::One); }
    Player& p2() { return game.player(PlayerId::Two); }

    // A piece high up on an empty column, so that it falls at the next step.
    static void keepFalling(Player& p) { placePiece(p, 'c', 1, 8, 2); }

    ScriptedRandom random;
    Game game{random};
};

TEST_F(Match, TwoPlayerStartPlacesBothPiecesAfterTheOnePlayerStart)
{
    setRow(p2().playfield, 20, "##########");
    random.push({1, 2, 3, 4});  // player 1: "b" then "c"; player 2: "d" then "e"
    game.startTwoPlayers();
    EXPECT_TRUE(game.running());
    EXPECT_TRUE(game.twoPlayers());
    EXPECT_EQ(game.linesPerLevel(), 20);
    EXPECT_EQ(game.rubbleBalance(), 0);
    EXPECT_EQ(game.interval(), 1000);
    EXPECT_EQ(p1().piece.letter, 'b');
    EXPECT_EQ(p1().piece.nextLetter, 'c');
    EXPECT_EQ(p2().piece.letter, 'd');
    EXPECT_EQ(p2().piece.nextLetter, 'e');
    EXPECT_TRUE(p2().piece.present);
    EXPECT_EQ(p2().piece.x, 5);
    EXPECT_EQ(p2().piece.y, 1);
    EXPECT_EQ(p2().piece.blocks, *PieceShapes('d', 1));
    EXPECT_EQ(rowText(p2().playfield, 20), "..........");

    const StepResult result = game.step();
    EXPECT_TRUE(result.players[0].fell);
    EXPECT_TRUE(result.players[1].fell);
    EXPECT_EQ(p1().score, 1);
    EXPECT_EQ(p2().score, 1);
}

TEST_F(Match, RubbleBalanceFollowsTheTableForEachPlayer)
{
    struct Case { int rows; int sent; };
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 4}}) {
        for (PlayerId who : {PlayerId::One, PlayerId::Two}) {
            SCOPED_TRACE(testing::Message() << c.rows << " rows by player " << (who == PlayerId::One ? 1 : 2));
            game.startTwoPlayers();
            Player& clearer = game.player(who);
            Player& other = game.player(who == PlayerId::One ? PlayerId::Two : PlayerId::One);
            prepareClear(clearer, c.rows);
            keepFalling(other);
            const StepResult result = game.step();
            EXPECT_EQ(result.players[who == PlayerId::One ? 0 : 1].rowsRemoved, c.rows);
            EXPECT_EQ(game.rubbleBalance(), who == PlayerId::One ? c.sent : -c.sent);
            EXPECT_EQ(clearer.score, 25 * c.rows * c.rows + 1);
            EXPECT_EQ(other.score, 1);
        }
    }
}

TEST_F(Match, FourRowsArriveAtTheOpponentsLandingBeforeItsRowsAreRemoved)
{
    game.startTwoPlayers();
    prepareClear(p1(), 4);
    keepFalling(p2());
    StepResult result = game.step();
    ASSERT_EQ(game.rubbleBalance(), 4);
    EXPECT_EQ(result.players[1].rubbleRows, 0);
    for (int y = 1; y <= 20; ++y)
        ASSERT_EQ(occupiedInRow(p2().playfield, y), 0) << "nothing arrives at the opponent's landing";

    // Player 1's new piece only falls; player 2 lands and completes two rows.
    prepareClear(p2(), 2);
    random.push({0, 3, 4, 5, 6});  // player 2's next letter, then the holes in columns 4 to 7
    result = game.step();
    EXPECT_TRUE(result.players[0].fell);
    EXPECT_EQ(result.players[1].rubbleRows, 4);
    EXPECT_EQ(result.players[1].rowsRemoved, 2);
    EXPECT_EQ(game.rubbleBalance(), -1);
    EXPECT_EQ(rowText(p2().playfield, 17), "###.######");
    EXPECT_EQ(rowText(p2().playfield, 18), "####.#####");
    EXPECT_EQ(rowText(p2().playfield, 19), "#####.####");
    EXPECT_EQ(rowText(p2().playfield, 20), "######.###");
    EXPECT_EQ(rowText(p2().playfield, 16), "#.........");  // the bar's top two blocks
    EXPECT_EQ(rowText(p2().playfield, 15), "#.........");
    EXPECT_EQ(rowText(p2().playfield, 14), "..........");

    // The one row owed to player 1 comes with its next landing.
    placePiece(p1(), 'c', 1, 5, 19);
    keepFalling(p2());
    random.push({0, 9});
    result = game.step();
    EXPECT_EQ(result.players[0].rubbleRows, 1);
    EXPECT_EQ(game.rubbleBalance(), 0);
    EXPECT_EQ(rowText(p1().playfield, 20), "#########.");
    EXPECT_EQ(rowText(p1().playfield, 19), "....##....");
}

TEST_F(Match, BothPlayersClearingTwoRowsSendNothing)
{
    game.startTwoPlayers();
    prepareClear(p1(), 2);
    prepareClear(p2(), 2);
    const StepResult result = game.step();
    EXPECT_EQ(result.players[0].rowsRemoved, 2);
    EXPECT_EQ(result.players[1].rowsRemoved, 2);
    EXPECT_EQ(game.rubbleBalance(), 0);
    EXPECT_EQ(p1().score, 101);
    EXPECT_EQ(p2().score, 101);

    placePiece(p1(), 'c', 1, 5, 19);
    placePiece(p2(), 'c', 1, 5, 19);
    const StepResult next = game.step();
    EXPECT_EQ(next.players[0].rubbleRows, 0);
    EXPECT_EQ(next.players[1].rubbleRows, 0);
}

TEST_F(Match, GameOverNamesTheWinnerAndPlayerOneWinsWhenBothAreFull)
{
    struct Case { bool p1Full, p2Full; PlayerId winner; };
    for (const Case c : {Case{true, false, PlayerId::Two}, Case{false, true, PlayerId::One},
                         Case{true, true, PlayerId::One}}) {
        SCOPED_TRACE(testing::Message() << c.p1Full << c.p2Full);
        game.startTwoPlayers();
        p1().playfield.setCell(5, 1, c.p1Full);
        p2().playfield.setCell(4, 1, c.p2Full);
        const StepResult result = game.step();
        EXPECT_TRUE(result.gameOver);
        ASSERT_TRUE(result.winner);
        EXPECT_EQ(*result.winner, c.winner);
        EXPECT_FALSE(game.running());
        EXPECT_EQ(game.linesPerLevel(), 10);
        EXPECT_EQ(p1().score, 1);
        EXPECT_EQ(p2().score, 1);
    }
}

TEST_F(Match, LevelsCountBothPlayersLinesAtTwentyALevel)
{
    struct Case { int lines1, lines2; int level; };
    for (const Case c : {Case{10, 7, 1}, Case{10, 8, 2}, Case{0, 18, 2}}) {
        SCOPED_TRACE(testing::Message() << c.lines1 << " + " << c.lines2 << " + 2");
        game.startTwoPlayers();
        p1().lines = c.lines1;
        p2().lines = c.lines2;
        prepareClear(p2(), 2);
        keepFalling(p1());
        const StepResult result = game.step();
        EXPECT_EQ(p1().level, c.level);
        EXPECT_EQ(p2().level, c.level);
        EXPECT_EQ(result.interval, stepInterval(c.level));
    }
}

TEST_F(Match, TheStepThatEndsAMatchStillCountsTwentyLinesALevel)
{
    game.startTwoPlayers();
    p1().playfield.setCell(5, 1, true);
    p1().lines = 8;
    prepareClear(p2(), 2);
    const StepResult result = game.step();
    EXPECT_TRUE(result.gameOver);
    EXPECT_EQ(p2().lines, 2);
    EXPECT_EQ(p1().level, 1);  // 10 lines are half a level in a match
    EXPECT_EQ(result.interval, 1000);
}

TEST_F(Match, HandicapGivesBothPlayersTheLevelAndTheirOwnRubble)
{
    // Player 1: two letters, then 19 rows of full fill, each with a hole in column 1 + i % 10.
    random.push({0, 0});
    for (int i = 0; i < 19; ++i) {
        random.push({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        random.push({i % 10});
    }
    // Player 2: two letters, then 19 rows whose fill leaves column 1 empty, with the hole
    // always in column 10.
    random.push({0, 0});
    for (int i = 0; i < 19; ++i)
        random.push({0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9});
    game.startTwoPlayers(Handicap{14, 19});
    EXPECT_EQ(random.remaining(), 0u);

    EXPECT_EQ(game.interval(), 90);
    EXPECT_EQ(p1().level, 14);
    EXPECT_EQ(p2().level, 14);
    EXPECT_EQ(occupiedInRow(p1().playfield, 1), 0);
    EXPECT_EQ(occupiedInRow(p2().playfield, 1), 0);
    for (int y = 2; y <= 20; ++y) {
        EXPECT_EQ(occupiedInRow(p1().playfield, y), 9) << "row " << y;
        EXPECT_FALSE(p1().playfield.occupied(1 + (y - 2) % 10, y)) << "row " << y;
        EXPECT_EQ(rowText(p2().playfield, y), ".########.") << "row " << y;
    }

    // The first pieces start in row 1 among the rubble and lock at once; then both stacks
    // reach the top and player 1 is shown as the winner.
    const StepResult landing = game.step();
    EXPECT_FALSE(landing.gameOver);
    EXPECT_TRUE(landing.players[0].landed);
    EXPECT_TRUE(landing.players[1].landed);
    const StepResult over = game.step();
    EXPECT_TRUE(over.gameOver);
    EXPECT_TRUE(p1().playfield.gameOver());
    EXPECT_EQ(over.winner, PlayerId::One);
}

TEST_F(Match, HandicapLevelFourteenReachesFifteenAt280LinesOfBoth)
{
    game.startTwoPlayers(Handicap{14, 0});
    p1().lines = 139;
    p2().lines = 139;
    prepareClear(p1(), 1);
    keepFalling(p2());
    EXPECT_FALSE(game.step().levelGained);  // 279
    prepareClear(p2(), 1);
    keepFalling(p1());
    const StepResult result = game.step();  // 280
    EXPECT_TRUE(result.levelGained);
    EXPECT_EQ(p1().level, 15);
    EXPECT_EQ(p2().level, 15);
    EXPECT_EQ(result.interval, 20);
}

TEST_F(Match, HandicapWithoutLinesAddsNoRubbleAndLevelOneKeepsTheInterval)
{
    game.startOnePlayer(Handicap{1, 0});
    EXPECT_EQ(random.asked(), (std::vector<int>{7, 7}));  // the two letters only
    EXPECT_EQ(game.interval(), 1000);
    for (int y = 0; y <= 20; ++y)
        EXPECT_EQ(occupiedInRow(p1().playfield, y), 0);
}

TEST_F(Match, AOnePlayerStartAfterAMatchLeavesPlayerTwosSideAlone)
{
    game.startTwoPlayers();
    p2().playfield.setCell(5, 1, true);
    ASSERT_TRUE(game.step().gameOver);
    const PieceState leftover = p2().piece;

    game.startOnePlayer();
    EXPECT_TRUE(p2().playfield.occupied(5, 1));
    EXPECT_EQ(p2().level, 1);
    const StepResult result = game.step();
    EXPECT_FALSE(result.gameOver);  // player 2's stack is not tested in a one-player game
    EXPECT_FALSE(result.players[1].fell);
    EXPECT_EQ(p2().piece.y, leftover.y);
    EXPECT_EQ(p2().score, 0);
    EXPECT_TRUE(game.act(PlayerId::Two, KeyAction::Left));  // its keys still move the leftover piece
    EXPECT_EQ(p2().piece.x, leftover.x - 1);
}

// A match against a well on another machine: player 2's side is only what its owner writes.
TEST_F(Match, RemoteOpponentLeavesPlayerTwoToItsOwnerAndTheSharedRulesToTheHost)
{
    game.setRemoteOpponent(true);
    random.push({1, 2});
    game.startTwoPlayers(Handicap{3, 2});
    EXPECT_FALSE(p2().piece.present);
    EXPECT_EQ(rowText(p2().playfield, 20), "..........");
    EXPECT_FALSE(game.act(PlayerId::Two, KeyAction::Left));

    // Four rows: scored, but nothing enters a balance and no level rule runs here.
    prepareClear(p1(), 4);
    p1().lines = 100;
    const StepResult cleared = game.step();
    EXPECT_EQ(cleared.players[0].rowsRemoved, 4);
    EXPECT_FALSE(cleared.players[1].fell || cleared.players[1].landed);
    EXPECT_EQ(game.rubbleBalance(), 0);
    EXPECT_EQ(p1().level, 3);
    EXPECT_FALSE(cleared.levelGained);

    game.setMatchLevel(5);
    EXPECT_EQ(p1().level, 5);
    EXPECT_EQ(p2().level, 5);
    EXPECT_EQ(game.interval(), stepInterval(5));

    // Rubble the host says is owed comes in at player 1's next landing.
    game.oweRubble(2);
    placePiece(p1(), 'c', 1, 8, 18);
    setRow(p1().playfield, 20, "##########");
    setRow(p1().playfield, 19, "..........");
    const StepResult landed = game.step();
    EXPECT_TRUE(landed.players[0].landed);
    EXPECT_EQ(landed.players[0].rubbleRows, 2);
    EXPECT_EQ(game.rubbleBalance(), 0);

    // Reaching the top stops the game and leaves the winner to the host.
    setRow(p1().playfield, 1, "...###....");
    const StepResult topped = game.step();
    EXPECT_TRUE(topped.toppedOut);
    EXPECT_FALSE(topped.gameOver);
    EXPECT_FALSE(topped.winner);
    EXPECT_FALSE(game.running());
}

// Whatever a peer or a file says is owed, a landing adds at most a full well of rubble, and the
// count of what is owed never wraps around.
TEST_F(Match, OwedRubbleArrivesAsAtMostAFullWellAndIsCountedWithoutWrapping)
{
    struct Case {
        const char* what;
        int frames;
        int rowsEach;
        int delivered;
        bool believable;  // every oweRubble stayed within what a match can owe
    };
    const Case cases[] = {
        {"one frame of three rows", 1, 3, 3, true},
        {"exactly a full well", 5, 4, 20, true},
        {"a row more than a full well", 7, 3, 20, true},
        {"ten frames of 255 rows", 10, 255, 20, false},
        {"a flood of 100,000 frames of 255 rows", 100'000, 255, 20, false},
        {"two frames that together pass the largest int", 2, std::numeric_limits<int>::max(), 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.setRemoteOpponent(true);
        random.push({1, 2});
        game.startTwoPlayers();
        bool believable = true;
        for (int i = 0; i < c.frames; ++i)
            believable = game.oweRubble(c.rowsEach) && believable;
        EXPECT_EQ(believable, c.believable);
        EXPECT_GE(game.rubbleBalance(), -kMaxRubbleOwed);
        placePiece(p1(), 'c', 1, 8, 18);
        setRow(p1().playfield, 20, "##########");
        setRow(p1().playfield, 19, "..........");
        const StepResult landed = game.step();
        ASSERT_TRUE(landed.players[0].landed);
        EXPECT_EQ(landed.players[0].rubbleRows, c.delivered);
        EXPECT_EQ(game.rubbleBalance(), 0);
    }
}

}  // namespace
}  // namespace brikx::engine
