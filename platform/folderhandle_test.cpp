#include "platform/folderhandle.h"

#include "platform/exception.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace brikx;

namespace {

std::string contentsOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A folder "inside" that a handle is opened on, and beside it "outside" with a file that no
// operation through the handle may touch.
class FolderHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(inside() / "Midi");
        fs::create_directories(outside() / "sub");
        write(outside() / "victim.txt", "precious");
        write(inside() / "Midi" / "orvel1.mid", "MThd");
        write(inside() / "Brikxgame.exe", "MZ");
    }

    static void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    fs::path inside() const { return m_root / "inside"; }
    fs::path outside() const { return m_root / "outside"; }

    // Runs OPERATION on a handle of "inside": the error code, or 0.
    int run(const std::function<void(const FolderHandle&)>& operation)
    {
        const FolderHandle dir = FolderHandle::open(inside().string());
        try {
            operation(dir);
        } catch (const EInOutError& e) {
            return e.errorCode();
        }
        return 0;
    }

    test::TempFolder m_folder{"brikx-folderhandle"};
    const fs::path m_root = m_folder.path();
};

}  // namespace

TEST_F(FolderHandleTest, DeletesAndRemovesBelowMatchingNamesWithoutCase)
{
    EXPECT_EQ(run([](const FolderHandle& d) { d.deleteFileBelow("midi\\ORVEL1.MID"); }), 0);
    EXPECT_FALSE(fs::exists(inside() / "Midi" / "orvel1.mid"));
    EXPECT_EQ(run([](const FolderHandle& d) { d.removeFolderBelow("MIDI"); }), 0);
    EXPECT_FALSE(fs::exists(inside() / "Midi"));
    EXPECT_EQ(run([](const FolderHandle& d) { d.deleteFileBelow("brikxgame.exe"); }), 0);
    EXPECT_TRUE(fs::is_empty(inside()));
}

TEST_F(FolderHandleTest, NeverReachesOutsideThroughLinksOrPaths)
{
    const struct {
        const char* what;
        std::function<void()> plant;
        std::function<void(const FolderHandle&)> operation;
        int code;
    } cases[] = {
        {"a folder link on the way", [&] { fs::create_directory_symlink(outside(), inside() / "Waves"); },
         [](const FolderHandle& d) { d.deleteFileBelow("waves\\victim.txt"); }, 5},
        {"removing a folder link", [&] { fs::create_directory_symlink(outside() / "sub", inside() / "Blocs"); },
         [](const FolderHandle& d) { d.removeFolderBelow("Blocs"); }, 5},
        {"a parent step", [] {}, [](const FolderHandle& d) { d.deleteFileBelow("..\\outside\\victim.txt"); }, 3},
        {"a parent step inside", [] {}, [](const FolderHandle& d) { d.deleteFileBelow("Midi\\..\\..\\outside\\victim.txt"); }, 3},
        {"an absolute path", [] {}, [](const FolderHandle& d) { d.deleteFileBelow("/etc/passwd"); }, 3},
        {"a drive", [] {}, [](const FolderHandle& d) { d.deleteFileBelow("C:\\victim.txt"); }, 3},
        {"a separator inside a name", [] {}, [](const FolderHandle& d) { d.deleteFile("../outside/victim.txt"); }, 3},
        {"reading through a file link", [&] { fs::create_symlink(outside() / "victim.txt", inside() / "Brikx.log"); },
         [](const FolderHandle& d) { d.openRead("Brikx.log"); }, 5},
        {"reading a FIFO", [&] { ASSERT_EQ(mkfifo((inside() / "Brikx.log").c_str(), 0666), 0); },
         [](const FolderHandle& d) { d.openRead("Brikx.log"); }, 5},
        {"writing through a dangling link", [&] { fs::create_symlink(outside() / "made.txt", inside() / "new.txt"); },
         [](const FolderHandle& d) { d.createFile("new.txt"); }, 5},
        {"a folder in a file's place", [] {}, [](const FolderHandle& d) { d.deleteFile("Midi"); }, 5},
        {"a folder that is not empty", [] {}, [](const FolderHandle& d) { d.removeFolder("Midi"); }, 145},
        {"a missing file", [] {}, [](const FolderHandle& d) { d.deleteFile("gone.txt"); }, 2},
        {"a missing folder on the way", [] {}, [](const FolderHandle& d) { d.deleteFileBelow("gone\\x.txt"); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        EXPECT_EQ(run(c.operation), c.code);
        EXPECT_EQ(contentsOf(outside() / "victim.txt"), "precious");
        EXPECT_TRUE(fs::is_directory(outside() / "sub"));
        for (const char* planted : {"Waves", "Blocs", "Brikx.log", "new.txt"})
            fs::remove(inside() / planted);
    }
    EXPECT_FALSE(fs::exists(outside() / "made.txt"));
}

TEST_F(FolderHandleTest, ALinkIsDeletedItselfAndAHardLinkIsReplacedNotWrittenThrough)
{
    fs::create_symlink(outside() / "victim.txt", inside() / "Purger.exe");
    EXPECT_EQ(run([](const FolderHandle& d) { d.deleteFileBelow("purger.exe"); }), 0);
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(inside() / "Purger.exe")));
    EXPECT_EQ(contentsOf(outside() / "victim.txt"), "precious");

    fs::create_hard_link(outside() / "victim.txt", inside() / "Brikx.hlp");
    EXPECT_EQ(run([](const FolderHandle& d) {
                  File file = d.createFile("Brikx.hlp");
                  file.writeExact("new", 3);
                  file.close();
              }),
              0);
    EXPECT_EQ(contentsOf(inside() / "Brikx.hlp"), "new");
    EXPECT_EQ(contentsOf(outside() / "victim.txt"), "precious");
}

TEST_F(FolderHandleTest, APendingFileShowsOnlyWholeAndOnlyOncePut)
{
    const FolderHandle dir = FolderHandle::open(inside().string());
    const auto names = [&] {
        std::vector<std::string> all = dir.names();
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::vector<std::string> before = names();
    {
        PendingFile pending = dir.createPending("Brikxgame.exe");
        pending.file().writeExact("new program", 11);
        // Until it is put, the older file is there whole and nothing else shows.
        EXPECT_EQ(contentsOf(inside() / "Brikxgame.exe"), "MZ");
        EXPECT_EQ(names(), before);
        EXPECT_FALSE(pending.put());  // a file was there
    }
    EXPECT_EQ(contentsOf(inside() / "Brikxgame.exe"), "new program");
    EXPECT_NE(fs::status(inside() / "Brikxgame.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    {
        PendingFile dropped = dir.createPending("never.txt");
        dropped.file().writeExact("x", 1);
    }
    EXPECT_EQ(names(), before);  // a pending file never put leaves nothing
    PendingFile fresh = dir.createPending("fresh.txt");
    EXPECT_TRUE(fresh.put());
    EXPECT_TRUE(fs::is_regular_file(inside() / "fresh.txt"));

    for (const char* name : {"Midi", "link"}) {
        if (std::string(name) == "link")
            fs::create_symlink(outside() / "victim.txt", inside() / "link");
        try {
            dir.createPending(name);
            ADD_FAILURE() << name;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.errorCode(), 5) << name;
        }
    }
    EXPECT_EQ(contentsOf(outside() / "victim.txt"), "precious");
}

TEST(RelativeParts, KeepsToNamesBelowTheFolder)
{
    using Parts = std::vector<std::string>;
    EXPECT_EQ(relativeParts("Brikxgame.exe"), (Parts{"Brikxgame.exe"}));
    EXPECT_EQ(relativeParts("blocs\\set1/a1.bmp"), (Parts{"blocs", "set1", "a1.bmp"}));
    EXPECT_EQ(relativeParts("readme. \\notes.txt.."), (Parts{"readme", "notes.txt"}));
    for (const char* refused : {"", "..", "a\\..\\b", ".\\a", "\\a", "/a", "a\\", "a\\\\b", "C:a", "a:b", "CON", "a\\com\u00B9.txt"})
        EXPECT_FALSE(relativeParts(refused)) << refused;
    EXPECT_FALSE(relativeParts(std::string(kMaxRelativePath + 1, 'a')));
}
