/*
 * Turns an I/O error code into the message its exception carries, so that callers throw with a
 * bare number.
 */
#include "platform/exception.h"

namespace brikx {

std::string EInOutError::textFor(int code)
{
    switch (code) {
    case ioerr::kFileNotFound: return "File not found";
    case ioerr::kInvalidFilename: return "Invalid filename";
    case ioerr::kTooManyOpenFiles: return "Too many open files";
    case ioerr::kAccessDenied: return "File access denied";
    case ioerr::kReadBeyondEnd: return "Read beyond end of file";
    case ioerr::kDiskFull: return "Disk full";
    case ioerr::kInvalidNumericInput: return "Invalid numeric input";
    case ioerr::kFileTooLarge: return "File too large";
    default: return "I/O error " + std::to_string(code);
    }
}

// The text is built once, here; the base keeps it and m_code keeps the number for callers that
// compare.
EInOutError::EInOutError(int code) : Exception(textFor(code)), m_code(code) {}

}  // namespace brikx
