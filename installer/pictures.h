// The installer's pictures by the name of what shows them: "Image1" (the logo), "glyph" and
// "glyphHot" (the text buttons' arrow, normal and under the pointer), "yes", "yesDisabled",
// "no", "noDisabled", "Pi" and "icon" (the windows' icon).
#pragma once

#include <QPixmap>

namespace brikx::installer {

QPixmap picture(const char* name);

}  // namespace brikx::installer
