/*
 * Tests command-line splitting, program search, error codes and the show command, largely by
 * starting real children. The ProcessTest fixture takes an echo helper from BRIKX_ARGECHO and
 * names its output file in ARGECHO_OUT; the helper records the show command and arguments it
 * received, and readEcho() turns that file back into words for comparison. The splitting and
 * startup show command tests need no child.
 */
#include "platform/process.h"

#include "platform/files.h"
#include "platform/prefix.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace brikx;

namespace {

// What the echo helper wrote: "show=N", then one entry per argument.
std::vector<std::string> readEcho(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> words;
    std::string word;
    // Entries end in a NUL byte, so blanks and empty arguments survive. A file that does not exist
    // yet gives an empty list, which the polling test below relies on.
    while (std::getline(in, word, '\0'))
        words.push_back(word);
    return words;
}

// m_prefix is built before SetUp() runs, so ensure() seeds the temporary prefix and not the user's
// own.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the assertion below can leave SetUp(), because TearDown() runs even then
        // and needs it.
        m_oldCwd = fs::current_path();
        const char* echo = std::getenv("BRIKX_ARGECHO");
        ASSERT_NE(echo, nullptr) << "BRIKX_ARGECHO names the echo helper";
        m_echo = echo;
        prefix::ensure();
        m_out = m_prefix.root() / "echo.out";
        setenv("ARGECHO_OUT", m_out.c_str(), 1);
    }
    void TearDown() override { fs::current_path(m_oldCwd); }

    test::TempPrefix m_prefix;
    fs::path m_echo;
    fs::path m_out;
    fs::path m_oldCwd;
};

}  // namespace

TEST(CommandLineSplit, BlanksSeparateAndQuotesGroupWithoutEscapes)
{
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"Purger.exe \"C:\\Program Files\\Brikx\\Uninstall.exe\"",
         {"Purger.exe", "C:\\Program Files\\Brikx\\Uninstall.exe"}},
        {"p \"C:\\dir\\\" next", {"p", "C:\\dir\\", "next"}},  // a trailing backslash escapes nothing
        {"p a\"b c\"d", {"p", "ab cd"}},
        {"p \"\" x", {"p", "", "x"}},
        {"  p\t\x01tab\x1f", {"p", "tab"}},
        {"p \"unterminated arg", {"p", "unterminated arg"}},
        {"", {}},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(process::splitCommandLine(tc.line), tc.words) << tc.line;
}

TEST_F(ProcessTest, ChildReceivesTheExactSplitAndShowCommand)
{
    // Covers a quoted program path, a quoted backslash that must not escape its quote, quotes
    // inside a word and an empty last argument.
    const std::string line = "\"" + m_echo.string()
        + "\" plain \"with blanks\" \"C:\\Games\\Brikx\\\" tail\\ a\"b\"c \"\"";
    // Waiting ensures that the helper has ended before its file is read.
    ASSERT_EQ(process::start(line, ShowCommand::Maximized, true), 0);
    const std::vector<std::string> expected = {"show=3", "plain", "with blanks", "C:\\Games\\Brikx\\", "tail\\", "abc", ""};
    EXPECT_EQ(readEcho(m_out), expected);
}

TEST_F(ProcessTest, FindsProgramsInTheCurrentAndWindowsFolders)
{
    fs::create_directories(m_prefix.hostC("Games"));
    fs::copy_file(m_echo, m_prefix.hostC("Games/Helper.exe"));
    fs::copy_file(m_echo, m_prefix.hostC("Windows/Purger.exe"));
    fs::current_path(m_prefix.hostC("Games"));

    // Without an extension, "helper" becomes "helper.exe" and must match Helper.exe in the current
    // folder despite the letter case.
    ASSERT_EQ(process::start("helper one", ShowCommand::Minimized, true), 0);
    EXPECT_EQ(readEcho(m_out), (std::vector<std::string>{"show=2", "one"}));

    // Purger.exe lies in the Windows folder and not in the current one, so the search has to go on
    // to there.
    ASSERT_EQ(process::start("PURGER.EXE two", ShowCommand::Normal, true), 0);
    EXPECT_EQ(readEcho(m_out), (std::vector<std::string>{"show=1", "two"}));

    ASSERT_EQ(process::start("C:\\games\\HELPER.exe three", ShowCommand::Normal, true), 0);
    EXPECT_EQ(readEcho(m_out), (std::vector<std::string>{"show=1", "three"}));
}

TEST_F(ProcessTest, FailuresGiveSystemErrorCodes)
{
    // This file lacks execute permission, so the spawn fails with EACCES, code 5. The next one is
    // executable but has no known program format, which gives ENOEXEC, code 11.
    std::ofstream(m_prefix.hostC("noexec.exe")) << "data";
    std::ofstream(m_prefix.hostC("garbage.exe")) << "this is not a program\n";
    fs::permissions(m_prefix.hostC("garbage.exe"), fs::perms::owner_all);

    const std::pair<const char*, int> cases[] = {
        {"NoSuchProgram.exe", 2},
        {"C:\\missing\\folder\\prog.exe", 3},
        {"C:\\noexec.exe", 5},
        {"C:\\garbage.exe", 11},
        {"bad|name.exe", 123},
        {"", 2},
    };
    for (const auto& [line, code] : cases)
        EXPECT_EQ(process::start(line, ShowCommand::Normal, true), code) << line;
}

TEST_F(ProcessTest, StartWithoutWaitReturnsAtOnceAndTheChildRuns)
{
    setenv("ARGECHO_EXIT", "0", 1);
    ASSERT_EQ(process::start("\"" + m_echo.string() + "\" later", ShowCommand::Normal, false), 0);
    // Polls for up to 500 times 10 ms, about 5 seconds, until both the show entry and the one
    // argument are there.
    for (int i = 0; i < 500 && readEcho(m_out).size() < 2; ++i)
        usleep(10'000);
    EXPECT_EQ(readEcho(m_out), (std::vector<std::string>{"show=1", "later"}));
}

TEST(StartupShowCommand, IsHandedOverOnce)
{
    setenv("BRIKX_SHOW", "2", 1);
    EXPECT_EQ(process::takeStartupShowCommand(), ShowCommand::Minimized);
    // The first call removed the variable, so nothing is left to take.
    EXPECT_EQ(process::takeStartupShowCommand(), std::nullopt);
}

TEST(StartupShowCommand, TakesTheCommandsALinkCanHoldAndNothingElse)
{
    // A link's minimised command reaches the program unchanged, as brikxstart hands it on.
    const struct {
        const char* text;
        std::optional<ShowCommand> show;
    } cases[] = {
        {"7", ShowCommand::MinNoActive}, {"3", ShowCommand::Maximized}, {"0", ShowCommand::Hide},
        {"5", std::nullopt},             {"-1", std::nullopt},          {"70", std::nullopt},
    };
    // Both 5 and 70 are plain numbers, yet must be refused: being numeric is not enough, the value
    // has to pass isShowCommand().
    for (const auto& c : cases) {
        setenv("BRIKX_SHOW", c.text, 1);
        EXPECT_EQ(process::takeStartupShowCommand(), c.show) << c.text;
    }
}
