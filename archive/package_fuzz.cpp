// Feeds arbitrary bytes as "Brikx.edt" to ExtractPackage, into a target that already holds
// what an attacker or a clumsy user could have left there: links to a folder and a file
// outside (one in another letter case), dangling links, a hard link to a file outside, a FIFO
// and a folder where a file goes. Whatever is extracted must stay below the target: after
// every run, everything outside it must hold exactly what it held before, contents included.
// Any error other than an I/O error is a fault, and so is a run that never ends.
#include "archive/package.h"

#include "platform/exception.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path g_root;

fs::path source() { return g_root / "source"; }
fs::path outside() { return g_root / "outside"; }
fs::path target() { return g_root / "deep" / "er" / "target"; }

// Every path below the root with the contents of its plain files, the target's tree and the
// archive's folder left out.
std::map<std::string, std::string> outsideTarget()
{
    std::map<std::string, std::string> paths;
    for (auto it = fs::recursive_directory_iterator(g_root); it != fs::recursive_directory_iterator(); ++it) {
        // The target may change, and the archive changes with every input.
        if (it->path() == target() || it->path() == source()) {
            it.disable_recursion_pending();
            continue;
        }
        std::string& contents = paths[it->path().lexically_relative(g_root).string()];
        if (it->is_regular_file() && !it->is_symlink()) {
            std::ifstream in(it->path(), std::ios::binary);
            contents.assign(std::istreambuf_iterator<char>(in), {});
        }
    }
    return paths;
}

// The names the seed archives aim at (fuzz/corpus/package_fuzz/seeds).
void plantTarget()
{
    fs::create_symlink(outside() / "victim.txt", target() / "Brikxgame.exe");
    fs::create_symlink(outside() / "victim.txt", target() / "README");
    fs::create_symlink(outside() / "made.txt", target() / "new.txt");
    fs::create_directory_symlink(outside(), target() / "midi");
    fs::create_directory_symlink(outside() / "sub", target() / "Blocs");
    fs::create_directory_symlink(outside() / "newfolder", target() / "waves");
    fs::create_hard_link(outside() / "linked.txt", target() / "Brikx.hlp");
    ::mkfifo((target() / "Brikx.log").c_str(), 0666);
    fs::create_directory(target() / "Purger.exe");
}

// The target is planted again for every input; in memory that costs a seventh of what a
// journalled disk does. TMPDIR, when set, still decides.
fs::path scratchBase()
{
    if (!std::getenv("TMPDIR") && ::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return fs::temp_directory_path();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = (scratchBase() / "brikx-package-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    g_root = pattern;
    // Host paths need no prefix; should anything look for one, it finds this and shows up below.
    setenv("BRIKX_PREFIX", (g_root / "prefix").c_str(), 1);
    fs::create_directories(source());
    fs::create_directories(target());
    fs::create_directories(outside() / "sub");
    std::ofstream(outside() / "victim.txt") << "precious";
    std::ofstream(outside() / "linked.txt") << "linked";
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
    plantTarget();
    static const std::map<std::string, std::string> expected = outsideTarget();

    try {
        brikx::ExtractPackage(source().string() + "/", target().string());
    } catch (const brikx::EInOutError&) {
        // Damaged archives and planted places end in an I/O error; that is their proper outcome.
    }

    if (outsideTarget() != expected)
        std::abort();
    return 0;
}
