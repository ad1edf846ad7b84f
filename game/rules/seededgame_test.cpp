// Long seeded games: a driver starts one- and two-player games (some with a handicap), plays
// them with a mix of random keys and a simple placing player, and after every step checks
// what must always hold. A failure prints the seed that replays it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "game/rules/game.h"
#include "game/rules/randomsource.h"

namespace brikx::engine {
namespace {

// Steps are counted per seed, over all its games: with games cut off at 600, 3000 steps span at
// least five.
constexpr int kSteps = 3000;
constexpr int kLongestGame = 600;  // steps before the driver stops a game itself

// Rows pay by the square: 25, 100, 225 and 400 for one to four. The caller adds the further point
// each step gives.
int score25(int n) { return 25 * n * n; }

// Rotations run 1 to 4 and wrap, as 4 % 4 + 1 is 1. A refused turn leaves the piece as it was, and
// number and shape change together.
void turnLikeTheKey(const Playfield& field, PieceState& piece)
{
    if (RotationTest(field, piece)) {
        piece.rotation = piece.rotation % 4 + 1;
        piece.SetShape(piece.letter, piece.rotation);
    }
}

// targetX is a value for piece.x, not a promise: the walk towards it stops at the first obstacle.
struct Plan {
    int turns = 0;
    int targetX = 5;
};

// Plays the plan on copies, exactly as the keys would, and rates the resulting board.
double rate(const Playfield& field, PieceState piece, const Plan& plan)
{
    // The turns, the sideways walk and the drop must keep the same order as in play(), or the
    // rating describes another landing than the one the game reaches.
    Playfield board = field;
    for (int t = 0; t < plan.turns; ++t)
        turnLikeTheKey(board, piece);
    while (piece.x < plan.targetX && canMoveRight(board, piece))
        ++piece.x;
    while (piece.x > plan.targetX && canMoveLeft(board, piece))
        --piece.x;
    while (canMoveDown(board, piece))
        ++piece.y;
    lock(board, piece);
    // Full rows go before the measuring, so the rating sees the board the next piece will meet.
    const int cleared = board.ClearFullRows();
    int height = 0, holes = 0, bumps = 0, lastTop = -1;
    for (int x = 1; x <= 10; ++x) {
        // 21 stands for an empty column and gives height 0; a lone cell on row 20 gives height 1.
        int top = 21;
        for (int y = 0; y <= 20; ++y) {
            if (board.occupied(x, y)) {
                top = std::min(top, y);
            } else if (top < y) {
                // Going down from row 0, top is already set once a block was met, so an empty cell
                // below it is covered.
                ++holes;
            }
        }
        height += 21 - top;
        // Column 1 has no left neighbour to compare with, hence the -1 start.
        if (lastTop >= 0)
            bumps += std::abs(top - lastTop);
        lastTop = top;
    }
    // One row cleared with height 10, no holes and bumps 5 rates 8 - 5 - 0 - 1 = 2. A single hole
    // costs as much as seven units of height.
    return 8.0 * cleared - 0.5 * height - 3.5 * holes - 0.2 * bumps;
}

// Tries all 40 pairs of turns and target. Only a strictly better rating replaces the best, so a
// tie keeps fewer turns, then the smaller x. Targets out of reach just repeat a landing already
// rated.
Plan choosePlan(const Playfield& field, const PieceState& piece)
{
    Plan best;
    double bestRating = -1e9;
    for (int turns = 0; turns < 4; ++turns) {
        for (int x = 1; x <= 10; ++x) {
            const Plan plan{turns, x};
            const double rating = rate(field, piece, plan);
            if (rating > bestRating) {
                bestRating = rating;
                best = plan;
            }
        }
    }
    return best;
}

void play(Game& game, PlayerId who, const Plan& plan)
{
    for (int t = 0; t < plan.turns; ++t)
        game.act(who, KeyAction::Turn);
    // A reference, so the loops below see each move that act() makes. They also end when act()
    // refuses a key, which covers a target behind an obstacle.
    const PieceState& piece = game.player(who).piece;
    while (piece.x < plan.targetX && game.act(who, KeyAction::Right)) {}
    while (piece.x > plan.targetX && game.act(who, KeyAction::Left)) {}
    while (game.act(who, KeyAction::Down)) {}
}

// Pass active as false for the unused second field of a one-player game: walls and floor are still
// checked, full rows are not. Row 0 is exempt from the full-row check. A failed ASSERT leaves only
// this helper, so the caller has to ask for fatal failures itself.
void expectSoundPlayfield(const Playfield& field, int playerNumber, bool active)
{
    for (int y = 0; y < Playfield::kRows; ++y) {
        for (int x = 0; x < Playfield::kColumns; ++x)
            ASSERT_LE(field.cell(x, y), 1) << "player " << playerNumber << " cell " << x << "," << y;
    }
    for (int y = 0; y <= 20; ++y) {
        ASSERT_EQ(field.cell(0, y), 1) << "player " << playerNumber << " left wall, row " << y;
        ASSERT_EQ(field.cell(11, y), 1) << "player " << playerNumber << " right wall, row " << y;
        if (active && y >= 1) {
            ASSERT_FALSE(field.rowFull(y)) << "player " << playerNumber << " full row " << y << " left";
        }
    }
    for (int x = 1; x <= 10; ++x)
        ASSERT_EQ(field.cell(x, 21), 1) << "player " << playerNumber << " floor, column " << x;
    // The floor spans columns 1 to 10 only; the corners under the walls stay empty.
    ASSERT_EQ(field.cell(0, 21), 0);
    ASSERT_EQ(field.cell(11, 21), 0);
}

void expectPieceInside(const PieceState& piece, int playerNumber)
{
    ASSERT_TRUE(piece.present);
    ASSERT_GE(piece.rotation, 1);
    ASSERT_LE(piece.rotation, 4);
    ASSERT_EQ(letterIndex(piece.nextLetter), piece.nextIndex);
    for (const Cell& c : piece.cells()) {
        ASSERT_GE(c.x, 1) << "player " << playerNumber;
        ASSERT_LE(c.x, 10) << "player " << playerNumber;
        ASSERT_GE(c.y, 0) << "player " << playerNumber;
        ASSERT_LE(c.y, 20) << "player " << playerNumber;
    }
}

// The driver's own tally, kept apart from the game's counters to compare with them. Index 0 is
// player 1, and both players share one level. A positive balance is rubble owed to player 2, a
// negative one rubble owed to player 1.
struct Expected {
    std::int64_t score[2] = {0, 0};
    std::int64_t lines[2] = {0, 0};
    int level = 1;
    int balance = 0;
};

struct Totals {
    int games = 0, matches = 0, gameOvers = 0, rows = 0, levelsGained = 0, rubbleRows = 0, steps = 0;
};

// A single row sends nothing; two, three and four rows send 1, 2 and 4.
int sentFor(int rows)
{
    return rows == 2 ? 1 : rows == 3 ? 2 : rows >= 4 ? 4 : 0;
}

void runSeededGames(std::uint64_t seed, Totals& totals)
{
    GameRandom random(seed);
    // The driver draws from its own source, so its choices take no values from the game's
    // sequence. Both derive from the one seed, which is why the seed alone replays a run.
    GameRandom driver(seed ^ 0x5eedULL);
    Game game(random);

    Expected expected;
    bool placing = false;  // this game is played by the placing player rather than random keys
    int gameSteps = 0;
    // Set at a start and at each landing, so a piece is planned at most once.
    bool needPlan[2] = {false, false};

    for (int step = 0; step < kSteps; ++step) {
        if (!game.running() || gameSteps >= kLongestGame) {
            game.stop();
            const bool match = driver.uniform(2) == 1;
            std::optional<Handicap> handicap;
            // One game in four gets a handicap, with a level from 1 to 14 and a second value from
            // 0 to 19.
            if (driver.uniform(4) == 0)
                handicap = Handicap{1 + driver.uniform(14), driver.uniform(20)};
            match ? game.startTwoPlayers(handicap) : game.startOnePlayer(handicap);
            placing = driver.uniform(4) != 0;
            gameSteps = 0;
            ++totals.games;
            totals.matches += match;
            // The tally restarts with the game. A handicap raises the starting level but not the
            // line count, which still begins at 0.
            expected = Expected{};
            expected.level = handicap ? handicap->level : 1;
            ASSERT_EQ(game.interval(), stepInterval(expected.level));
            needPlan[0] = needPlan[1] = true;
        }
        const bool match = game.twoPlayers();
        const int players = match ? 2 : 1;

        for (int i = 0; i < players; ++i) {
            const PlayerId who = i == 0 ? PlayerId::One : PlayerId::Two;
            // Even the placing player leaves about one new piece in ten to random keys, and that
            // piece then gets them until it lands.
            if (placing && needPlan[i] && driver.uniform(10) != 0) {
                play(game, who, choosePlan(game.player(who).playfield, game.player(who).piece));
            } else {
                // Zero to two keys; the cast relies on the four key actions having the values 0 to
                // 3.
                for (int k = driver.uniform(3); k > 0; --k)
                    game.act(who, static_cast<KeyAction>(driver.uniform(4)));
            }
            needPlan[i] = false;
        }

        // Stacks and next letters are read before the step, because the step changes them and the
        // checks below need the earlier state.
        const bool over1 = game.player(PlayerId::One).playfield.gameOver();
        const bool over2 = match && game.player(PlayerId::Two).playfield.gameOver();
        const char next[2] = {game.player(PlayerId::One).piece.nextLetter, game.player(PlayerId::Two).piece.nextLetter};
        const StepResult result = game.step();
        ++gameSteps;
        ++totals.steps;

        // Game over exactly when a stack had reached the top; player 1 wins a double finish.
        ASSERT_EQ(result.gameOver, over1 || over2);
        ASSERT_EQ(game.running(), !result.gameOver);
        if (result.gameOver) {
            ++totals.gameOvers;
            if (match)
                ASSERT_EQ(result.winner, over2 ? PlayerId::One : PlayerId::Two);
            else
                ASSERT_FALSE(result.winner);
        }

        // Rubble arrives only when owed, all at once, at one's own landing.
        for (int i = 0; i < players; ++i) {
            const PlayerStep& s = result.players[i];
            ASSERT_NE(s.fell, s.landed);
            if (s.landed) {
                ASSERT_EQ(s.letter, next[i]);
                ASSERT_EQ(game.player(i == 0 ? PlayerId::One : PlayerId::Two).piece.letter, s.letter);
                needPlan[i] = true;
            }
            // With a balance of 3 player 2 is owed three rows, while player 1 comes out at -3 and
            // must get none.
            const int owed = i == 0 ? -expected.balance : expected.balance;
            ASSERT_EQ(s.rubbleRows, s.landed && owed > 0 ? owed : 0) << "player " << i + 1;
            if (s.rubbleRows > 0) {
                // The debt is paid in full. This loop runs before the rows of this step are added
                // to the balance, so rubble sent now can only arrive at a later landing.
                expected.balance = 0;
                totals.rubbleRows += s.rubbleRows;
            }
        }

        // Counters follow the rows removed.
        bool anyRows = false;
        for (int i = 0; i < players; ++i) {
            const int n = result.players[i].rowsRemoved;
            ASSERT_GE(n, 0);
            ASSERT_LE(n, 4);
            anyRows |= n > 0;
            totals.rows += n;
            expected.lines[i] += n;
            // The extra point comes with every step, rows or not: a step that removes two rows
            // adds 101.
            expected.score[i] += score25(n) + 1;
            // What the players send cancels out: two rows by player 1 and three by player 2 give 1
            // - 2 = -1, one row owed to player 1.
            if (match)
                expected.balance += i == 0 ? sentFor(n) : -sentFor(n);
        }
        ASSERT_EQ(result.rowClearSound, anyRows);
        const int linesPerLevel = match ? 20 : 10;
        // At most one level is gained per step, and only on a step that removes rows. Lines of
        // both players count together: leaving level 3 takes 60 in a match and 30 alone. After a
        // handicap start at level 5 a lone player needs 50.
        const bool gain = anyRows && expected.level < kMaxLevel &&
                          expected.lines[0] + expected.lines[1] >= std::int64_t{linesPerLevel} * expected.level;
        expected.level += gain;
        totals.levelsGained += gain;
        ASSERT_EQ(result.levelGained, gain);

        const Player& p1 = game.player(PlayerId::One);
        const Player& p2 = game.player(PlayerId::Two);
        ASSERT_EQ(p1.score, expected.score[0]);
        ASSERT_EQ(p1.lines, expected.lines[0]);
        ASSERT_EQ(p1.level, expected.level);
        if (match) {
            ASSERT_EQ(p2.score, expected.score[1]);
            ASSERT_EQ(p2.lines, expected.lines[1]);
            ASSERT_EQ(p2.level, expected.level);
        } else {
            ASSERT_EQ(p2.score, 0);
            ASSERT_EQ(p2.lines, 0);
            ASSERT_EQ(p2.level, 1);
        }
        ASSERT_EQ(game.rubbleBalance(), match ? expected.balance : 0);
        ASSERT_EQ(result.interval, stepInterval(expected.level));
        ASSERT_EQ(game.interval(), result.interval);
        ASSERT_GE(result.interval, 20);

        expectSoundPlayfield(p1.playfield, 1, true);
        expectSoundPlayfield(p2.playfield, 2, match);
        expectPieceInside(p1.piece, 1);
        if (match)
            expectPieceInside(p2.piece, 2);
        // The ASSERTs in the helpers return only from the helpers; without this test the loop
        // would go on after a failure.
        if (testing::Test::HasFatalFailure())
            return;
    }
}

TEST(SeededGame, InvariantsHoldAfterEveryStep)
{
    std::uint64_t seed = 20240611;
    // The variable replaces the first seed only; the two seeds after it are run as well.
    if (const char* text = std::getenv("BRIKX_RULES_SEED"))
        seed = std::strtoull(text, nullptr, 10);
    for (std::uint64_t s = seed; s < seed + 3; ++s) {
        SCOPED_TRACE(testing::Message() << "seed " << s << " (replay with BRIKX_RULES_SEED=" << s << ")");
        Totals totals;
        runSeededGames(s, totals);
        if (HasFatalFailure())
            return;
        // The run must have met what it is meant to check, or it proves nothing.
        EXPECT_GT(totals.matches, 0);
        EXPECT_GT(totals.games - totals.matches, 0);
        EXPECT_GT(totals.gameOvers, 0);
        EXPECT_GT(totals.rows, 100);
        EXPECT_GT(totals.levelsGained, 0);
        EXPECT_GT(totals.rubbleRows, 0);
        std::printf("seed %llu: %d steps, %d games (%d matches), %d game overs, %d rows, %d levels, %d rubble rows\n",
                    static_cast<unsigned long long>(s), totals.steps, totals.games, totals.matches,
                    totals.gameOvers, totals.rows, totals.levelsGained, totals.rubbleRows);
    }
}

}  // namespace
}  // namespace brikx::engine
