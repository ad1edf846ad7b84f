/*
 * Runs the deferred deletion against real files and real processes inside a temporary prefix. The
 * fixture builds the install folder, and a copy of sleep running from the uninstaller's file keeps
 * that file busy when a test needs it. purge() gets the path in its C: form while the checks look
 * at the same file through its host path. The last test goes through Purger.exe itself, so
 * argument handling and a start without a display are covered too.
 */
#include "purger/purge.h"

#include "platform/prefix.h"
#include "platform/process.h"
#include "platform/testprefix.h"
#include "platform/winpath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace fs = std::filesystem;
using namespace brikx;

namespace {

// Names the same file as m_file in the fixture; change one and the other must follow. The blank in
// "My Games" matters to the quoting test.
const std::string kUninstaller = "C:\\My Games\\Brikx\\Uninstall.exe";

// A program running from the uninstaller's file for SECONDS, as the uninstaller does until
// it ends. Killed and reaped when the object goes.
class RunningProgram {
public:
    RunningProgram(const fs::path& file, const char* seconds)
    {
        fs::copy_file("/bin/sleep", file, fs::copy_options::overwrite_existing);
        const std::string host = file.string();
        char* argv[] = {const_cast<char*>(host.c_str()), const_cast<char*>(seconds), nullptr};
        posix_spawn(&m_pid, host.c_str(), nullptr, nullptr, argv, environ);
    }
    ~RunningProgram()
    {
        // A program that has already ended stays unreaped until here, so its process number still
        // belongs to it. One started for 60 seconds would otherwise hold up waitpid() for the rest
        // of that minute.
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }

private:
    pid_t m_pid = 0;
};

class PurgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefix::ensure();
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::current_path(m_savedDirectory); }

    // Members are initialised in this order: m_dir needs m_prefix, and m_file needs m_dir.
    // TearDown() leaves the prefix's folders before m_prefix is destroyed.
    fs::path m_savedDirectory = fs::current_path();
    test::TempPrefix m_prefix;
    const fs::path m_dir = m_prefix.hostC("My Games/Brikx");
    const fs::path m_file = m_dir / "Uninstall.exe";
};

}  // namespace

TEST_F(PurgeTest, DeletesTheFileThenItsEmptyDirectory)
{
    struct Case {
        const char* what;
        bool fileThere;
        bool otherFileLeft;
        bool dirStays;
    };
    const Case cases[] = {
        {"the file is there", true, false, false},
        {"the file is already gone", false, false, false},
        {"files were left beside it", true, true, true},
    };
    for (const Case& c : cases) {
        fs::create_directories(m_dir);
        if (c.fileThere)
            std::ofstream(m_file) << "x";
        if (c.otherFileLeft)
            std::ofstream(m_dir / "Brikxgame.exe") << "x";
        EXPECT_TRUE(purger::purge(kUninstaller)) << c.what;
        EXPECT_FALSE(fs::exists(m_file)) << c.what;
        EXPECT_EQ(fs::exists(m_dir), c.dirStays) << c.what;
        // Clears the file left by the third case, whose folder purge() could not remove.
        fs::remove_all(m_dir);
    }
}

TEST_F(PurgeTest, WaitsUntilTheProgramEndsThenDeletes)
{
    // One second is well inside the default limit of 8640 ms, and long enough for dozens of
    // attempts 20 ms apart to fail first.
    RunningProgram uninstaller(m_file, "1");
    EXPECT_TRUE(purger::purge(kUninstaller));
    EXPECT_FALSE(fs::exists(m_file));
    EXPECT_FALSE(fs::exists(m_dir));
}

TEST_F(PurgeTest, GivesUpAfterTheLimitAndLeavesTheDirectory)
{
    RunningProgram uninstaller(m_file, "60");
    // After 300 ms the loop gives up, but purge() still tries to remove the folder; the file
    // inside is what keeps it.
    EXPECT_FALSE(purger::purge(kUninstaller, 300));
    EXPECT_TRUE(fs::exists(m_file));
    EXPECT_TRUE(fs::exists(m_dir));
}

TEST_F(PurgeTest, APathWithoutAFolderRemovesNoFolder)
{
    winpath::setCurrentDirectory("C:\\My Games\\Brikx");
    std::ofstream(m_file) << "x";
    // The bare name resolves through the current directory but has no folder part. The folder is
    // empty afterwards, so its survival shows that none was derived from the current directory.
    EXPECT_TRUE(purger::purge("Uninstall.exe"));
    EXPECT_FALSE(fs::exists(m_file));
    EXPECT_TRUE(fs::exists(m_dir));
}

TEST_F(PurgeTest, TheProgramTakesAQuotedPathWithBlanksAndNeedsNoDisplay)
{
    // BRIKX_BIN must name the folder that holds the built Purger.exe.
    fs::copy_file(fs::path(std::getenv("BRIKX_BIN")) / "Purger.exe", m_prefix.hostC("Windows/Purger.exe"));
    winpath::setCurrentDirectory("C:\\Windows");
    // No display to be had: the purger must not look for one.
    const char* display = std::getenv("DISPLAY");
    // Copied, because the pointer from getenv() need not stay valid once the variable is unset.
    const std::string savedDisplay = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("QT_QPA_PLATFORM");

    // No argument: it ends at once and deletes nothing.
    std::ofstream(m_file) << "x";
    EXPECT_EQ(process::start("Purger.exe", ShowCommand::Minimized, true), 0);
    EXPECT_TRUE(fs::exists(m_file));

    // Only the first argument counts.
    EXPECT_EQ(process::start("Purger.exe \"" + kUninstaller + "\" \"C:\\Windows\\Purger.exe\"",
                             ShowCommand::Minimized, true),
              0);
    // Without the quotes the first argument would end at the blank, as "C:\My", and this file
    // would remain.
    EXPECT_FALSE(fs::exists(m_file));
    EXPECT_FALSE(fs::exists(m_dir));
    EXPECT_TRUE(fs::exists(m_prefix.hostC("Windows/Purger.exe")));

    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!savedDisplay.empty())
        setenv("DISPLAY", savedDisplay.c_str(), 1);
}
