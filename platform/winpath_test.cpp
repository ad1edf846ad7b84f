/*
 * Checks the path translation in both directions against a temporary prefix with real folders,
 * since matching of letter case depends on what is on disk. The fixture moves the process into
 * that prefix for each case and back out afterwards. The tests of pure text functions do without
 * it.
 */
#include "platform/winpath.h"

#include "platform/exception.h"
#include "platform/prefix.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace brikx;

namespace {

// Every case runs with C:\Games as the current directory and C:\Brikx\midi on disk.
class WinPathTest : public ::testing::Test {
protected:
    // ensure() comes first, so the prefix is set up before folders are added to it. The old
    // directory must be noted before the move, or TearDown would have nowhere to return to.
    void SetUp() override
    {
        prefix::ensure();
        fs::create_directories(m_prefix.hostC("Games"));
        fs::create_directories(m_prefix.hostC("Brikx/midi"));
        m_oldCwd = fs::current_path();
        fs::current_path(m_prefix.hostC("Games"));
    }
    // Runs before m_prefix is destroyed, so the process has left the folder by the time it is
    // removed.
    void TearDown() override { fs::current_path(m_oldCwd); }

    // Canonical form, because the temporary folder may itself be reached through links; it also
    // accepts files that do not exist.
    fs::path c(const std::string& rel) const { return fs::weakly_canonical(m_prefix.hostC(rel)); }

    test::TempPrefix m_prefix;
    fs::path m_oldCwd;
};

}  // namespace

TEST_F(WinPathTest, MapsWindowsPathsToHostPaths)
{
    // Expected paths use the case on disk for what exists (Brikx, midi) and the case given for
    // what does not.
    const struct {
        const char* windows;
        fs::path host;
    } cases[] = {
        {"C:\\", c("")},
        {"C:", c("Games")},  // a bare drive is its current folder
        {"C:\\Brikx\\midi\\intro.mid", c("Brikx/midi/intro.mid")},
        {"C:/Brikx\\midi/intro.mid", c("Brikx/midi/intro.mid")},
        {"c:\\BRIKX\\Midi\\Intro.MID", c("Brikx/midi/Intro.MID")},  // missing file keeps its case
        {"C:\\Brikx\\\\midi\\", c("Brikx/midi")},
        {"C:\\Brikx\\.\\midi\\..\\midi", c("Brikx/midi")},
        {"C:\\..\\..\\Brikx", c("Brikx")},  // never above the drive's root
        {"..\\Brikx\\midi", c("Brikx/midi")},
        {"save.dat", c("Games/save.dat")},
        {"\\Windows", c("Windows")},
        {"C:Brikx", c("Games/Brikx")},
        {"readme.", c("Games/readme")},  // Windows drops a trailing dot
        {"Z:\\etc\\hostname", "/etc/hostname"},
        {"/tmp/Some/Host Path", "/tmp/Some/Host Path"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.windows);
        // Brought to the same form as c() gives, so only the place is compared, not its spelling.
        EXPECT_EQ(fs::weakly_canonical(winpath::toHost(tc.windows)), tc.host);
    }
}

TEST_F(WinPathTest, NamesWindowsCannotHoldAreInvalidFilename)
{
    // The forbidden characters come one per path, followed by device names, a name of dots, a
    // network path and a drive with no link.
    const char* cases[] = {
        "",         "C:\\a<b",        "C:\\a>b",          "C:\\a|b",     "C:\\what?",  "C:\\star*",
        "C:\\q\"t", "C:\\x\\a:b",     "C:\\ctl\x01name",  "C:\\con",     "C:\\Brikx\\NUL.txt",
        "lpt1",     "C:\\...",        "\\\\server\\share", "Q:\\nowhere",
    };
    for (const char* path : cases) {
        SCOPED_TRACE(path);
        try {
            winpath::toHost(path);
            // Reached only when toHost() returns; otherwise a missing exception would go
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.errorCode(), 3);
            EXPECT_EQ(e.message(), "Invalid filename");
        }
    }
}

TEST(WinPathNames, DeviceNamesAreReservedWhateverTheirExtensionOrCase)
{
    // The valid half holds near misses: two digits after COM, a superscript four, a port name
    // without a number, and longer words that begin like a device.
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"CON", false},       {"aux.txt", false},   {"Nul .log", false},  {"COM0", false},
        {"com9.mid", false},  {"LPT0", false},      {"COM\u00B9", false}, {"com\u00B2.txt", false},
        {"LPT\u00B3", false}, {"CONIN$", false},    {"conout$.log", false},
        {"COM10", true},      {"COM\u2074", true}, {"LPTX", true},       {"CONIN", true},
        {"CONOUT$x", true},   {"console", true},    {"NULL", true},       {"COM", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(winpath::isValidName(c.name), c.valid) << c.name;
}

TEST_F(WinPathTest, HostPathsGetTheirLongestDriveForm)
{
    // Z: also contains this folder, so the result shows that the deeper root wins.
    EXPECT_EQ(winpath::fromHost(m_prefix.hostC("")), "C:\\");
    EXPECT_EQ(winpath::fromHost(m_prefix.hostC("Brikx/midi")), "C:\\Brikx\\midi");
    EXPECT_EQ(winpath::fromHost("/usr/share"), "Z:\\usr\\share");
    EXPECT_EQ(winpath::fromHost("/"), "Z:\\");
    // SetUp entered the folder by its host path; the drive form is worked out from that.
    EXPECT_EQ(winpath::currentDirectory(), "C:\\Games");
}

TEST_F(WinPathTest, CurrentDirectoryChangesThroughWindowsPaths)
{
    // Typed in the wrong case, yet the next line expects the names as they are on disk.
    winpath::setCurrentDirectory("c:\\brikx\\MIDI");
    EXPECT_EQ(winpath::currentDirectory(), "C:\\Brikx\\midi");
    try {
        // The name is valid, so toHost() accepts it and the failure comes from chdir, with error 2
        // rather than 3.
        winpath::setCurrentDirectory("C:\\missing");
        ADD_FAILURE() << "changed into a missing folder";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.errorCode(), 2);
    }
}

TEST(WinPathParts, SplitsAtTheLastSeparatorOrColon)
{
    // The separator stays with the directory part, and a name without one leaves that part empty.
    EXPECT_EQ(winpath::directoryPart("C:\\Brikx\\Uninstall.exe"), "C:\\Brikx\\");
    EXPECT_EQ(winpath::namePart("C:\\Brikx\\Uninstall.exe"), "Uninstall.exe");
    EXPECT_EQ(winpath::directoryPart("C:file"), "C:");
    EXPECT_EQ(winpath::directoryPart("file"), "");
    EXPECT_EQ(winpath::namePart("file"), "file");
}
