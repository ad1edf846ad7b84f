/*
 * Checks both listings against a test prefix filled with real folders, a file and a link to a
 * folder.
 */
#include "platform/dirlist.h"

#include "platform/exception.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace brikx;

namespace {

// Gives 0 when the listing succeeds, otherwise the code of the exception.
int codeOf(const std::string& path)
{
    try {
        dirlist::subfolders(path);
    } catch (const EInOutError& e) {
        return e.errorCode();
    }
    return 0;
}

}  // namespace

TEST(DirList, DrivesAreThoseOfTheDriveTable)
{
    test::TempPrefix prefix;
    EXPECT_EQ(dirlist::drives(), (std::vector<char>{'C', 'Z'}));
}

TEST(DirList, SubfoldersAreSortedWithoutCaseAndLeaveOutFilesAndUnopenableNames)
{
    test::TempPrefix prefix;
    // The host accepts a colon in a name but Windows does not, and "inner" lies one level too deep
    // to be listed.
    for (const char* folder : {"Games/beta", "Games/Alpha", "Games/gamma", "Games/Bad:name", "Games/Alpha/inner"})
        fs::create_directories(prefix.hostC(folder));
    std::ofstream(prefix.hostC("Games/afile.txt")) << "x";
    fs::create_directory_symlink(prefix.hostC("Games/beta"), prefix.hostC("Games/Delta"));

    // Plain byte order would put "Delta" before "beta". The linked folder counts as a folder.
    EXPECT_EQ(dirlist::subfolders("C:\\games"), (std::vector<std::string>{"Alpha", "beta", "Delta", "gamma"}));
    EXPECT_EQ(dirlist::subfolders("C:\\Games\\Alpha\\inner"), std::vector<std::string>{});
    EXPECT_EQ(codeOf("C:\\Games\\missing"), 3);
    EXPECT_EQ(codeOf("C:\\Games\\afile.txt"), 3);
}
