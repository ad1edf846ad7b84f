/*
 * Checks shell links from three sides: the bytes of a link built in memory against the places the
 * format gives them, a saved link as the separate lnkinfo tool reads it, and a saved link loaded
 * again. Further tests damage good bytes and expect the reader's own exception. Tests on bytes
 * alone need no files, while those that save use a fixture whose temporary prefix holds the Links
 * folder.
 */
#include "platform/shelllink.h"

#include "platform/exception.h"
#include "platform/files.h"
#include "platform/prefix.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>

namespace fs = std::filesystem;
using namespace brikx;

namespace {

// Joins four bytes, lowest first: 4C 00 00 00 gives 0x4C. AT + 3 must lie inside B, as nothing
// checks it here. The top byte is widened to unsigned because an int shifted by 24 could run into
// its sign bit.
std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

// The "Name : value" lines that lnkinfo prints for FILE.
std::map<std::string, std::string> lnkinfo(const fs::path& file)
{
    std::map<std::string, std::string> fields;
    const std::string command = "lnkinfo '" + file.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return fields;
    std::array<char, 512> line;
    while (fgets(line.data(), int(line.size()), pipe.get())) {
        std::string text(line.data());
        // The blank after the colon matters: in "C:\Games" the colon is followed by a backslash,
        // so a drive letter cannot split the line.
        const std::size_t colon = text.find(": ");
        if (colon == std::string::npos)
            continue;
        const std::size_t nameStart = text.find_first_not_of("\t ");
        const std::size_t nameEnd = text.find_last_not_of("\t ", colon - 1);
        std::string value = text.substr(colon + 2);
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
            value.pop_back();
        fields[text.substr(nameStart, nameEnd - nameStart + 1)] = value;
    }
    return fields;
}

// Leaves the arguments unset, which the header test's flag value depends on.
ShellLink gameLink()
{
    ShellLink link;
    link.setPath("C:\\Games\\Brikx\\Brikxgame.exe");
    link.setDescription("No description available");
    link.setWorkingDirectory("C:\\Games\\Brikx\\");
    link.setShowCommand(ShowCommand::Maximized);
    return link;
}

class ShellLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefix::ensure();
        fs::create_directories(m_prefix.hostC("Links"));
    }
    test::TempPrefix m_prefix;
};

}  // namespace

TEST(ShellLinkFormat, HeaderAndLinkInfoHoldTheFieldsWhereTheFormatPutsThem)
{
    const std::vector<unsigned char> b = gameLink().toBytes();
    // Stops the test here on a short result, since the reads below index the vector without a
    // check.
    ASSERT_GT(b.size(), 0x4Cu);
    EXPECT_EQ(le32(b, 0), 0x4Cu) << "HeaderSize";
    // LinkCLSID 00021401-0000-0000-C000-000000000046: Data1 to Data3 little-endian, Data4 as is.
    const std::vector<unsigned char> clsid = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 4, b.begin() + 20), clsid);
    // Equality with the sum 0x96 also proves what is absent: bit 0x01, an item list, is clear, and
    // the LinkInfo position below relies on that.
    EXPECT_EQ(le32(b, 20), 0x02u | 0x04u | 0x10u | 0x80u) << "HasLinkInfo, HasName, HasWorkingDir, IsUnicode";
    EXPECT_EQ(le32(b, 60), 3u) << "ShowCommand SW_SHOWMAXIMIZED";

    const std::size_t info = 0x4C;  // no item list: the LinkInfo follows the header
    EXPECT_EQ(le32(b, info + 4), 0x24u) << "LinkInfoHeaderSize with the Unicode offsets";
    EXPECT_EQ(le32(b, info + 8), 1u) << "VolumeIDAndLocalBasePath";
    // Offsets in the LinkInfo count from its own start, not the file's, so INFO is added to the
    // stored value.
    const std::string base(reinterpret_cast<const char*>(&b[info + le32(b, info + 16)]));
    EXPECT_EQ(base, "C:\\Games\\Brikx\\Brikxgame.exe");
    // LinkInfoSize counts from the block's first byte, so adding it lands on the first text. The
    // count there is in UTF-16 units: 24 characters take 48 bytes.
    const std::size_t strings = info + le32(b, info);
    EXPECT_EQ(b[strings] | (b[strings + 1] << 8), 24) << "NAME_STRING's CountCharacters";
    EXPECT_EQ(le32(b, b.size() - 4), 0u) << "TerminalBlock";
}

TEST_F(ShellLinkTest, LnkinfoReadsTargetWorkingDirectoryAndDescription)
{
    const struct {
        const char* path;
        const char* field;
    } cases[] = {
        {"C:\\Games\\Brikx\\Brikxgame.exe", "Local path"},
        {"\\\\server\\games\\Brikx\\Brikxgame.exe", "Network path"},
    };
    for (const auto& c : cases) {
        ShellLink link = gameLink();
        link.setPath(c.path);
        link.save("C:\\Links\\Brikx.lnk");
        auto fields = lnkinfo(m_prefix.hostC("Links/Brikx.lnk"));
        ASSERT_FALSE(fields.empty()) << "lnkinfo (liblnk-utils) ran";
        EXPECT_EQ(fields[c.field], c.path);
        EXPECT_EQ(fields["Working directory"], "C:\\Games\\Brikx\\");
        EXPECT_EQ(fields["Description"], "No description available");
    }
}

TEST_F(ShellLinkTest, ReadsBackWhatWasSaved)
{
    // SHOW is what is set and SHOWREAD what must come back: Minimized (2) returns as MinNoActive
    // (7), Hide (0) as Normal (1). The texts cover empty strings, accented letters and a character
    // that needs two UTF-16 units.
    const struct {
        const char* path;
        const char* description;
        const char* workingDirectory;
        ShowCommand show;
        ShowCommand showRead;
    } cases[] = {
        {"C:\\Brikx\\Uninstall.exe", "No description available", "C:\\Brikx\\", ShowCommand::Maximized, ShowCommand::Maximized},
        {"C:\\Program Files\\Brikx\\Brikxgame.exe", "", "", ShowCommand::Normal, ShowCommand::Normal},
        {"\\\\server\\games\\Brikx\\Brikxgame.exe", "Jeu de briques – écran", "\\\\server\\games\\Brikx\\", ShowCommand::Minimized, ShowCommand::MinNoActive},
        {"C:\\Spiele\\Brikx\\Brikxgäme.exe", "𝄞 music", "C:\\Spiele\\Brikx\\", ShowCommand::Hide, ShowCommand::Normal},
    };
    for (const auto& c : cases) {
        ShellLink link;
        link.setPath(c.path);
        link.setDescription(c.description);
        link.setWorkingDirectory(c.workingDirectory);
        link.setShowCommand(c.show);
        link.save("C:\\Links\\Brikx.lnk");  // replaces the one before
        // The other letter case checks that the link is found as Windows would find it.
        const ShellLink read = ShellLink::load("c:\\links\\BRIKX.LNK");
        EXPECT_EQ(read.path(), c.path);
        EXPECT_EQ(read.description(), c.description) << c.path;
        EXPECT_EQ(read.workingDirectory(), c.workingDirectory) << c.path;
        EXPECT_EQ(read.showCommand(), c.showRead) << c.path;
    }
}

TEST(ShellLinkFormat, RejectsDamagedBytesWithoutReadingPastThem)
{
    const std::vector<unsigned char> good = gameLink().toBytes();
    // Stops short of the four-byte TerminalBlock: of 400 bytes, the longest cut tried is 395,
    // which lacks the last byte of the texts. Adding 4 to N avoids subtracting from an unsigned
    // size.
    for (std::size_t n = 0; n + 4 < good.size(); ++n) {
        // Cut short anywhere before the strings' end: an error, never a read past the end.
        const std::vector<unsigned char> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        EXPECT_THROW(ShellLink::fromBytes(cut), Exception) << "cut at " << n;
    }
    const struct {
        std::size_t at;
        const char* field;
    } damages[] = {{0, "HeaderSize"}, {4, "LinkCLSID"}, {0x4C, "LinkInfoSize"}, {0x4C + 4, "LinkInfoHeaderSize"}};
    for (const auto& d : damages) {
        std::vector<unsigned char> bad = good;
        // Changes the field's lowest byte, so LinkInfoHeaderSize goes from 0x24 to 0xEE. The fresh
        // copy per round keeps the damage to one field.
        bad[d.at] = 0xEE;
        try {
            ShellLink::fromBytes(bad);
            ADD_FAILURE() << d.field << " damaged, yet read";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), "The file is not a shell link") << d.field;
        }
    }
}

TEST(ShellLinkFormat, ANetworkPathWithoutAShareIsNotALink)
{
    // A network link whose share name is empty while the path after it is not: the join of
    // the two must not look at the empty share's last character.
    ShellLink link;
    link.setPath("\\\\server\\games\\Brikx\\Brikxgame.exe");
    std::vector<unsigned char> bytes = link.toBytes();
    const std::size_t info = 0x4C;
    const std::size_t network = info + le32(bytes, info + 20);  // CommonNetworkRelativeLinkOffset
    // NetNameOffset counts from the start of the network block, not of the LinkInfo around it.
    const std::size_t netName = network + le32(bytes, network + 8);  // NetNameOffset
    ASSERT_EQ(bytes[netName], '\\');
    // A zero in the first byte ends the share name at once, while all sizes and offsets stay as
    // written, so the empty name is what the reader must refuse.
    bytes[netName] = 0;
    try {
        ShellLink::fromBytes(bytes);
        ADD_FAILURE() << "read a network link without a share";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "The file is not a shell link");
    }
}
