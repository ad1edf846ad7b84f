/*
 * Checks what prefix::ensure() creates, what it leaves alone and how the environment chooses the
 * prefix folder, then the folders and clocks of sysinfo. Tests that touch the prefix build a
 * TempPrefix first, which makes prefix::root() point at a temporary folder. Results are read back
 * through the host file system, the Windows-path helpers and the registry.
 */
#include "platform/prefix.h"

#include "common/names.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/sysinfo.h"
#include "platform/testprefix.h"
#include "platform/winpath.h"

#include <gtest/gtest.h>

#include <ctime>

namespace fs = std::filesystem;
using namespace brikx;

namespace {

// Opens the key without creating it, so the check cannot make what it looks for. If the key is
// missing, the expectation fails and readString() gives an empty string, as no key is open.
std::string programsValue()
{
    Registry reg;
    reg.setRootKey(RootKey::CurrentUser);
    EXPECT_TRUE(reg.openKey(names::kShellFoldersKey, false));
    return reg.readString(names::kPrograms);
}

}  // namespace

TEST(Prefix, FirstUseSeedsDrivesWindowsFolderAndStartMenu)
{
    test::TempPrefix temp;
    prefix::ensure();

    EXPECT_EQ(fs::read_symlink(temp.root() / "dosdevices" / "c:"), "../drive_c");
    EXPECT_EQ(fs::read_symlink(temp.root() / "dosdevices" / "z:"), "/");
    EXPECT_TRUE(directoryExists("C:\\Windows"));
    EXPECT_TRUE(directoryExists("C:\\Windows\\Temp"));

    const std::string programs = programsValue();
    EXPECT_EQ(programs, "C:\\Windows\\Start Menu\\Programs");
    EXPECT_TRUE(directoryExists(programs));
    // Going to the host path and back must give the same text, letter case included.
    EXPECT_EQ(winpath::fromHost(winpath::toHost(programs)), programs);
}

TEST(Prefix, SeedingNeverOverwritesWhatIsThere)
{
    test::TempPrefix temp;
    {
        // Planted before the first ensure(), so that seedShellFolders() finds the value and skips
        // its own write. The hive need not exist yet: a write makes it.
        Registry reg;
        reg.setRootKey(RootKey::CurrentUser);
        ASSERT_TRUE(reg.openKey(names::kShellFoldersKey, true));
        reg.writeString(names::kPrograms, "C:\\Elsewhere");
    }
    prefix::ensure();
    EXPECT_EQ(programsValue(), "C:\\Elsewhere");
}

TEST(Prefix, LivesWhereTheEnvironmentSays)
{
    test::TempPrefix temp;
    EXPECT_EQ(prefix::root(), temp.root());
    EXPECT_EQ(prefix::localMachineHive().parent_path(), temp.root());
}

TEST(SysInfo, FoldersAreThoseOfTheEmulatedMachine)
{
    test::TempPrefix temp;
    EXPECT_EQ(sysinfo::windowsDirectory(), "C:\\Windows");
    EXPECT_EQ(sysinfo::tempDirectory(), "C:\\Windows\\Temp\\");
    EXPECT_TRUE(directoryExists(sysinfo::tempDirectory()));
    EXPECT_EQ(sysinfo::programDirectory().back(), '\\');
}

TEST(SysInfo, LocalTimeCountsDaysFromTheEndOf1899)
{
    // 25569 days lie between 30 December 1899 and 1 January 1970.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff shifts UTC to local time: one hour east of UTC adds 3600 / 86400, or 1/24 day.
    const double expected = 25569.0 + static_cast<double>(now + local.tm_gmtoff) / 86400.0;
    // The two clock readings happen at different moments, hence a tolerance of two seconds.
    EXPECT_NEAR(sysinfo::nowDays(), expected, 2.0 / 86400.0);

    const std::int64_t before = sysinfo::monotonicMs();
    EXPECT_GE(sysinfo::monotonicMs(), before);
}

// A relative BRIKX_PREFIX is taken against the folder current at the start, once, and handed
// on absolute; a relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask.
TEST(Prefix, RelativeFoldersInTheEnvironmentDoNotMoveWithTheCurrentFolder)
{
    test::TempPrefix temp;  // brings both variables back afterwards
    const fs::path start = temp.root() / "start";
    const fs::path home = temp.root() / "home";
    fs::create_directories(start / "later");
    const fs::path before = fs::current_path();
    const char* oldHome = std::getenv("HOME");
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);

    const struct {
        const char* prefix;  // nullptr: unset
        const char* data;
        fs::path expected;
    } cases[] = {
        {"rel/prefix", "/abs/data", start / "rel/prefix"},
        {nullptr, "rel/data", home / ".local/share/brikx"},
        {nullptr, "/abs/data", "/abs/data/brikx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix ? c.prefix : c.data);
        fs::current_path(start);
        c.prefix ? setenv("BRIKX_PREFIX", c.prefix, 1) : unsetenv("BRIKX_PREFIX");
        setenv("XDG_DATA_HOME", c.data, 1);
        EXPECT_EQ(prefix::root(), c.expected);
        // For "rel/prefix" the first root() call wrote the absolute path back to the environment.
        // This second call must return that path, not one below start/later.
        fs::current_path(start / "later");
        EXPECT_EQ(prefix::root(), c.expected) << "after a change of the current folder";
        if (c.prefix) {
            EXPECT_EQ(std::getenv("BRIKX_PREFIX"), c.expected.string()) << "started programs inherit it absolute";
        }
    }
    // The current folder and HOME belong to the whole process and would carry over into later
    // tests.
    fs::current_path(before);
    oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}
