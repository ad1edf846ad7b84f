// Text to number as the settings need it: a decimal integer, or the conversion error the
// error box shows.
#pragma once

#include "platform/exception.h"

#include <string>

namespace brikx {

// A text that is not a number: "'%s' is not a valid integer value".
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The 32-bit integer TEXT spells: blanks before it, an optional sign, decimal digits and
// nothing after them. Throws EConvertError naming TEXT for anything else (empty text too,
// and a number beyond 32 bits).
int strToInt(const std::string& text);

}  // namespace brikx
