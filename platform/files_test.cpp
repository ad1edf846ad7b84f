/*
 * Checks the file layer against a real file system, inside a prefix that stands for the Windows
 * drives. A test typically acts through Windows names and then looks at the result through the
 * host path from m_prefix.hostC, so that name mapping, contents and mode bits are checked from
 * outside the code under test. Failures are compared as numbers through codeOf, where 0 means that
 * nothing was thrown. Some tests also need Linux itself: /dev/full, /dev/zero, FIFOs, /bin/sleep
 * and /proc.
 */
#include "platform/files.h"
#include "platform/folderhandle.h"

#include "platform/exception.h"
#include "platform/prefix.h"
#include "platform/shelllink.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn so that the child gets the test's own environment; POSIX leaves this
// declaration to the program.
extern char** environ;

namespace fs = std::filesystem;
using namespace brikx;

namespace {

// Runs the operation and gives the code of the EInOutError it throws, or 0 if it returns normally.
// Any other exception passes through and fails the test.
int codeOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const EInOutError& e) {
        return e.errorCode();
    }
    return 0;
}

// Reads by host path with a plain stream, independent of File. A file that cannot be opened also
// gives an empty string, so an empty result alone does not prove that the file exists.
std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class FilesTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so each one starts with its own prefix.
    test::TempPrefix m_prefix;
};

}  // namespace

TEST(IoErrorText, CodesHaveTheClassicTexts)
{
    // Code 32 has no case of its own in textFor and so exercises the default branch.
    const std::pair<int, const char*> cases[] = {
        {2, "File not found"},          {3, "Invalid filename"}, {4, "Too many open files"},
        {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
        {106, "Invalid numeric input"}, {32, "I/O error 32"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(EInOutError(code).message(), text);
}

TEST_F(FilesTest, WritesAndReadsBackExactly)
{
    createDir("C:\\Brikx");
    File out = File::create("C:\\brikx\\data.bin");
    out.writeExact("hello", 5);
    out.close();

    // The name differs in case from the one created and must still reach the same file.
    File in = File::openRead("C:\\BRIKX\\DATA.BIN");
    EXPECT_EQ(in.size(), 5);
    char buffer[8] = {};
    in.readExact(buffer, 3);
    EXPECT_EQ(in.position(), 3);
    EXPECT_EQ(std::string(buffer, 3), "hel");
    // Three of the five bytes are consumed, so asking for three more finds only two and readExact
    // throws.
    EXPECT_EQ(codeOf([&] { in.readExact(buffer, 3); }), 100);
}

TEST_F(FilesTest, ProgramsAreCreatedRunnable)
{
    File::create("C:\\Game.EXE").close();
    File::create("C:\\notes.txt").close();
    EXPECT_TRUE(fs::status(m_prefix.hostC("Game.EXE")).permissions() != fs::perms::none);
    EXPECT_NE(fs::status(m_prefix.hostC("Game.EXE")).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(fs::status(m_prefix.hostC("notes.txt")).permissions() & fs::perms::owner_exec, fs::perms::none);

    // Replacing a plain file by a program of that name gives it the run bit too.
    fs::permissions(m_prefix.hostC("Game.EXE"), fs::perms::owner_read | fs::perms::owner_write);
    // Truncating keeps the old mode, so openFile adds the run bit itself: from octal 0600 the read
    // bit 0400 shifted right by two gives 0100, and the file ends as 0700.
    File::create("C:\\Game.exe").close();
    EXPECT_NE(fs::status(m_prefix.hostC("Game.EXE")).permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(FilesTest, FailuresCarryTheirCodes)
{
    File::create("C:\\present.txt").close();
    createDir("C:\\folder");
    // The codes 2 and 3 differ by the parent folder: if it exists, only the last name is missing
    // and the code is 2; if it does not, the code is 3. The full disk is Linux's /dev/full, which
    // opens normally but fails each write with "no space". A default File holds no descriptor, so
    // closing it gives 103.
    const struct {
        const char* what;
        std::function<void()> operation;
        int code;
    } cases[] = {
        {"missing file", [] { File::openRead("C:\\absent.txt"); }, 2},
        {"missing folder on the way", [] { File::openRead("C:\\nowhere\\absent.txt"); }, 3},
        {"create below a missing folder", [] { File::create("C:\\up\\down\\x.txt"); }, 3},
        {"invalid name", [] { File::create("C:\\bad|name"); }, 3},
        {"a folder opened as a file", [] { File::openRead("C:\\folder"); }, 5},
        {"a folder created over", [] { File::create("C:\\folder"); }, 5},
        {"create-new over an existing file", [] { File::createNew("C:\\present.txt"); }, 183},
        {"erase a missing file", [] { deleteFile("C:\\absent.txt"); }, 2},
        {"make an existing folder", [] { createDir("C:\\folder"); }, 183},
        {"remove a missing folder", [] { removeDir("C:\\nowhere"); }, 2},
        {"write to a full disk", [] { File f = File::create("Z:\\dev\\full"); f.writeExact("x", 1); }, 101},
        {"use a closed file", [] { File f; f.close(); }, 103},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(codeOf(tc.operation), tc.code) << tc.what;
}

// Host paths skip the drive mapping and the run bit, and keep the same codes.
TEST_F(FilesTest, HostPathsAreTakenAsTheyStand)
{
    const fs::path program = m_prefix.hostC("Tool.exe");
    fs::create_directories(program.parent_path());
    File out = File::createHost(program);
    out.writeExact("abcd", 4);
    // Moving to offset 1 and writing one byte replaces the b of "abcd", giving "aXcd" and leaving
    // the position at 2.
    out.seek(1);
    out.writeExact("X", 1);
    EXPECT_EQ(out.position(), 2);
    out.close();
    EXPECT_EQ(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_TRUE(hostFileExists(program));
    EXPECT_FALSE(hostFileExists(program.parent_path()));
    EXPECT_EQ(slurp(program), "aXcd");
    EXPECT_EQ(codeOf([&] { File::createHostNew(program); }), 183);
    // A bare name has an empty parent path, which codeFor takes as the current folder; that folder
    // exists, so the code is 2 and not 3.
    EXPECT_EQ(codeOf([] { File::openHostRead("no-such-file-here"); }), 2) << "a bare name is in the current folder";
    EXPECT_FALSE(tryDeleteHostFile(program.parent_path())) << "folders are not files";
    EXPECT_TRUE(tryDeleteHostFile(program));
    EXPECT_FALSE(tryDeleteHostFile(program));
}

// Standard input and output are let go of, never closed: the process keeps using them.
TEST_F(FilesTest, StandardHandlesOutliveTheirFiles)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Descriptor 0 is swapped for the pipe's reading end, and this duplicate is what puts the real
    // input back at the end.
    const int savedInput = dup(0);
    ASSERT_EQ(dup2(fds[0], 0), 0);
    ASSERT_EQ(write(fds[1], "hi", 2), 2);
    {
        File in = File::standardInput();
        EXPECT_FALSE(in.seekable());
        EXPECT_NE(codeOf([&] { in.seek(0); }), 0);
        char buffer[2];
        // Asks for one byte only: read goes on until it has the full count, and the second byte
        // must stay in the pipe for the check after close().
        EXPECT_EQ(in.read(buffer, 1), 1u);
        in.close();
    }
    char rest;
    EXPECT_EQ(read(0, &rest, 1), 1) << "standard input still open";
    EXPECT_EQ(rest, 'i');
    // The real input must be restored before its duplicate is closed.
    dup2(savedInput, 0);
    close(savedInput);
    close(fds[0]);
    close(fds[1]);
}

TEST_F(FilesTest, FolderAndFileQueriesNeverThrow)
{
    EXPECT_TRUE(tryCreateDir("C:\\Brikx"));
    EXPECT_FALSE(tryCreateDir("C:\\Brikx"));
    EXPECT_FALSE(tryCreateDir("C:\\a\\b"));  // one level only
    // The question mark makes the name invalid, so hostOrEmpty returns an empty path and no host
    // call is made.
    EXPECT_FALSE(tryCreateDir("C:\\a?b"));
    EXPECT_TRUE(directoryExists("c:\\BRIKX"));
    EXPECT_FALSE(fileExists("C:\\Brikx"));

    File::create("C:\\Brikx\\keep.txt").close();
    EXPECT_TRUE(fileExists("C:\\brikx\\KEEP.txt"));
    EXPECT_FALSE(tryRemoveDir("C:\\Brikx"));  // not empty
    // The plain twin of the call above shows the reason, the code for a folder that is not empty.
    EXPECT_EQ(codeOf([] { removeDir("C:\\Brikx"); }), 145);
    EXPECT_FALSE(tryDeleteFile("C:\\Brikx"));  // folders are not files
    EXPECT_TRUE(tryDeleteFile("C:\\Brikx\\keep.txt"));
    EXPECT_FALSE(tryDeleteFile("C:\\Brikx\\keep.txt"));
    EXPECT_TRUE(tryRemoveDir("C:\\Brikx"));
    EXPECT_FALSE(fileExists("C:\\<>"));
}

TEST_F(FilesTest, CopyKeepsBytesAndRunBitAndRespectsFailIfExists)
{
    File prog = File::create("C:\\Purger.exe");
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the \x escape.
    prog.writeExact("\x7f" "ELF", 4);
    prog.close();
    File::create("C:\\Windows\\other.exe").close();

    EXPECT_TRUE(tryCopyFile("C:\\Purger.exe", "C:\\Windows\\Purger.exe", false));
    EXPECT_EQ(slurp(m_prefix.hostC("Windows/Purger.exe")), std::string("\x7f" "ELF"));
    EXPECT_NE(fs::status(m_prefix.hostC("Windows/Purger.exe")).permissions() & fs::perms::owner_exec, fs::perms::none);

    EXPECT_FALSE(tryCopyFile("C:\\Purger.exe", "C:\\Windows\\other.exe", true));
    // Still empty, so the refused copy neither truncated nor wrote to the existing target.
    EXPECT_EQ(slurp(m_prefix.hostC("Windows/other.exe")), "");
    EXPECT_FALSE(tryCopyFile("C:\\absent.exe", "C:\\Windows\\x.exe", false));
}

TEST_F(FilesTest, ARunningProgramsFileCannotBeDeletedUntilItEnds)
{
    prefix::ensure();
    // A copy of sleep in the prefix, running from its own file.
    fs::copy_file("/bin/sleep", m_prefix.hostC("Running.exe"));
    const std::string host = m_prefix.hostC("Running.exe").string();
    char* argv[] = {const_cast<char*>(host.c_str()), const_cast<char*>("60"), nullptr};
    pid_t pid = 0;
    // From here the child runs from the prefix's own file, which isRunningProgram finds by
    // comparing device and inode with the exe links under /proc.
    ASSERT_EQ(posix_spawn(&pid, host.c_str(), nullptr, nullptr, argv, environ), 0);
    // The copy and a file of the same bytes that nothing runs.
    fs::copy_file("/bin/sleep", m_prefix.hostC("Idle.exe"));

    EXPECT_FALSE(tryDeleteFile("C:\\Running.exe"));
    EXPECT_EQ(codeOf([] { deleteFile("C:\\Running.exe"); }), 5);
    EXPECT_EQ(codeOf([] { FolderHandle::open("C:\\").deleteFileBelow("running.exe"); }), 5) << "through the link-safe walk";
    EXPECT_TRUE(fs::exists(host));
    // The same bytes under another inode, so the check does not take it for the running program.
    EXPECT_TRUE(tryDeleteFile("C:\\Idle.exe"));

    kill(pid, SIGKILL);
    int status = 0;
    // The kill returns before the child has necessarily ended; waiting makes sure that its /proc
    // entry no longer holds the file when the delete is tried.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(tryDeleteFile("C:\\Running.exe"));
    EXPECT_FALSE(fs::exists(host));
}

// Every reader that takes a file by name refuses a FIFO, a device, a folder or a link to one
// of them at once, with "File access denied": the folder handle's way. The FIFO has a writer
// of the test's own, so that a reader that did not refuse it would meet an empty file rather
// than wait for ever.
TEST_F(FilesTest, ReadersRefuseWhatIsNotAPlainFileWithoutWaiting)
{
    const fs::path dir = m_prefix.hostC("Odd");
    fs::create_directories(dir / "folder.lnk");
    ASSERT_EQ(::mkfifo((dir / "fifo.lnk").c_str(), 0600), 0);
    // On Linux, opening a FIFO for both reading and writing succeeds at once, and the descriptor
    // counts as its writer.
    const int writer = ::open((dir / "fifo.lnk").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    fs::create_symlink(dir / "fifo.lnk", dir / "to-fifo.lnk");
    // In order: a FIFO, a link to it, a folder and a character device. Each is paired with each
    // reader below.
    const std::string odd[] = {"C:\\Odd\\fifo.lnk", "C:\\Odd\\to-fifo.lnk", "C:\\Odd\\folder.lnk", "/dev/zero"};
    const std::pair<const char*, std::function<void(const std::string&)>> readers[] = {
        {"openRead", [](const std::string& p) { File::openRead(p); }},
        {"readWholeFile", [](const std::string& p) { readWholeFile(p, 1 << 20); }},
        {"ShellLink::load", [](const std::string& p) { ShellLink::load(p); }},
        {"tryCopyFile", [](const std::string& p) {
             // tryCopyFile reports only false, so the failure is turned into the code that the
             // loop expects.
             if (!tryCopyFile(p, "C:\\Odd\\copy", false))
                 throw EInOutError(ioerr::kAccessDenied);
         }},
    };
    for (const std::string& path : odd)
        for (const auto& reader : readers)
            EXPECT_EQ(codeOf([&] { reader.second(path); }), ioerr::kAccessDenied) << reader.first << " " << path;
    ::close(writer);
}

// A reader of whole files takes up to its limit and refuses more before reading anything, even
// a sparse file far larger than memory.
TEST_F(FilesTest, WholeFileReadsStopAtTheirLimit)
{
    const fs::path file = m_prefix.hostC("big.lnk");
    fs::create_directories(file.parent_path());
    constexpr std::size_t limit = 4096;
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // the read below.
    std::ofstream(file) << std::string(limit, 'x');
    EXPECT_EQ(readWholeFile("C:\\big.lnk", limit).size(), limit);
    // Each reader is paired with the limit it applies: the one passed in here, and the link
    // loader's own.
    const std::pair<std::uintmax_t, std::function<void()>> readers[] = {
        {limit, [] { readWholeFile("C:\\big.lnk", limit); }},
        {kMaxLinkFileSize, [] { ShellLink::load("C:\\big.lnk"); }},
    };
    for (const auto& [max, read] : readers) {
        // One byte past the limit checks the exact boundary, 4097 for the first reader; 100 GiB
        // shows that the size is refused before a buffer of that length is allocated.
        for (const std::uintmax_t size : {max + 1, std::uintmax_t(100) << 30}) {
            fs::resize_file(file, size);  // sparse: nothing is written
            EXPECT_EQ(codeOf(read), ioerr::kFileTooLarge) << size << " bytes, limit " << max;
        }
    }
    EXPECT_EQ(EInOutError(ioerr::kFileTooLarge).message(), "File too large");
}
