// Feeds arbitrary bytes as "Brikx.edt" to ExtractPackage and checks that whatever it writes
// stays below the target directory: after every run, the temporary folder around the target
// must hold exactly what it held before. Any error other than an I/O error is a fault.
#include "archive/package.h"

#include "platform/exception.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path g_root;

fs::path source() { return g_root / "source"; }
fs::path target() { return g_root / "deep" / "er" / "target"; }

// Every path below the root, the target's own tree left out.
std::set<std::string> outsideTarget()
{
    std::set<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(g_root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() == target()) {
            it.disable_recursion_pending();
            continue;
        }
        paths.insert(fs::relative(it->path(), g_root).string());
    }
    return paths;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = (fs::temp_directory_path() / "brikx-package-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    g_root = pattern;
    // Host paths need no prefix; should anything look for one, it finds this and shows up below.
    setenv("BRIKX_PREFIX", (g_root / "prefix").c_str(), 1);
    fs::create_directories(source());
    fs::create_directories(target());
    std::atexit([] { fs::remove_all(g_root); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream(source() / "Brikx.edt", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    }
    fs::remove_all(target());
    fs::create_directory(target());
    static const std::set<std::string> expected = outsideTarget();

    try {
        brikx::ExtractPackage(source().string() + "/", target().string());
    } catch (const brikx::EInOutError&) {
        // Damaged archives end in an I/O error; that is their proper outcome.
    }

    if (outsideTarget() != expected)
        std::abort();
    return 0;
}
