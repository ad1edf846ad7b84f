#include "archive/ansi.h"

#include <gtest/gtest.h>

using namespace brikx;

TEST(Ansi, BytesBecomeTheirCodePage1252Characters)
{
    // Values from the code page's published table.
    const std::pair<std::string, std::string> cases[] = {
        {"Brikx.log", "Brikx.log"},
        {"\x80", "\u20AC"},           // euro sign
        {"\x8A", "\u0160"},           // S with caron
        {"\x9F", "\u0178"},           // Y with diaeresis
        {"\xA0", "\u00A0"},           // no-break space
        {"caf\xE9", "caf\u00E9"},
        {"\xFF", "\u00FF"},
        {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},  // undefined: kept as controls
    };
    for (const auto& [ansi, utf8] : cases) {
        EXPECT_EQ(ansi::toUtf8(ansi), utf8);
        EXPECT_EQ(ansi::toAnsi(utf8), ansi);
    }
}

TEST(Ansi, EveryByteComesBackUnchanged)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(ansi::toAnsi(ansi::toUtf8(all)), all);
}

TEST(Ansi, TextThatCannotBeHeldIsRefused)
{
    const char* cases[] = {
        "\u65E5",        // outside the code page
        "\u0080",        // a control that no byte maps to (0x80 is the euro sign)
        "\xC3",          // cut sequence
        "\xA9",          // stray continuation byte
        "\xC0\xAF",      // overlong slash
        "\xED\xA0\x80",  // surrogate
        "\xF4\x90\x80\x80",  // beyond U+10FFFF
    };
    for (const char* text : cases)
        EXPECT_FALSE(ansi::toAnsi(text).has_value()) << text;
}
