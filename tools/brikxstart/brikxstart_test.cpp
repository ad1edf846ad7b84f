/*
 * Runs the built brikxstart as a child process and judges it by its exit code, its messages and
 * the files that started programs leave behind. The tests put links into a temporary prefix and
 * pass their paths through the shell. As brikxstart returns without waiting for the program,
 * success is polled for with waitForFile or settledLines. A report whose text is read back is
 * written under a .tmp name and renamed, so that a poll cannot see half of it. Environment and
 * current folder belong to the whole test process, so tests that change them restore them before
 * they assert.
 */
#include "platform/prefix.h"
#include "platform/shelllink.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <memory>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;
using namespace brikx;

namespace {

struct Outcome {
    // -1 when no pipe could be opened or the shell did not exit normally, a value outside the real
    // exit codes 0 to 255.
    int exitCode;
    std::string errors;
};

// Runs brikxstart on LINK, waits for it (not for what it starts) and keeps its error output.
Outcome brikxstart(const std::string& link, const std::string& option = "")
{
    // The single quotes keep the shell off the backslashes and spaces of a Windows path, so LINK
    // must hold no single quote itself. popen reads standard output only, hence 2>&1. BRIKX_BIN
    // must be set, as a std::string cannot be made from a null pointer.
    const std::string command = std::string(std::getenv("BRIKX_BIN")) + "/brikxstart " + option + " '" + link + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 256> buffer;
    // Reading ends when the last holder of the pipe's write end closes it, so a started program
    // that kept the inherited output open would hold up this loop too.
    while (pipe && fgets(buffer.data(), int(buffer.size()), pipe))
        output += buffer.data();
    const int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The started program runs on its own: wait for the file it leaves, a little at a time.
bool waitForFile(const fs::path& file)
{
    // 250 tries of 20 ms give the program about 5 s.
    for (int i = 0; i < 250 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::exists(file);
}

class BrikxStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefix::ensure();
        fs::create_directories(m_prefix.hostC("Games/Brikx"));
        fs::create_directories(m_prefix.hostC("Links"));
    }
    test::TempPrefix m_prefix;
};

}  // namespace

TEST_F(BrikxStartTest, StartsTheLinkedProgramInItsWorkingDirectoryWithItsShowCommand)
{
    // The shell through drive Z:, which maps the host's root; it reports where it ran and
    // the show command it was handed.
    const fs::path report = m_prefix.root() / "report.txt";
    ShellLink link;
    link.setPath("Z:\\bin\\sh");
    // The link holds $BRIKX_SHOW as plain text, so it is the started sh that expands it, from the
    // environment brikxstart gave it.
    link.setArguments("-c \"{ pwd -P; echo $BRIKX_SHOW; } > " + report.string() + ".tmp && mv " + report.string()
                      + ".tmp " + report.string() + "\"");
    link.setWorkingDirectory("C:\\Games\\Brikx\\");
    link.setShowCommand(ShowCommand::Maximized);
    link.save("C:\\Links\\Brikx.lnk");

    const Outcome run = brikxstart("C:\\Links\\Brikx.lnk");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_TRUE(waitForFile(report));
    std::ifstream in(report);
    std::string directory, show;
    std::getline(in, directory);
    std::getline(in, show);
    // pwd -P prints the path with symbolic links resolved, so the expected side is resolved too;
    // otherwise a temporary folder reached through a link would fail the comparison.
    EXPECT_EQ(fs::path(directory), fs::canonical(m_prefix.hostC("Games/Brikx")));
    EXPECT_EQ(show, "3") << "maximised";
}

TEST_F(BrikxStartTest, ReportsALinkOrProgramThatIsNotThere)
{
    const Outcome missingLink = brikxstart("C:\\Links\\Gone.lnk");
    EXPECT_EQ(missingLink.exitCode, 1);
    EXPECT_NE(missingLink.errors.find("File not found"), std::string::npos) << missingLink.errors;

    ShellLink link;
    link.setPath("C:\\Games\\Brikx\\Brikxgame.exe");
    // This folder exists, so the working-folder check passes and the failure comes from starting
    // the program, reported with Windows error 2, file not found.
    link.setWorkingDirectory("C:\\Games\\Brikx\\");
    link.save("C:\\Links\\Brikx.lnk");
    const Outcome missingProgram = brikxstart("C:\\Links\\Brikx.lnk");
    EXPECT_EQ(missingProgram.exitCode, 1);
    EXPECT_NE(missingProgram.errors.find("cannot start C:\\Games\\Brikx\\Brikxgame.exe (system error 2)"), std::string::npos)
        << missingProgram.errors;
}

TEST_F(BrikxStartTest, ARelativeTargetStartsFromTheLinksFolderThroughEitherPathForm)
{
    const fs::path report = m_prefix.root() / "report.txt";
    const fs::path script = m_prefix.hostC("Links/rec.sh");
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' ran \"$@\" > " << report.string() << ".tmp && mv " << report.string()
                          << ".tmp " << report.string() << "\n";
    fs::permissions(script, fs::perms::owner_all);
    ShellLink link;
    link.setPath(".\\rec.sh");
    link.save("C:\\Links\\rel.lnk");

    for (const std::string& path : {std::string("C:\\Links\\rel.lnk"), m_prefix.hostC("Links/rel.lnk").string()}) {
        SCOPED_TRACE(path);
        // Without this the second round could pass on the report of the first.
        fs::remove(report);
        const Outcome run = brikxstart(path);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_TRUE(waitForFile(report));
    }
}

TEST_F(BrikxStartTest, ATargetHoldingAQuoteIsRefusedAndNothingStarts)
{
    const fs::path report = m_prefix.root() / "report.txt";
    const fs::path script = m_prefix.hostC("Links/rec.sh");
    std::ofstream(script) << "#!/bin/sh\necho \"$@\" > " << report.string() << "\n";
    fs::permissions(script, fs::perms::owner_all);
    ShellLink link;
    // Put between quotes on a command line, this text would read as rec.sh followed by the
    // arguments injected and arg. rec.sh exists and is executable, so a target split that way
    // could run and leave a report.
    link.setPath("C:\\Links\\rec.sh\" injected \"arg");
    link.save("C:\\Links\\quoted.lnk");

    const Outcome run = brikxstart("C:\\Links\\quoted.lnk");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("(system error 123)"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(report));
}

TEST_F(BrikxStartTest, AMissingWorkingFolderIsNamed)
{
    ShellLink link;
    link.setPath("Z:\\bin\\true");
    link.setWorkingDirectory("C:\\Games\\Gone\\");
    link.save("C:\\Links\\gone.lnk");
    const Outcome run = brikxstart("C:\\Links\\gone.lnk");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("the working folder C:\\Games\\Gone\\ does not exist"), std::string::npos) << run.errors;
}

TEST_F(BrikxStartTest, CheckTellsWhetherTheLinkedProgramIsThereAndStartsNothing)
{
    const fs::path report = m_prefix.root() / "report.txt";
    const fs::path script = m_prefix.hostC("Games/Brikx/Brikxgame.exe");
    std::ofstream(script) << "#!/bin/sh\ntouch " << report.string() << "\n";
    fs::permissions(script, fs::perms::owner_all);
    ShellLink present;
    present.setPath("C:\\Games\\Brikx\\Brikxgame.exe");
    present.setWorkingDirectory("C:\\Games\\Brikx\\");
    present.save("C:\\Links\\Brikx.lnk");
    // The copy keeps the working folder and differs in its target, a file that is not created: the
    // link loads, but its program is not found.
    ShellLink dangling = present;
    dangling.setPath("C:\\Games\\Brikx\\Uninstall.exe");
    dangling.save("C:\\Links\\Uninstall Brikx.lnk");

    const struct {
        const char* link;
        int exitCode;
        const char* reason;
    } cases[] = {
        {"C:\\Links\\Brikx.lnk", 0, ""},
        {"C:\\Links\\Uninstall Brikx.lnk", 1, "the program C:\\Games\\Brikx\\Uninstall.exe does not exist"},
        {"C:\\Links\\Gone.lnk", 1, "File not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const Outcome run = brikxstart(c.link, "--check");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
    }
    // A program started by mistake would run on after brikxstart returned; the pause gives it time
    // to leave its report.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(report)) << "a check started the program";
}

namespace {

// The lines of FILE once it has stopped growing (or after about 10 s).
std::vector<std::string> settledLines(const fs::path& file)
{
    std::uintmax_t last = std::uintmax_t(-1);
    // Settled means 15 readings in a row equal to the one before, 20 ms apart, so about 300 ms
    // without growth. Sizes 2, 2, 4 take the count through 0, 1 and back to 0. A file that cannot
    // be read yet also resets it, so a slow start is not taken for the end.
    for (int still = 0, i = 0; still < 15 && i < 500; ++i) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(file, ec);
        still = !ec && size == last ? still + 1 : 0;
        last = ec ? last : size;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

// Two links that start each other through brikxstart: the chain stops a few starts deep with a
// message, instead of going on for ever. The links' script stops by itself after 20 starts, so
// that the test ends even where brikxstart would not.
TEST_F(BrikxStartTest, LinksThatStartEachOtherStopAFewLevelsDeep)
{
    const fs::path starts = m_prefix.root() / "starts.txt";
    const fs::path hop = m_prefix.hostC("Links/hop.sh");
    std::ofstream(hop) << "#!/bin/sh\necho \"$BRIKX_START_DEPTH\" >> " << starts.string() << "\n"
                       << "[ $(wc -l < " << starts.string() << ") -lt 20 ] || exit 0\n"
                       << "exec " << std::getenv("BRIKX_BIN") << "/brikxstart \"$1\"\n";
    fs::permissions(hop, fs::perms::owner_all);
    for (const auto& [name, other] : {std::pair{"A", "B"}, std::pair{"B", "A"}}) {
        ShellLink link;
        link.setPath("C:\\Links\\hop.sh");
        link.setArguments(std::string("C:\\Links\\") + other + ".lnk");
        link.save(std::string("C:\\Links\\") + name + ".lnk");
    }
    const Outcome run = brikxstart("C:\\Links\\A.lnk");
    // The first brikxstart answers for its own start only; the refusal happens in a later process,
    // so the code here is 0.
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // The first start sets the depth to 1 and the eighth to 8. The ninth brikxstart inherits 8,
    // which reaches kMaxStartDepth, and stops before running the script, so no ninth line appears.
    EXPECT_EQ(settledLines(starts), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));

    // The start that would go deeper says why it starts nothing.
    fs::remove(starts);
    // Enters the chain at its limit, so that the refusal falls to the process whose output is
    // captured.
    setenv("BRIKX_START_DEPTH", "8", 1);
    const Outcome deep = brikxstart("C:\\Links\\A.lnk");
    unsetenv("BRIKX_START_DEPTH");
    EXPECT_EQ(deep.exitCode, 1);
    EXPECT_NE(deep.errors.find("links started one another 8 deep"), std::string::npos) << deep.errors;
    EXPECT_FALSE(fs::exists(starts));
}

// A relative BRIKX_PREFIX names the same prefix after brikxstart has entered the link's working
// folder, and the started program inherits it absolute.
TEST_F(BrikxStartTest, ARelativePrefixHoldsInTheLinksWorkingFolder)
{
    const fs::path report = m_prefix.root() / "report.txt";
    ShellLink link;
    link.setPath("Z:\\bin\\sh");
    link.setArguments("-c \"echo $BRIKX_PREFIX > " + report.string() + ".tmp && mv " + report.string() + ".tmp "
                      + report.string() + "\"");
    link.setWorkingDirectory("C:\\Games\\Brikx\\");
    link.save("C:\\Links\\Brikx.lnk");

    const fs::path before = fs::current_path();
    // From the parent folder the bare folder name is a valid relative prefix: for /tmp/p the
    // current folder is /tmp and the prefix p. Taken from Games/Brikx, the same p would name
    // another place.
    fs::current_path(m_prefix.root().parent_path());
    setenv("BRIKX_PREFIX", m_prefix.root().filename().c_str(), 1);
    const Outcome run = brikxstart("C:\\Links\\Brikx.lnk");
    setenv("BRIKX_PREFIX", m_prefix.root().c_str(), 1);
    fs::current_path(before);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_TRUE(waitForFile(report));
    std::ifstream in(report);
    std::string inherited;
    std::getline(in, inherited);
    EXPECT_EQ(inherited, m_prefix.root().string());
}

// Link files that no link reader should take whole end with a message and exit code 1: a FIFO
// never stops brikxstart, and a 100 GB sparse file is refused before any allocation.
TEST_F(BrikxStartTest, AnOddLinkFileEndsWithAMessage)
{
    const fs::path fifo = m_prefix.hostC("Links/fifo.lnk");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Holding the FIFO open for writing lets a reader's open succeed, but its read would then wait
    // for data that never comes. On Linux, O_RDWR opens a FIFO without waiting for a peer.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    const fs::path huge = m_prefix.hostC("Links/huge.lnk");
    std::ofstream(huge).close();
    // The cast comes first because the shifted value does not fit an int.
    fs::resize_file(huge, std::uintmax_t(100) << 30);
    const std::pair<const char*, const char*> cases[] = {{"C:\\Links\\fifo.lnk", "File access denied"},
                                                         {"C:\\Links\\huge.lnk", "File too large"}};
    for (const auto& [link, message] : cases) {
        const Outcome run = brikxstart(link);
        EXPECT_EQ(run.exitCode, 1) << link;
        EXPECT_EQ(run.errors, std::string("brikxstart: ") + link + ": " + message + "\n");
    }
    ::close(writer);
}

// A link whose name is not UTF-8 text, as its menu entry hands it over.
TEST_F(BrikxStartTest, EncodedLinkNamesAreDecoded)
{
    const fs::path report = m_prefix.root() / "report.txt";
    const fs::path script = m_prefix.hostC("Links/rec.sh");
    std::ofstream(script) << "#!/bin/sh\ntouch " << report.string() << "\n";
    fs::permissions(script, fs::perms::owner_all);
    ShellLink link;
    link.setPath("C:\\Links\\rec.sh");
    link.save(m_prefix.hostC("Links/a\xff%b.lnk").string());
    // Decoding turns %FF into 15 * 16 + 15 = 255 and %25 into 2 * 16 + 5 = 37, the percent sign,
    // which gives the name saved above.
    const std::string encoded = m_prefix.hostC("Links/a%FF%25b.lnk").string();
    const Outcome run = brikxstart(encoded, "--encoded");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(waitForFile(report));
    // Two digits must follow a percent sign and F is the last character, so decoding fails and the
    // usage code 2 comes back before a link is looked for.
    EXPECT_EQ(brikxstart(m_prefix.root().string() + "/a%F", "--encoded").exitCode, 2) << "a cut escape";
}
