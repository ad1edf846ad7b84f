/*
 * Wraps host descriptors and host file calls so that callers can work with Windows path names.
 * Such a name goes through winpath::toHost first and then to a host:: call; the host-path variants
 * skip the first step. Opening yields a File, which holds the descriptor until it is closed, moved
 * from or destroyed, with -1 meaning none. The try- functions that take Windows names turn a bad
 * name or a host error code into false, while their plain twins throw EInOutError.
 */
#include "platform/files.h"

#include "platform/desktopmenu.h"
#include "platform/exception.h"
#include "platform/files_unix.h"
#include "platform/winpath.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace brikx {

namespace {

// The host path, or an empty path when the name cannot exist on Windows.
fs::path hostOrEmpty(const std::string& path)
{
    // Only EInOutError is absorbed here. Callers must test for the empty path before they touch
    // the host.
    try {
        return winpath::toHost(path);
    } catch (const EInOutError&) {
        return {};
    }
}

}  // namespace

File::~File()
{
    if (m_fd >= 0 && m_owned) {
        try {
            host::closeFile(m_fd);
        } catch (const EInOutError&) {
            // Destruction after an error: the first error is the one worth reporting.
        }
    }
}

// The source is left at -1, so just one of the two objects closes the descriptor.
File::File(File&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_name(std::move(other.m_name)), m_owned(other.m_owned)
{
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        // The old descriptor moves into a local whose destructor closes it quietly at the end of
        // this block, after the new one is in place.
        File old(std::move(*this));
        m_fd = std::exchange(other.m_fd, -1);
        m_name = std::move(other.m_name);
        m_owned = other.m_owned;
    }
    return *this;
}

File File::openRead(const std::string& path)
{
    return File(host::openFile(winpath::toHost(path), host::OpenMode::Read, false), path);
}

File File::create(const std::string& path)
{
    // The .exe test is made on the Windows name, ignoring case, and asks for the run bit.
    return File(host::openFile(winpath::toHost(path), host::OpenMode::CreateTruncate, host::isProgramName(path)), path);
}

File File::createNew(const std::string& path)
{
    return File(host::openFile(winpath::toHost(path), host::OpenMode::CreateNew, host::isProgramName(path)), path);
}

File File::openHostRead(const fs::path& path)
{
    return File(host::openFile(path, host::OpenMode::ReadAny, false), path.string());
}

File File::createHost(const fs::path& path)
{
    return File(host::openFile(path, host::OpenMode::CreateTruncate, false), path.string());
}

File File::createHostNew(const fs::path& path)
{
    return File(host::openFile(path, host::OpenMode::CreateNew, false), path.string());
}

File File::standardInput()
{
    // Not owned, so neither close() nor the destructor closes the process's descriptor.
    return File(host::kStandardInput, "standard input", false);
}

File File::standardOutput()
{
    return File(host::kStandardOutput, "standard output", false);
}

std::size_t File::read(void* buffer, std::size_t size)
{
    if (m_fd < 0)
        throw EInOutError(ioerr::kFileNotOpen);
    return host::readSome(m_fd, buffer, size);
}

void File::readExact(void* buffer, std::size_t size)
{
    if (read(buffer, size) != size)
        throw EInOutError(ioerr::kReadBeyondEnd);
}

void File::writeExact(const void* buffer, std::size_t size)
{
    if (m_fd < 0)
        throw EInOutError(ioerr::kFileNotOpen);
    host::writeAll(m_fd, buffer, size);
}

std::size_t File::sendTo(File& out, std::size_t size)
{
    if (m_fd < 0 || out.m_fd < 0)
        throw EInOutError(ioerr::kFileNotOpen);
    return host::sendSome(m_fd, out.m_fd, size);
}

std::int64_t File::size() const
{
    if (m_fd < 0)
        throw EInOutError(ioerr::kFileNotOpen);
    return host::fileSize(m_fd);
}

std::int64_t File::position() const
{
    if (m_fd < 0)
        throw EInOutError(ioerr::kFileNotOpen);
    return host::filePosition(m_fd);
}

void File::seek(std::int64_t offset)
{
    if (m_fd < 0)
        throw EInOutError(ioerr::kFileNotOpen);
    host::seekFile(m_fd, offset);
}

bool File::seekable() const
{
    return m_fd >= 0 && host::isSeekable(m_fd);
}

void File::close()
{
    if (m_fd < 0)
        throw EInOutError(ioerr::kFileNotOpen);
    // Cleared before the host call, so that if closing throws, the destructor does not close the
    // same number again, which might by then belong to another file.
    const int fd = std::exchange(m_fd, -1);
    if (m_owned)
        host::closeFile(fd);
}

std::vector<unsigned char> readWholeFile(const std::string& path, std::size_t limit)
{
    File file = File::openRead(path);
    const std::int64_t size = file.size();
    // A size equal to the limit passes: with a limit of 4096, 4096 bytes are read and 4097 throw
    // before the buffer is allocated.
    if (size < 0 || static_cast<std::uint64_t>(size) > limit)
        throw EInOutError(ioerr::kFileTooLarge);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    // A file that shrank since size() was taken ends here with code 100.
    file.readExact(bytes.data(), bytes.size());
    return bytes;
}

bool fileExists(const std::string& path)
{
    fs::path host = hostOrEmpty(path);
    std::error_code ec;
    // The error_code overload keeps a failed look from throwing; it counts as no file.
    return !host.empty() && fs::is_regular_file(host, ec);
}

bool directoryExists(const std::string& path)
{
    fs::path host = hostOrEmpty(path);
    std::error_code ec;
    return !host.empty() && fs::is_directory(host, ec);
}

bool hostFileExists(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool tryDeleteHostFile(const fs::path& path)
{
    return host::removeFile(path) == 0;
}

bool tryCreateDir(const std::string& path)
{
    fs::path host = hostOrEmpty(path);
    return !host.empty() && host::makeDirectory(host) == 0;
}

bool tryRemoveDir(const std::string& path)
{
    fs::path host = hostOrEmpty(path);
    return !host.empty() && host::removeDirectory(host) == 0;
}

bool tryDeleteFile(const std::string& path)
{
    fs::path host = hostOrEmpty(path);
    if (host.empty() || host::removeFile(host) != 0)
        return false;
    // Reached only once the file is gone, and given the host path, not the Windows name.
    desktopmenu::linkDeleted(host.string());
    return true;
}

void createDir(const std::string& path)
{
    // Host calls return 0 for success, so a nonzero value is the error code itself.
    if (int code = host::makeDirectory(winpath::toHost(path)))
        throw EInOutError(code);
}

void removeDir(const std::string& path)
{
    if (int code = host::removeDirectory(winpath::toHost(path)))
        throw EInOutError(code);
}

void deleteFile(const std::string& path)
{
    const fs::path host = winpath::toHost(path);
    if (int code = host::removeFile(host))
        throw EInOutError(code);
    desktopmenu::linkDeleted(host.string());
}

bool tryCopyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    fs::path source = hostOrEmpty(from);
    fs::path target = hostOrEmpty(to);
    return !source.empty() && !target.empty() && host::copyFileContents(source, target, failIfExists) == 0;
}

}  // namespace brikx
