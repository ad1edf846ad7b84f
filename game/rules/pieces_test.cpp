/*
 * Exercises the falling piece's rules: the shape table, how a piece takes on a shape, the move and
 * turn tests, and what locking writes into the well. pieceAt builds a piece whose fields and
 * blocks agree; cellSet and normalised strip block order and position, so shapes can be compared
 * as plain sets of cells. Where block order matters, the tests compare the Shape itself instead.
 * The move and turn rules are tables of cases, each run on a fresh Playfield with a few extra
 * occupied cells.
 */
#include "game/rules/pieces.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "game/rules/playfield.h"
#include "game/rules/rules_testsupport.h"

namespace brikx::engine {
namespace {

// The letter and rotation fields are kept apart from the blocks, so both are written here. With
// the fields alone, the blocks would not match the piece the test describes.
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

// Shifts the cells so that the smallest x and the smallest y become 0. Letter a turned from
// rotation 1 gives (0,0), (-1,0), (-2,0), (-2,1); adding 2 to x yields (2,0), (1,0), (0,0), (0,1).
// The start value 99 lies above any offset used here, and an empty set stays empty.
std::set<std::pair<int, int>> normalised(std::set<std::pair<int, int>> cells)
{
    int minX = 99, minY = 99;
    for (const auto& [x, y] : cells) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
    }
    std::set<std::pair<int, int>> result;
    for (const auto& [x, y] : cells)
        result.insert({x - minX, y - minY});
    return result;
}

// Forgets the order of the blocks. Two equal offsets would merge into one entry, which is why a
// size of 4 proves that the blocks are distinct.
std::set<std::pair<int, int>> cellSet(const Shape& shape)
{
    std::set<std::pair<int, int>> cells;
    for (const Offset& b : shape)
        cells.insert({b.dx, b.dy});
    return cells;
}

TEST(PieceShapes, EachRotationIsTheLastOneTurnedClockwise)
{
    for (char letter = 'a'; letter <= 'g'; ++letter) {
        for (int rotation = 1; rotation <= 4; ++rotation) {
            SCOPED_TRACE(testing::Message() << letter << rotation);
            const Shape shape = *PieceShapes(letter, rotation);
            const auto cells = cellSet(shape);
            ASSERT_EQ(cells.size(), 4u);
            EXPECT_EQ(normalised(cells), cells) << "the origin is the bounding box's top-left";
            // Clockwise on a screen whose y grows downwards: (x, y) -> (-y, x).
            std::set<std::pair<int, int>> turned;
            for (const auto& [x, y] : cells)
                turned.insert({-y, x});
            // The successor wraps round: rotation 1 leads to 2, and 4 % 4 + 1 leads back to 1, so
            // four turns must close the circle. The turned cells have negative x and need
            // normalising before the comparison.
            EXPECT_EQ(normalised(turned), cellSet(*PieceShapes(letter, rotation % 4 + 1)));
        }
    }
}

TEST(PieceShapes, RotationOneMatchesThePicturesAndTheBarStartsAtItsEnd)
{
    struct Case { char letter; Shape shape; };
    for (const Case& c : {
             Case{'a', {{{0, 0}, {0, 1}, {0, 2}, {1, 2}}}}, Case{'b', {{{0, 2}, {1, 2}, {1, 1}, {1, 0}}}},
             Case{'c', {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}}}, Case{'d', {{{0, 0}, {0, 1}, {0, 2}, {0, 3}}}},
             Case{'e', {{{0, 0}, {0, 1}, {0, 2}, {1, 1}}}}, Case{'f', {{{0, 1}, {0, 2}, {1, 0}, {1, 1}}}},
             Case{'g', {{{0, 0}, {0, 1}, {1, 1}, {1, 2}}}}}) {
        EXPECT_EQ(*PieceShapes(c.letter, 1), c.shape) << c.letter;
    }
    // Here the order counts: a lying bar runs from its left end at the origin to its right end at
    // (3, 0). The bar's turn test measures from that first end.
    EXPECT_EQ(PieceShapes('d', 2)->front(), (Offset{0, 0}));
    EXPECT_EQ(PieceShapes('d', 4)->back(), (Offset{3, 0}));
    // Letters past g and rotations outside 1 to 4 give an empty result, so a caller must check
    // before dereferencing unless its arguments are known to be in range.
    EXPECT_FALSE(PieceShapes('h', 1));
    EXPECT_FALSE(PieceShapes('a', 0));
    EXPECT_FALSE(PieceShapes('a', 5));
}

TEST(PieceState, SetShapeIgnoresALetterOrRotationOutOfRange)
{
    PieceState piece = pieceAt('e', 2, 5, 5);
    const Shape before = piece.blocks;
    // Each call has one bad argument: an upper-case letter, then rotations just above and just
    // below the range. The blocks of the last valid call must survive all three.
    piece.SetShape('A', 1);
    piece.SetShape('e', 5);
    piece.SetShape('e', 0);
    EXPECT_EQ(piece.blocks, before);
}

TEST(PieceState, TakeNextPieceShapesTheNextLetterAndDrawsAnother)
{
    // The scripted 6 is the index of the letter drawn, counted from a = 0, hence g below. The
    // recorded 7 shows that one draw was made, over seven letters.
    ScriptedRandom random({6});
    PieceState piece = pieceAt('a', 3, 7, 9);
    piece.nextLetter = 'e';
    piece.nextIndex = 4;
    piece.TakeNextPiece(random);
    // The blocks come from the old next letter in rotation 1, although the piece's rotation field
    // still says 3.
    EXPECT_EQ(piece.blocks, *PieceShapes('e', 1));
    EXPECT_EQ(piece.nextLetter, 'g');
    EXPECT_EQ(piece.nextIndex, 6);
    EXPECT_EQ(random.asked(), std::vector<int>{7});
    // The caller sets these; TakeNextPiece leaves them.
    EXPECT_EQ(piece.letter, 'a');
    EXPECT_EQ(piece.rotation, 3);
    EXPECT_EQ(piece.x, 7);
    EXPECT_EQ(piece.y, 9);
}

TEST(PieceState, SquareEntersWithItsOwnBlockOrder)
{
    ScriptedRandom random;
    PieceState piece;
    piece.nextLetter = 'c';
    piece.TakeNextPiece(random);
    // The table lists the square as (0,0), (0,1), (1,1), (1,0); on entry the second and third
    // blocks change places. The ordered comparison pins this down, and the set comparison shows
    // that the cells are the same.
    EXPECT_EQ(piece.blocks, (Shape{{{0, 0}, {1, 1}, {0, 1}, {1, 0}}}));
    EXPECT_EQ(cellSet(piece.blocks), cellSet(*PieceShapes('c', 1)));
}

enum class Move { Right, Left, Down };

struct MoveCase {
    const char* name;
    char letter;
    int rotation, x, y;
    Move move;
    bool allowed;
    // The empty default lets cases that need just walls and floor leave the list out.
    std::vector<std::pair<int, int>> occupied{};
    // GoogleTest finds this by argument lookup and prints the case's name instead of its raw
    // bytes.
    friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
};

class MoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTest, WallsFloorAndStackStopThePiece)
{
    const MoveCase& c = GetParam();
    Playfield field;
    for (const auto& [x, y] : c.occupied)
        field.setCell(x, y, true);
    const PieceState piece = pieceAt(c.letter, c.rotation, c.x, c.y);
    const bool allowed = c.move == Move::Right  ? canMoveRight(field, piece)
                         : c.move == Move::Left ? canMoveLeft(field, piece)
                                                : canMoveDown(field, piece);
    EXPECT_EQ(allowed, c.allowed);
}

// Columns 1 to 10 and rows 0 to 20 are open to the piece. Letter a in rotation 1 is two wide and
// three high with its foot at (1, 2), so at x = 9 it fills columns 9 and 10, and at y = 18 it ends
// in row 20. From (4, 10) the foot is at (5, 12): a block at (5, 13) stops the way down, one at
// (6, 12) the way right.
INSTANTIATE_TEST_SUITE_P(Cases, MoveTest, ::testing::Values(
    MoveCase{"LAgainstLeftWall", 'a', 1, 1, 5, Move::Left, false},
    MoveCase{"LOneFromLeftWall", 'a', 1, 2, 5, Move::Left, true},
    MoveCase{"LAgainstRightWall", 'a', 1, 9, 5, Move::Right, false},
    MoveCase{"LOneFromRightWall", 'a', 1, 8, 5, Move::Right, true},
    MoveCase{"UprightBarAgainstRightWall", 'd', 1, 10, 5, Move::Right, false},
    MoveCase{"UprightBarLeavesRightWall", 'd', 1, 10, 5, Move::Left, true},
    MoveCase{"LyingBarAgainstRightWall", 'd', 2, 7, 5, Move::Right, false},
    MoveCase{"LyingBarAgainstLeftWall", 'd', 2, 1, 5, Move::Left, false},
    MoveCase{"LOnTheFloor", 'a', 1, 4, 18, Move::Down, false},
    MoveCase{"LOneAboveTheFloor", 'a', 1, 4, 17, Move::Down, true},
    MoveCase{"UprightBarOnTheFloor", 'd', 1, 4, 17, Move::Down, false},
    MoveCase{"LyingBarOnTheFloor", 'd', 2, 4, 20, Move::Down, false},
    MoveCase{"LFootOnTheStack", 'a', 1, 4, 10, Move::Down, false, {{5, 13}}},
    MoveCase{"LBesideTheStack", 'a', 1, 4, 10, Move::Right, false, {{6, 12}}},
    MoveCase{"LStackBelowTheFootOnly", 'a', 1, 4, 10, Move::Left, true, {{5, 13}}}),
    [](const auto& param) { return std::string(param.param.name); });

struct TurnCase {
    const char* name;
    char letter;
    int rotation, x, y;
    bool allowed;
    std::vector<std::pair<int, int>> occupied{};
    friend void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }
};

class RotationTestCases : public ::testing::TestWithParam<TurnCase> {};

// The rules depend on the bar or another letter, and on upright or lying. An upright bar needs
// three free cells right of its top and one right of each other block; a lying bar needs three
// below its left end. Other letters turn if they could move right when upright, or down when
// lying.
TEST_P(RotationTestCases, FollowsTheFourRules)
{
    const TurnCase& c = GetParam();
    Playfield field;
    for (const auto& [x, y] : c.occupied)
        field.setCell(x, y, true);
    EXPECT_EQ(RotationTest(field, pieceAt(c.letter, c.rotation, c.x, c.y)), c.allowed);
}

// The bar in column 7 needs columns 8 to 10 and may turn; in column 8 it would need column 11, the
// wall. Lying in row 17 it needs rows 18 to 20, while row 18 reaches the floor.
INSTANTIATE_TEST_SUITE_P(Cases, RotationTestCases, ::testing::Values(
    TurnCase{"UprightBarInColumn7", 'd', 1, 7, 5, true},
    TurnCase{"UprightBarInColumn8", 'd', 1, 8, 5, false},
    TurnCase{"UprightBarInColumn9", 'd', 1, 9, 5, false},
    TurnCase{"UprightBarInColumn10", 'd', 1, 10, 5, false},
    TurnCase{"UprightBarRotation3InColumn8", 'd', 3, 8, 5, false},
    TurnCase{"UprightBarThirdCellRightOfTop", 'd', 1, 3, 5, false, {{6, 5}}},
    TurnCase{"UprightBarCellRightOfBottom", 'd', 1, 3, 5, false, {{4, 8}}},
    TurnCase{"UprightBarIgnoresTwoRightOfBottom", 'd', 1, 3, 5, true, {{5, 8}}},
    TurnCase{"LyingBarInRow17", 'd', 2, 3, 17, true},
    TurnCase{"LyingBarInRow18", 'd', 2, 3, 18, false},
    TurnCase{"LyingBarInRow19", 'd', 4, 3, 19, false},
    TurnCase{"LyingBarInRow20", 'd', 2, 3, 20, false},
    TurnCase{"LyingBarBelowItsLeftEnd", 'd', 2, 3, 10, false, {{3, 13}}},
    TurnCase{"LyingBarIgnoresBelowItsOtherBlocks", 'd', 2, 3, 10, true, {{4, 11}}},
    TurnCase{"LWithOnlyTheTurnedCellOccupied", 'a', 1, 4, 5, true, {{6, 5}}},
    TurnCase{"LWithOnlyTheCellRightOfItsFoot", 'a', 1, 4, 5, false, {{6, 7}}},
    TurnCase{"TwoWideShapeAtTheRightWall", 'e', 1, 9, 5, false},
    TurnCase{"TwoWideShapeOneFromTheRightWall", 'e', 3, 8, 5, true},
    TurnCase{"LyingShapeOnTheFloor", 'a', 2, 4, 19, false},
    TurnCase{"LyingShapeOneAboveTheFloor", 'a', 4, 4, 18, true},
    TurnCase{"SquareAtTheRightWall", 'c', 1, 9, 5, false},
    TurnCase{"SquareInRotation2UsesTheDownRule", 'c', 2, 9, 5, true},
    TurnCase{"SquareInRotation2OnTheFloor", 'c', 2, 4, 19, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Lock, ATurnThatOverlapsAnOccupiedCellLocksOverIt)
{
    Playfield field;
    field.setCell(6, 5, true);
    PieceState piece = pieceAt('a', 1, 4, 5);
    // The turn test asks whether the piece could move right, which would fill (5,5), (5,6), (5,7)
    // and (6,7). The block at (6,5) is not among them, so the turn is allowed although the turned
    // shape covers that cell.
    ASSERT_TRUE(RotationTest(field, piece));
    piece.rotation = 2;
    piece.SetShape('a', 2);
    EXPECT_NE(std::find(piece.cells().begin(), piece.cells().end(), Cell{6, 5}), piece.cells().end());
    lock(field, piece);
    // The turned piece fills columns 4 to 6 of row 5 and column 4 of row 6. The shared cell simply
    // stays 1.
    EXPECT_EQ(rowText(field, 5), "...###....");
    EXPECT_EQ(rowText(field, 6), "...#......");
    EXPECT_EQ(field.cell(6, 5), 1);
}

}  // namespace
}  // namespace brikx::engine
