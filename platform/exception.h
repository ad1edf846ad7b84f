// The error classes every program raises. An error carries its message text only; the
// toolkit's error box shows that text with a full stop appended.
#pragma once

#include "platform/errorcodes.h"

#include <exception>
#include <string>

namespace brikx {

// The base of every error the programs raise and the handler guard reports.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& message() const noexcept { return m_message; }

private:
    std::string m_message;
};

// A failed file operation, carrying the classic I/O error code and its text:
// 2 "File not found", 3 "Invalid filename", 4 "Too many open files", 5 "File access denied",
// 100 "Read beyond end of file", 101 "Disk full", 106 "Invalid numeric input",
// 223 "File too large", any other code "I/O error %d".
class EInOutError : public Exception {
public:
    explicit EInOutError(int code);
    int errorCode() const noexcept { return m_code; }
    static std::string textFor(int code);

private:
    int m_code;
};

// A registry operation refused: "Failed to set data for '%s'", "Invalid data type for '%s'",
// or a hive that cannot be used (the message names the file).
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

}  // namespace brikx
