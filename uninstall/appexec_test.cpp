/*
 * Checks TAppExec in two layers: the setters and commandLine(), which need no program, and
 * Execute(), which starts a real helper from a temporary drive. The fixture installs that helper
 * as C:\Tools\Echo.exe and names an output file in ARGECHO_OUT; the helper writes its show command
 * and arguments there and received() reads them back. A test that reads them sets Wait first, so
 * that the helper has ended by then. ErrNo() starts at -1 and changes when a start fails or a
 * waited-for program ends.
 */
#include "uninstall/appexec.h"

#include "platform/prefix.h"
#include "platform/testprefix.h"
#include "platform/winpath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using namespace brikx;

namespace {

// The launcher changes the whole process's current directory: each test gets it back.
class AppExecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefix::ensure();
        m_out = m_prefix.root() / "argecho.out";
        setenv("ARGECHO_OUT", m_out.c_str(), 1);
        // The helper that reports what it received, installed as a program of the machine.
        fs::create_directories(m_prefix.hostC("Tools"));
        // BRIKX_ARGECHO must hold the path of the built helper when the tests run; copy_file
        // throws when no such file exists.
        fs::copy_file(std::getenv("BRIKX_ARGECHO"), m_prefix.hostC("Tools/Echo.exe"));
    }
    void TearDown() override
    {
        fs::current_path(m_savedDirectory);
        unsetenv("ARGECHO_OUT");
    }

    // What the helper received: its show command, then its arguments.
    std::vector<std::string> received() const
    {
        std::ifstream in(m_out, std::ios::binary);
        std::vector<std::string> words;
        std::string word;
        // Each word ends in a NUL, so blanks and empty arguments come back unchanged; a file that
        // was never written gives an empty list.
        while (std::getline(in, word, '\0'))
            words.push_back(word);
        return words;
    }

    // Declared before m_prefix and so initialised first: it holds the directory from before the
    // temporary drive was set up.
    fs::path m_savedDirectory = fs::current_path();
    test::TempPrefix m_prefix;
    fs::path m_out;
};

}  // namespace

TEST(AppExec, StartsWithTheDesignDefaults)
{
    TAppExec exec;
    EXPECT_TRUE(exec.ChangeDir());
    EXPECT_EQ(exec.ErrNo(), -1);
    EXPECT_EQ(exec.ExeName(), "");
    EXPECT_TRUE(exec.ExeParams().empty());
    EXPECT_EQ(exec.ExePath(), "");
    EXPECT_FALSE(exec.Wait());
    EXPECT_EQ(exec.WindowState(), FormState::Normal);
    EXPECT_EQ(exec.showCommand(), ShowCommand::Normal);
}

TEST(AppExec, ExePathDropsOneTrailingBackslashExceptFromRoots)
{
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Windows\\", "C:\\Windows"},
        {"C:\\Windows", "C:\\Windows"},
        {"C:\\a\\\\", "C:\\a\\"},  // one backslash only
        {"C:\\", "C:\\"},          // a drive root keeps its backslash
        {"\\", "\\"},
        {"C:", "C:"},
        {"AB\\", "AB"},            // three characters, but no drive root
        {"", ""},
    };
    for (const auto& [given, stored] : cases) {
        TAppExec exec;
        // A different path first, so that the empty case shows an empty string replacing a path
        // and not just the default.
        exec.SetExePath("X:\\other");
        exec.SetExePath(given);
        EXPECT_EQ(exec.ExePath(), stored) << given;
    }
}

TEST(AppExec, WindowStateSetsTheShowCommand)
{
    const std::pair<FormState, ShowCommand> cases[] = {
        {FormState::Minimized, ShowCommand::Minimized},
        {FormState::Maximized, ShowCommand::Maximized},
        {FormState::Normal, ShowCommand::Normal},
    };
    // One object serves all the states, so Normal at the end has to undo Maximized and cannot pass
    // on the default.
    TAppExec exec;
    for (const auto& [state, show] : cases) {
        exec.SetWindowState(state);
        EXPECT_EQ(exec.WindowState(), state);
        EXPECT_EQ(exec.showCommand(), show);
    }
}

TEST(AppExec, CommandLineJoinsNameAndParametersWithBlanksAndKeepsThemWhole)
{
    TAppExec exec;
    exec.SetExeName("Purger.exe");
    exec.ExeParams().push_back("\"C:\\My Games\\Brikx\\Uninstall.exe\"");
    EXPECT_EQ(exec.commandLine(), "Purger.exe \"C:\\My Games\\Brikx\\Uninstall.exe\"");

    exec.SetExeParams({"a b", "", "c\\"});  // nothing quoted or escaped
    EXPECT_EQ(exec.commandLine(), "Purger.exe a b  c\\");

    // No length limit: a long install path reaches the purger whole.
    exec.SetExeParams({std::string(289, 'x')});
    EXPECT_EQ(exec.commandLine(), "Purger.exe " + std::string(289, 'x'));
    // The two-byte letter takes bytes 255 and 256: a cut at 255 would split it and lose "more".
    exec.SetExeName(std::string(254, 'n') + "\xC3\xA9" "more");
    exec.SetExeParams({});
    EXPECT_EQ(exec.commandLine(), std::string(254, 'n') + "\xC3\xA9" "more");
}

TEST_F(AppExecTest, StartsTheProgramInExePathWithItsParametersAndShowCommand)
{
    TAppExec exec;
    exec.SetExeName("Echo.exe");  // found through the current directory
    exec.SetExePath("C:\\Tools\\");
    exec.SetExeParams({"\"C:\\My Games\\Brikx\\Uninstall.exe\"", "second"});
    exec.SetWindowState(FormState::Minimized);
    exec.SetWait(true);
    exec.Execute();
    EXPECT_EQ(exec.ErrNo(), 0);
    EXPECT_EQ(winpath::currentDirectory(), "C:\\Tools");
    // The quotes only hold the path together on the command line and are gone on arrival; show=2
    // is Minimized, where the default Normal arrives as show=1.
    EXPECT_EQ(received(), (std::vector<std::string>{"show=2", "C:\\My Games\\Brikx\\Uninstall.exe", "second"}));
}

TEST_F(AppExecTest, LongCommandLinesReachTheProgramWhole)
{
    // Lengths around the old platform's cut at 255 characters, and a quoted path as the
    // uninstaller hands the purger one from a 240-character install folder.
    const std::string longFolder = "C:\\" + std::string(237, 'f');
    // The second case makes 17 + 1 + 238 = 256 characters, the first length past the cut. In the
    // third, 17 + 1 + 28 + 1 + 300 + 1 + 4 = 352 characters, the cut would fall among the b's. The
    // quoted path alone has 240 + 14 + 2 = 256 characters, 274 with the name and the blank.
    const struct Case {
        std::vector<std::string> params;
        std::vector<std::string> received;
    } cases[] = {
        {{std::string(237, 'a')}, {std::string(237, 'a')}},  // 17 + 1 + 237 = 255 characters
        {{std::string(238, 'a')}, {std::string(238, 'a')}},
        {{std::string(28, 'a'), std::string(300, 'b'), "last"}, {std::string(28, 'a'), std::string(300, 'b'), "last"}},
        {{"\"" + longFolder + "\\Uninstall.exe\""}, {longFolder + "\\Uninstall.exe"}},
    };
    for (const Case& c : cases) {
        TAppExec exec;
        exec.SetExeName("C:\\Tools\\Echo.exe");  // 17 characters
        exec.SetExeParams(c.params);
        exec.SetWait(true);
        exec.Execute();
        std::vector<std::string> expected = {"show=1"};
        expected.insert(expected.end(), c.received.begin(), c.received.end());
        EXPECT_EQ(received(), expected) << exec.commandLine().size() << " characters";
    }
}

TEST_F(AppExecTest, ChangeDirWithAnEmptyPathLeavesTheDirectoryAndStarts)
{
    winpath::setCurrentDirectory("C:\\Windows");
    TAppExec exec;
    exec.SetExeName("C:\\Tools\\Echo.exe");
    exec.SetWait(true);
    exec.Execute();
    EXPECT_EQ(winpath::currentDirectory(), "C:\\Windows");
    EXPECT_EQ(received(), std::vector<std::string>{"show=1"});
}

// Without Wait no result is collected, so -1 can also mean a program that did start. The helper's
// output is not read here because it may still be running.
TEST_F(AppExecTest, WithoutWaitReturnsAtOnceAndLeavesErrNo)
{
    TAppExec exec;
    exec.SetExeName("C:\\Tools\\Echo.exe");
    exec.Execute();
    EXPECT_EQ(exec.ErrNo(), -1);
}

// The directory is changed before the start: the program named here exists, so the missing folder
// alone has to stop Execute().
TEST_F(AppExecTest, AMissingDirectoryRaisesChDirWithItsOwnTextAndStartsNothing)
{
    TAppExec exec;
    exec.SetExeName("C:\\Tools\\Echo.exe");
    exec.SetExePath("C:\\Nowhere");
    try {
        exec.Execute();
        FAIL() << "started although the directory is missing";
    } catch (const EAppExecChDir& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_EQ(exec.ErrNo(), -1);
    EXPECT_FALSE(fs::exists(m_out));
}

// C:\Tools exists, so the directory change succeeds and the failure is the start's own. The
// exception carries the text in UTF-8, ErrorText() the same text with one byte for the accented
// letter.
TEST_F(AppExecTest, AMissingProgramRaisesWinExecWithTheFrenchText)
{
    TAppExec exec;
    exec.SetExeName("Purger.exe");
    exec.SetExePath("C:\\Tools");
    try {
        exec.Execute();
        FAIL() << "a missing program started";
    } catch (const EAppExecWinExec& e) {
        EXPECT_STREQ(e.what(), "Fichier non trouv\u00e9");
    }
    EXPECT_EQ(exec.ErrNo(), 2);
    EXPECT_EQ(exec.ErrorText(), "Fichier non trouv\xE9");  // kept in the 8-bit set
    // Each call builds and starts anew: the program is there now.
    fs::copy_file(m_prefix.hostC("Tools/Echo.exe"), m_prefix.hostC("Tools/Purger.exe"));
    // Waiting makes Execute() store the outcome, which replaces the 2 of the failed start.
    exec.SetWait(true);
    exec.Execute();
    EXPECT_EQ(exec.ErrNo(), 0);
}

TEST_F(AppExecTest, ErrorTextGivesTheTableRowOrNamesANumberFrom32Up)
{
    // Numbers reached through failed starts: 3 (a folder missing), 11 (not a program), 123 (a
    // name Windows cannot hold), which the table's numbering cannot describe.
    std::ofstream(m_prefix.hostC("Tools/Text.exe"), std::ios::binary) << "not a program";
    // Made executable, so that the start is refused for the file's content and not for a missing
    // permission.
    fs::permissions(m_prefix.hostC("Tools/Text.exe"), fs::perms::owner_all);
    // A literal is split after \xE9 where a letter such as c follows, which would otherwise be
    // read as another hex digit of the escape.
    const std::pair<std::string, std::string> starts[] = {
        {"C:\\Missing\\Echo.exe", "Chemin non trouv\xE9"},
        {"C:\\Tools\\Text.exe", "Ex\xE9" "cutable invalide, application non Windows, ou erreur dans l'image du fichier .EXE"},
        {"C:\\Tools\\a?b.exe", "Erreur syst\xE8me 123"},
    };
    for (const auto& [program, text] : starts) {
        TAppExec exec;
        exec.SetExeName(program);
        EXPECT_THROW(exec.Execute(), EAppExecWinExec) << program;
        EXPECT_EQ(exec.ErrorText(), text) << program;
    }

    // Before any start: -1 has its own row.
    EXPECT_EQ(TAppExec().ErrorText(), "Pas d'ex\xE9" "cution");
    EXPECT_EQ(TAppExec().errorMessage(), "Pas d'ex\u00e9" "cution");
}
