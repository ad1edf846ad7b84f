/*
 * Checks the playfield's border, row clearing, rubble and game-over test on small hand-made
 * fields. Rows are written and compared as ten characters for columns 1 to 10, with '#' for an
 * occupied cell. Rubble tests feed ScriptedRandom a fixed list of draws and then compare the
 * bounds it was asked for, so both the resulting cells and the order of the draws are pinned.
 */
#include "game/rules/playfield.h"

#include <gtest/gtest.h>

#include "game/rules/rules_testsupport.h"

namespace brikx::engine {
namespace {

// Called after operations that shift or write cells, to show that they left the border alone. The
// two bottom corners are expected to be 0, as reset never sets them.
void expectWallsAndFloor(const Playfield& field)
{
    for (int y = 0; y <= Playfield::kLastRow; ++y) {
        EXPECT_EQ(field.cell(0, y), 1) << "left wall, row " << y;
        EXPECT_EQ(field.cell(11, y), 1) << "right wall, row " << y;
    }
    for (int x = 1; x <= 10; ++x)
        EXPECT_EQ(field.cell(x, 21), 1) << "floor, column " << x;
    EXPECT_EQ(field.cell(0, 21), 0);
    EXPECT_EQ(field.cell(11, 21), 0);
}

TEST(Playfield, ResetEmptiesThePlayingAreaAndRestoresWallsAndFloor)
{
    Playfield field;
    // Every row gets occupied cells first, because a new Playfield is already reset and would pass
    // without them.
    for (int y = 0; y <= 20; ++y)
        setRow(field, y, "#.#.#.#.#.");
    field.reset();
    expectWallsAndFloor(field);
    for (int y = 0; y <= 20; ++y)
        EXPECT_EQ(rowText(field, y), "..........") << "row " << y;
}

TEST(Playfield, OutsideTheGridReadsOccupiedAndWallsCannotBeCleared)
{
    Playfield field;
    // The four positions lie one step beyond the left, right, top and bottom edges of the grid.
    EXPECT_TRUE(field.occupied(-1, 5));
    EXPECT_TRUE(field.occupied(12, 5));
    EXPECT_TRUE(field.occupied(5, -1));
    EXPECT_TRUE(field.occupied(5, 22));
    // The first three calls aim at the walls and the floor; (99, 99) lies outside the array
    // altogether.
    field.setCell(0, 5, false);
    field.setCell(11, 5, false);
    field.setCell(5, 21, false);
    field.setCell(99, 99, true);
    expectWallsAndFloor(field);
}

// One field before and after clearing. Rows left out of before stay empty, and rows left out of
// after are not compared.
struct ClearCase {
    const char* name;
    std::vector<std::pair<int, const char*>> before;  // row, cells
    int removed;
    std::vector<std::pair<int, const char*>> after;
    // GoogleTest finds this function by its name and shows the case's name instead of the raw
    // bytes of the struct.
    friend void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }
};

class ClearFullRowsTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearFullRowsTest, RemovesEveryFullRowInOnePass)
{
    const ClearCase& c = GetParam();
    Playfield field;
    for (const auto& [y, cells] : c.before)
        setRow(field, y, cells);
    EXPECT_EQ(field.ClearFullRows(), c.removed);
    for (const auto& [y, cells] : c.after)
        EXPECT_EQ(rowText(field, y), cells) << "row " << y;
    expectWallsAndFloor(field);
}

// In TwoRowsWithAGap, removing row 18 first brings row 17 down to 18; removing row 20 then moves
// row 19 to 20 and row 18 to 19. The names become part of the test names, so they must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ClearFullRowsTest, ::testing::Values(
    ClearCase{"NoFullRow", {{20, "#########."}, {19, "#........."}}, 0,
              {{20, "#########."}, {19, "#........."}}},
    ClearCase{"TwoRowsWithAGap",
              {{20, "##########"}, {19, "#.#......."}, {18, "##########"}, {17, "...#......"}}, 2,
              {{20, "#.#......."}, {19, "...#......"}, {18, ".........."}, {17, ".........."}}},
    ClearCase{"FourRows",
              {{20, "##########"}, {19, "##########"}, {18, "##########"}, {17, "##########"},
               {16, "....##...."}}, 4,
              {{20, "....##...."}, {19, ".........."}, {16, ".........."}}},
    ClearCase{"RowOneTakesRowZero", {{0, "..#......."}, {1, "##########"}}, 1,
              {{0, "..#......."}, {1, "..#......."}, {2, ".........."}}},
    ClearCase{"RowZeroIsNeverRemoved", {{0, "##########"}}, 0, {{0, "##########"}, {1, ".........."}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Playfield, ThreeRubbleRowsWithoutFillHaveOneHoleEachAndPushTheTopRowsOut)
{
    Playfield field;
    setRow(field, 0, "#.........");
    setRow(field, 1, ".#........");
    setRow(field, 2, "..#.......");
    setRow(field, 3, "...#......");
    setRow(field, 4, "....#.....");
    setRow(field, 20, ".....#....");
    ScriptedRandom random({2, 0, 9});  // hole columns 3, 1 and 10
    field.AddRubbleRows(3, false, random);

    // Without fill, the only draw for each row is its hole, one of ten columns.
    EXPECT_EQ(random.asked(), (std::vector<int>{10, 10, 10}));
    EXPECT_EQ(rowText(field, 0), "#.........");  // untouched
    EXPECT_EQ(rowText(field, 1), "....#.....");  // the old row 4; rows 1 to 3 are gone
    // The old row 20, raised by three.
    EXPECT_EQ(rowText(field, 17), ".....#....");
    // The first rubble row, with its hole in column 3, was raised twice by the later ones, so the
    // newest row is at the bottom.
    EXPECT_EQ(rowText(field, 18), "##.#######");
    EXPECT_EQ(rowText(field, 19), ".#########");
    EXPECT_EQ(rowText(field, 20), "#########.");
    expectWallsAndFloor(field);
}

TEST(Playfield, RubbleWithRandomFillDrawsEachCellThenTheHole)
{
    Playfield field;
    ScriptedRandom random({1, 1, 0, 1, 0, 0, 1, 1, 1, 1, /* hole */ 0});
    field.AddRubbleRows(-1, true, random);  // the sign only says whose debt it was
    // The fill gives \"##.#..####\"; the hole draw of 0 then empties column 1.
    EXPECT_EQ(rowText(field, 20), ".#.#..####");
    EXPECT_EQ(random.asked(), (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 10}));
    EXPECT_EQ(rowText(field, 19), "..........");
}

TEST(Playfield, RubbleWithRandomFillAlwaysLeavesAHole)
{
    Playfield field;
    // Every fill draw is 1, so the row is full until the hole is made: the draw of 6 empties
    // column 7.
    ScriptedRandom random({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 6});
    field.AddRubbleRows(1, true, random);
    EXPECT_EQ(rowText(field, 20), "######.###");
}

TEST(Playfield, GameOverTestLooksAtColumnsFourToSixOfRowOne)
{
    struct Case { int x, y; bool over; };
    // Covers the three deciding cells and their neighbours to the left, right, above and below.
    for (const Case c : {Case{3, 1, false}, Case{4, 1, true}, Case{5, 1, true}, Case{6, 1, true},
                         Case{7, 1, false}, Case{5, 0, false}, Case{5, 2, false}}) {
        Playfield field;
        field.setCell(c.x, c.y, true);
        EXPECT_EQ(field.gameOver(), c.over) << "block at (" << c.x << ", " << c.y << ")";
    }
}

}  // namespace
}  // namespace brikx::engine
