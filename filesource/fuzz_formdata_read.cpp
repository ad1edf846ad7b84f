// Fuzz target: reading a window's form data into file sources, the way a window is loaded,
// with its temporary files in a folder of the fuzzer's own. Every file the components make
// must be gone when they are.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "filesource/filesource.h"
#include "filesource/tempfolder.h"

namespace {

const std::filesystem::path& folder()
{
    static const std::filesystem::path made = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-formdata-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        brikx::filesource::setTempEnvironment({[p = std::filesystem::path(pattern)] { return p; }, [] { return 12; }});
        return std::filesystem::path(pattern);
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& temp = folder();
    {
        brikx::TFileSource clickwav("Clickwav"), notes("Notes"), nothing("Nothing"), named("Named");
        brikx::FormComponent* const components[] = {&clickwav, &notes, &nothing, &named};
        brikx::io::ViewStream in({data, size});
        try {
            brikx::readForm(in, "TTestForm", "TestForm", components);
        } catch (const brikx::Exception&) {
        }
    }
    if (!std::filesystem::is_empty(temp)) {
        std::fprintf(stderr, "a temporary file outlived its component\n");
        std::abort();
    }
    return 0;
}
