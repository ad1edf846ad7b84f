// Fuzz target: the package reader on an archive held in memory, at the speed of the other
// readers: the names, the size fields and the reading loop, with each name checked the way
// extraction checks it. A name that passes may only hold parts that stay below the target; a
// content handed out must be exactly as long as its size field says, and one whose size does
// not fit must give "Read beyond end of file" before any byte. Anything else is a finding.
#include "archive/package.h"

#include "platform/exception.h"
#include "platform/winpath.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void finding(const char* what)
{
    std::fprintf(stderr, "package reader: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace brikx;
    PackageReader reader({data, size});
    PackageEntry entry;
    try {
        while (reader.next(entry)) {
            if (const auto parts = entryNameParts(entry.name)) {
                for (const std::string& part : *parts)
                    if (!winpath::isValidName(part) || part == "." || part == "..")
                        finding("a refused name part passed");
            }
            const bool fits = reader.sizeFits();
            std::int64_t handed = 0;
            try {
                reader.copyContent([&](const unsigned char*, std::size_t n) { handed += static_cast<std::int64_t>(n); });
            } catch (const EInOutError& e) {
                if (fits || e.errorCode() != ioerr::kReadBeyondEnd || handed != 0)
                    finding("a size that does not fit was not refused before its content");
                break;
            }
            if (!fits || handed != entry.size)
                finding("the content handed out is not the size the entry claims");
        }
        reader.close();
    } catch (const EInOutError& e) {
        if (e.errorCode() != ioerr::kReadBeyondEnd)
            finding("an archive in memory failed with another error than 100");
    }
    return 0;
}
