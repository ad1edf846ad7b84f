// The pictures the programs carry inside themselves: made at build time by tools/artmaker and
// compiled into this library, so that no window depends on a file beside the program.
#pragma once

#include <QImage>

#include <string_view>
#include <vector>

namespace brikx::artwork {

// The game window's background: 640 x 480, 256 colours (an indexed picture).
inline constexpr std::string_view kGameBackground = "game/background";
// The landed-block picture: 11 x 11, shading from dark violet to pale lavender.
inline constexpr std::string_view kGameSquare = "game/square";
// The main menu's logo: 103 x 85.
inline constexpr std::string_view kMenuLogo = "menu/logo";
// The Options window's preview backdrop: small, stretched by the window to fill its frame.
inline constexpr std::string_view kOptionsBackdrop = "options/backdrop";

// The installer window's pictures, named after the controls that show them.
inline constexpr std::string_view kInstallerImage1 = "installer/Image1";            // 382 x 54 logo
inline constexpr std::string_view kInstallerGlyph = "installer/glyph";              // 15 x 9, text buttons
inline constexpr std::string_view kInstallerGlyphHot = "installer/glyphHot";        // 15 x 9, pointer over
inline constexpr std::string_view kInstallerYes = "installer/yes";                  // 25 x 36
inline constexpr std::string_view kInstallerYesDisabled = "installer/yesDisabled";  // 25 x 36
inline constexpr std::string_view kInstallerNo = "installer/no";                    // 25 x 36
inline constexpr std::string_view kInstallerNoDisabled = "installer/noDisabled";    // 25 x 36
inline constexpr std::string_view kInstallerPi = "installer/Pi";                    // 25 x 24

// The picture of that name. Throws brikx::Exception "Unknown picture '<name>'" for a name that
// is not one of the above; never returns a null image.
QImage image(std::string_view name);

// Every name image() knows, in the order above.
std::vector<std::string_view> names();

}  // namespace brikx::artwork
