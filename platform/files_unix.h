// The host half of files.h: POSIX calls on host paths, errno translated to the classic codes.
// The front (files.cpp) maps Windows paths and checks arguments before calling these.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace brikx::host {

// Read opens plain files only: a FIFO, a device or a folder is refused (5) without blocking.
// ReadAny takes what the name holds, a pipe included (a tool's command line may name one).
enum class OpenMode { Read, ReadAny, CreateTruncate, CreateNew };

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;

// A file descriptor, or throws EInOutError.
int openFile(const std::filesystem::path& path, OpenMode mode, bool executable);
// FD, opened for reading with O_NONBLOCK so that a FIFO could not stop the opening, made
// blocking again when it is a plain file. Anything else is closed and refused:
// EInOutError(5). Every reader that opens a file by name goes through here.
int keepPlainFile(int fd);
void closeFile(int fd);
std::size_t readSome(int fd, void* buffer, std::size_t size);
void writeAll(int fd, const void* buffer, std::size_t size);
// Up to SIZE bytes from IN's position to OUT's, inside the system; 0 at the end of IN or
// where the system cannot copy between these two.
std::size_t sendSome(int in, int out, std::size_t size);
std::int64_t fileSize(int fd);
std::int64_t filePosition(int fd);
void seekFile(int fd, std::int64_t offset);
bool isSeekable(int fd);

// Whether NAME ends in ".exe" in any letter case: such files are made runnable, since Windows
// runs programs by their extension.
bool isProgramName(const std::string& name);

// Whether a running process has the file DEVICE/INODE as its program. Never throws.
bool isRunningProgram(dev_t device, ino_t inode);

// 0 on success, else the classic code. removeFile refuses (5) a running program's file.
int makeDirectory(const std::filesystem::path& path);
int removeDirectory(const std::filesystem::path& path);
int removeFile(const std::filesystem::path& path);
int copyFileContents(const std::filesystem::path& from, const std::filesystem::path& to, bool failIfExists);

}  // namespace brikx::host
