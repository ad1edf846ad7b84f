// The seven pieces, their four rotations, and what one player's falling piece may do on its
// playfield: the three move tests, the turn test, and locking.
#pragma once

#include <array>
#include <optional>

namespace brikx::engine {

class Playfield;
class RandomSource;

inline constexpr int kLetterCount = 7;  // "a" to "g"

// One block of a shape, relative to the piece's origin (the top-left of its bounding box).
struct Offset {
    int dx = 0;
    int dy = 0;
    friend bool operator==(const Offset&, const Offset&) = default;
};

using Shape = std::array<Offset, 4>;

// A block's place on the playfield.
struct Cell {
    int x = 0;
    int y = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// PieceShapes: the blocks of a letter ("a" to "g") in a rotation (1 to 4), in block order 0
// to 3. Rotations follow each other clockwise on the screen. Nothing for a letter or a
// rotation out of range.
std::optional<Shape> PieceShapes(char letter, int rotation);

// The letter of an index 0 to 6 ("a" = 0), and back; -1 for a character that is no letter.
char letterFromIndex(int index);
int letterIndex(char letter);

// One player's falling piece. "present" is false until the player's first start in the life
// of the game window: until then moves and turns do nothing and nothing is drawn.
struct PieceState {
    bool present = false;
    int x = 5;  // origin column
    int y = 1;  // origin row
    int rotation = 1;
    Shape blocks{};
    char letter = 'a';      // current piece; also names its pictures
    char nextLetter = 'a';  // shown in the preview
    int nextIndex = 0;      // nextLetter's index 0 to 6

    // Sets the blocks from PieceShapes. A letter or rotation out of range leaves them as
    // they are.
    void SetShape(char shapeLetter, int shapeRotation);

    // Sets the blocks to rotation 1 of the next letter (the square then lists its blocks
    // (0,0) (1,1) (0,1) (1,0)), then draws a new next letter. Changes neither the origin,
    // nor the rotation, nor the current letter: the caller sets those first.
    void TakeNextPiece(RandomSource& random);

    // The four playfield cells the piece covers, in block order.
    std::array<Cell, 4> cells() const;
};

// Draws a letter "a" to "g", each with the same chance.
char drawLetter(RandomSource& random);

// The move tests: whether none of the piece's cells, shifted one column right, one column
// left or one row down, is occupied. The caller moves the origin when allowed.
bool canMoveRight(const Playfield& field, const PieceState& piece);
bool canMoveLeft(const Playfield& field, const PieceState& piece);
bool canMoveDown(const Playfield& field, const PieceState& piece);

// Whether the piece may advance to its next rotation. Not the turned shape is tested but:
// for letters other than "d", the right-shifted cells in rotations 1 and 3 and the
// down-shifted cells in rotations 2 and 4; for the upright bar, the three cells right of its
// top and the one right of each other block; for the lying bar, the three cells below its
// left end. Cells are tested in that order and the first occupied one refuses, so no test
// reaches past the right wall. A turn may so overlap an occupied cell; walls and floor still
// keep every turned shape inside the playing area.
bool RotationTest(const Playfield& field, const PieceState& piece);

// The turn the other way: the rotation before the current one (4 before 1) is taken when the
// turn test, applied to the piece in that rotation, allows, and the piece in that rotation
// overlaps no occupied cell where it stands. Returns whether the piece turned.
bool turnBack(const Playfield& field, PieceState& piece);

// The origin row the piece would land on falling straight down from where it stands (its own
// row when it cannot fall).
int landingRow(const Playfield& field, const PieceState& piece);

// Sets the piece's four cells to 1 (a cell it overlaps stays 1).
void lock(Playfield& field, const PieceState& piece);

}  // namespace brikx::engine
