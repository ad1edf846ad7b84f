/*
 * Runs pairs of field texts through both the dialog's correction and the reading at a start, and
 * checks that the two agree.
 */
#include "game/rules/handicap.h"

#include <gtest/gtest.h>

namespace brikx::engine {
namespace {

struct FieldCase {
    const char* level;
    const char* lines;
    const char* levelAfter;
    const char* linesAfter;
    // GoogleTest finds this by argument-dependent lookup and shows the two input texts in a
    // failure message instead of raw bytes.
    friend void PrintTo(const FieldCase& c, std::ostream* os)
    {
        *os << '"' << c.level << "\" \"" << c.lines << '"';
    }
};

class HandicapFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(HandicapFields, OkKeepsValidTextsAndResetsInvalidOnes)
{
    const FieldCase& c = GetParam();
    std::string level = c.level, lines = c.lines;
    validateHandicapFields(level, lines);
    EXPECT_EQ(level, c.levelAfter);
    EXPECT_EQ(lines, c.linesAfter);
    // Takes the texts as typed, not the corrected ones, so the fallback of handicapFromFields is
    // tested by itself: "15" has to give 1.
    const Handicap handicap = handicapFromFields(c.level, c.lines);
    EXPECT_EQ(handicap.level, std::stoi(c.levelAfter));
    EXPECT_EQ(handicap.lines, std::stoi(c.linesAfter));
}

// Cases are named by index, as test names allow no blanks or signs.
INSTANTIATE_TEST_SUITE_P(Cases, HandicapFields, ::testing::Values(
    FieldCase{"1", "0", "1", "0"},
    FieldCase{"14", "19", "14", "19"},
    FieldCase{"7", "05", "7", "05"},        // digits only, so a leading zero is still a number
    FieldCase{"15", "20", "1", "0"},
    FieldCase{"0", "-1", "1", "0"},
    FieldCase{"1a", "x", "1", "0"},
    FieldCase{"", "", "1", "0"},
    FieldCase{" 5", "5 ", "1", "0"},
    FieldCase{"+5", "+5", "1", "0"},
    FieldCase{"99999999999999999999", "99999999999999999999", "1", "0"},
    FieldCase{"\xd9\xa3", "3\xd9\xa3", "1", "0"}),  // other scripts' digits are not 0 to 9
    [](const auto& param) { return "Case" + std::to_string(param.index); });

}  // namespace
}  // namespace brikx::engine
