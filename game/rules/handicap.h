// The handicap of a game start: a starting level and a number of random rubble rows, as
// typed into the two fields of the handicap dialog.
#pragma once

#include <string>
#include <string_view>

namespace brikx::engine {

inline constexpr int kMinStartingLevel = 1;
inline constexpr int kMaxStartingLevel = 14;
inline constexpr int kMinHandicapLines = 0;
inline constexpr int kMaxHandicapLines = 19;
inline constexpr const char* kDefaultStartingLevelText = "1";
inline constexpr const char* kDefaultHandicapLinesText = "0";

struct Handicap {
    int level = 1;  // starting level, 1 to 14
    int lines = 0;  // rubble rows with random fill, 0 to 19
};

// Whether a field's text is a decimal number in the field's range, made only of the digits
// 0 to 9. Empty text, signs, blanks and digit strings too long to be a number are invalid.
bool isValidStartingLevel(std::string_view text);
bool isValidHandicapLines(std::string_view text);

// The dialog's "OK" (or Enter in either field): each invalid field is set to its default,
// "1" for the level and "0" for the lines; valid texts stay as typed.
void validateHandicapFields(std::string& levelText, std::string& linesText);

// The handicap that the fields give at a start, read as numbers. A field that is not valid
// counts as its default, so a start never sees a value out of range.
Handicap handicapFromFields(std::string_view levelText, std::string_view linesText);

}  // namespace brikx::engine
