#include "archive/package.h"

#include "platform/exception.h"
#include "platform/prefix.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace brikx;

namespace {

// One entry's bytes; SIZE overrides the size field for damaged archives.
std::string entry(const std::string& name, const std::string& content, std::optional<std::int64_t> size = {})
{
    const auto field = static_cast<std::uint32_t>(size.value_or(static_cast<std::int64_t>(content.size())));
    std::string bytes = name;
    bytes += '\0';
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((field >> shift) & 0xFF);
    return bytes + content;
}

// A folder's files and subfolders, by path relative to it ("midi/" for a folder).
using Tree = std::map<std::string, std::string>;

Tree treeOf(const fs::path& root)
{
    Tree tree;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        const std::string rel = item.path().lexically_relative(root).string();
        if (item.is_symlink()) {
            tree[rel] = "-> " + fs::read_symlink(item.path()).string();
        } else if (item.is_directory()) {
            tree[rel + "/"] = "";
        } else if (!item.is_regular_file()) {
            tree[rel] = "(neither file nor folder)";
        } else {
            std::ifstream in(item.path(), std::ios::binary);
            tree[rel] = {std::istreambuf_iterator<char>(in), {}};
        }
    }
    return tree;
}

class ExtractPackageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefix::ensure();
        fs::create_directories(m_prefix.hostC("Setup"));
    }

    void writeArchive(const std::string& bytes)
    {
        std::ofstream(m_prefix.hostC("Setup/Brikx.edt"), std::ios::binary) << bytes;
    }

    // Extracts into C:\Games\Brikx, made first unless told otherwise; the error code or 0.
    int extract(const std::string& archive, bool makeTarget = true)
    {
        writeArchive(archive);
        if (makeTarget)
            fs::create_directories(target());
        try {
            ExtractPackage("C:\\Setup\\", "C:\\Games\\Brikx");
        } catch (const EInOutError& e) {
            return e.errorCode();
        }
        return 0;
    }

    fs::path target() const { return m_prefix.hostC("Games/Brikx"); }

    test::TempPrefix m_prefix;
};

}  // namespace

TEST_F(ExtractPackageTest, WritesEachEntryBelowTheTarget)
{
    const std::string big(600 * 1024 + 7, 'x');  // crosses the reader's buffer
    EXPECT_EQ(extract(entry("Brikxgame.exe", "MZ game") + entry("midi\\orvel1.mid", "MThd")
                      + entry("empty.txt", "") + entry("midi\\big.mid", big)),
              0);
    EXPECT_EQ(treeOf(target()), (Tree{{"Brikxgame.exe", "MZ game"},
                                      {"empty.txt", ""},
                                      {"midi/", ""},
                                      {"midi/big.mid", big},
                                      {"midi/orvel1.mid", "MThd"}}));
    EXPECT_NE(fs::status(target() / "Brikxgame.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(ExtractPackageTest, EmptyArchiveWritesNothing)
{
    EXPECT_EQ(extract(""), 0);
    EXPECT_EQ(treeOf(target()), Tree{});
}

TEST_F(ExtractPackageTest, ExistingFilesAreReplacedAndFoldersMatchedWithoutCase)
{
    fs::create_directories(target() / "Midi");
    std::ofstream(target() / "Brikxgame.exe") << "an older and longer program";
    std::ofstream(target() / "Midi" / "Intro.mid") << "old tune";
    EXPECT_EQ(extract(entry("BRIKXGAME.EXE", "new") + entry("midi\\intro.mid", "") + entry("a.txt", "first")
                      + entry("a.txt", "second")),
              0);
    EXPECT_EQ(treeOf(target()),
              (Tree{{"Brikxgame.exe", "new"}, {"Midi/", ""}, {"Midi/Intro.mid", ""}, {"a.txt", "second"}}));
}

TEST_F(ExtractPackageTest, TargetItselfIsCreatedWhenOnlyItIsMissing)
{
    fs::create_directories(target().parent_path());
    EXPECT_EQ(extract(entry("Brikxgame.exe", "MZ"), false), 0);
    EXPECT_EQ(treeOf(target()), (Tree{{"Brikxgame.exe", "MZ"}}));
}

TEST_F(ExtractPackageTest, NamesAreConvertedFromTheWindowsCharacterSet)
{
    EXPECT_EQ(extract(entry("caf\xE9\\\x80.txt", "euro")), 0);
    EXPECT_EQ(treeOf(target()), (Tree{{"caf\u00E9/", ""}, {"caf\u00E9/\u20AC.txt", "euro"}}));
}

TEST_F(ExtractPackageTest, AFailureTakesBackWhatTheExtractionMadeAndKeepsWhatWasThere)
{
    // The target holds a file of its own and an older Brikxgame.exe; the archive's first two
    // entries replace that one and make a new file and folder, then one entry fails. What was
    // made goes; the replaced file stays, whole in its new form; the other file is untouched.
    const std::string first = entry("Brikxgame.exe", "MZ") + entry("midi\\new.mid", "new");
    const Tree after = {{"Brikxgame.exe", "MZ"}, {"keep.txt", "keep"}};
    const struct {
        const char* what;
        std::string archive;
        int code;
    } cases[] = {
        {"two folders deep without the upper one", first + entry("blocs\\set1\\a1.bmp", "BM") + entry("z", ""), 3},
        {"cut inside a name", first + "late.t", 100},
        {"cut before the zero byte", first + "late.txt", 100},
        {"cut inside a size", first + entry("late.txt", "").substr(0, 11), 100},
        {"cut inside a content", first + entry("late.txt", "0123456789").substr(0, 16), 100},
        {"size larger than the archive", first + entry("late.txt", "abc", 0x7FFFFFFF), 100},
        {"negative size", first + entry("late.txt", "abc", -1), 100},
        {"size of the most negative value", first + entry("late.txt", "abc", INT32_MIN), 100},
    };
    for (const auto& c : cases) {
        fs::remove_all(target());
        fs::create_directories(target());
        std::ofstream(target() / "keep.txt") << "keep";
        std::ofstream(target() / "Brikxgame.exe") << "old";
        EXPECT_EQ(extract(c.archive), c.code) << c.what;
        EXPECT_EQ(treeOf(target()), after) << c.what;
    }
}

TEST_F(ExtractPackageTest, ArchiveCutAtAnyLengthFailsOnlyInsideAnEntry)
{
    const std::string parts[] = {entry("Brikxgame.exe", "MZ"), entry("midi\\orvel1.mid", "MThd"), entry("x", "")};
    const std::string archive = parts[0] + parts[1] + parts[2];
    const std::size_t ends[] = {0, parts[0].size(), parts[0].size() + parts[1].size(), archive.size()};
    for (std::size_t length = 0; length <= archive.size(); ++length) {
        fs::remove_all(target());
        const bool atEnd = std::find(std::begin(ends), std::end(ends), length) != std::end(ends);
        EXPECT_EQ(extract(archive.substr(0, length)), atEnd ? 0 : 100) << "cut at " << length;
        // A failed extraction leaves nothing of its own.
        if (!atEnd) {
            EXPECT_EQ(treeOf(target()), Tree{}) << "cut at " << length;
        } else if (length >= parts[0].size()) {
            EXPECT_EQ(treeOf(target())["Brikxgame.exe"], "MZ") << "cut at " << length;
        }
    }
}

TEST_F(ExtractPackageTest, ACutAtAnyEntryLeavesNoFileInPartAndAFailureTakesBackWhatItMade)
{
    // The target holds an older program and readme. Each round makes one entry large and cuts
    // the extraction inside it: once by killing the process as it writes that file (the size
    // limit ends it with SIGXFSZ), once by an archive that ends there. Killed, the entries
    // before stand whole under their names and nothing else is seen: no part of the large
    // file and no file on its way. Failed, what the run made is gone and what it replaced
    // stays in its new form.
    struct Item {
        const char* name;  // in the archive
        const char* path;  // below the target
        const char* old;   // what the target holds there first, if anything
    };
    const Item items[] = {{"Brikxgame.exe", "Brikxgame.exe", "old program"},
                          {"midi\\orvel1.mid", "midi/orvel1.mid", nullptr},
                          {"midi\\big.mid", "midi/big.mid", nullptr},
                          {"readme.txt", "readme.txt", "old readme"}};
    constexpr rlim_t kLimit = 64 * 1024;
    const std::string large(300 * 1024, 'L');  // beyond the limit and the reader's buffer
    const auto small = [](std::size_t i) { return "new " + std::to_string(i); };
    for (std::size_t cut = 0; cut < std::size(items); ++cut) {
        std::string whole, before;
        for (std::size_t i = 0; i < std::size(items); ++i) {
            const std::string one = entry(items[i].name, i == cut ? large : small(i));
            whole += one;
            if (i < cut)
                before += one;
            else if (i == cut)
                before += one.substr(0, one.size() - 10);
        }
        // What stands when entry CUT never completes: the entries before it in their new
        // form, every other file as it was, and the folder when its entry was reached.
        const auto expected = [&](bool killed) {
            Tree tree;
            for (std::size_t i = 0; i < std::size(items); ++i) {
                if (i < cut && (killed || items[i].old))
                    tree[items[i].path] = small(i);
                else if (items[i].old)
                    tree[items[i].path] = items[i].old;
            }
            if (killed && cut >= 1)
                tree["midi/"] = "";
            return tree;
        };
        const auto plantOld = [&] {
            fs::remove_all(target());
            fs::create_directories(target());
            for (const Item& item : items)
                if (item.old)
                    std::ofstream(target() / item.path) << item.old;
        };
        SCOPED_TRACE("cut in entry " + std::to_string(cut));

        plantOld();
        writeArchive(whole);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{kLimit, kLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            try {
                ExtractPackage("C:\\Setup\\", "C:\\Games\\Brikx");
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
        EXPECT_EQ(treeOf(target()), expected(true));

        plantOld();
        EXPECT_EQ(extract(before), 100);
        EXPECT_EQ(treeOf(target()), expected(false));
    }
}

TEST_F(ExtractPackageTest, AnInstalledProgramThatIsRunningIsReplacedWhole)
{
    // The installed game is running while a new installation goes over it: its file cannot
    // be written in place, so the new one takes the name and the running one goes on.
    fs::create_directories(target());
    const fs::path program = target() / "Brikxgame.exe";
    fs::copy_file("/bin/sleep", program);
    fs::permissions(program, fs::perms::owner_all);
    int ready[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    const pid_t running = fork();
    ASSERT_NE(running, -1);
    if (running == 0) {
        close(ready[0]);
        execl(program.c_str(), "Brikxgame.exe", "60", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    char byte;
    EXPECT_EQ(read(ready[0], &byte, 1), 0);  // the pipe closes once the program runs
    close(ready[0]);

    EXPECT_EQ(extract(entry("Brikxgame.exe", "MZ new game") + entry("midi\\orvel1.mid", "MThd")), 0);
    EXPECT_EQ(treeOf(target()), (Tree{{"Brikxgame.exe", "MZ new game"}, {"midi/", ""}, {"midi/orvel1.mid", "MThd"}}));
    EXPECT_EQ(waitpid(running, nullptr, WNOHANG), 0);  // still running
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
}

TEST_F(ExtractPackageTest, MissingArchiveIsFileNotFound)
{
    fs::create_directories(target());
    try {
        ExtractPackage("C:\\Setup\\", "C:\\Games\\Brikx");
        FAIL() << "extracted a missing archive";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.errorCode(), 2);
        EXPECT_STREQ(e.what(), "File not found");
    }
}

TEST_F(ExtractPackageTest, HostileNamesAreRefusedBeforeAnythingIsWrittenForThem)
{
    const char* names[] = {
        "..\\evil.txt", "midi\\..\\..\\evil.txt", "..", ".\\evil.txt", "midi\\.\\evil.txt",
        "C:\\evil.txt", "C:evil.txt", "midi:stream", "\\evil.txt", "/evil.txt", "//host/share/evil.txt",
        "midi\\\\evil.txt", "midi\\", "midi/", " \\evil.txt", "...\\evil.txt",
        "a<b", "a>b", "a\"b", "a|b", "a?b", "a*b", ("a\x01" "b"), "a\tb", "CON", "midi\\nul.txt", "LPT1.log",
    };
    // Everything on drive C: but the target's tree and the archive.
    const auto outside = [&] {
        Tree tree = treeOf(m_prefix.hostC(""));
        std::erase_if(tree, [](const auto& item) { return item.first.rfind("Games/Brikx/", 0) == 0 || item.first.rfind("Setup/", 0) == 0; });
        return tree;
    };
    for (const char* name : names) {
        fs::remove_all(target());
        fs::create_directories(target());
        const Tree before = outside();
        EXPECT_EQ(extract(entry("midi\\ok.mid", "ok") + entry(name, "evil")), 3) << name;
        EXPECT_EQ(treeOf(target()), Tree{}) << name;  // what the first entry made is taken back
        EXPECT_EQ(outside(), before) << name;
    }
}

TEST(EntryName, SplitsAtEitherSeparatorAndDropsWhatWindowsDrops)
{
    using Parts = std::vector<std::string>;
    EXPECT_EQ(entryNameParts("Brikxgame.exe"), (Parts{"Brikxgame.exe"}));
    EXPECT_EQ(entryNameParts("blocs\\set1/a1.bmp"), (Parts{"blocs", "set1", "a1.bmp"}));
    EXPECT_EQ(entryNameParts("readme. \\notes.txt.."), (Parts{"readme", "notes.txt"}));
    EXPECT_EQ(entryNameParts(".hidden"), (Parts{".hidden"}));
    EXPECT_FALSE(entryNameParts(""));
    EXPECT_FALSE(entryNameParts(std::string(kMaxEntryName + 1, 'a')));
}

TEST_F(ExtractPackageTest, NothingIsWrittenThroughWhatTheTargetAlreadyHolds)
{
    // Each case plants something in the target, then extracts a first good entry and the
    // entry that meets it. A link is never followed and a FIFO never opened; a hard link's
    // other name keeps its contents.
    const fs::path outside = m_prefix.hostC("Outside");
    const auto fileLink = [&](const char* name, const char* to) { fs::create_symlink(outside / to, target() / name); };
    const auto folderLink = [&](const char* name) { fs::create_directory_symlink(outside, target() / name); };
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* name;
        int code;
    } cases[] = {
        {"file link", [&] { fileLink("Brikxgame.exe", "victim.txt"); }, "Brikxgame.exe", 5},
        {"file link met in another letter case", [&] { fileLink("README", "victim.txt"); }, "readme", 5},
        {"dangling link", [&] { fileLink("new.txt", "made.txt"); }, "new.txt", 5},
        {"folder link as the immediate folder", [&] { folderLink("midi"); }, "MIDI\\orvel1.mid", 5},
        {"folder link higher up", [&] { folderLink("Blocs"); }, "blocs\\set1\\a1.bmp", 5},
        {"dangling folder link", [&] { fileLink("waves", "newfolder"); }, "waves\\row.wav", 5},
        {"hard link", [&] { fs::create_hard_link(outside / "victim.txt", target() / "Brikx.hlp"); }, "Brikx.hlp", 0},
        {"FIFO", [&] { ASSERT_EQ(mkfifo((target() / "Brikx.log").c_str(), 0666), 0); }, "Brikx.log", 5},
        {"folder where the file goes", [&] { fs::create_directory(target() / "Brikxgame.exe"); }, "brikxgame.exe", 5},
    };
    const auto driveC = [&] {
        Tree tree = treeOf(m_prefix.hostC(""));
        std::erase_if(tree, [](const auto& item) {
            return item.first.rfind("Games/Brikx/", 0) == 0 || item.first.rfind("Setup/", 0) == 0;
        });
        return tree;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target());
        fs::remove_all(outside);
        fs::create_directories(target());
        fs::create_directories(outside);
        std::ofstream(outside / "victim.txt") << "precious";
        c.plant();
        const Tree before = driveC();

        EXPECT_EQ(extract(entry("ok.txt", "ok") + entry(c.name, "evil")), c.code);
        EXPECT_EQ(driveC(), before);
        // A failure takes back the first entry's file too.
        std::ifstream kept(target() / "ok.txt");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.code == 0 ? "ok" : "");
        if (c.code == 0) {
            std::ifstream written(target() / c.name);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "evil");
        }
    }
}
