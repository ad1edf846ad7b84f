// The Windows 8-bit character set (code page 1252) that the package archive and the install
// log store names in. Inside the programs every text is UTF-8; these two functions are the
// only crossing between the two.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brikx::ansi {

// The UTF-8 form of 8-bit text. Every byte has one: the five bytes that code page 1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same value,
// as Windows converts them, so that toAnsi(toUtf8(x)) gives x back for any x. Never throws
// except for lack of memory.
std::string toUtf8(std::string_view ansi);

// The 8-bit form of UTF-8 text, or nothing when TEXT is not well-formed UTF-8 or holds a
// character that code page 1252 cannot represent.
std::optional<std::string> toAnsi(std::string_view text);

}  // namespace brikx::ansi
