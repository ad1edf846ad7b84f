// The two pictures the game window carries inside itself: its background (640 x 480) and the
// landed-block picture `square` (11 x 11).
#pragma once

#include <QImage>

namespace brikx::engine {

QImage gameBackground();
QImage gameSquare();

}  // namespace brikx::engine
