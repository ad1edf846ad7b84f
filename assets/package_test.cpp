// The package carries the game's data: every block picture, tune, sound and the help file, in
// the folders the game and the uninstaller name, each listed in the install log.
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Unpacks the built archive into a scratch folder with edtpack, splits the unpacked install log
// into a set of lines, then checks a list of expected files against both the log and the build's
// originals. Files are read in binary so that the comparison is byte for byte.
std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(Package, CarriesEveryDataFileInItsFolderAndListsItInTheLog)
{
    const fs::path bin = std::getenv("BRIKX_BIN");
    const fs::path art = std::getenv("BRIKX_ART_DIR");
    brikx::test::TempPrefix scratch;
    const fs::path out = scratch.root() / "unpacked";
    const std::string command = (bin / "edtpack").string() + " extract '" + (bin.parent_path() / "dist" / "Brikx.edt").string() +
                                "' '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::set<std::string> logged;
    const std::string log = readAll(out / "Brikx.log");
    // A last line without CR LF still counts: for "a\r\nb" the first pass stores "a" and moves
    // start to 3, the second finds no break, stores "b" and sets start to 6, past the size of 4,
    // which ends the loop.
    for (std::size_t start = 0; start < log.size();) {
        std::size_t end = log.find("\r\n", start);
        if (end == std::string::npos)
            end = log.size();
        logged.insert(log.substr(start, end - start));
        start = end + 2;
    }

    // Each entry: its name in the log, where it lies in the build.
    std::vector<std::pair<std::string, fs::path>> expected = {
        {"brikx.hlp", fs::path(BRIKX_SOURCE_DIR) / "assets/help/brikx.hlp"},
        {"Waves\\move.wav", art / "waves/move.wav"},
    };
    for (const char* tune : {"intro", "credits", "orvel1", "orvel2", "orvel3", "orvel4"})
        for (const char* kind : {".mid", ".sf2", ".flac"})
            expected.push_back({std::string("Midi\\") + tune + kind, art / "midi" / (std::string(tune) + kind)});
    // Four sets of seven letters in four rotations give 112 pictures, 0a1.bmp to 3g4.bmp.
    for (int set = 0; set < 4; ++set)
        for (char letter = 'a'; letter <= 'g'; ++letter)
            for (int rotation = 1; rotation <= 4; ++rotation) {
                const std::string name = std::to_string(set) + letter + std::to_string(rotation) + ".bmp";
                expected.push_back({"Blocs\\" + name, art / "blocs" / name});
            }
    for (const auto& [name, built] : expected) {
        EXPECT_TRUE(logged.count(name)) << name << " is not in the install log";
        // The log spells paths with backslashes, the unpacked tree with slashes: Blocs\0a1.bmp is
        // looked up as Blocs/0a1.bmp, with its case unchanged.
        std::string host = name;
        std::replace(host.begin(), host.end(), '\\', '/');
        EXPECT_EQ(readAll(out / host), readAll(built)) << name;
    }
}
