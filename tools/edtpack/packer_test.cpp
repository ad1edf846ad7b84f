/*
 * Checks the packer against the package reader and runs the built edtpack tool. A tree goes from a
 * map to disk with makeTree, through createPackage and extraction, and back into a map with
 * treeOf, so one comparison covers names, contents and folders. The refusal cases check that a bad
 * tree leaves no output behind. The tool tests write their archives byte by byte, which allows
 * entries that the packer itself would not make.
 */
#include "tools/edtpack/packer.h"

#include "archive/installlog.h"
#include "archive/package.h"
#include "platform/exception.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;
using namespace brikx;

namespace {

using Tree = std::map<std::string, std::string>;  // relative path to content; "dir/" for a folder

// Folders get entries of their own, so an extra or lost folder also shows up in a comparison.
Tree treeOf(const fs::path& root)
{
    Tree tree;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(item.path(), root).string();
        std::ifstream in(item.path(), std::ios::binary);
        tree[item.is_directory() ? rel + "/" : rel] = item.is_directory() ? "" : std::string(std::istreambuf_iterator<char>(in), {});
    }
    return tree;
}

// Runs the built edtpack with ARGS: its exit status and what it printed, errors included.
std::pair<int, std::string> runEdtpack(const std::string& args)
{
    // ARGS goes to the shell unquoted, so its paths must hold no spaces.
    const std::string command = std::string(std::getenv("BRIKX_BIN")) + "/edtpack " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {-1, ""};
    std::string output;
    char chunk[256];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
        output.append(chunk, n);
    const int status = pclose(pipe);
    return {WEXITSTATUS(status), output};
}

void makeTree(const fs::path& root, const Tree& tree)
{
    for (const auto& [rel, content] : tree) {
        if (rel.back() == '/') {
            fs::create_directories(root / rel);
        } else {
            fs::create_directories((root / rel).parent_path());
            std::ofstream(root / rel, std::ios::binary) << content;
        }
    }
}

class PackerTest : public ::testing::Test {
protected:
    fs::path path(const std::string& rel) const { return m_prefix.root() / rel; }

    test::TempPrefix m_prefix;
};

}  // namespace

TEST_F(PackerTest, CreatedPackageExtractsToTheSameTreeWithItsLog)
{
    const Tree tree = {
        {"Brikxgame.exe", "MZ game"},
        {"Uninstall.exe", "MZ uninstall"},
        {"Purger.exe", "MZ purger"},
        {"Brikx.gid", "help index"},
        {"brikx.hlp", "<html>"},
        {"blocs/0a1.bmp", std::string(300 * 1024, 'B')},  // larger than the packer's buffer
        {"blocs/more/deeper.bmp", "BM"},
        {"midi/orvel1.mid", "MThd"},
        {"midi/empty.mid", ""},
        {"waves/caf\u00E9.wav", "RIFF"},
    };
    makeTree(path("tree"), tree);
    edtpack::createPackage(path("Brikx.edt"), path("tree"));

    // Extraction creates an entry's immediate folder only: it succeeds only if the packer put
    // every folder's own files before its subfolders' files.
    extractPackageFile(path("Brikx.edt").string(), path("out").string());
    // Read back from disk and not taken from the map above, which does not list the folders, such
    // as blocs/, that makeTree creates along the way.
    Tree expected = treeOf(path("tree"));
    Tree got = treeOf(path("out"));
    const std::string log = got["Brikx.log"];
    // The packer adds the log, so it has no counterpart in the source tree.
    got.erase("Brikx.log");
    EXPECT_EQ(got, expected);

    EXPECT_NE(log.find("\r\n"), std::string::npos);
    std::vector<std::string> lines = parseInstallLog(log);
    std::sort(lines.begin(), lines.end());
    // Nine names for ten packed files: Brikx.gid is in the archive but left out of the log. Byte
    // order puts the capitals first.
    EXPECT_EQ(lines, (std::vector<std::string>{"Brikxgame.exe", "Purger.exe", "Uninstall.exe", "blocs\\0a1.bmp",
                                               "blocs\\more\\deeper.bmp", "brikx.hlp", "midi\\empty.mid",
                                               "midi\\orvel1.mid", "waves\\caf\u00E9.wav"}));

    std::ostringstream listing;
    edtpack::listPackage(path("Brikx.edt"), listing);
    EXPECT_EQ(listing.str().substr(0, listing.str().find('\n')), "Brikx.log\t" + std::to_string(log.size()));
    // The name was stored in code page 1252 and is printed as UTF-8 again; 4 is the length of
    // RIFF.
    EXPECT_NE(listing.str().find("\nwaves\\caf\u00E9.wav\t4\n"), std::string::npos);
}

TEST_F(PackerTest, TreesThatCannotBeInstalledAreRefusedWithoutAnArchive)
{
    const struct {
        const char* what;
        Tree tree;
    } cases[] = {
        {"folder without a file of its own", {{"a.txt", ""}, {"blocs/set1/a1.bmp", "BM"}}},
        {"empty folder", {{"a.txt", ""}, {"empty/", ""}}},
        {"a log of its own", {{"brikx.LOG", "x"}}},
        {"names equal but for case", {{"Readme.txt", ""}, {"README.TXT", ""}}},
        {"name Windows refuses", {{"what?.txt", ""}}},
        {"device name", {{"con.txt", ""}}},
        {"name Windows would change", {{"readme.", ""}}},
        {"name outside code page 1252", {{"\u65E5.txt", ""}}},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty tree, or a leftover of the one before could cause the
        // refusal.
        fs::remove_all(path("tree"));
        makeTree(path("tree"), c.tree);
        EXPECT_THROW(edtpack::createPackage(path("Brikx.edt"), path("tree")), Exception) << c.what;
        EXPECT_FALSE(fs::exists(path("Brikx.edt"))) << c.what;
        EXPECT_FALSE(fs::exists(path("Brikx.edt.part"))) << c.what;
    }

    // An entry's size field cannot hold 2 GiB; a sparse file costs no disk.
    fs::remove_all(path("tree"));
    makeTree(path("tree"), {{"huge.bin", ""}});
    // 1 << 31 is 2147483648, one more than kMaxEntrySize.
    fs::resize_file(path("tree/huge.bin"), std::uintmax_t{1} << 31);
    EXPECT_THROW(edtpack::createPackage(path("Brikx.edt"), path("tree")), Exception);

    // Packing the folder the archive goes to would pack the archive into itself.
    EXPECT_THROW(edtpack::createPackage(path("tree/Brikx.edt"), path("tree/")), Exception);
}

TEST_F(PackerTest, ToolReportsADamagedArchiveAfterListingWhatIsGood)
{
    // An entry is a name, a zero byte, four size bytes with the low one first, and the content.
    // The lengths are passed because the literals contain zero bytes: 7 + 4 + 2 = 13. The second
    // entry promises 0x10 = 16 bytes and holds 2.
    const std::string archive = std::string("ok.txt\0\2\0\0\0hi", 13) + std::string("cut\0\x10\0\0\0ab", 10);
    std::ofstream(path("Brikx.edt"), std::ios::binary) << archive;
    const auto [status, output] = runEdtpack("list " + path("Brikx.edt").string());
    // Both streams share one pipe; the tool flushes its listing before it reports the error, which
    // fixes this order.
    EXPECT_EQ(output, "ok.txt\t2\ncut\t16\nedtpack: " + path("Brikx.edt").string() + ": Read beyond end of file.\n");
    EXPECT_EQ(status, 1);
}

TEST_F(PackerTest, ToolNamesTheEntryAnExtractionStoppedAt)
{
    // The first entry is valid, so the message must name the second, whose leading .. would lead
    // out of the target folder. Its length is 12 + 4 + 1 = 17.
    const std::string archive = std::string("ok.txt\0\2\0\0\0hi", 13) + std::string("..\\evil.txt\0\1\0\0\0x", 17);
    std::ofstream(path("Brikx.edt"), std::ios::binary) << archive;
    const auto [status, output] = runEdtpack("extract " + path("Brikx.edt").string() + " " + path("out").string());
    EXPECT_EQ(output, "edtpack: " + path("Brikx.edt").string() + ": entry '..\\evil.txt': Invalid filename.\n");
    EXPECT_EQ(status, 1);
}
