#include "platform/prefix.h"

#include "common/names.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/testprefix.h"
#include "platform/winpath.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace brikx;

namespace {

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
    EXPECT_EQ(winpath::fromHost(winpath::toHost(programs)), programs);
}

TEST(Prefix, SeedingNeverOverwritesWhatIsThere)
{
    test::TempPrefix temp;
    {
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
