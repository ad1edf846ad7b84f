/*
 * Answers the planner's questions about a well with bit operations on whole rows. The shapes are
 * turned into row masks once, and collision, turning and locking shift those masks to the piece's
 * column and combine them with the board's rows. After a placement, wellFeatures scans the
 * resulting board from top to bottom, and weigh reduces the measurements to one number.
 */
#include "game/rules/planboard.h"

#include <bit>

#include "game/rules/playfield.h"

namespace brikx::engine {

namespace {

constexpr std::uint32_t kWalls = 0x801;  // columns 0 and 11

// Letter a in rotation 1 has blocks (0,0), (0,1), (0,2), (1,2), which give the row masks 1, 1, 3
// and height 3. The loops stay within the letters and rotations PieceShapes knows, so its result
// can be dereferenced directly.
std::array<std::array<ShapeMasks, 4>, kLetterCount> makeMasks()
{
    std::array<std::array<ShapeMasks, 4>, kLetterCount> all{};
    for (int letter = 0; letter < kLetterCount; ++letter) {
        for (int rotation = 1; rotation <= 4; ++rotation) {
            const Shape shape = *PieceShapes(letterFromIndex(letter), rotation);
            ShapeMasks& m = all[letter][rotation - 1];
            for (const Offset& b : shape) {
                m.rows[b.dy] |= 1u << b.dx;
                if (b.dy + 1 > m.height)
                    m.height = b.dy + 1;
            }
            m.block0 = shape[0];
        }
    }
    return all;
}

const std::array<std::array<ShapeMasks, 4>, kLetterCount> kMasks = makeMasks();

}  // namespace

// Requires a letter from a to g and a rotation from 1 to 4, as neither is checked here. The
// reference points into the constant table and stays valid while the program runs.
const ShapeMasks& shapeMasks(char letter, int rotation)
{
    return kMasks[letterIndex(letter)][rotation - 1];
}

PlanBoard::PlanBoard()
{
    for (int y = 0; y <= Playfield::kLastRow; ++y)
        m_rows[y] = kWalls;
    m_rows[Playfield::kFloor] = kFullRow;
}

PlanBoard::PlanBoard(const Playfield& field)
{
    for (int y = 0; y < kRows; ++y) {
        std::uint32_t r = 0;
        for (int x = 0; x < Playfield::kColumns; ++x)
            r |= std::uint32_t(field.cell(x, y)) << x;
        m_rows[y] = r;
    }
    // Nothing reads the floor's corner cells; full rows keep the masks simple.
    m_rows[Playfield::kFloor] = kFullRow;
}

bool PlanBoard::collides(char letter, const PiecePose& pose) const
{
    // A shift by a negative count is undefined, so a piece pushed left of column 0 is reported as
    // colliding before the masks are used.
    if (pose.x < 0)
        return true;
    const ShapeMasks& m = shapeMasks(letter, pose.rotation);
    for (int i = 0; i < m.height; ++i) {
        // Rows outside the grid read as full, so a pose too high or too low collides as well. An
        // upright bar tried at column 11 has mask 0x800 and meets the right wall's bit.
        if (row(pose.y + i) & (m.rows[i] << pose.x))
            return true;
    }
    return false;
}

bool PlanBoard::rotationTest(char letter, const PiecePose& pose) const
{
    const bool upright = pose.rotation == 1 || pose.rotation == 3;
    // Other letters borrow the move tests, and the cells of the turned shape are not looked at. A
    // turn may therefore overlap an occupied cell, just as in the rules.
    if (letter != 'd')
        return upright ? canMoveRight(letter, pose) : canMoveDown(letter, pose);
    const int x0 = pose.x;  // block 0 is the bar's top or left end, at the origin
    const int y0 = pose.y;
    if (upright) {
        // Three cells right of the top (the wall column ends the test, as in the rules), then the
        // cell right of each other block.
        if (row(y0) & (0x7u << (x0 + 1)))
            return false;
        for (int i = 1; i <= 3; ++i) {
            if (row(y0 + i) & (1u << (x0 + 1)))
                return false;
        }
        return true;
    }
    // From row 17 this reads rows 18 to 20; from row 18 it also reads row 21, the floor, and the
    // turn is refused.
    for (int i = 1; i <= 3; ++i) {
        if (row(y0 + i) & (1u << x0))
            return false;
    }
    return true;
}

// Does not test for a collision first: the cells are merged into whatever is there, so the caller
// picks the pose.
int PlanBoard::place(char letter, const PiecePose& pose, int* removedCells)
{
    const ShapeMasks& m = shapeMasks(letter, pose.rotation);
    for (int i = 0; i < m.height; ++i) {
        const int y = pose.y + i;
        if (y >= 0 && y <= Playfield::kLastRow)
            m_rows[y] |= (m.rows[i] << pose.x) & kPlayMask;
    }
    int eroded = 0;
    int removed = 0;
    // Going downwards makes one pass enough: removing row k shifts the rows above it and leaves
    // those still to be checked in place. Row 0 is never tested for being full.
    for (int k = 1; k <= Playfield::kLastRow; ++k) {
        if ((m_rows[k] & kPlayMask) != kPlayMask)
            continue;
        ++removed;
        // A removal moves only the rows above it, so row k is still where the piece was locked.
        const int i = k - pose.y;
        // With an upright bar at row 17 and rows 18 and 19 full, i is 1 and then 2; each mask
        // holds one cell, so eroded ends at 2.
        if (i >= 0 && i < m.height)
            eroded += std::popcount(m.rows[i]);
        // Copies from the bottom up so that each row is read before it is overwritten; the other
        // direction would spread row 0 over all of them.
        for (int j = k; j >= 1; --j)
            m_rows[j] = (m_rows[j - 1] & kPlayMask) | kWalls;
    }
    if (removedCells)
        *removedCells = eroded;
    return removed;
}

double Features::operator[](int i) const
{
    // This order must agree with the one in weigh, since Weights are matched by position. An index
    // outside 0 to 6 yields rowsWithHoles.
    switch (i) {
    case 0: return landingHeight;
    case 1: return erodedCells;
    case 2: return rowTransitions;
    case 3: return columnTransitions;
    case 4: return holes;
    case 5: return cumulativeWells;
    case 6: return holeDepth;
    default: return rowsWithHoles;
    }
}

Features wellFeatures(const PlanBoard& board)
{
    Features f;
    int rowTransitions = 0;
    int columnTransitions = 0;
    int holes = 0;
    int rowsWithHoles = 0;
    int holeDepth = 0;
    int wells = 0;
    std::array<int, 12> wellRun{};
    std::uint32_t running = 0;  // columns whose well run goes on from the row above
    std::uint32_t covered = 0;  // columns with an occupied cell above this row
    std::uint32_t above = 0;
    for (int y = 0; y <= Playfield::kLastRow; ++y) {
        const std::uint32_t r = board.row(y);
        const std::uint32_t cells = r & PlanBoard::kPlayMask;
        // Bit x of the XOR is set where columns x and x + 1 differ. The mask keeps the 11
        // neighbouring pairs and drops bit 11, which would compare the right wall with nothing. An
        // empty row gives 0x401, two changes.
        rowTransitions += std::popcount((r ^ (r >> 1)) & 0x7FFu);
        columnTransitions += std::popcount(above ^ cells);
        above = cells;

        const std::uint32_t holeCells = covered & ~cells & PlanBoard::kPlayMask;
        if (holeCells) {
            holes += std::popcount(holeCells);
            ++rowsWithHoles;
            // Each round handles the lowest set bit, isolated by h & (~h + 1), and h &= h - 1 then
            // clears it: 1100 gives 0100 and leaves 1000.
            for (std::uint32_t h = holeCells; h; h &= h - 1) {
                const std::uint32_t column = h & (~h + 1);
                // Counts all occupied cells higher in the column, even those beyond another gap.
                for (int yy = 0; yy < y; ++yy)
                    holeDepth += (board.row(yy) & column) != 0;
            }
        }
        covered |= cells;

        // A well cell is empty with both neighbours occupied, and a wall counts as a neighbour.
        // Blocks higher in the same column do not matter.
        const std::uint32_t well = ~r & (r << 1) & (r >> 1) & PlanBoard::kPlayMask;
        // Columns whose run has just ended are visited too, so that their counter returns to 0;
        // the remaining columns are at 0 already.
        for (std::uint32_t w = well | running; w; w &= w - 1) {
            const int x = std::countr_zero(w);
            if ((well >> x) & 1u) {
                // Adding the growing run length makes a well three deep count 1 + 2 + 3 = 6.
                wells += ++wellRun[x];
            } else {
                wellRun[x] = 0;
            }
        }
        running = well;
    }
    columnTransitions += std::popcount(above ^ PlanBoard::kPlayMask);  // down onto the floor
    f.rowTransitions = rowTransitions;
    f.columnTransitions = columnTransitions;
    f.holes = holes;
    f.rowsWithHoles = rowsWithHoles;
    f.holeDepth = holeDepth;
    f.cumulativeWells = wells;
    return f;
}

double weigh(const Weights& weights, const Features& f)
{
    // Features left at 0 add nothing, so the result of wellFeatures can be weighed by itself and
    // the placement's two terms added separately.
    return weights[0] * f.landingHeight + weights[1] * f.erodedCells + weights[2] * f.rowTransitions +
           weights[3] * f.columnTransitions + weights[4] * f.holes + weights[5] * f.cumulativeWells +
           weights[6] * f.holeDepth + weights[7] * f.rowsWithHoles;
}

}  // namespace brikx::engine
