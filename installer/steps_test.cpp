// The install steps without a window: what an installation leaves for each kind of target, and
// what a failure at each step leaves and says (the text the installer's error box shows, less
// its full stop).
#include "installer/steps.h"

#include "installer/install_testsupport.h"
#include "installer/registration.h"
#include "platform/exception.h"
#include "platform/prefix.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>

namespace brikx::test {
namespace {

namespace fs = std::filesystem;

const char* const kSourceDir = "C:\\dist\\";
const char* const kArchive = "C:\\dist\\Brikx.edt";
const char* const kUninstallKeyPath =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brikx";

// What an installation left, step by step.
struct Left {
    bool settings = false;
    bool uninstallEntry = false;
    bool group = false;
    int files = 0;  // package files in place with their whole content, in archive order
    bool gameLink = false;
    bool uninstallLink = false;
    bool operator==(const Left&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Left& left)
{
    return out << "settings " << left.settings << ", uninstall entry " << left.uninstallEntry << ", group "
               << left.group << ", files " << left.files << ", game link " << left.gameLink << ", uninstall link "
               << left.uninstallLink;
}

const Left kEverything{true, true, true, 5, true, true};

// A fresh prefix with the package in C:\dist, the current directory as when the installer
// starts there, and what an installation left in it.
class Machine {
public:
    Machine()
    {
        fs::create_directories(hostC("dist"));
        writePackage(hostC("dist") / names::kArchive, gamePackage());
        prefix::ensure();
        fs::current_path(hostC("dist"));
    }
    ~Machine() { fs::current_path(m_previousDir); }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    fs::path hostC(const std::string& relative) const { return m_prefix.hostC(relative); }
    fs::path hostGroup() const { return hostC("Windows/Start Menu/Programs/Orvel"); }

    // What is there now of an installation into TARGET, whose files land in HOSTFOLDER.
    Left left(const std::string& target, const std::string& hostFolder) const
    {
        Left now;
        now.settings = setting("track") == target + "\\midi\\orvel1.mid";
        now.uninstallEntry = registryText(RootKey::LocalMachine, names::kUninstallKey, "UninstallString")
                          == target + "\\Uninstall.exe";
        now.group = fs::is_directory(hostGroup());
        for (const PackageFile& file : gamePackage()) {
            std::string name = file.name;
            std::replace(name.begin(), name.end(), '\\', '/');
            if (contentOf(hostC(hostFolder) / name) != file.content)
                break;
            ++now.files;
        }
        now.gameLink = fs::is_regular_file(hostGroup() / "Brikx.lnk");
        now.uninstallLink = fs::is_regular_file(hostGroup() / "Uninstall Brikx.lnk");
        return now;
    }

private:
    TempPrefix m_prefix;
    fs::path m_previousDir = fs::current_path();
};

// Makes the local machine's hive refuse every write of the value NAME, as a hive that fails
// part way through would, through a trigger in its values table.
void refuseValue(const char* name)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(prefix::localMachineHive().c_str(), &db), SQLITE_OK);
    const std::string sql = std::string("CREATE TRIGGER refuse BEFORE INSERT ON vals WHEN NEW.name = '") + name
                          + "' BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(InstallSteps, TargetsAndAFailureAtEachStep)
{
    const struct Case {
        const char* what;
        const char* target;
        std::function<void(Machine&)> prepare;
        std::string error;  // empty: the installation completes
        Left left;
        const char* hostFolder = "Brikx";  // where the files land, below drive C:
    } cases[] = {
        {"a fresh folder", "C:\\Brikx", nullptr, "", kEverything},
        {"an earlier installation, changed since",
         "C:\\Brikx",
         [](Machine& t) {
             install::run({kSourceDir, "C:\\Brikx"});
             Registry reg;
             reg.setRootKey(RootKey::LocalMachine);
             reg.openKey(names::kSettingsKey, true);
             reg.writeString("music", "off");
             std::ofstream(t.hostC("Brikx/Brikxgame.exe")) << "changed by the user";
         },
         "", kEverything},
        {"the root of drive C", "C:", nullptr, "", kEverything, ""},
        {"the hive refuses the settings",
         "C:\\Brikx",
         [](Machine&) {
             registration::writeUninstallEntry("C:\\Old");  // makes the hive
             // A hive without an owner-write bit refuses writes, even to root.
             ASSERT_EQ(::chmod(prefix::localMachineHive().c_str(), 0444), 0);
         },
         "Failed to set data for 'drive' (writing the settings key HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvel\\Brikx)",
         {}},
        {"the hive refuses the uninstall entry",
         "C:\\Brikx",
         [](Machine&) {
             registration::writeSettingsDefaults("C:\\Old");  // makes the hive
             refuseValue("DisplayName");
         },
         std::string("Failed to set data for 'DisplayName' (writing the uninstall entry ") + kUninstallKeyPath + ")",
         {true}},
        {"the Programs value is not text",
         "C:\\Brikx",
         [](Machine&) {
             Registry reg;
             reg.setRootKey(RootKey::CurrentUser);
             reg.openKey(names::kShellFoldersKey, false);
             reg.writeInteger(names::kPrograms, 7);
         },
         "Invalid data type for 'Programs' (reading the Programs folder from HKEY_CURRENT_USER\\Software\\Microsoft\\"
         "Windows\\CurrentVersion\\Explorer\\Shell Folders)",
         {true, true}},
        {"the archive is missing",
         "C:\\Brikx",
         [](Machine& t) { fs::remove(t.hostC("dist") / names::kArchive); },
         std::string("File not found (reading ") + kArchive + ")",
         {true, true, true}},
        {"the archive ends inside the last file",
         "C:\\Brikx",
         [](Machine& t) {
             writePackage(t.hostC("dist") / names::kArchive, gamePackage(), packageSize(gamePackage()) - 3);
         },
         std::string("Read beyond end of file (unpacking C:\\Brikx\\midi\\orvel1.mid from ") + kArchive + ")",
         {true, true, true, 4}},
        {"a folder where the game's program goes",
         "C:\\Brikx",
         [](Machine& t) { fs::create_directories(t.hostC("Brikx/Brikxgame.exe")); },
         std::string("File access denied (unpacking C:\\Brikx\\Brikxgame.exe from ") + kArchive + ")",
         {true, true, true, 1}},
        {"a folder where the game's link goes",
         "C:\\Brikx",
         [](Machine& t) { fs::create_directories(t.hostGroup() / "Brikx.lnk"); },
         "File access denied (making the link C:\\Windows\\Start Menu\\Programs\\Orvel\\Brikx.lnk)",
         {true, true, true, 5}},
        {"a folder where the uninstaller's link goes",
         "C:\\Brikx",
         [](Machine& t) { fs::create_directories(t.hostGroup() / "Uninstall Brikx.lnk"); },
         "File access denied (making the link C:\\Windows\\Start Menu\\Programs\\Orvel\\Uninstall Brikx.lnk)",
         {true, true, true, 5, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine t;
        // The window runs the steps once the target exists.
        fs::create_directories(t.hostC(c.hostFolder));
        if (c.prepare)
            c.prepare(t);
        if (::testing::Test::HasFatalFailure())
            return;

        std::string error;
        try {
            install::run({kSourceDir, c.target});
        } catch (const Exception& e) {
            error = e.message();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(t.left(c.target, c.hostFolder), c.left);
        if (!c.error.empty())
            continue;

        // A completed installation, whatever was there before: the defaults, the entry, the
        // two links to the target's programs and nothing else in the group.
        const std::string target = c.target;
        const std::string colonLess = target.substr(2);
        EXPECT_EQ(setting("drive"), "C:");
        EXPECT_EQ(setting("directory"), colonLess);
        EXPECT_EQ(setting("music"), "on");
        EXPECT_EQ(setting("track"), target + "\\midi\\orvel1.mid");
        EXPECT_EQ(registryText(RootKey::LocalMachine, names::kUninstallKey, "UninstallString"),
                  target + "\\Uninstall.exe");
        const std::string group = std::string(kProgramsFolder) + "\\Orvel\\";
        expectLink(group + "Brikx.lnk", target + "\\Brikxgame.exe", target + "\\");
        expectLink(group + "Uninstall Brikx.lnk", target + "\\Uninstall.exe", target + "\\");
        std::set<std::string> links;
        for (const auto& entry : fs::directory_iterator(t.hostGroup()))
            links.insert(entry.path().filename().string());
        EXPECT_EQ(links, (std::set<std::string>{"Brikx.lnk", "Uninstall Brikx.lnk"}));
    }
}

}  // namespace
}  // namespace brikx::test
