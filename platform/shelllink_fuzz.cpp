// Fuzz target: the shell link reader takes any bytes, and either reads a link or raises its
// error, never touching memory outside them.
#include "platform/exception.h"
#include "platform/shelllink.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        brikx::ShellLink::fromBytes({data, size});
    } catch (const brikx::Exception&) {
    }
    return 0;
}
