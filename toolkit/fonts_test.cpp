#include "toolkit/fonts.h"

#include <QFontInfo>

#include <gtest/gtest.h>

using namespace brikx;

// The faces the windows are designed in find their metric twins, so captions keep the widths
// the layouts were made for.
TEST(Fonts, WindowsFacesResolveToTheirLiberationTwins)
{
    const struct {
        const char* face;
        const char* twin;
    } cases[] = {
        {"MS Sans Serif", "Liberation Sans"},     {"Small Fonts", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},  {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QFontInfo(fonts::pixelFont(c.face, 13)).family(), c.twin) << c.face;
}

TEST(Fonts, PixelFontHasTheGivenCharacterHeightAndStyle)
{
    const QFont font = fonts::pixelFont("Times New Roman", 27, fonts::Bold | fonts::Underline);
    EXPECT_EQ(font.pixelSize(), 27);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.italic());
}
