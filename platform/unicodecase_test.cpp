#include "platform/unicodecase.h"

#include <gtest/gtest.h>

namespace brikx::unicodecase {
namespace {

// Names fold alike only when they differ in letter case alone: whatever is not a well-formed
// character passes through byte for byte.
TEST(UnicodeCase, FoldChangesLetterCaseAndKeepsEverythingElse)
{
    const struct {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"ASCII", "Brikx\\Orvel 1", "BRIKX\\ORVEL 1"},
        {"two-byte letters", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},
        {"three-byte letters", "\xE1\xBA\xA1", "\xE1\xBA\xA0"},
        {"beyond the plane", "a\xF0\x9F\x98\x80", "A\xF0\x9F\x98\x80"},
        {"a cut sequence", "a\xC3", "A\xC3"},
        {"a stray continuation byte", "\xA9z", "\xA9Z"},
        {"an overlong form", "\xC1\xA1", "\xC1\xA1"},
        {"a surrogate", "\xED\xA0\x80q", "\xED\xA0\x80Q"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fold(c.in), c.out) << c.what;
}

TEST(UnicodeCase, NextUtf8StaysPutOnAMalformedSequence)
{
    const std::string text = "\xE2\x82\xAC\xE2\x82";
    std::size_t pos = 0;
    EXPECT_EQ(nextUtf8(text, pos), U'\u20AC');
    EXPECT_EQ(pos, 3u);
    EXPECT_EQ(nextUtf8(text, pos), std::nullopt);
    EXPECT_EQ(pos, 3u);
}

}  // namespace
}  // namespace brikx::unicodecase
