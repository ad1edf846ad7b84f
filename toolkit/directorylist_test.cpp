/*
 * Exercises the directory list and the drive selector on real folders below drive C: of the test
 * prefix, because the list reads the disk. The fixture makes the same small tree for each test,
 * and rows are compared by their full paths. Row numbers follow the list's order: the path from
 * the root down, then the folders inside.
 */
#include "toolkit/directorylist.h"

#include "platform/exception.h"
#include "platform/prefix.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace brikx;

namespace {

// Folders of their own below drive C: of the tests' prefix.
class DirectoryListTest : public ::testing::Test {
protected:
    DirectoryListTest()
    {
        for (const char* folder : {"DirList/Games/Brikx", "DirList/Games/Other", "DirList/Music"})
            fs::create_directories(prefix::driveC() / folder);
    }
    // Runs after a failed assertion too, so no folders are left for the next test.
    ~DirectoryListTest() override { fs::remove_all(prefix::driveC() / "DirList"); }

    std::vector<std::string> paths(const DirectoryList& list)
    {
        std::vector<std::string> rows;
        for (int row = 0; row < list.count(); ++row)
            rows.push_back(list.pathAt(row));
        return rows;
    }
};

}  // namespace

TEST_F(DirectoryListTest, ShowsThePathOpenThenTheFoldersInside)
{
    DirectoryList list;
    // The case is wrong on purpose: the spelling on disk must come out.
    list.setDirectory("c:\\dirlist\\GAMES");
    EXPECT_EQ(list.directory(), "C:\\DirList\\Games");
    EXPECT_EQ(paths(list), (std::vector<std::string>{"C:\\", "C:\\DirList", "C:\\DirList\\Games",
                                                     "C:\\DirList\\Games\\Brikx", "C:\\DirList\\Games\\Other"}));
    EXPECT_EQ(list.currentDirectoryRow(), 2);
    EXPECT_EQ(list.item(0)->text(), "C:\\");
    EXPECT_EQ(list.item(3)->text(), "Brikx");
}

TEST_F(DirectoryListTest, ChangeIsReportedOnlyWhenTheDirectoryMoves)
{
    DirectoryList list;
    list.setDirectory("C:\\DirList");
    int changes = 0;
    QObject::connect(&list, &DirectoryList::changed, [&] { ++changes; });
    // The trailing backslash is dropped, so this is the same directory and no change is reported.
    list.setDirectory("C:\\DirList\\");
    EXPECT_EQ(changes, 0);
    list.openRow(3);  // C:\DirList\Music
    EXPECT_EQ(list.directory(), "C:\\DirList\\Music");
    list.openRow(0);
    EXPECT_EQ(list.directory(), "C:\\");
    EXPECT_EQ(changes, 2);
}

TEST_F(DirectoryListTest, AFolderThatCannotBeListedLeavesTheListAsItWas)
{
    DirectoryList list;
    list.setDirectory("C:\\DirList");
    int changes = 0;
    QObject::connect(&list, &DirectoryList::changed, [&] { ++changes; });
    EXPECT_THROW(list.setDirectory("C:\\DirList\\Missing"), EInOutError);
    EXPECT_EQ(list.directory(), "C:\\DirList");
    // Two rows for the path, "C:\" and "C:\DirList", plus Games and Music inside it.
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(changes, 0);
}

TEST_F(DirectoryListTest, RefreshShowsAFolderMadeMeanwhile)
{
    DirectoryList list;
    list.setDirectory("C:\\DirList");
    fs::create_directories(prefix::driveC() / "DirList/Added");
    // The list does not watch the disk; the new folder appears only after refresh().
    EXPECT_EQ(list.count(), 4);
    list.refresh();
    // Rows 0 and 1 are the path, so Added is the first folder inside, ahead of Games.
    EXPECT_EQ(list.pathAt(2), "C:\\DirList\\Added");
}

TEST_F(DirectoryListTest, DriveSelectorMovesItsListAndFollowsIt)
{
    DirectoryList list;
    list.setDirectory("C:\\DirList");
    DriveSelector drives;
    drives.setDirList(&list);
    ASSERT_EQ(drives.count(), 2);
    EXPECT_EQ(drives.itemText(0), "c:");
    EXPECT_EQ(drives.itemText(1), "z:");
    EXPECT_EQ(drives.drive(), 'C');
    drives.pickDrive('z');
    EXPECT_EQ(list.directory(), "Z:\\");
    // Moves the list directly, so the selector can learn of it only through changed().
    list.setDirectory("C:\\DirList\\Music");
    EXPECT_EQ(drives.drive(), 'C');
}
