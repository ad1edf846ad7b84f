// File and folder operations in Windows terms. Paths are Windows paths (see winpath.h); every
// failure is an EInOutError carrying the classic code and text ("File not found", "Invalid
// filename", "File access denied", "Read beyond end of file", "Disk full", "I/O error %d").
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace brikx {

// An open file. Closes itself quietly when destroyed; close() reports a failure.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing plain file for reading. Never waits: a FIFO, a device or a folder in
    // its place is refused with "File access denied" (5).
    static File openRead(const std::string& path);
    // Creates the file, or empties an existing one, for writing. A name ending in ".exe"
    // is created runnable, since the programs run files by that extension.
    static File create(const std::string& path);
    // Creates the file only if no file of that name exists; never opens an existing one.
    // Fails with the "already exists" code (183) when the name is taken.
    static File createNew(const std::string& path);

    // The same three for a host path, taken as it stands: no drive mapping and no run bit.
    // For the files that never go by a Windows name: the embedded file source's temporary
    // files (handed to the media layer as host paths) and a tool's command line. Unlike
    // openRead, openHostRead takes a pipe: a tool's input may be one.
    static File openHostRead(const std::filesystem::path& path);
    static File createHost(const std::filesystem::path& path);
    static File createHostNew(const std::filesystem::path& path);

    // The process's standard input and output. Closing them only lets go of them.
    static File standardInput();
    static File standardOutput();

    bool isOpen() const { return m_fd >= 0; }
    // Up to SIZE bytes; fewer only at the end of the file.
    std::size_t read(void* buffer, std::size_t size);
    // Exactly SIZE bytes, else "Read beyond end of file" (100).
    void readExact(void* buffer, std::size_t size);
    // All SIZE bytes, else "Disk full" (101) or the host's error.
    void writeExact(const void* buffer, std::size_t size);
    // Up to SIZE bytes from this file's position to OUT's, moved by the system without passing
    // through the process. Returns how many; 0 at the end of this file, or when the system
    // cannot copy between these two, which read and writeExact then do. Write errors are as
    // writeExact's.
    std::size_t sendTo(File& out, std::size_t size);
    std::int64_t size() const;
    std::int64_t position() const;
    // Moves to an absolute offset. A pipe or terminal cannot move: seekable() is false and
    // seek fails with the host's code.
    void seek(std::int64_t offset);
    bool seekable() const;
    void close();

private:
    friend class FolderHandle;
    File(int fd, std::string name, bool owned = true) : m_fd(fd), m_name(std::move(name)), m_owned(owned) {}
    int m_fd = -1;
    std::string m_name;
    bool m_owned = true;
};

// The whole of the plain file PATH (opened as File::openRead opens it) when it holds at most
// LIMIT bytes. Throws EInOutError as openRead does, "File access denied" (5) for a FIFO, a
// device or a folder, and "File too large" (223) before reading anything when the file is
// larger than LIMIT. Each reader of whole files names its own limit beside it.
std::vector<unsigned char> readWholeFile(const std::string& path, std::size_t limit);

// True when PATH names an existing file (not a folder). Never throws.
bool fileExists(const std::string& path);
// True when PATH names an existing folder. Never throws.
bool directoryExists(const std::string& path);
// fileExists and tryDeleteFile for a host path (see File::openHostRead).
bool hostFileExists(const std::filesystem::path& path);
bool tryDeleteHostFile(const std::filesystem::path& path);

// Each operation comes twice: the plain name raises EInOutError on failure, the try- name
// returns false instead and never throws.

// Creates one folder (its parent must exist).
void createDir(const std::string& path);
bool tryCreateDir(const std::string& path);
// Removes an empty folder.
void removeDir(const std::string& path);
bool tryRemoveDir(const std::string& path);
// Deletes a file (never a folder). As on Windows, the file of a running program cannot be
// deleted: "File access denied".
void deleteFile(const std::string& path);
bool tryDeleteFile(const std::string& path);

// Copies a file's bytes and run bit. With failIfExists an existing target is left alone and
// the copy fails. False on any failure; never throws.
bool tryCopyFile(const std::string& from, const std::string& to, bool failIfExists);

}  // namespace brikx
