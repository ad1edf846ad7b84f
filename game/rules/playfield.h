// One player's playfield: a 12 x 22 grid of cells with walls and a floor. Column 0 and
// column 11 are walls (rows 0 to 20), row 21 is the floor (columns 1 to 10); the playing
// area is columns 1 to 10, rows 0 to 20, and row 0 is the entry row at the top. A cell holds
// 0 (empty) or 1 (occupied) and nothing else.
#pragma once

#include <array>
#include <cstdint>

namespace brikx::engine {

class RandomSource;

class Playfield {
public:
    static constexpr int kColumns = 12;
    static constexpr int kRows = 22;
    static constexpr int kLeftWall = 0;
    static constexpr int kRightWall = 11;
    static constexpr int kFloor = 21;
    static constexpr int kFirstColumn = 1;   // playing area, inclusive
    static constexpr int kLastColumn = 10;
    static constexpr int kLastRow = 20;

    Playfield() { reset(); }

    // Empties the playing area and restores the walls and the floor. The corner cells
    // (0, 21) and (11, 21) stay 0; nothing reads them.
    void reset();

    // The cell's value, 0 or 1. A cell outside the grid reads as occupied, so that no test
    // can ever let a piece leave it.
    std::uint8_t cell(int x, int y) const;
    bool occupied(int x, int y) const { return cell(x, y) != 0; }

    // Sets a cell of the playing area. Walls, floor and cells outside the grid are never
    // changed: a call for them does nothing.
    void setCell(int x, int y, bool isOccupied);

    // Whether all ten cells of row y, columns 1 to 10, are occupied.
    bool rowFull(int y) const;

    // Removes every full row of rows 1 to 20 in one pass from top to bottom; the rows above
    // a removed row move down one, and row 1 takes a copy of row 0, which keeps its content.
    // Returns the number of rows removed (0 to 4 in play). Never changes walls, floor or row 0.
    int ClearFullRows();

    // Pushes |n| rubble rows in from below (n's sign only says whose debt it was). Each row:
    // rows 1 to 20 move up one (row 1's content is lost, row 0 is untouched), the new row 20
    // is full, with randomFill each of its ten cells is then drawn 0 or 1, and one column
    // drawn from 1 to 10 is emptied; so every rubble row has at least one hole.
    void AddRubbleRows(int n, bool randomFill, RandomSource& random);

    // The game-over test: any of the cells (4, 1), (5, 1), (6, 1) occupied.
    bool gameOver() const;

private:
    // Indexed [y][x].
    std::array<std::array<std::uint8_t, kColumns>, kRows> m_cells{};
};

}  // namespace brikx::engine
