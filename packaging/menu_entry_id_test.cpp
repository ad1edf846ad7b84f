// The package's menu entry is named after the entry that the desktop menu writes for the
// game's Start menu link, so that the installed game's entry shadows the package's. Should
// the menu name its entries otherwise, BRIKX_MENU_ENTRY_ID in packaging/CMakeLists.txt must
// follow, or the menu shows "Brikx" twice.
#include "common/names.h"
#include "platform/desktopmenu.h"
#include "platform/prefix.h"
#include "platform/registry.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

using namespace brikx;

TEST(PackageMenuEntry, TakesTheDesktopFileIdOfTheGameLinksMirror)
{
    test::TempPrefix prefix;
    prefix::ensure();
    Registry reg;
    reg.setRootKey(RootKey::CurrentUser);
    ASSERT_TRUE(reg.openKeyReadOnly(names::kShellFoldersKey));
    const std::string programs = reg.readString(names::kPrograms);
    reg.closeKey();

    const auto entry = desktopmenu::entryFile(programs + "\\" + names::kGameLink);
    EXPECT_EQ(entry.filename().string(), BRIKX_MENU_ENTRY_ID ".desktop");
    EXPECT_EQ(entry.parent_path(), prefix.dataHome() / "applications");
}
