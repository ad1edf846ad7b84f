// Feeds arbitrary bytes to the install-log parser. The lines it gives, written again as a
// log, must read back as the same lines whenever the writer accepts them.
#include "archive/installlog.h"

#include "platform/exception.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> lines =
        brikx::parseInstallLog(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string written;
    try {
        written = brikx::formatInstallLog(lines);
    } catch (const brikx::Exception&) {
        return 0;  // a lone line feed inside a line: the writer refuses it, rightly
    }
    if (brikx::parseInstallLog(written) != lines)
        std::abort();
    return 0;
}
