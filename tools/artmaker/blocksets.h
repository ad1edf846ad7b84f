// The four block sets: one picture per piece letter and rotation, each exactly the shape's
// bounding box at 11 pixels a cell, the shape's cells drawn in the set's look and the rest
// white (the colour of the well the picture stands on).
#pragma once

#include <QImage>

namespace brikx::art {

inline constexpr int kBlockSetCount = 4;
inline constexpr int kCellPixels = 11;

// The picture of LETTER ("a" to "g") in ROTATION (1 to 4) of block set SET (0 to 3).
// Throws std::invalid_argument for anything out of range.
QImage blockPicture(int set, char letter, int rotation);

}  // namespace brikx::art
