#include "game/rules/pieces.h"

#include "game/rules/playfield.h"
#include "game/rules/randomsource.h"

namespace brikx::engine {

namespace {

// [letter][rotation - 1], block order 0 to 3.
constexpr std::array<std::array<Shape, 4>, kLetterCount> kShapes = {{
    // a: L, foot right at the bottom
    {{{{{0, 0}, {0, 1}, {0, 2}, {1, 2}}},
      {{{0, 0}, {0, 1}, {1, 0}, {2, 0}}},
      {{{0, 0}, {1, 0}, {1, 1}, {1, 2}}},
      {{{0, 1}, {1, 1}, {2, 1}, {2, 0}}}}},
    // b: J, foot left at the bottom
    {{{{{0, 2}, {1, 2}, {1, 1}, {1, 0}}},
      {{{0, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {{{0, 0}, {1, 0}, {0, 1}, {0, 2}}},
      {{{0, 0}, {1, 0}, {2, 0}, {2, 1}}}}},
    // c: square, the same cells in every rotation
    {{{{{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
      {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
      {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
      {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}}}},
    // d: bar of four; block 0 is its top or its left end
    {{{{{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {{{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}}},
    // e: T, nub right in the middle
    {{{{{0, 0}, {0, 1}, {0, 2}, {1, 1}}},
      {{{0, 0}, {1, 0}, {2, 0}, {1, 1}}},
      {{{0, 1}, {1, 0}, {1, 1}, {1, 2}}},
      {{{0, 1}, {1, 1}, {1, 0}, {2, 1}}}}},
    // f: skew, right column rows 0-1, left column rows 1-2
    {{{{{0, 1}, {0, 2}, {1, 0}, {1, 1}}},
      {{{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
      {{{0, 1}, {0, 2}, {1, 0}, {1, 1}}},
      {{{0, 0}, {1, 0}, {1, 1}, {2, 1}}}}},
    // g: skew, left column rows 0-1, right column rows 1-2
    {{{{{0, 0}, {0, 1}, {1, 1}, {1, 2}}},
      {{{0, 1}, {1, 0}, {1, 1}, {2, 0}}},
      {{{0, 0}, {0, 1}, {1, 1}, {1, 2}}},
      {{{0, 1}, {1, 0}, {1, 1}, {2, 0}}}}},
}};

// The square enters play with its blocks in another order; the cells are the same.
constexpr Shape kEnteringSquare = {{{0, 0}, {1, 1}, {0, 1}, {1, 0}}};

bool anyOccupied(const Playfield& field, const PieceState& piece, int shiftX, int shiftY)
{
    for (const Offset& b : piece.blocks) {
        if (field.occupied(piece.x + b.dx + shiftX, piece.y + b.dy + shiftY))
            return true;
    }
    return false;
}

}  // namespace

std::optional<Shape> PieceShapes(char letter, int rotation)
{
    const int index = letterIndex(letter);
    if (index < 0 || rotation < 1 || rotation > 4)
        return std::nullopt;
    return kShapes[index][rotation - 1];
}

char letterFromIndex(int index)
{
    return static_cast<char>('a' + index);
}

int letterIndex(char letter)
{
    return letter >= 'a' && letter <= 'g' ? letter - 'a' : -1;
}

void PieceState::SetShape(char shapeLetter, int shapeRotation)
{
    if (const auto shape = PieceShapes(shapeLetter, shapeRotation))
        blocks = *shape;
}

void PieceState::TakeNextPiece(RandomSource& random)
{
    blocks = nextLetter == 'c' ? kEnteringSquare : *PieceShapes(nextLetter, 1);
    nextIndex = random.uniform(kLetterCount);
    nextLetter = letterFromIndex(nextIndex);
}

std::array<Cell, 4> PieceState::cells() const
{
    std::array<Cell, 4> result;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        result[i] = {x + blocks[i].dx, y + blocks[i].dy};
    return result;
}

char drawLetter(RandomSource& random)
{
    return letterFromIndex(random.uniform(kLetterCount));
}

bool canMoveRight(const Playfield& field, const PieceState& piece)
{
    return !anyOccupied(field, piece, 1, 0);
}

bool canMoveLeft(const Playfield& field, const PieceState& piece)
{
    return !anyOccupied(field, piece, -1, 0);
}

bool canMoveDown(const Playfield& field, const PieceState& piece)
{
    return !anyOccupied(field, piece, 0, 1);
}

bool RotationTest(const Playfield& field, const PieceState& piece)
{
    const bool upright = piece.rotation == 1 || piece.rotation == 3;
    if (piece.letter != 'd')
        return upright ? canMoveRight(field, piece) : canMoveDown(field, piece);

    const int x0 = piece.x + piece.blocks[0].dx;
    const int y0 = piece.y + piece.blocks[0].dy;
    if (upright) {
        // Right of the top block first, outwards: the wall stops the test before it could
        // look past column 11.
        for (int step = 1; step <= 3; ++step) {
            if (field.occupied(x0 + step, y0))
                return false;
        }
        for (std::size_t i = 1; i < piece.blocks.size(); ++i) {
            if (field.occupied(piece.x + piece.blocks[i].dx + 1, piece.y + piece.blocks[i].dy))
                return false;
        }
        return true;
    }
    for (int step = 1; step <= 3; ++step) {
        if (field.occupied(x0, y0 + step))
            return false;
    }
    return true;
}

void lock(Playfield& field, const PieceState& piece)
{
    for (const Cell& c : piece.cells())
        field.setCell(c.x, c.y, true);
}

bool turnBack(const Playfield& field, PieceState& piece)
{
    PieceState before = piece;
    before.rotation = piece.rotation == 1 ? 4 : piece.rotation - 1;
    before.SetShape(piece.letter, before.rotation);
    if (!RotationTest(field, before))
        return false;
    for (const Cell& c : before.cells())
        if (field.occupied(c.x, c.y))
            return false;
    piece = before;
    return true;
}

int landingRow(const Playfield& field, const PieceState& piece)
{
    PieceState probe = piece;
    while (canMoveDown(field, probe))
        ++probe.y;
    return probe.y;
}

}  // namespace brikx::engine
