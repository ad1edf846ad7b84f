// The embedded pictures, each drawn whole by one function. Sizes are fixed by the windows
// that show them.
#pragma once

#include <QImage>

namespace brikx::art {

// The game window's background, 640 x 480, reduced to 256 colours.
QImage gameBackground();
// The landed-block picture, 11 x 11.
QImage gameSquare();
// The main menu's logo, 103 x 85.
QImage menuLogo();
// The Options window's preview backdrop; small, the window stretches it.
QImage optionsBackdrop();

// The installer window's pictures.
QImage installerLogo();                  // 382 x 54
QImage installerGlyph(bool hot);         // 15 x 9
QImage installerYes(bool enabled);       // 25 x 36
QImage installerNo(bool enabled);        // 25 x 36
QImage installerPi();                    // 25 x 24

}  // namespace brikx::art
