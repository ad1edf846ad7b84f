#include "platform/desktopmenu.h"

#include "platform/files.h"
#include "platform/prefix.h"
#include "platform/shelllink.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace brikx;

namespace {

class DesktopMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefix::ensure();
        fs::create_directories(m_prefix.hostC("Games/Brikx"));
        fs::create_directories(m_prefix.hostC("Windows/Start Menu/Programs/Orvel"));
        fs::create_directories(m_prefix.hostC("Links"));
    }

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
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The value of KEY in the entry FILE, as stored (escapes kept).
    static std::string value(const fs::path& file, const std::string& key)
    {
        std::istringstream lines(read(file));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(key + "=", 0) == 0)
                return line.substr(key.size() + 1);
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
        gameLink().save(c.link);
        const fs::path entry = applications() / c.entry;
        ASSERT_TRUE(fs::exists(entry));
        EXPECT_EQ(value(entry, "Type"), "Application");
        EXPECT_EQ(value(entry, "Name"), c.name);
        EXPECT_TRUE(tryDeleteFile(c.link));
        EXPECT_FALSE(fs::exists(entry));
    }
    EXPECT_TRUE(fs::is_empty(applications())) << "no partial entry stays";
}

TEST_F(DesktopMenuTest, DeletionFindsTheEntryWhateverTheCaseAndThroughEitherDeleteCall)
{
    gameLink().save("C:\\Windows\\Start Menu\\Programs\\Orvel\\Brikx.lnk");
    deleteFile("c:\\WINDOWS\\start menu\\PROGRAMS\\orvel\\brikx.lnk");
    EXPECT_FALSE(fs::exists(applications() / "brikx-Orvel-Brikx.desktop"));

    gameLink().save("C:\\Windows\\Start Menu\\Programs\\Orvel\\Brikx.lnk");
    EXPECT_TRUE(tryDeleteFile(m_prefix.hostC("Windows/Start Menu/Programs/Orvel/Brikx.lnk").string()));
    EXPECT_FALSE(fs::exists(applications() / "brikx-Orvel-Brikx.desktop"));
}

TEST_F(DesktopMenuTest, LinksElsewhereAndOtherFilesLeaveTheMenuAlone)
{
    gameLink().save("C:\\Links\\Brikx.lnk");
    { File f = File::create("C:\\Windows\\Start Menu\\Programs\\Orvel\\readme.txt"); }
    EXPECT_FALSE(fs::exists(applications()));
    EXPECT_TRUE(desktopmenu::entryFile("C:\\Windows\\Start Menu\\Programs\\Orvel\\readme.txt").empty());
    EXPECT_TRUE(desktopmenu::entryFile("C:\\Windows\\Start Menu\\Programs\\..\\Brikx.lnk").empty());

    // An entry the user made themselves with the same name as no link keeps living.
    fs::create_directories(applications());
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
    EXPECT_EQ(exec, "env " + desktopmenu::execArgument("BRIKX_PREFIX=" + m_prefix.root().string()) + " "
                        + desktopmenu::execArgument("brikxstart") + " " + desktopmenu::execArgument(linkHost.string()));

    std::ofstream(m_prefix.hostC("Games/Brikx/Brikxgame.png")) << "png";
    gameLink().save(link);
    EXPECT_EQ(value(entry, "Icon"), m_prefix.hostC("Games/Brikx/Brikxgame.png").string());
}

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

    fs::permissions(copy, fs::perms::owner_all);
    gameLink().save(link);
    EXPECT_EQ(value(entry, "Exec"), "env " + desktopmenu::execArgument("BRIKX_PREFIX=" + m_prefix.root().string()) + " "
                                        + desktopmenu::execArgument(copy.string()) + " " + linkArgument);
}
