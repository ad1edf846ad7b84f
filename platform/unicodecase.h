// Letter case as Windows folds it when it compares registry names: every character of the
// Basic Multilingual Plane to its simple uppercase, one to one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brikx::unicodecase {

// Appends the code point CP to OUT in UTF-8 (one to four bytes).
void appendUtf8(std::string& out, char32_t cp);
// The character of TEXT at POS (which must be inside TEXT), moving POS past it; nothing, and
// POS unmoved, for a malformed sequence (stray continuation byte, cut sequence, overlong form,
// surrogate, beyond U+10FFFF).
std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& pos);

// The simple uppercase of C; C itself when it has none or lies beyond the plane.
char32_t upper(char32_t c);

// UTF8 with every character folded by upper(). Bytes that are not well-formed UTF-8 are kept
// as they are, so two names fold alike only when they are alike but for letter case.
std::string fold(std::string_view utf8);

}  // namespace brikx::unicodecase
