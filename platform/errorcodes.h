// Every numeric result code the programs report, in one place. The numbers are the classic
// ones, because users and the tests compare them with what the original system showed.
#pragma once

namespace brikx {

// Codes of failed file, folder and process operations. The first group, and kFileTooLarge,
// have a text of their own (EInOutError::textFor); every other code is shown as "I/O error %d".
namespace ioerr {
inline constexpr int kFileNotFound = 2;
inline constexpr int kInvalidFilename = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kReadBeyondEnd = 100;
inline constexpr int kDiskFull = 101;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kInvalidNumericInput = 106;

// Windows system error numbers the host's errors translate to beyond those. Code 3 is the
// same number as kInvalidFilename; the process service reports it as "path not found".
inline constexpr int kPathNotFound = 3;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kBadFormat = 11;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kWriteFault = 29;
inline constexpr int kGenFailure = 31;
inline constexpr int kSharingViolation = 32;
inline constexpr int kInvalidParameter = 87;
inline constexpr int kInvalidName = 123;
inline constexpr int kDirNotEmpty = 145;
inline constexpr int kAlreadyExists = 183;
inline constexpr int kFileTooLarge = 223;  // more than a reader of whole files takes
inline constexpr int kCantResolveFilename = 1921;
}  // namespace ioerr

// Results of the joystick services: 0 for success, else one of these.
namespace joyerr {
inline constexpr int kParams = 165;     // no such joystick number, or no receiver
inline constexpr int kNoCanDo = 166;    // captured by another receiver
inline constexpr int kUnplugged = 167;  // no joystick of that number is attached
}  // namespace joyerr

}  // namespace brikx
