// The installation through the installer window: the settings key, the uninstall entry, the
// program group with its two links and the unpacked files, for several targets, over an
// earlier installation, and the error box and the window's state when a step fails.
#include "installer/installer_testsupport.h"

#include "installer/registration.h"

#include <QLabel>
#include <QLineEdit>

#include <sys/stat.h>

namespace brikx::test {
namespace {

namespace fs = std::filesystem;

// The directories the installation runs for: made by the test where the target is below C:,
// then typed and installed through the window.
TEST_F(InstallerTest, RegistersUnpacksAndLinksForEachKindOfTarget)
{
    const struct {
        const char* target;      // as typed
        const char* made;        // host folder below drive C: to make first
        const char* drive;
        const char* directory;
        const char* hostFolder;  // where the files land, below drive C:
    } cases[] = {
        {"C:\\Brikx", "Brikx", "C:", "\\Brikx", "Brikx"},
        {"C:\\", "", "C:", "", ""},
        {"\\Brikx", "Brikx", "", "\\Brikx", "Brikx"},  // no colon: the current drive's root
        {"C:\\Program Files\\Brikx Game\\", "Program Files/Brikx Game", "C:", "\\Program Files\\Brikx Game",
         "Program Files/Brikx Game"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        fs::create_directories(hostC(c.made));
        window->Show();
        window->chooseDirectoryButton->click();
        typeTargetAndEnter(c.target);
        ASSERT_TRUE(boxTexts().empty()) << boxTexts().front();
        const std::string target = window->targetDir;

        EXPECT_EQ(setting("drive"), c.drive);
        EXPECT_EQ(setting("directory"), c.directory);
        const std::pair<const char*, const char*> defaults[] = {
            {"com", "1"}, {"irq", "0"}, {"baud", "2"}, {"tone", "on"}, {"music", "on"}, {"sound", "on"},
            {"joystick", "on"}, {"init", "ATZ"}, {"bloc", "0"}, {"setnumber", "4"},
        };
        for (const auto& [name, value] : defaults)
            EXPECT_EQ(setting(name), value) << name;
        EXPECT_EQ(setting("track"), std::string(c.drive) + c.directory + "\\midi\\orvel1.mid");

        EXPECT_EQ(registryText(RootKey::LocalMachine, names::kUninstallKey, "DisplayName"), "Brikx");
        EXPECT_EQ(registryText(RootKey::LocalMachine, names::kUninstallKey, "UninstallString"),
                  target + "\\Uninstall.exe");

        expectPackageIn(hostC(c.hostFolder));
        const std::string group = std::string(kProgramsFolder) + "\\Orvel\\";
        expectLink(group + "Brikx.lnk", target + "\\Brikxgame.exe", target + "\\");
        expectLink(group + "Uninstall Brikx.lnk", target + "\\Uninstall.exe", target + "\\");
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(backdrop->completionLabel->isVisible());
    }
}

TEST_F(InstallerTest, SecondInstallationResetsTheSettingsAndKeepsTwoLinks)
{
    window->chooseDirectoryButton->click();
    window->startButton->click();
    window->yesButton->click();
    ASSERT_TRUE(boxTexts().empty());
    {
        Registry reg;
        reg.setRootKey(RootKey::LocalMachine);
        reg.openKey(names::kSettingsKey, true);
        reg.writeString("music", "off");
        reg.writeString("bloc", "3");
        reg.writeString("track", "C:\\Music\\mine.mid");
    }
    std::ofstream(hostC("Brikx/Brikxgame.exe")) << "changed by the user";

    window->Show();
    window->startButton->click();  // the directory exists now: no question
    ASSERT_TRUE(boxTexts().empty());
    EXPECT_EQ(setting("music"), "on");
    EXPECT_EQ(setting("bloc"), "0");
    EXPECT_EQ(setting("track"), "C:\\Brikx\\midi\\orvel1.mid");
    EXPECT_EQ(contentOf(hostC("Brikx/Brikxgame.exe")), "game program");
    std::set<std::string> group;
    for (const auto& entry : fs::directory_iterator(hostC("Windows/Start Menu/Programs/Orvel")))
        group.insert(entry.path().filename().string());
    EXPECT_EQ(group, (std::set<std::string>{"Brikx.lnk", "Uninstall Brikx.lnk"}));
}

TEST_F(InstallerTest, MissingProgramsValueMakesTheGroupAtTheCurrentDrivesRoot)
{
    for (const bool wholeKey : {false, true}) {
        SCOPED_TRACE(wholeKey ? "key missing" : "value missing");
        {
            Registry reg;
            reg.setRootKey(RootKey::CurrentUser);
            if (wholeKey) {
                reg.deleteKey(names::kShellFoldersKey);
            } else {
                reg.openKey(names::kShellFoldersKey, false);
                reg.deleteValue(names::kPrograms);
            }
        }
        EXPECT_EQ(registration::programsFolder(), "");
        window->Show();
        window->chooseDirectoryButton->click();
        fs::create_directories(hostC("Brikx"));
        window->startButton->click();
        ASSERT_TRUE(boxTexts().empty()) << boxTexts().front();
        // The current directory is C:\dist, so "\Orvel" is C:\Orvel.
        expectLink("C:\\Orvel\\Brikx.lnk", "C:\\Brikx\\Brikxgame.exe", "C:\\Brikx\\");
        expectLink("C:\\Orvel\\Uninstall Brikx.lnk", "C:\\Brikx\\Uninstall.exe", "C:\\Brikx\\");
    }
}

TEST_F(InstallerTest, MissingArchiveStopsBeforeAnythingIsWrittenAndNamesTheFile)
{
    fs::remove(hostC("dist") / names::kArchive);
    window->chooseDirectoryButton->click();
    window->startButton->click();
    window->yesButton->click();

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].first, "Brikx Installer");
    EXPECT_EQ(m_boxes[0].second, "File not found (reading C:\\dist\\Brikx.edt).");
    // The files come first: without them nothing is registered and no group is made.
    EXPECT_EQ(setting("drive"), "");
    EXPECT_EQ(registryText(RootKey::LocalMachine, names::kUninstallKey, "UninstallString"), "");
    EXPECT_FALSE(fs::exists(hostC("Windows/Start Menu/Programs/Orvel")));
    EXPECT_TRUE(fs::is_empty(hostC("Brikx")));
    // The window stays, ready to start again.
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(backdrop->completionLabel->isVisible());
    EXPECT_TRUE(window->startButton->isVisible());
}

TEST_F(InstallerTest, InstallationCutShortNamesTheFileAndASecondRunCompletesIt)
{
    // The archive ends inside the default track's content.
    std::vector<PackageFile> files = gamePackage();
    writePackage(hostC("dist") / names::kArchive, files, packageSize(files) - 3);

    window->chooseDirectoryButton->click();
    window->startButton->click();
    window->yesButton->click();
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0],
              "Read beyond end of file (unpacking C:\\Brikx\\midi\\orvel1.mid from C:\\dist\\Brikx.edt).");
    // What the failed run wrote is gone: no file, no registration, no link.
    EXPECT_TRUE(fs::is_empty(hostC("Brikx")));
    EXPECT_EQ(setting("drive"), "");
    EXPECT_FALSE(fs::exists(hostC("Windows/Start Menu/Programs/Orvel/Brikx.lnk")));

    // The user gets a whole package and starts again from the same window.
    writePackage(hostC("dist") / names::kArchive, files);
    ASSERT_TRUE(window->startButton->isVisible());
    window->startButton->click();
    EXPECT_EQ(boxTexts().size(), 1u);
    expectPackageIn(hostC("Brikx"));
    expectLink(std::string(kProgramsFolder) + "\\Orvel\\Brikx.lnk", "C:\\Brikx\\Brikxgame.exe", "C:\\Brikx\\");
    EXPECT_FALSE(window->isVisible());
}

TEST_F(InstallerTest, RefusedSettingsKeyStopsBeforeAnythingIsWritten)
{
    // A hive without an owner-write bit refuses writes, even to root.
    registration::writeUninstallEntry("C:\\Old");  // makes the hive
    ASSERT_EQ(::chmod(hostC("../system.reg").c_str(), 0444), 0);
    fs::create_directories(hostC("Brikx"));
    window->chooseDirectoryButton->click();
    window->startButton->click();
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0].rfind("Failed to set data for 'drive' (", 0), 0u) << boxTexts()[0];
    EXPECT_EQ(setting("drive"), "");
    EXPECT_TRUE(fs::is_empty(hostC("Brikx")));
    EXPECT_FALSE(fs::exists(hostC("Windows/Start Menu/Programs/Orvel")));
}

TEST_F(InstallerTest, ProgramsValueOfAnotherTypeStopsBeforeAnythingIsWritten)
{
    {
        Registry reg;
        reg.setRootKey(RootKey::CurrentUser);
        reg.openKey(names::kShellFoldersKey, false);
        reg.writeInteger(names::kPrograms, 7);
    }
    fs::create_directories(hostC("Brikx"));
    window->chooseDirectoryButton->click();
    window->startButton->click();
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0].rfind("Invalid data type for 'Programs' (", 0), 0u) << boxTexts()[0];
    EXPECT_EQ(setting("drive"), "");
    EXPECT_EQ(registryText(RootKey::LocalMachine, names::kUninstallKey, "DisplayName"), "");
    EXPECT_TRUE(fs::is_empty(hostC("Brikx")));
}

TEST_F(InstallerTest, LinkThatCannotBeWrittenIsReportedNotTakenForSuccess)
{
    // A folder where the game's link should go: the link file cannot be made.
    fs::create_directories(hostC("Windows/Start Menu/Programs/Orvel/Brikx.lnk"));
    fs::create_directories(hostC("Brikx"));
    window->chooseDirectoryButton->click();
    window->startButton->click();
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_NE(boxTexts()[0].find("(making the link C:\\Windows\\Start Menu\\Programs\\Orvel\\Brikx.lnk)"),
              std::string::npos)
        << boxTexts()[0];
    // Taken back whole: no files and no registration naming them.
    EXPECT_TRUE(fs::is_empty(hostC("Brikx")));
    EXPECT_EQ(setting("drive"), "");
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(backdrop->completionLabel->isVisible());
}

}  // namespace
}  // namespace brikx::test
