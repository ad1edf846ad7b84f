#include "archive/ansi.h"

#include "platform/unicodecase.h"

#include <array>
#include <cstdint>

namespace brikx::ansi {

namespace {

// Code page 1252 from 0x80 to 0x9F; the rest of the upper half is Latin-1 (U+00A0 to U+00FF).
// The undefined places keep their own value, as Windows maps them.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

char32_t toUnicode(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char32_t{byte};
}

std::optional<char> fromUnicode(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    return std::nullopt;
}

}  // namespace

std::string toUtf8(std::string_view ansi)
{
    std::string out;
    out.reserve(ansi.size());
    for (char byte : ansi)
        unicodecase::appendUtf8(out, toUnicode(static_cast<unsigned char>(byte)));
    return out;
}

std::optional<std::string> toAnsi(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        std::optional<char32_t> c = unicodecase::nextUtf8(text, pos);
        if (!c)
            return std::nullopt;
        std::optional<char> byte = fromUnicode(*c);
        if (!byte)
            return std::nullopt;
        out += *byte;
    }
    return out;
}

}  // namespace brikx::ansi
