// The computer player's picture of one playfield: the same 12 x 22 grid as Playfield, one row a
// bit mask (bit x is column x, walls and floor included), so that the planner can try thousands
// of placements in the time a person needs to blink. Every test here answers exactly as the
// rules' own tests (canMoveRight, canMoveLeft, canMoveDown, RotationTest) on the same cells.
#pragma once

#include <array>
#include <cstdint>

#include "game/rules/pieces.h"

namespace brikx::engine {

class Playfield;

// A piece's whereabouts: origin column and row and rotation 1 to 4, as in PieceState.
struct PiecePose {
    int x = 5;
    int y = 0;
    int rotation = 1;
    friend bool operator==(const PiecePose&, const PiecePose&) = default;
};

// A letter's shape in a rotation as row masks at origin column 0: row i of the bounding box is
// rows[i], height rows in all. Block 0's offset is kept for the bar's turn test.
struct ShapeMasks {
    std::array<std::uint32_t, 4> rows{};
    int height = 0;
    Offset block0;
};

// The masks of LETTER ("a" to "g") in ROTATION (1 to 4).
const ShapeMasks& shapeMasks(char letter, int rotation);

class PlanBoard {
public:
    static constexpr int kRows = 22;
    static constexpr std::uint32_t kPlayMask = 0x7FE;  // columns 1 to 10
    static constexpr std::uint32_t kFullRow = 0xFFF;   // walls and the ten columns

    // An empty well: walls in rows 0 to 20, the floor in row 21.
    PlanBoard();
    // The cells of FIELD.
    explicit PlanBoard(const Playfield& field);

    std::uint32_t row(int y) const { return y >= 0 && y < kRows ? m_rows[y] : kFullRow; }
    bool occupied(int x, int y) const { return (row(y) >> x) & 1u; }

    // Whether the piece LETTER at POSE overlaps an occupied cell (walls and floor included).
    bool collides(char letter, const PiecePose& pose) const;
    // The rules' move tests and turn test for the piece LETTER at POSE.
    bool canMoveRight(char letter, const PiecePose& pose) const { return !collides(letter, {pose.x + 1, pose.y, pose.rotation}); }
    bool canMoveLeft(char letter, const PiecePose& pose) const { return !collides(letter, {pose.x - 1, pose.y, pose.rotation}); }
    bool canMoveDown(char letter, const PiecePose& pose) const { return !collides(letter, {pose.x, pose.y + 1, pose.rotation}); }
    bool rotationTest(char letter, const PiecePose& pose) const;

    // Locks the piece and removes the full rows of rows 1 to 20 as ClearFullRows does (row 1
    // takes a copy of row 0). Returns the rows removed; REMOVEDCELLS gets how many of the
    // piece's own four cells went with them.
    int place(char letter, const PiecePose& pose, int* removedCells = nullptr);

    // The game-over test: any of the cells (4, 1), (5, 1), (6, 1) occupied.
    bool gameOver() const { return (m_rows[1] & 0x70u) != 0; }

private:
    std::array<std::uint32_t, kRows> m_rows{};
};

// What a placement did and the well it left, as the planner weighs them.
struct Features {
    double landingHeight = 0;     // height of the piece's middle above the floor
    double erodedCells = 0;       // rows removed x the piece's own cells in them
    double rowTransitions = 0;    // occupied/empty changes along each row, walls counted
    double columnTransitions = 0; // the same down each column, floor counted
    double holes = 0;             // empty cells under an occupied one
    double cumulativeWells = 0;   // each well of depth n counts 1 + 2 + ... + n
    double holeDepth = 0;         // occupied cells above each hole in its column
    double rowsWithHoles = 0;

    static constexpr int kCount = 8;
    double operator[](int i) const;
};

// The well's own features (the placement's are left 0).
Features wellFeatures(const PlanBoard& board);

// Weights of the features, in Features' order; a placement is worth their weighted sum.
using Weights = std::array<double, Features::kCount>;

double weigh(const Weights& weights, const Features& f);

}  // namespace brikx::engine
