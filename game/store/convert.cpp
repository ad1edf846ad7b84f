/*
 * Reads a decimal integer in one pass, in 64 bits so that the range can be checked before
 * narrowing to int.
 */
#include "game/store/convert.h"

#include <cstdint>
#include <limits>

namespace brikx {

int strToInt(const std::string& text)
{
    const auto fail = [&] { return EConvertError("'" + text + "' is not a valid integer value"); };
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i == text.size())
        throw fail();
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            throw fail();
        value = value * 10 + (text[i] - '0');
        // One above the maximum passes, since -2147483648 is valid; testing at each digit keeps
        // value from overflowing.
        if (value > std::int64_t(std::numeric_limits<int>::max()) + 1)
            throw fail();
    }
    if (negative)
        value = -value;
    // Catches 2147483648 without a minus sign.
    if (value > std::numeric_limits<int>::max())
        throw fail();
    return static_cast<int>(value);
}

}  // namespace brikx
