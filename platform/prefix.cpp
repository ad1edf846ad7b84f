#include "platform/prefix.h"

#include "common/names.h"
#include "platform/exception.h"
#include "platform/registry.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace brikx::prefix {

namespace {

// The Start menu's Programs folder, below drive C:, in host spelling.
constexpr const char* kProgramsFolder = "Windows/Start Menu/Programs";
constexpr const char* kProgramsWindowsPath = "C:\\Windows\\Start Menu\\Programs";

void makeDirectories(const fs::path& dir)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        throw Exception("Cannot create the folder '" + dir.string() + "': " + ec.message());
}

// The drive table is a folder of links named after the drives, each pointing at the host
// folder that the drive shows.
void ensureDrive(const fs::path& table, const char* letter, const fs::path& target)
{
    const fs::path link = table / letter;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(link, ec)))
        return;
    fs::create_directory_symlink(target, link, ec);
    if (ec && !fs::is_symlink(fs::symlink_status(link)))
        throw Exception("Cannot create the drive '" + std::string(letter) + "' in '" + table.string() + "': " + ec.message());
}

void seedShellFolders()
{
    Registry reg;
    reg.setRootKey(RootKey::CurrentUser);
    if (reg.openKey(names::kShellFoldersKey, true) && !reg.valueExists(names::kPrograms))
        reg.writeString(names::kPrograms, kProgramsWindowsPath);
}

}  // namespace

fs::path dataHome()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return fs::path(data);
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local/share";
}

fs::path root()
{
    const char* env = std::getenv("BRIKX_PREFIX");
    if (!env || !*env)
        return dataHome() / "brikx";
    if (*env == '/')
        return fs::path(env);
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::error_code ec;
    const fs::path resolved = fs::absolute(env, ec).lexically_normal();
    if (ec)
        return fs::path(env);  // no current folder to resolve against: left as it is
    ::setenv("BRIKX_PREFIX", resolved.c_str(), 1);
    return resolved;
}

fs::path driveC() { return root() / "drive_c"; }
fs::path localMachineHive() { return root() / "system.reg"; }
fs::path currentUserHive() { return root() / "user.reg"; }

void ensure()
{
    // Seeding touches the disk and the registry: do it once per prefix and process.
    static std::mutex mutex;
    static std::set<fs::path> seeded;
    const fs::path top = root();
    std::lock_guard lock(mutex);
    if (seeded.count(top))
        return;

    makeDirectories(top / "drive_c" / "Windows" / "Temp");
    makeDirectories(top / "drive_c" / kProgramsFolder);
    makeDirectories(top / "dosdevices");
    ensureDrive(top / "dosdevices", "c:", "../drive_c");
    ensureDrive(top / "dosdevices", "z:", "/");
    seedShellFolders();
    seeded.insert(top);
}

}  // namespace brikx::prefix
