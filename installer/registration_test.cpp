// How an install directory is split into the settings key's "drive" and "directory" values.
#include "installer/registration.h"

#include <gtest/gtest.h>

namespace brikx::registration {
namespace {

TEST(SplitInstallPath, DriveUpToTheFirstColonAndJoinedGivesThePathBack)
{
    // The edge rows are "C:", where nothing follows the colon, and "C:\odd:name", whose second
    // colon must stay in the directory part.
    const struct {
        const char* path;
        const char* drive;
        const char* directory;
    } cases[] = {
        {"C:\\Brikx", "C:", "\\Brikx"},
        {"C:", "C:", ""},
        {"\\\\server\\games\\Brikx", "", "\\\\server\\games\\Brikx"},
        {"C:\\Program Files\\Brikx Game", "C:", "\\Program Files\\Brikx Game"},
        {"Games", "", "Games"},
        {"", "", ""},
        {"C:\\odd:name", "C:", "\\odd:name"},
    };
    for (const auto& c : cases) {
        const InstallPath split = splitInstallPath(c.path);
        EXPECT_EQ(split.drive, c.drive) << c.path;
        EXPECT_EQ(split.directory, c.directory) << c.path;
        // Must hold without a colon too: writeSettingsDefaults builds the "track" path by joining
        // the two parts, so a lost character would misplace it.
        EXPECT_EQ(split.drive + split.directory, c.path);
    }
}

}  // namespace
}  // namespace brikx::registration
