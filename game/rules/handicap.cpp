/*
 * Reads the two typed texts through one strict parser, so the checks, the reset of invalid texts
 * and the reading at a start agree on what is valid.
 */
#include "game/rules/handicap.h"

#include <charconv>
#include <optional>

namespace brikx::engine {

namespace {

std::optional<int> numberInRange(std::string_view text, int low, int high)
{
    if (text.empty())
        return std::nullopt;
    // from_chars takes a leading minus, so without this loop "-0" would pass as 0 lines.
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    int value = 0;
    // Works on pointers, as a string_view need not end in a null.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;  // too long to be a number
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace

bool isValidStartingLevel(std::string_view text)
{
    return numberInRange(text, kMinStartingLevel, kMaxStartingLevel).has_value();
}

bool isValidHandicapLines(std::string_view text)
{
    return numberInRange(text, kMinHandicapLines, kMaxHandicapLines).has_value();
}

void validateHandicapFields(std::string& levelText, std::string& linesText)
{
    if (!isValidStartingLevel(levelText))
        levelText = kDefaultStartingLevelText;
    if (!isValidHandicapLines(linesText))
        linesText = kDefaultHandicapLinesText;
}

Handicap handicapFromFields(std::string_view levelText, std::string_view linesText)
{
    Handicap handicap;
    // The fallbacks 1 and 0 have to match the default texts in the header, or a start would differ
    // from what the dialog shows.
    handicap.level = numberInRange(levelText, kMinStartingLevel, kMaxStartingLevel).value_or(1);
    handicap.lines = numberInRange(linesText, kMinHandicapLines, kMaxHandicapLines).value_or(0);
    return handicap;
}

}  // namespace brikx::engine
