/*
 * Holds the cells of one playfield and applies the row rules to them. cell checks its position
 * against insideGrid, which admits walls and floor, while setCell uses the narrower
 * insidePlayingArea, so the border that reset builds stays as it is. Clearing pulls rows down and
 * rubble pushes them up, both by copying columns 1 to 10 in place.
 */
#include "game/rules/playfield.h"

#include <cstdlib>

#include "game/rules/randomsource.h"

namespace brikx::engine {

namespace {

bool insideGrid(int x, int y)
{
    return x >= 0 && x < Playfield::kColumns && y >= 0 && y < Playfield::kRows;
}

bool insidePlayingArea(int x, int y)
{
    return x >= Playfield::kFirstColumn && x <= Playfield::kLastColumn && y >= 0 && y <= Playfield::kLastRow;
}

}  // namespace

void Playfield::reset()
{
    for (auto& row : m_cells)
        row.fill(0);
    for (int y = 0; y <= kLastRow; ++y) {
        m_cells[y][kLeftWall] = 1;
        m_cells[y][kRightWall] = 1;
    }
    for (int x = kFirstColumn; x <= kLastColumn; ++x)
        m_cells[kFloor][x] = 1;
}

std::uint8_t Playfield::cell(int x, int y) const
{
    return insideGrid(x, y) ? m_cells[y][x] : 1;
}

void Playfield::setCell(int x, int y, bool isOccupied)
{
    if (insidePlayingArea(x, y))
        m_cells[y][x] = isOccupied ? 1 : 0;
}

bool Playfield::rowFull(int y) const
{
    // The floor, row 21, is occupied in all ten columns and would otherwise count as a full row.
    if (y < 0 || y > kLastRow)
        return false;
    for (int x = kFirstColumn; x <= kLastColumn; ++x) {
        if (m_cells[y][x] == 0)
            return false;
    }
    return true;
}

int Playfield::ClearFullRows()
{
    int removed = 0;
    // A removal only moves rows that were already scanned and found not full, so one
    // downward pass finds them all.
    for (int k = 1; k <= kLastRow; ++k) {
        if (!rowFull(k))
            continue;
        ++removed;
        // Bottom to top, so that each row is read before it is overwritten; the other direction
        // would spread row 0 over every row down to k.
        for (int j = k; j >= 1; --j) {
            for (int x = kFirstColumn; x <= kLastColumn; ++x)
                m_cells[j][x] = m_cells[j - 1][x];
        }
    }
    return removed;
}

void Playfield::AddRubbleRows(int n, bool randomFill, RandomSource& random)
{
    // Widened first, because the absolute value of the smallest int does not fit in an int.
    const long long count = std::llabs(static_cast<long long>(n));
    for (long long i = 0; i < count; ++i) {
        // Top to bottom here, so that each row is copied up before the one below replaces it.
        for (int j = 1; j <= kLastRow; ++j) {
            for (int x = kFirstColumn; x <= kLastColumn; ++x)
                m_cells[j][x] = m_cells[j + 1][x];  // row 20 takes the floor: full
        }
        if (randomFill) {
            for (int x = kFirstColumn; x <= kLastColumn; ++x)
                m_cells[kLastRow][x] = static_cast<std::uint8_t>(random.uniform(2));
        }
        // uniform(10) gives 0 to 9, so a draw of 9 empties column 10.
        m_cells[kLastRow][kFirstColumn + random.uniform(kLastColumn)] = 0;
    }
}

bool Playfield::gameOver() const
{
    return m_cells[1][4] != 0 || m_cells[1][5] != 0 || m_cells[1][6] != 0;
}

}  // namespace brikx::engine
