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

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <functional>
#include <map>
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
        writeDistribution(hostC("dist"));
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

    // Everything the machine holds: every file and folder of the prefix with its bytes (the
    // hives aside), the desktop menu's entries, then every registry value of both roots.
    std::map<std::string, std::string> state() const
    {
        std::map<std::string, std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(m_prefix.root())) {
            if (entry.path().filename().string().find(".reg") == std::string::npos)
                all[entry.path().string()] = entry.is_directory() ? "<folder>" : contentOf(entry.path());
        }
        // The desktop's own applications folder may stay, empty, as desktops keep it.
        for (const auto& entry : fs::recursive_directory_iterator(m_prefix.dataHome())) {
            if (entry.is_regular_file())
                all[entry.path().string()] = contentOf(entry.path());
        }
        for (RootKey root : {RootKey::LocalMachine, RootKey::CurrentUser}) {
            Registry reg;
            reg.setRootKey(root);
            reg.walkTree("", [&](const RegKeyContents& key) {
                for (const auto& [name, value] : key.values)
                    all["registry " + key.path + " " + name] = std::string(value.data.begin(), value.data.end());
            });
        }
        return all;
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

// Makes the host folder FOLDER refuse new files, for root as well (whom the permission bits do
// not stop): the immutable attribute where the file system has it. Returns what undoes it.
std::function<void()> makeReadOnly(const fs::path& folder)
{
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    int flags = 0;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const bool immutable = ::geteuid() == 0 && fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
                        && ::ioctl(fd, FS_IOC_SETFLAGS, &(flags |= FS_IMMUTABLE_FL)) == 0;
    if (fd >= 0)
        ::close(fd);
    return [folder, immutable] {
        if (immutable) {
            int now = 0;
            const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            ::ioctl(folderFd, FS_IOC_GETFLAGS, &now);
            now &= ~FS_IMMUTABLE_FL;
            ::ioctl(folderFd, FS_IOC_SETFLAGS, &now);
            ::close(folderFd);
        }
        fs::permissions(folder, fs::perms::owner_all);
    };
}

// The game's package with a last file larger than BIG bytes, for a disk that fills up there.
std::vector<PackageFile> packageEndingInABigFile(std::size_t big)
{
    std::vector<PackageFile> files = gamePackage();
    files.push_back({"waves\\big.wav", std::string(big + 4096, 'w')});
    return files;
}

// The limit on a file's size this process may write: a disk that is full at LIMIT bytes.
// Returns what lifts it again.
std::function<void()> fillDiskAt(rlim_t limit)
{
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit full = before;
    full.rlim_cur = limit;
    ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    ::setrlimit(RLIMIT_FSIZE, &full);
    return [before] {
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, SIG_DFL);
    };
}

TEST(InstallSteps, TargetsAndAFailureAtEachStepLeaveTheMachineAsBefore)
{
    const std::string unpacking = std::string(" from ") + kArchive + ")";
    const struct Case {
        const char* what;
        const char* target;
        std::function<void(Machine&)> prepare;
        std::string error;  // empty: the installation completes
        // Set just before the installation; returns what undoes it just after.
        std::function<std::function<void()>(Machine&)> during = nullptr;
        const char* hostFolder = "Brikx";  // where the files land, below drive C:
    } cases[] = {
        {"a fresh folder", "C:\\Brikx", nullptr, ""},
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
         ""},
        {"the root of drive C", "C:", nullptr, "", nullptr, ""},
        {"the hive refuses the settings",
         "C:\\Brikx",
         [](Machine&) {
             registration::writeUninstallEntry("C:\\Old");  // makes the hive
             // A hive without an owner-write bit refuses writes, even to root.
             ASSERT_EQ(::chmod(prefix::localMachineHive().c_str(), 0444), 0);
         },
         "Failed to set data for 'drive' (writing the settings key HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvel\\Brikx)"},
        {"the hive refuses the uninstall entry",
         "C:\\Brikx",
         [](Machine&) {
             registration::writeSettingsDefaults("C:\\Old");  // makes the hive
             refuseValue("DisplayName");
         },
         std::string("Failed to set data for 'DisplayName' (writing the uninstall entry ") + kUninstallKeyPath + ")"},
        {"an earlier installation, then the hive refuses the uninstall entry",
         "C:\\Brikx",
         [](Machine&) {
             install::run({kSourceDir, "C:\\Brikx"});
             Registry reg;
             reg.setRootKey(RootKey::LocalMachine);
             reg.openKey(names::kSettingsKey, true);
             reg.writeString("music", "off");  // kept, as the earlier installation stays
             refuseValue("DisplayName");
         },
         std::string("Failed to set data for 'DisplayName' (writing the uninstall entry ") + kUninstallKeyPath + ")"},
        {"the Programs value is not text",
         "C:\\Brikx",
         [](Machine&) {
             Registry reg;
             reg.setRootKey(RootKey::CurrentUser);
             reg.openKey(names::kShellFoldersKey, false);
             reg.writeInteger(names::kPrograms, 7);
         },
         "Invalid data type for 'Programs' (reading the Programs folder from HKEY_CURRENT_USER\\Software\\Microsoft\\"
         "Windows\\CurrentVersion\\Explorer\\Shell Folders)"},
        {"the archive is missing",
         "C:\\Brikx",
         [](Machine& t) { fs::remove(t.hostC("dist") / names::kArchive); },
         std::string("File not found (reading ") + kArchive + ")"},
        {"the archive ends inside the last file",
         "C:\\Brikx",
         [](Machine& t) {
             writePackage(t.hostC("dist") / names::kArchive, gamePackage(), packageSize(gamePackage()) - 3);
         },
         "Read beyond end of file (unpacking C:\\Brikx\\midi\\orvel1.mid" + unpacking},
        {"an earlier installation, then the archive ends inside the last file",
         "C:\\Brikx",
         [](Machine& t) {
             install::run({kSourceDir, "C:\\Brikx"});
             writePackage(t.hostC("dist") / names::kArchive, gamePackage(), packageSize(gamePackage()) - 3);
         },
         "Read beyond end of file (unpacking C:\\Brikx\\midi\\orvel1.mid" + unpacking},
        {"a folder where the game's program goes",
         "C:\\Brikx",
         [](Machine& t) { fs::create_directories(t.hostC("Brikx/Brikxgame.exe")); },
         "File access denied (unpacking C:\\Brikx\\Brikxgame.exe" + unpacking},
        {"a plain file where the midi folder goes",
         "C:\\Brikx",
         [](Machine& t) { std::ofstream(t.hostC("Brikx/MIDI")) << "in the way"; },
         "A file is in the way of the folder C:\\Brikx\\MIDI (unpacking C:\\Brikx\\midi\\orvel1.mid" + unpacking},
        {"a file two folders deep without its upper folder",
         "C:\\Brikx",
         [](Machine& t) {
             std::vector<PackageFile> files = gamePackage();
             files.push_back({"blocs\\set1\\0a1.bmp", "BM"});
             writePackage(t.hostC("dist") / names::kArchive, files);
         },
         "Invalid filename (unpacking C:\\Brikx\\blocs\\set1\\0a1.bmp" + unpacking},
        {"a read-only folder on the way",
         "C:\\Brikx",
         [](Machine& t) { fs::create_directories(t.hostC("Brikx/midi")); },
         "File access denied (unpacking C:\\Brikx\\midi\\orvel1.mid" + unpacking,
         [](Machine& t) { return makeReadOnly(t.hostC("Brikx/midi")); }},
        {"a read-only target",
         "C:\\Brikx",
         nullptr,
         "File access denied (unpacking C:\\Brikx\\Brikx.log" + unpacking,
         [](Machine& t) { return makeReadOnly(t.hostC("Brikx")); }},
        {"a disk that fills up inside the last file",
         "C:\\Brikx",
         [](Machine& t) { writePackage(t.hostC("dist") / names::kArchive, packageEndingInABigFile(64 * 1024)); },
         "Disk full (unpacking C:\\Brikx\\waves\\big.wav" + unpacking,
         [](Machine&) { return fillDiskAt(64 * 1024); }},
        {"no link starter beside the package",
         "C:\\Brikx",
         [](Machine& t) { fs::remove(t.hostC("dist") / names::kLinkStarter); },
         "File not found (copying C:\\dist\\brikxstart to C:\\Windows\\brikxstart)"},
        {"a folder where the game's link goes",
         "C:\\Brikx",
         [](Machine& t) { fs::create_directories(t.hostGroup() / "Brikx.lnk"); },
         "File access denied (making the link C:\\Windows\\Start Menu\\Programs\\Orvel\\Brikx.lnk)"},
        {"a folder where the uninstaller's link goes",
         "C:\\Brikx",
         [](Machine& t) { fs::create_directories(t.hostGroup() / "Uninstall Brikx.lnk"); },
         "File access denied (making the link C:\\Windows\\Start Menu\\Programs\\Orvel\\Uninstall Brikx.lnk)"},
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
        const std::map<std::string, std::string> before = t.state();

        std::string error;
        std::function<void()> undo = c.during ? c.during(t) : nullptr;
        try {
            install::run({kSourceDir, c.target});
        } catch (const Exception& e) {
            error = e.message();
        }
        if (undo)
            undo();
        EXPECT_EQ(error, c.error);
        if (!c.error.empty()) {
            // Nothing of this run is left: no half registration, no file in part or whole
            // that was not there, nothing written aside.
            const std::map<std::string, std::string> after = t.state();
            for (const auto& [path, bytes] : after)
                EXPECT_TRUE(before.count(path) && before.at(path) == bytes) << "gained or changed: " << path;
            for (const auto& [path, bytes] : before)
                EXPECT_TRUE(after.count(path)) << "lost: " << path;
            continue;
        }
        EXPECT_EQ(t.left(c.target, c.hostFolder), kEverything);

        // A completed installation, whatever was there before: the defaults, the entry, the
        // two links to the target's programs and nothing else in the group, and the link
        // starter in the Windows directory.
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
        EXPECT_EQ(contentOf(t.hostC("Windows/brikxstart")), kLinkStarterBytes);
        EXPECT_EQ(::access(t.hostC("Windows/brikxstart").c_str(), X_OK), 0);
    }
}

// The installation killed at once (kill -9) in the middle of writing a file: what it leaves
// is whole files of the package or nothing, never a registration.
TEST(InstallSteps, AKillMidUnpackLeavesNoRegistrationAndNoPartialFile)
{
    Machine t;
    fs::create_directories(t.hostC("Brikx"));
    const std::vector<PackageFile> files = packageEndingInABigFile(256 * 1024);
    writePackage(t.hostC("dist") / names::kArchive, files);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The write that crosses the limit is where the installation dies, without any
        // handler of its own running.
        ::signal(SIGXFSZ, [](int) { ::raise(SIGKILL); });
        rlimit limit{256 * 1024, 256 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            install::run({kSourceDir, "C:\\Brikx"});
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    EXPECT_EQ(setting("drive"), "");
    EXPECT_EQ(registryText(RootKey::LocalMachine, names::kUninstallKey, "UninstallString"), "");
    std::map<std::string, std::string> expected;
    for (const PackageFile& file : files) {
        std::string name = file.name;
        std::replace(name.begin(), name.end(), '\\', '/');
        expected[name] = file.content;
    }
    for (const auto& entry : fs::recursive_directory_iterator(t.hostC("Brikx"))) {
        if (entry.is_directory())
            continue;
        const std::string name = fs::relative(entry.path(), t.hostC("Brikx")).string();
        ASSERT_TRUE(expected.count(name)) << "not of the package: " << name;
        EXPECT_EQ(contentOf(entry.path()), expected[name]) << "in part: " << name;
    }
    EXPECT_FALSE(fs::exists(t.hostC("Brikx/waves/big.wav")));
}

// Two installations into one folder at once: each file is put in place whole, so neither
// trips over the other (the old replace-by-delete-then-create failed with "I/O error 183").
TEST(InstallSteps, TwoUnpackingsIntoOneFolderBothComplete)
{
    Machine t;
    fs::create_directories(t.hostC("Brikx"));
    std::vector<PackageFile> files = gamePackage();
    for (int i = 0; i < 200; ++i)
        files.push_back({"Brikx.log", std::string(100 + i, 'l')});  // one name, written again and again
    files.push_back(gamePackage().front());
    writePackage(t.hostC("dist") / names::kArchive, files);
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int code = 0;
            try {
                install::unpackPackage({kSourceDir, "C:\\Brikx"});
            } catch (const Exception& e) {
                std::fprintf(stderr, "%s\n", e.message().c_str());
                code = 1;
            }
            ::_exit(code);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    expectPackageIn(t.hostC("Brikx"));
    for (const auto& entry : fs::directory_iterator(t.hostC("Brikx")))
        EXPECT_EQ(entry.path().filename().string().find(".brikx-"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace brikx::test
