// The last guard of a command-line program's main routine: whatever escapes the program's own
// handling (a failed allocation, an error of a library) ends the run with a message and exit
// code 1, never with an abort. Header-only, so that the build's own tools can use it too.
#pragma once

#include <cstdio>
#include <exception>
#include <new>
#include <utility>

namespace brikx {

// Inside a catch block: prints the error being handled as "PROGRAM: message" on standard error
// and returns 1, the exit code of a failed run. Never throws.
inline int reportEscapedError(const char* program) noexcept
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", program);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unknown error\n", program);
    }
    return 1;
}

// Runs BODY and returns its exit code; an error escaping it is reported as reportEscapedError
// does and gives 1. Never throws.
template <class F>
int runMain(const char* program, F&& body) noexcept
{
    try {
        return std::forward<F>(body)();
    } catch (...) {
        return reportEscapedError(program);
    }
}

}  // namespace brikx
