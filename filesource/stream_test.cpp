#include "filesource/stream.h"

#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace brikx::io {
namespace {

namespace fs = std::filesystem;

class FileStreamTest : public ::testing::Test {
protected:
    test::TempFolder m_folder{"stream"};
    const fs::path m_dir = m_folder.path();
};

TEST_F(FileStreamTest, WritesSeeksAndReadsBack)
{
    const fs::path path = m_dir / "data.bin";
    FileStream out(path, FileStream::Mode::Create);
    out.write("abcdef", 6);
    EXPECT_TRUE(out.seekable());
    out.seek(2);
    out.write("XY", 2);
    EXPECT_EQ(out.position(), 4);
    out.close();
    out.close();  // a second close has nothing left to report

    FileStream in(path, FileStream::Mode::Read);
    EXPECT_EQ(in.size(), 6);
    char buffer[8] = {};
    EXPECT_EQ(in.read(buffer, sizeof buffer), 6u) << "a short read only at the end";
    EXPECT_EQ(std::string(buffer, 6), "abXYef");
    EXPECT_EQ(in.read(buffer, sizeof buffer), 0u);
}

// Every failure names the file and gives the file layer's classic code and text, under the
// stream's own error type.
TEST_F(FileStreamTest, FailuresCarryTheClassicCodesAndTexts)
{
    std::ofstream(m_dir / "present.txt") << "x";
    fs::create_directory(m_dir / "folder");
    const fs::path absentHere = "surely-absent-" + m_dir.filename().string();
    const struct {
        const char* what;
        std::function<void()> operation;
        std::string message;
        int code;
    } cases[] = {
        {"a missing file", [&] { FileStream(m_dir / "absent", FileStream::Mode::Read); },
         "Cannot open file \"" + (m_dir / "absent").string() + "\": File not found", 2},
        {"a missing file named without a folder", [&] { FileStream(absentHere, FileStream::Mode::Read); },
         "Cannot open file \"" + absentHere.string() + "\": File not found", 2},
        {"a missing folder on the way", [&] { FileStream(m_dir / "no" / "x", FileStream::Mode::Read); },
         "Cannot open file \"" + (m_dir / "no" / "x").string() + "\": Invalid filename", 3},
        {"a folder opened as a file", [&] { FileStream(m_dir / "folder", FileStream::Mode::Read); },
         "Cannot open file \"" + (m_dir / "folder").string() + "\": File access denied", 5},
        {"a folder created over", [&] { FileStream(m_dir / "folder", FileStream::Mode::Create); },
         "Cannot create file \"" + (m_dir / "folder").string() + "\": File access denied", 5},
        {"a full disk", [] { FileStream("/dev/full", FileStream::Mode::Create).write("x", 1); },
         "Cannot write \"/dev/full\": Disk full", 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.operation();
            ADD_FAILURE() << "no error";
        } catch (const EStreamError& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.errorCode(), c.code);
        }
    }

    // A name taken in any form is told apart, so that a caller can try the next one.
    for (const char* taken : {"present.txt", "folder"}) {
        EXPECT_THROW(FileStream(m_dir / taken, FileStream::Mode::CreateExclusive), EFileExists) << taken;
    }
    fs::create_symlink(m_dir / "nowhere", m_dir / "dangling");
    EXPECT_THROW(FileStream(m_dir / "dangling", FileStream::Mode::CreateExclusive), EFileExists);
    EXPECT_FALSE(fs::exists(m_dir / "nowhere")) << "a planted link is never followed";
}

// Streams in memory lend their next bytes; they refuse when fewer are left, and then nothing
// moves, so the caller's ordinary read meets the end as before.
TEST(MemoryStreamsTest, ReadInPlaceLendsTheNextBytes)
{
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6};
    MemoryStream memory(bytes);
    ViewStream view(bytes);
    ViewStream under(bytes);
    under.seek(1);
    LimitedStream limited(under, 4);  // bytes 2 to 5
    struct Case {
        const char* what;
        Stream& stream;
        std::uint8_t first;
        std::size_t held;
    };
    const Case cases[] = {{"memory", memory, 1, 6}, {"view", view, 1, 6}, {"a window of 4", limited, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint8_t* two = c.stream.readInPlace(2);
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(two[0], c.first);
        EXPECT_EQ(two[1], c.first + 1);
        const std::int64_t at = c.stream.position();
        EXPECT_EQ(c.stream.readInPlace(c.held - 1), nullptr) << "one more than is left";
        EXPECT_EQ(c.stream.position(), at);
        const std::uint8_t* rest = c.stream.readInPlace(c.held - 2);
        ASSERT_NE(rest, nullptr);
        EXPECT_EQ(rest[c.held - 3], c.first + c.held - 1);
        std::uint8_t after;
        EXPECT_EQ(c.stream.read(&after, 1), 0u);
    }
}

// Writing appends at the end, overwrites in the middle, and fills a gap after a seek past the
// end with zeros.
TEST(MemoryStreamsTest, WritesAppendOverwriteAndFillGaps)
{
    MemoryStream memory;
    memory.write("abcd", 4);
    memory.seek(1);
    memory.write("XY", 2);
    memory.seek(6);
    memory.write("ef", 2);
    const std::vector<std::uint8_t> expected = {'a', 'X', 'Y', 'd', 0, 0, 'e', 'f'};
    EXPECT_EQ(memory.data(), expected);
    EXPECT_EQ(memory.position(), 8);
}

}  // namespace
}  // namespace brikx::io
