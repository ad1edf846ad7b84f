#include "filesource/stream.h"

#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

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

}  // namespace
}  // namespace brikx::io
