/*
 * Runs each function of steps.h against a made-up installation on a temporary drive and then looks
 * at the files and registry keys it left. The steps get Windows paths such as kDir, while host()
 * and hostC() give the matching places in the host's file system for setting up and checking.
 * Table tests build a new installation for each case, because a step uses up the one it works on.
 */
#include "uninstall/steps.h"

#include "platform/exception.h"
#include "platform/files.h"
#include "uninstall/uninstall_testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using namespace brikx;
using namespace brikx::uninstall;
using Names = std::vector<std::string>;

namespace {

const std::string kDir = test::FakeInstallation::kInstallDir;

class StepsTest : public ::testing::Test {
protected:
    // The files of the package still in the install directory.
    Names remaining() const
    {
        // Kept in the order of packageFiles(), so that the list can be compared as a whole.
        Names left;
        for (const std::string& name : test::FakeInstallation::packageFiles())
            if (fs::exists(m_install.host(name)))
                left.push_back(name);
        return left;
    }

    // Must stay before m_install, which is built from it and destroyed before it.
    test::TempPrefix m_prefix;
    test::FakeInstallation m_install{m_prefix};
};

}  // namespace

// Shows how the log is cut into lines: a carriage return ends one, with or without a line feed
// after it, a line feed alone is part of the name, and Ctrl-Z ends the log. Each line read is
// tried and reported, whether or not it names a file.
TEST_F(StepsTest, LogLinesAreDeletedByTheTextFileRules)
{
    const Names all = test::FakeInstallation::packageFiles();
    struct Case {
        const char* what;
        std::string log;
        Names remaining;     // package files left afterwards
        Names progress;      // paths tried, below the install directory
    };
    // In the line feed case both names form one line that matches no file, so the whole package
    // stays although one path was tried. The literal with \x1a is split because the B after it
    // would count as a hex digit.
    const Case cases[] = {
        {"every file listed", test::FakeInstallation::logOf(all), {}, all},
        {"an empty line tries the directory itself", "Brikxgame.exe\r\nmidi\\orvel1.mid\r\n\r\n",
         {"Uninstall.exe", "Purger.exe", "brikx.hlp", "waves\\move.wav", "blocs\\0a1.bmp", "blocs\\0a2.bmp"},
         {"Brikxgame.exe", "midi\\orvel1.mid", ""}},
        {"line feeds alone make one line", "Brikxgame.exe\nPurger.exe\n", all, {"Brikxgame.exe\nPurger.exe\n"}},
        {"Ctrl-Z ends the log", "Purger.exe\r\n\x1a" "Brikxgame.exe\r\n",
         {"Brikxgame.exe", "Uninstall.exe", "brikx.hlp", "midi\\orvel1.mid", "waves\\move.wav", "blocs\\0a1.bmp",
          "blocs\\0a2.bmp"},
         {"Purger.exe"}},
        {"a carriage return alone ends a line, the last needs none", "Purger.exe\rbrikx.hlp",
         {"Brikxgame.exe", "Uninstall.exe", "midi\\orvel1.mid", "waves\\move.wav", "blocs\\0a1.bmp", "blocs\\0a2.bmp"},
         {"Purger.exe", "brikx.hlp"}},
    };
    for (const Case& c : cases) {
        test::TempPrefix prefix;
        test::FakeInstallation install(prefix);
        install.setLog(c.log);
        Names tried;
        EXPECT_TRUE(deleteInstalledFiles(kDir, [&](const std::string& path) { tried.push_back(path); })) << c.what;

        // The same search as remaining(), which looks only at the fixture's installation and not
        // at this case's.
        Names left;
        for (const std::string& name : all)
            if (fs::exists(install.host(name)))
                left.push_back(name);
        EXPECT_EQ(left, c.remaining) << c.what;
        Names expectedPaths;
        // An empty line is reported as the install directory with a backslash at its end.
        for (const std::string& name : c.progress)
            expectedPaths.push_back(kDir + "\\" + name);
        EXPECT_EQ(tried, expectedPaths) << c.what;
        // The log and the help index go by name; the data folders only once empty.
        EXPECT_FALSE(fs::exists(install.host("Brikx.log"))) << c.what;
        EXPECT_FALSE(fs::exists(install.host("Brikx.gid"))) << c.what;
        // The step removes "Midi" while the folder is spelt "midi", so this also checks that
        // letter case does not matter. The folder goes exactly when its one packaged file has
        // gone.
        const bool midiFileLeft = std::find(c.remaining.begin(), c.remaining.end(), "midi\\orvel1.mid") != c.remaining.end();
        EXPECT_EQ(fs::exists(install.host("midi")), midiFileLeft) << c.what;
        // The step leaves the install directory itself standing, even with every listed file
        // deleted.
        EXPECT_TRUE(fs::exists(install.hostDir())) << c.what;
    }
}

// Both " lead.txt" and "lead.txt" exist, so a reader that trimmed the leading blank would delete
// the wrong one and fail both checks.
TEST_F(StepsTest, NamesWithBlanksAreDeletedExactlyAsWritten)
{
    m_install.writeFile("Read me.txt", "x");
    m_install.writeFile(" lead.txt", "x");
    m_install.writeFile("lead.txt", "x");
    m_install.setLog("Read me.txt\r\n lead.txt\r\n");
    EXPECT_TRUE(deleteInstalledFiles(kDir, [](const std::string&) {}));
    EXPECT_FALSE(fs::exists(m_install.host("Read me.txt")));
    EXPECT_FALSE(fs::exists(m_install.host(" lead.txt")));
    EXPECT_TRUE(fs::exists(m_install.host("lead.txt")));
}

TEST_F(StepsTest, LinesReachingOutsideTheInstallDirectoryAreSkipped)
{
    // Files beside the install directory, at the drive's root, and in the host's tree.
    std::ofstream(m_prefix.hostC("Program Files/victim.txt")) << "keep";
    std::ofstream(m_prefix.hostC("victim.txt")) << "keep";
    const fs::path hostVictim = m_prefix.root() / "host-victim.txt";
    std::ofstream(hostVictim) << "keep";
    // The first five climb. ".. " counts as ".." because trailing blanks are dropped, and "..." is
    // refused as well, being nothing but two or more dots. The next three begin with a separator,
    // and the rest contain a colon, which also covers "C:victim.txt" with no separator after the
    // drive.
    const Names hostile = {
        "..\\victim.txt", "midi\\..\\..\\victim.txt", "../victim.txt", ".. \\victim.txt", "...\\..\\victim.txt",
        "\\victim.txt", "/victim.txt", "\\Program Files\\victim.txt", "C:\\victim.txt", "C:victim.txt",
        "Z:" + hostVictim.string(), "Z:\\" + hostVictim.relative_path().string(),
    };
    for (const std::string& line : hostile)
        EXPECT_FALSE(staysInside(line)) << line;
    // Dots matter only when a component has nothing else but blanks: "a..b.txt" has three dots but
    // also letters, and ".hidden" has one. "a?b" passes because staysInside() judges where a line
    // leads, not whether such a file can exist.
    for (const char* line : {"Brikxgame.exe", "midi\\orvel1.mid", "a..b.txt", ".hidden", "", "a?b"})
        EXPECT_TRUE(staysInside(line)) << line;

    // The good line stands last, so its deletion shows that a refused line is skipped and does not
    // end the run.
    m_install.setLog(test::FakeInstallation::logOf(hostile) + "Brikxgame.exe\r\n");
    Names tried;
    EXPECT_TRUE(deleteInstalledFiles(kDir, [&](const std::string& path) { tried.push_back(path); }));
    // Refused lines are not reported either: progress is called only after a deletion was tried.
    EXPECT_EQ(tried, Names{kDir + "\\Brikxgame.exe"});
    EXPECT_TRUE(fs::exists(m_prefix.hostC("Program Files/victim.txt")));
    EXPECT_TRUE(fs::exists(m_prefix.hostC("victim.txt")));
    EXPECT_TRUE(fs::exists(hostVictim));
    EXPECT_FALSE(fs::exists(m_install.host("Brikxgame.exe")));
}

// The log lists the whole package, so "midi\orvel1.mid" would reach the file in Elsewhere if the
// folder link were followed, and "brikx.hlp" would reach target.txt.
TEST_F(StepsTest, LinksInsideTheInstallDirectoryNeverLeadADeletionOut)
{
    // A folder link where the log expects a folder, a file link where it expects a file, in
    // any letter case.
    const fs::path outside = m_prefix.hostC("Elsewhere");
    fs::create_directories(outside);
    std::ofstream(outside / "orvel1.mid") << "keep";
    std::ofstream(outside / "target.txt") << "keep";
    fs::remove_all(m_install.host("midi"));
    fs::create_directory_symlink(outside, m_install.host("MIDI"));
    fs::remove(m_install.host("brikx.hlp"));
    fs::create_symlink(outside / "target.txt", m_install.host("brikx.hlp"));
    m_install.setLog(test::FakeInstallation::logOf(test::FakeInstallation::packageFiles()));

    EXPECT_TRUE(deleteInstalledFiles(kDir, [](const std::string&) {}));
    EXPECT_TRUE(fs::exists(outside / "orvel1.mid"));
    EXPECT_TRUE(fs::exists(outside / "target.txt"));
    EXPECT_FALSE(fs::is_symlink(m_install.host("brikx.hlp")));  // the link itself goes
    EXPECT_TRUE(fs::is_symlink(m_install.host("MIDI")));        // a link is never removed as a folder
    // Ordinary files still go: a line stopped by a link does not end the run.
    EXPECT_FALSE(fs::exists(m_install.host("Brikxgame.exe")));
}

// The log is looked for before anything else, so without it even the help index, which is deleted
// by its fixed name, stays.
TEST_F(StepsTest, AMissingLogDeletesNothing)
{
    fs::remove(m_install.host("Brikx.log"));
    bool called = false;
    EXPECT_FALSE(deleteInstalledFiles(kDir, [&](const std::string&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(remaining(), test::FakeInstallation::packageFiles());
    EXPECT_TRUE(fs::exists(m_install.host("Brikx.gid")));
}

TEST_F(StepsTest, LinksAreRemovedWithTheirGroupWhenItEmpties)
{
    // The first four flags set the case up; the last two are what is expected: the returned value
    // and whether the group folder is still there.
    struct Case {
        const char* what;
        bool gameLink, uninstallLink, otherEntry, programsValue;
        bool result, groupStays;
    };
    // The result and the folder are independent. With one link missing the result is false, yet
    // the group is empty afterwards and goes; with another entry in it both links go and the
    // result is true, but the group stays.
    const Case cases[] = {
        {"both links", true, true, false, true, true, false},
        {"only the game's link", true, false, false, true, false, false},
        {"only the uninstaller's link", false, true, false, true, false, false},
        {"the group holds another entry", true, true, true, true, true, true},
        {"no Programs value", true, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        test::TempPrefix prefix;
        test::FakeInstallation install(prefix);
        if (!c.gameLink)
            fs::remove(install.hostLink(names::kGameLink));
        if (!c.uninstallLink)
            fs::remove(install.hostLink(names::kUninstallLink));
        if (c.otherEntry)
            std::ofstream(prefix.hostC("Windows/Start Menu/Programs/Orvel/Other.lnk")) << "x";
        Registry reg;
        if (!c.programsValue) {
            reg.openKey(names::kShellFoldersKey, false);
            reg.deleteValue(names::kPrograms);
            reg.closeKey();
        }
        EXPECT_EQ(removeProgramLinks(reg), c.result) << c.what;
        // Without the Programs value the links cannot be located and stay where they are, so only
        // the result and the group are checked.
        if (c.programsValue) {
            EXPECT_FALSE(fs::exists(install.hostLink(names::kGameLink))) << c.what;
            EXPECT_FALSE(fs::exists(install.hostLink(names::kUninstallLink))) << c.what;
        }
        EXPECT_EQ(fs::exists(prefix.hostC("Windows/Start Menu/Programs/Orvel")), c.groupStays) << c.what;
    }
}

// Follows the two sources of the directory as they disappear: first the settings key, then the
// uninstall entry, whose command gives the folder once "\Uninstall.exe" is cut off its end, and at
// last neither, which gives an empty string.
TEST_F(StepsTest, TheInstallDirectoryComesFromTheSettingsKeyWhichIsDeleted)
{
    Registry reg;
    // What the game keeps below the key goes with it: the scores with their replays, the Extras.
    const std::string replays = std::string(names::kScoresKey) + "\\Replays";
    reg.setRootKey(RootKey::LocalMachine);
    // Creates keys below the settings key, to show that deleting that key takes its whole subtree.
    ASSERT_TRUE(reg.openKey(replays, true));
    reg.writeBinary("0123456789abcdef", {'B', 'R', 'I', 'K', 'X'});
    ASSERT_TRUE(reg.openKey(names::kExtrasKey, true));
    reg.writeString("shadow", "on");
    reg.closeKey();
    EXPECT_EQ(takeInstallDirectory(reg), kDir);
    reg.setRootKey(RootKey::LocalMachine);
    EXPECT_FALSE(reg.keyExists(names::kSettingsKey));
    EXPECT_FALSE(reg.keyExists(replays));
    EXPECT_FALSE(reg.keyExists(names::kExtrasKey));
    EXPECT_TRUE(reg.keyExists("SOFTWARE\\Orvel"));  // the maker's key stays
    // Has to survive this step, because it is all that a second run can find the directory by.
    EXPECT_TRUE(reg.keyExists(names::kUninstallKey));

    // A second run, the settings key gone: the uninstall entry still names the directory.
    EXPECT_EQ(takeInstallDirectory(reg), kDir);
    EXPECT_FALSE(reg.keyExists(names::kSettingsKey));

    deleteUninstallEntry(reg);
    EXPECT_FALSE(reg.keyExists(names::kUninstallKey));
    EXPECT_EQ(takeInstallDirectory(reg), "");
    EXPECT_NO_THROW(deleteUninstallEntry(reg));
}

// The check compares the folders themselves and not their spelling, so letter case and links make
// no difference. Being a parent of the program's folder is not enough.
TEST_F(StepsTest, OnlyTheFolderItRunsFromIsUninstalled)
{
    fs::create_directories(m_prefix.hostC("Other"));
    fs::create_directory_symlink(m_install.hostDir(), m_prefix.hostC("Linked"));
    // "C:" is read as "C:\", which is why it passes when the uninstaller runs from the root. A
    // missing folder and "C:\a|b", which is no possible Windows path, count as a different folder
    // and give the usual refusal instead of an error of their own. The message shows the program's
    // folder without its closing backslash.
    const struct Case {
        const char* registered;
        const char* runsFrom;
        std::string refusal;  // empty: accepted
    } cases[] = {
        {"C:\\Program Files\\Orvel Brikx", "C:\\Program Files\\Orvel Brikx\\", ""},
        {"c:\\PROGRAM FILES\\orvel brikx", "C:\\Program Files\\Orvel Brikx\\", ""},
        {"C:\\Linked", "C:\\Program Files\\Orvel Brikx\\", ""},  // the same folder through a link
        {"C:\\Other", "C:\\Program Files\\Orvel Brikx\\",
         "Brikx is registered in C:\\Other, but this uninstaller runs from C:\\Program Files\\Orvel Brikx: nothing was removed"},
        {"C:\\Program Files", "C:\\Program Files\\Orvel Brikx\\",
         "Brikx is registered in C:\\Program Files, but this uninstaller runs from C:\\Program Files\\Orvel Brikx: nothing "
         "was removed"},
        {"C:", "C:\\Program Files\\Orvel Brikx\\",
         "Brikx is registered in C:, but this uninstaller runs from C:\\Program Files\\Orvel Brikx: nothing was removed"},
        {"C:", "C:\\", ""},
        {"C:\\Missing", "C:\\Program Files\\Orvel Brikx\\",
         "Brikx is registered in C:\\Missing, but this uninstaller runs from C:\\Program Files\\Orvel Brikx: nothing was removed"},
        {"C:\\a|b", "C:\\Program Files\\Orvel Brikx\\",
         "Brikx is registered in C:\\a|b, but this uninstaller runs from C:\\Program Files\\Orvel Brikx: nothing was removed"},
        {"", "C:\\Program Files\\Orvel Brikx\\", "No installation of Brikx is registered: nothing was removed"},
    };
    for (const Case& c : cases) {
        // Stays empty when nothing is thrown, which is how the table marks an accepted folder.
        std::string refusal;
        try {
            requireRunningFrom(c.registered, c.runsFrom);
        } catch (const Exception& e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, c.refusal) << c.registered;
    }
}

TEST_F(StepsTest, TheRegisteredFolderIsReadWithoutDeletingAnything)
{
    Registry reg;
    EXPECT_EQ(registeredInstallDirectory(reg), kDir);
    reg.setRootKey(RootKey::LocalMachine);
    EXPECT_TRUE(reg.keyExists(names::kSettingsKey));
    // The test deletes the key itself here, to force the fallback to the uninstall entry.
    reg.deleteKey(names::kSettingsKey);
    EXPECT_EQ(registeredInstallDirectory(reg), kDir);  // from the uninstall entry
    // Looking for the key must not create it again.
    EXPECT_FALSE(reg.keyExists(names::kSettingsKey));
}

TEST_F(StepsTest, PurgerIsCopiedIntoTheWindowsDirectory)
{
    // The length 6 is given because the text contains a NUL: without it the string would end after
    // the four bytes of "\x7f" "ELF". The comparison then shows that a program's bytes, NUL
    // included, are copied unchanged.
    m_install.writeFile("Purger.exe", std::string("\x7f" "ELF\0\1", 6));
    copyPurger(kDir, "C:\\Windows");
    std::ifstream in(m_prefix.hostC("Windows/Purger.exe"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("\x7f" "ELF\0\1", 6));

    // A second run after the log took the source: the earlier copy serves.
    fs::remove(m_install.host("Purger.exe"));
    EXPECT_NO_THROW(copyPurger(kDir, "C:\\Windows"));
    EXPECT_TRUE(fs::exists(m_prefix.hostC("Windows/Purger.exe")));
}

TEST_F(StepsTest, PurgerCopyFailuresCarryTheirCodes)
{
    // Returns 0 when nothing is thrown, so a copy that succeeds cannot be taken for one of the
    // expected codes.
    auto codeOf = [](const std::string& installDir) {
        try {
            copyPurger(installDir, "C:\\Windows");
        } catch (const EInOutError& e) {
            return e.errorCode();
        }
        return 0;
    };
    // No installation found: never looked for at the drive's root, where one is planted.
    std::ofstream(m_prefix.hostC("Purger.exe")) << "planted";
    // An empty directory joined with the name would give "\Purger.exe", the planted file; the copy
    // would then succeed with 0 and leave a file in Windows.
    EXPECT_EQ(codeOf(""), 2);
    EXPECT_FALSE(fs::exists(m_prefix.hostC("Windows/Purger.exe")));

    fs::remove(m_install.host("Purger.exe"));
    // No earlier copy is in Windows at this point, so the missing source is an error here and not
    // the accepted second run.
    EXPECT_EQ(codeOf(kDir), 2);

    // The Windows directory refuses the copy.
    m_install.writeFile("Purger.exe", "x");
    // A folder that already has the target's name keeps the file from being created. The source
    // exists again, so the failure comes from the writing side.
    fs::create_directories(m_prefix.hostC("Windows/Purger.exe"));
    EXPECT_EQ(codeOf(kDir), 5);
}
