// The installer's pictures by the name of what shows them: "Image1" (the logo), "glyph" and
// "glyphHot" (the text buttons' arrow, normal and under the pointer), "yes", "yesDisabled",
// "no", "noDisabled", "Pi", all from the artwork library, and "icon" (the windows' icon).
#pragma once

#include <QPixmap>

namespace brikx::installer {

// Throws brikx::Exception for a name the artwork does not have.
QPixmap picture(const char* name);

}  // namespace brikx::installer
