// Runs the real pmcs program: compress then expand must give every file back unchanged, and
// damaged input must fail with a message and leave no output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "filesource/compressstream.h"
#include "platform/testprefix.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened comes back as an empty vector, so a missing output compares like an
// empty one; the callers check the exit code or the size first where that matters.
Bytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const Bytes& data)
{
    // The temporary stream truncates an existing file and is closed at the end of this statement,
    // so the next program run sees the whole content.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// Makes one shell word of s: each quote inside closes the quoted text, adds an escaped quote and
// opens it again, so it's becomes 'it'\''s'.
std::string quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class PmcsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The programs are in BRIKX_BIN, or in bin beside the tests' folder of the build.
        const char* bin = std::getenv("BRIKX_BIN");
        // Without the variable, two steps up from the running test lead to the build folder:
        // /b/tests/t gives /b/bin/pmcs.
        m_pmcs = (bin != nullptr ? fs::path(bin) : fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin") /
                 "pmcs";
        ASSERT_TRUE(fs::exists(m_pmcs)) << m_pmcs;
    }

    // Runs a shell command line with "pmcs" standing for the program; returns the exit code
    // and keeps standard error.
    int run(const std::string& arguments)
    {
        // The cd lets the tests use bare file names. In a pipeline the redirection binds to the
        // last command only, so m_stderr and the exit code are then those of the last program.
        const std::string command = "cd " + quote(m_dir.string()) + " && " + quote(m_pmcs.string()) + " " + arguments +
                                    " 2>" + quote((m_dir / "stderr").string());
        const int status = std::system(command.c_str());
        std::ifstream err(m_dir / "stderr");
        m_stderr.assign(std::istreambuf_iterator<char>(err), {});
        // A shell that did not exit normally gives -1, which matches no exit code the tests
        // expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_pmcs;
    brikx::test::TempFolder m_folder{"pmcs"};
    // Members are initialised in the order they are declared, so m_folder must stay above this
    // line.
    const fs::path m_dir = m_folder.path();
    std::string m_stderr;
};

TEST_F(PmcsTest, CompressThenExpandGivesEveryFileBack)
{
    std::mt19937 rng(5);
    Bytes noise(100000), text;
    for (auto& b : noise)
        b = std::uint8_t(rng());
    // The size is checked only after a whole 50-byte sentence, so the text runs 5 to 54 bytes past
    // three full blocks and ends in a short one.
    while (text.size() < 3 * brikx::lzrw1kh::kBlockSize + 5)
        for (char c : std::string("the falling loop moves the piece down or lands it\n"))
            text.push_back(std::uint8_t(c));
    // The sizes cover the edges: no block at all, a single byte, exactly one full block and
    // several blocks, with data that packs well and noise that hardly packs.
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"empty", {}},
        {"one", {42}},
        {"block", Bytes(brikx::lzrw1kh::kBlockSize, 0)},
        {"noise", noise},
        {"text", text},
        {"program", readFile(m_pmcs)},
    };
    for (const auto& [name, data] : files) {
        SCOPED_TRACE(name);
        writeFile(m_dir / name, data);
        ASSERT_EQ(run("c " + name + " " + name + ".pmcs"), 0) << m_stderr;
        ASSERT_EQ(run("d " + name + ".pmcs " + name + ".out"), 0) << m_stderr;
        EXPECT_EQ(readFile(m_dir / (name + ".out")), data);
        // The tool compresses on every core, into the stream one block at a time gives.
        brikx::io::ViewStream source(data);
        brikx::io::MemoryStream serial;
        brikx::TCompressStream().WriteCompressed(source, serial, static_cast<std::int64_t>(data.size()));
        EXPECT_EQ(readFile(m_dir / (name + ".pmcs")), serial.data());
        // The 10 bytes are the stream's header. For the 100000 bytes of noise the division gives
        // 3, so four blocks are allowed for and the limit is 100000 + 10 + 20 = 100030.
        EXPECT_LE(readFile(m_dir / (name + ".pmcs")).size(), data.size() + 10 + 5 * (data.size() / 32783 + 1))
            << "no block is longer than its input and 5 bytes";
    }
}

TEST_F(PmcsTest, StandardInputAndOutputWorkThroughPipes)
{
    Bytes data(70000);
    // The six-byte pattern shifts by 0, 1 or 2 every 1000 bytes: byte 1000 is 'b' + 1 = 'c'.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t("abcabd"[i % 6] + (i / 1000) % 3);
    writeFile(m_dir / "in", data);
    // A pipe cannot seek, so the compressor has to spool its stream in memory here. run() puts the
    // program's path only at the front, so the second command names it itself.
    ASSERT_EQ(run("c - - < in | " + quote(m_pmcs.string()) + " d - - > out"), 0) << m_stderr;
    EXPECT_EQ(readFile(m_dir / "out"), data);
    // A file as the standard output: the stream is written in place.
    ASSERT_EQ(run("c in - > in.pmcs"), 0) << m_stderr;
    ASSERT_EQ(run("d - out2 < in.pmcs"), 0) << m_stderr;
    EXPECT_EQ(readFile(m_dir / "out2"), data);
}

TEST_F(PmcsTest, DamagedInputFailsWithAMessageAndLeavesNoOutput)
{
    writeFile(m_dir / "plain", Bytes(16, 'v'));
    ASSERT_EQ(run("c plain good.pmcs"), 0);
    const Bytes good = readFile(m_dir / "good.pmcs");  // "PMCS10", total 11, length 7, the block
    // The cases below patch fixed offsets, so the layout must hold: 10 bytes of header, 4 of block
    // length and 7 of block make 21.
    ASSERT_EQ(good.size(), 21u);

    struct Case {
        const char* what;
        Bytes data;
        const char* message;
    };
    // Works on a copy of the good stream, so each case differs from it in a single byte.
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes trailing = good;
    trailing.push_back(0);
    // The numbers are stored low byte first. The total counts the length field and the block, 4 +
    // 7 = 11; a 1 in byte 12, the third length byte, adds 65536 to 7 and makes 65543.
    const Case cases[] = {
        {"byte 0 'P' becomes 'Z'", changed(0, 'Z'), "Wrong file type"},
        {"total (byte 6) 11 becomes 12", changed(6, 12), "ends before its total"},
        {"total (byte 6) 11 becomes 10", changed(6, 10), "the stream's total disagrees with the blocks"},
        {"block length (byte 10) 7 becomes 200", changed(10, 200), "the stream's total disagrees with the blocks"},
        {"block length (byte 12) makes it 65543", changed(12, 1), "its length 65543 is not between 1 and 32784"},
        {"run's second byte (byte 18) makes it a copy of distance 1", changed(18, 0x10),
         "the copy at block byte 3 reaches 1 bytes back"},
        {"a byte after the stream", trailing, "1 bytes follow the end its total announces"},
        {"cut to 20 bytes", Bytes(good.begin(), good.begin() + 20), "Read beyond end of file"},
        {"an empty file", {}, "Read beyond end of file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(m_dir / "bad.pmcs", c.data);
        // Written anew for each case, so both a fresh output name and an existing file are tried
        // against the same damage.
        writeFile(m_dir / "kept", Bytes{'o', 'l', 'd'});
        EXPECT_EQ(run("d bad.pmcs fresh"), 1);
        EXPECT_NE(m_stderr.find(c.message), std::string::npos) << m_stderr;
        EXPECT_NE(m_stderr.find("pmcs: bad.pmcs: "), std::string::npos) << m_stderr;
        EXPECT_FALSE(fs::exists(m_dir / "fresh"));
        EXPECT_EQ(run("d bad.pmcs kept"), 1);
        EXPECT_EQ(readFile(m_dir / "kept"), Bytes({'o', 'l', 'd'})) << "an existing file is not clobbered";
    }
    // The five are plain, good.pmcs, bad.pmcs, kept and stderr; the iterator also lists dot files,
    // so a leftover temporary would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 5) << "no temporary files remain";
}

TEST_F(PmcsTest, WrongCommandLinesAndMissingFilesAreRefused)
{
    EXPECT_EQ(run(""), 2);
    EXPECT_NE(m_stderr.find("usage: pmcs c IN OUT"), std::string::npos);
    EXPECT_EQ(run("x a b"), 2);
    EXPECT_EQ(run("c a"), 2);
    EXPECT_EQ(run("c missing out"), 1);
    EXPECT_NE(m_stderr.find("Cannot open file \"missing\""), std::string::npos) << m_stderr;
    // A directory as input must fail whether opening or reading it is refused; the check for out
    // below covers the missing input too.
    EXPECT_EQ(run("c . out"), 1);
    EXPECT_FALSE(fs::exists(m_dir / "out"));
}

}  // namespace
