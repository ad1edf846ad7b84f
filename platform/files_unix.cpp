#include "platform/files_unix.h"

#include "platform/exception.h"
#include "platform/ioerror.h"
#include "platform/winpath.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace brikx::host {

namespace {

// A missing folder on the way is "path not found", which the programs show as code 3;
// only a missing last component is "file not found".
int codeFor(int err, const fs::path& path)
{
    if (err == ENOENT) {
        std::error_code ec;
        const fs::path parent = path.parent_path();
        if (!fs::is_directory(parent.empty() ? fs::path(".") : parent, ec))
            return ioerr::kInvalidFilename;
    }
    return ioErrorFromErrno(err);
}

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

bool isProgramName(const std::string& name)
{
    return name.size() >= 4 && winpath::equalsNoCase(std::string_view(name).substr(name.size() - 4), ".exe");
}

int openFile(const fs::path& path, OpenMode mode, bool executable)
{
    int flags = O_CLOEXEC;
    switch (mode) {
    // Not blocking while the type is unknown: opening a FIFO would wait for a writer.
    case OpenMode::Read: flags |= O_RDONLY | O_NONBLOCK; break;
    case OpenMode::ReadAny: flags |= O_RDONLY; break;
    case OpenMode::CreateTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenMode::CreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
    }
    const mode_t perms = executable ? 0777 : 0666;
    int fd = ::open(path.c_str(), flags, perms);
    if (fd < 0)
        throw EInOutError(codeFor(errno, path));
    if (mode == OpenMode::Read)
        return keepPlainFile(fd);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw EInOutError(ioerr::kAccessDenied);
    }
    // Replacing a file keeps its old mode: give a program its run bit all the same.
    if (executable && mode == OpenMode::CreateTruncate && (st.st_mode & S_IXUSR) == 0)
        ::fchmod(fd, (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2));
    return fd;
}

int keepPlainFile(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        throw EInOutError(ioerr::kAccessDenied);
    }
    return fd;
}

void closeFile(int fd)
{
    if (::close(fd) != 0 && errno != EINTR)
        throw EInOutError(ioErrorFromErrno(errno));
}

std::size_t readSome(int fd, void* buffer, std::size_t size)
{
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EInOutError(ioErrorFromErrno(errno));
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void writeAll(int fd, const void* buffer, std::size_t size)
{
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, in + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EInOutError(ioErrorFromErrno(errno));
        }
        if (n == 0)
            throw EInOutError(ioerr::kDiskFull);
        done += static_cast<std::size_t>(n);
    }
}

std::size_t sendSome(int in, int out, std::size_t size)
{
    // One call moves at most this much on Linux.
    constexpr std::size_t kMostAtOnce = 0x7FFFF000;
    for (;;) {
        const ssize_t n = ::sendfile(out, in, nullptr, std::min(size, kMostAtOnce));
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno == EINTR)
            continue;
        if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            return 0;
        throw EInOutError(ioErrorFromErrno(errno));
    }
}

std::int64_t fileSize(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw EInOutError(ioErrorFromErrno(errno));
    return st.st_size;
}

std::int64_t filePosition(int fd)
{
    off_t pos = ::lseek(fd, 0, SEEK_CUR);
    if (pos < 0)
        throw EInOutError(ioErrorFromErrno(errno));
    return pos;
}

void seekFile(int fd, std::int64_t offset)
{
    if (::lseek(fd, offset, SEEK_SET) < 0)
        throw EInOutError(ioErrorFromErrno(errno));
}

bool isSeekable(int fd)
{
    return ::lseek(fd, 0, SEEK_CUR) >= 0;
}

int makeDirectory(const fs::path& path)
{
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : codeFor(errno, path);
}

int removeDirectory(const fs::path& path)
{
    return ::rmdir(path.c_str()) == 0 ? 0 : codeFor(errno, path);
}

bool isRunningProgram(dev_t device, ino_t inode)
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool running = false;
    while (const dirent* entry = ::readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        // Following the exe link reaches the program's file even after its name is gone;
        // other users' processes refuse the look and cannot be told apart anyway.
        const std::string exe = std::string("/proc/") + entry->d_name + "/exe";
        struct stat st {};
        if (::stat(exe.c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode) {
            running = true;
            break;
        }
    }
    ::closedir(proc);
    return running;
}

int removeFile(const fs::path& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return ioerr::kAccessDenied;
        // Windows refuses to delete the file of a running program, and the uninstaller and the
        // purger rely on that to know when the uninstaller has ended. Only a file with a run
        // bit can be a program's.
        if (S_ISREG(st.st_mode) && (st.st_mode & 0111) && isRunningProgram(st.st_dev, st.st_ino))
            return ioerr::kAccessDenied;
    }
    return ::unlink(path.c_str()) == 0 ? 0 : codeFor(errno, path);
}

int copyFileContents(const fs::path& from, const fs::path& to, bool failIfExists)
{
    try {
        Fd in{openFile(from, OpenMode::Read, false)};
        struct stat st {};
        ::fstat(in.fd, &st);
        const bool executable = (st.st_mode & S_IXUSR) != 0;
        Fd out{openFile(to, failIfExists ? OpenMode::CreateNew : OpenMode::CreateTruncate, executable)};
        std::vector<char> buffer(1 << 16);
        for (;;) {
            std::size_t n = readSome(in.fd, buffer.data(), buffer.size());
            if (n == 0)
                break;
            writeAll(out.fd, buffer.data(), n);
        }
        int fd = out.fd;
        out.fd = -1;
        closeFile(fd);
        return 0;
    } catch (const EInOutError& e) {
        return e.errorCode();
    }
}

}  // namespace brikx::host
