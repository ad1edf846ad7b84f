/*
 * Saves and deletes shell links in a test prefix and looks at the desktop entries that come and go
 * with them. Most tests reach the menu indirectly, through ShellLink::save and the two delete
 * calls, so they also cover the way the link layer calls into it. entryFile and execArgument are
 * called directly too, mostly to work out the paths and Exec text to expect. Results are read back
 * from disk in stored form, escapes included.
 */
#include "platform/desktopmenu.h"

#include "platform/files.h"
#include "platform/prefix.h"
#include "platform/shelllink.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace brikx;

namespace {

// gtest builds a new fixture for each test, and m_prefix is constructed before SetUp runs, so the
// prefix exists by the time hostC() is used.
class DesktopMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefix::ensure();
        // One folder for the linked program, one below Programs whose links are mirrored, and one
        // outside it whose links are not.
        fs::create_directories(m_prefix.hostC("Games/Brikx"));
        fs::create_directories(m_prefix.hostC("Windows/Start Menu/Programs/Orvel"));
        fs::create_directories(m_prefix.hostC("Links"));
    }

    // SetUp leaves this folder uncreated: one test expects it to be absent, and another puts a
    // plain file in its place.
    fs::path applications() const { return m_prefix.dataHome() / "applications"; }

    static ShellLink gameLink(const std::string& program = "C:\\Games\\Brikx\\Brikxgame.exe")
    {
        ShellLink link;
        link.setPath(program);
        link.setWorkingDirectory("C:\\Games\\Brikx\\");
        link.setShowCommand(ShowCommand::Maximized);
        return link;
    }

    static std::string read(const fs::path& file)
    {
        // A file that cannot be opened reads as an empty string, so value() then reports
        // "<missing>".
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The value of KEY in the entry FILE, as stored (escapes kept).
    static std::string value(const fs::path& file, const std::string& key)
    {
        std::istringstream lines(read(file));
        // The key must stand at the start of the line and be followed by "=", so asking for "Name"
        // does not match a longer key that merely contains it. The first match wins.
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(key + "=", 0) == 0)
                return line.substr(key.size() + 1);
        // Keeps an absent key apart from one that is present with an empty value.
        return "<missing>";
    }

    test::TempPrefix m_prefix;
};

}  // namespace

TEST_F(DesktopMenuTest, EveryLinkBelowProgramsGetsAnEntryThatTheLinksDeletionRemoves)
{
    const struct {
        const char* link;
        const char* entry;
        const char* name;
    } cases[] = {
        {"C:\\Windows\\Start Menu\\Programs\\Orvel\\Brikx.lnk", "brikx-Orvel-Brikx.desktop", "Brikx"},
        {"C:\\Windows\\Start Menu\\Programs\\Orvel\\Uninstall Brikx.lnk", "brikx-Orvel-Uninstall_Brikx.desktop",
         "Uninstall Brikx"},
        {"c:\\windows\\start menu\\programs\\Top.LNK", "brikx-Top.desktop", "Top"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // Saving the link is what writes the entry; the test makes no call to the menu itself. The
        // last case shows that neither the folders' case nor that of ".LNK" matters.
        gameLink().save(c.link);
        const fs::path entry = applications() / c.entry;
        ASSERT_TRUE(fs::exists(entry));
        EXPECT_EQ(value(entry, "Type"), "Application");
        EXPECT_EQ(value(entry, "Name"), c.name);
        EXPECT_TRUE(tryDeleteFile(c.link));
        EXPECT_FALSE(fs::exists(entry));
    }
    // is_empty throws for a folder that does not exist, so this also needs the applications folder
    // to outlast its last entry.
    EXPECT_TRUE(fs::is_empty(applications())) << "no partial entry stays";
}

TEST_F(DesktopMenuTest, DeletionFindsTheEntryWhateverTheCaseAndThroughEitherDeleteCall)
{
    gameLink().save("C:\\Windows\\Start Menu\\Programs\\Orvel\\Brikx.lnk");
    // The entry was named from "Orvel" and "Brikx" as saved, so the deletion has to arrive at that
    // spelling from a path written in another case.
    deleteFile("c:\\WINDOWS\\start menu\\PROGRAMS\\orvel\\brikx.lnk");
    EXPECT_FALSE(fs::exists(applications() / "brikx-Orvel-Brikx.desktop"));

    gameLink().save("C:\\Windows\\Start Menu\\Programs\\Orvel\\Brikx.lnk");
    // The same link again, now given as a host path and through the other delete call.
    EXPECT_TRUE(tryDeleteFile(m_prefix.hostC("Windows/Start Menu/Programs/Orvel/Brikx.lnk").string()));
    EXPECT_FALSE(fs::exists(applications() / "brikx-Orvel-Brikx.desktop"));
}

TEST_F(DesktopMenuTest, LinksElsewhereAndOtherFilesLeaveTheMenuAlone)
{
    gameLink().save("C:\\Links\\Brikx.lnk");
    { File f = File::create("C:\\Windows\\Start Menu\\Programs\\Orvel\\readme.txt"); }
    // Checks the folder and not just an entry: neither the link outside Programs nor the text file
    // may cause it to be created.
    EXPECT_FALSE(fs::exists(applications()));
    EXPECT_TRUE(desktopmenu::entryFile("C:\\Windows\\Start Menu\\Programs\\Orvel\\readme.txt").empty());
    // The path starts with the Programs folder as text, but ".." leads back out of it to the Start
    // Menu folder.
    EXPECT_TRUE(desktopmenu::entryFile("C:\\Windows\\Start Menu\\Programs\\..\\Brikx.lnk").empty());

    // An entry the user made themselves with the same name as no link keeps living.
    fs::create_directories(applications());
    // This is the name the link in C:\Links would get if links outside Programs were mirrored, so
    // a deletion that went by name alone would remove it.
    std::ofstream(applications() / "brikx-Links-Brikx.desktop") << "[Desktop Entry]\n";
    EXPECT_TRUE(tryDeleteFile("C:\\Links\\Brikx.lnk"));
    EXPECT_TRUE(fs::exists(applications() / "brikx-Links-Brikx.desktop"));
}

TEST_F(DesktopMenuTest, TheEntryStartsTheLinkInThisPrefixWithTheProgramsIcon)
{
    const std::string link = "C:\\Windows\\Start Menu\\Programs\\Orvel\\Brikx.lnk";
    const fs::path entry = applications() / "brikx-Orvel-Brikx.desktop";
    const fs::path linkHost = m_prefix.hostC("Windows/Start Menu/Programs/Orvel/Brikx.lnk");

    gameLink().save(link);
    EXPECT_EQ(value(entry, "Icon"), "application-x-executable") << "no picture beside the program";
    const std::string exec = value(entry, "Exec");
    // The program is the bare name brikxstart here because the prefix has no copy of it in its
    // Windows folder; the last test covers that case.
    EXPECT_EQ(exec, "env " + desktopmenu::execArgument("BRIKX_PREFIX=" + m_prefix.root().string()) + " "
                        + desktopmenu::execArgument("brikxstart") + " " + desktopmenu::execArgument(linkHost.string()));

    // The picture is looked for when the link is saved, so the entry changes with the second save.
    // Three letters of text are enough, since the file's contents are not examined.
    std::ofstream(m_prefix.hostC("Games/Brikx/Brikxgame.png")) << "png";
    gameLink().save(link);
    EXPECT_EQ(value(entry, "Icon"), m_prefix.hostC("Games/Brikx/Brikxgame.png").string());
}

// Two layers of escaping are applied in turn. For a"b the quoting gives a\"b, and the string
// escape then doubles the backslash to a\\"b. A single backslash becomes two and then four. The
// percent sign is doubled instead, and even a plain argument gets its quotes.
TEST(DesktopMenuExec, ArgumentsAreQuotedAndEscapedForTheExecKey)
{
    const struct {
        const char* argument;
        const char* stored;  // as it stands in the entry file
    } cases[] = {
        {"/usr/bin/brikxstart", R"("/usr/bin/brikxstart")"},
        {"/p/Start Menu/Orvel/Uninstall Brikx.lnk", R"("/p/Start Menu/Orvel/Uninstall Brikx.lnk")"},
        {R"(a"b)", R"("a\\"b")"},
        {R"(a\b)", R"("a\\\\b")"},
        {"$HOME`x`", R"("\\$HOME\\`x\\`")"},
        {"100%", R"("100%%")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopmenu::execArgument(c.argument), c.stored) << c.argument;
}

namespace {

// What desktop-file-validate says about FILE; empty when it takes the entry.
std::string validatorComplaint(const fs::path& file)
{
    // The exit status is added to the output, so a failure without a message still counts as a
    // complaint, and so does a warning from a run that exits with 0.
    const std::string command = "desktop-file-validate '" + file.string() + "' 2>&1; echo \"exit $?\"";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    if (pipe)
        pclose(pipe);
    return output == "exit 0\n" ? std::string() : output;
}

// What the program said on standard error while ACTION ran.
std::string standardErrorOf(const std::function<void()>& action)
{
    ::testing::internal::CaptureStderr();
    action();
    return ::testing::internal::GetCapturedStderr();
}

}  // namespace

// Names map one-to-one onto entry files, so that deleting one link never takes another's
// entry; a name too long for a file still gets one; odd bytes and control characters never
// reach the entry raw, and every entry passes desktop-file-validate.
TEST_F(DesktopMenuTest, EveryLinkNameGetsAnEntryOfItsOwnThatTheValidatorTakes)
{
    const fs::path programs = m_prefix.hostC("Windows/Start Menu/Programs/Orvel");
    // The blank takes "_" and the folder separator takes "-", so those two characters have to be
    // written as ".5F" and ".2D" to keep "x y" and "x_y" apart. The last name is one byte too
    // long: "brikx-Orvel-" is 12 bytes, the name 236 and ".desktop" 8, which makes 256 against a
    // limit of 255, while the link itself still fits with 240.
    const struct {
        std::string name;  // the link's file name without ".lnk", as the host holds it
        std::string entry;  // empty: shortened, checked by length
        std::string shown;  // the Name value
    } cases[] = {
        {"Brikx", "brikx-Orvel-Brikx.desktop", "Brikx"},
        {"Uninstall Brikx", "brikx-Orvel-Uninstall_Brikx.desktop", "Uninstall Brikx"},
        {"x y", "brikx-Orvel-x_y.desktop", "x y"},
        {"x_y", "brikx-Orvel-x.5Fy.desktop", "x_y"},
        {"x+y", "brikx-Orvel-x.2By.desktop", "x+y"},
        {"x-y", "brikx-Orvel-x.2Dy.desktop", "x-y"},
        {"a\xff" "b", "brikx-Orvel-a.FFb.desktop", "a\xEF\xBF\xBD" "b"},
        {"tab\there", "brikx-Orvel-tab.09here.desktop", "tab\xEF\xBF\xBDhere"},
        {"esc\x1b[31m", "brikx-Orvel-esc.1B.5B31m.desktop", "esc\xEF\xBF\xBD[31m"},
        {"caf\xc3\xa9 \"$HOME\" `x` 100%", "", "caf\xc3\xa9 \"$HOME\" `x` 100%"},
        {std::string(236, 'a'), "", std::string(236, 'a')},
    };
    std::set<fs::path> entries;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = programs / (c.name + ".lnk");
        std::string said = standardErrorOf([&] { gameLink().save(link.string()); });
        // linkSaved does not throw when it fails but reports on standard error, so silence is part
        // of the proof that it worked.
        EXPECT_EQ(said, "");
        const fs::path entry = desktopmenu::entryFile(link.string());
        if (!c.entry.empty()) {
            EXPECT_EQ(entry.filename(), c.entry);
        }
        EXPECT_LE(entry.filename().string().size(), 255u);
        ASSERT_TRUE(fs::exists(entry)) << entry;
        // insert() reports false when an earlier link already led to the same file.
        EXPECT_TRUE(entries.insert(entry).second) << "shared with another link: " << entry;
        EXPECT_EQ(value(entry, "Name"), c.shown);
        EXPECT_EQ(validatorComplaint(entry), "");
    }
    // The long name was cut to fit, and each link's deletion takes its own entry only.
    for (const auto& c : cases) {
        const fs::path link = programs / (c.name + ".lnk");
        const fs::path entry = desktopmenu::entryFile(link.string());
        EXPECT_TRUE(tryDeleteFile(link.string())) << c.name;
        EXPECT_FALSE(fs::exists(entry)) << c.name;
        // Taken out of the set so that the loop below looks just at entries whose links still
        // exist.
        entries.erase(entry);
        for (const fs::path& other : entries)
            EXPECT_TRUE(fs::exists(other)) << "deleting " << c.name << " took " << other;
    }
    EXPECT_TRUE(fs::is_empty(applications()));
}

// A link whose name is not UTF-8 text is handed to brikxstart percent-encoded.
TEST_F(DesktopMenuTest, ALinkNameThatIsNotTextReachesBrikxstartEncoded)
{
    const fs::path link = m_prefix.hostC("Windows/Start Menu/Programs/Orvel/a\xff%b.lnk");
    gameLink().save(link.string());
    const fs::path entry = desktopmenu::entryFile(link.string());
    std::string encoded = link.string();
    // The percent sign is encoded as well, or it could not be told from the start of an encoded
    // byte. execArgument then doubles both signs, so the file holds "%%FF%%25".
    encoded.replace(encoded.find("\xff%"), 2, "%FF%25");
    EXPECT_EQ(value(entry, "Exec"), "env " + desktopmenu::execArgument("BRIKX_PREFIX=" + m_prefix.root().string()) + " "
                                        + desktopmenu::execArgument("brikxstart") + " " + desktopmenu::execArgument("--encoded")
                                        + " " + desktopmenu::execArgument(encoded));
}

// The entry is written aside under a fresh name: a link planted where the aside file used to
// go ("ENTRY.part") is left alone, and so is the file it points to.
TEST_F(DesktopMenuTest, APlantedLinkIsNeverWrittenThrough)
{
    const fs::path victim = m_prefix.root() / "victim.txt";
    std::ofstream(victim) << "mine";
    fs::create_directories(applications());
    const fs::path planted = applications() / "brikx-Orvel-Brikx.desktop.part";
    fs::create_symlink(victim, planted);

    gameLink().save("C:\\Windows\\Start Menu\\Programs\\Orvel\\Brikx.lnk");
    EXPECT_EQ(read(victim), "mine");
    // symlink_status looks at the link itself; status would follow it and describe victim.txt.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(planted)));
    EXPECT_EQ(value(applications() / "brikx-Orvel-Brikx.desktop", "Name"), "Brikx");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& item : fs::directory_iterator(applications()))
        ++files;
    EXPECT_EQ(files, 2u) << "the entry and the planted link; no aside file stays";
}

// An entry that cannot be written is named, with the reason, in the program's log.
TEST_F(DesktopMenuTest, AnEntryThatCannotBeWrittenIsNamedOnStandardError)
{
    // With a plain file at this path the folder cannot be created, so writing the entry must fail.
    // The save must still return normally, since an exception would fail the test.
    std::ofstream(applications()) << "a file where the entries' folder belongs";
    const std::string said =
        standardErrorOf([] { gameLink().save("C:\\Windows\\Start Menu\\Programs\\Orvel\\Brikx.lnk"); });
    // The message is checked in two pieces because the link's full path stands between them, in a
    // form this test does not fix.
    EXPECT_NE(said.find("no desktop menu entry for the link "), std::string::npos) << said;
    EXPECT_NE(said.find("Brikx.lnk: cannot create a file in " + applications().string()), std::string::npos) << said;
}

TEST_F(DesktopMenuTest, EntriesRunTheInstallersCopyOfBrikxstartWhichOutlivesTheDistribution)
{
    const std::string link = "C:\\Windows\\Start Menu\\Programs\\Orvel\\Brikx.lnk";
    const fs::path entry = applications() / "brikx-Orvel-Brikx.desktop";
    const fs::path copy = m_prefix.hostC("Windows/brikxstart");
    const std::string linkArgument = desktopmenu::execArgument(m_prefix.hostC("Windows/Start Menu/Programs/Orvel/Brikx.lnk").string());

    // Not runnable: not taken.
    std::ofstream(copy) << "#!/bin/sh\n";
    gameLink().save(link);
    EXPECT_EQ(value(entry, "Exec").find(desktopmenu::execArgument(copy.string())), std::string::npos);

    // The execute permission is the one thing that changes between the two saves. The choice is
    // made at each save, so an existing entry takes up the copy when its link is saved again.
    fs::permissions(copy, fs::perms::owner_all);
    gameLink().save(link);
    EXPECT_EQ(value(entry, "Exec"), "env " + desktopmenu::execArgument("BRIKX_PREFIX=" + m_prefix.root().string()) + " "
                                        + desktopmenu::execArgument(copy.string()) + " " + linkArgument);
}
