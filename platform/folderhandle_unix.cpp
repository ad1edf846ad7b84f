// The host half of folderhandle.h: the openat family on a folder's descriptor, so that no
// name is ever resolved through a link. Arguments were checked by the front.
#include "platform/folderhandle.h"

#include "platform/exception.h"
#include "platform/files_unix.h"
#include "platform/ioerror.h"
#include "platform/winpath.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace brikx {

namespace {

[[noreturn]] void fail(int code) { throw EInOutError(code); }
[[noreturn]] void failErrno() { throw EInOutError(ioErrorFromErrno(errno)); }

// One component inside the folder: anything else would let the system walk a path, links
// and all.
void requireName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos
        || name.find('\0') != std::string::npos)
        fail(ioerr::kInvalidFilename);
}

// lstat of NAME inside the folder FD; false when nothing holds the name.
bool statAt(int fd, const std::string& name, struct stat& st)
{
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    if (errno != ENOENT)
        failErrno();
    return false;
}

// A name of its own for a file on its way to its place: short (whatever the length of the name
// it is meant for) and never taken by another writer, in this process or another.
std::string asideName()
{
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    char name[64];
    std::snprintf(name, sizeof name, ".brikx-%ld-%x-%u.part", static_cast<long>(::getpid()), salt, counter++);
    return name;
}

}  // namespace

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept
{
    if (this != &other) {
        FolderHandle old(std::move(*this));
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FolderHandle FolderHandle::open(const std::string& path)
{
    const int fd = ::open(winpath::toHost(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail(errno == EMFILE || errno == ENFILE ? ioerr::kTooManyOpenFiles : ioerr::kInvalidFilename);
    return FolderHandle(fd);
}

EntryKind FolderHandle::kind(const std::string& name) const
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return EntryKind::None;
    struct stat st {};
    if (::fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::None;
    return S_ISREG(st.st_mode) ? EntryKind::File : S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::Other;
}

FolderHandle FolderHandle::duplicate() const
{
    // The same open folder: nothing reads its entries through it (names() opens its own), and
    // a descriptor's copy costs no path lookup.
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        failErrno();
    return FolderHandle(fd);
}

std::vector<std::string> FolderHandle::names() const
{
    // A descriptor of its own: a listing must not move another listing's position.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        failErrno();
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        ::close(fd);
        fail(ioErrorFromErrno(err));
    }
    std::vector<std::string> result;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            result.push_back(name);
    }
    ::closedir(dir);
    return result;
}

FolderHandle FolderHandle::openFolder(const std::string& name) const
{
    requireName(name);
    const int fd = ::openat(m_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        return FolderHandle(fd);
    const int err = errno;
    if (err == EMFILE || err == ENFILE)
        fail(ioerr::kTooManyOpenFiles);
    struct stat st {};
    if (!statAt(m_fd, name, st) || S_ISREG(st.st_mode))
        fail(ioerr::kInvalidFilename);  // no folder there: the path is not found
    if (S_ISDIR(st.st_mode))
        fail(ioErrorFromErrno(err));
    fail(ioerr::kAccessDenied);
}

bool FolderHandle::tryCreateFolder(const std::string& name) const
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;
    return ::mkdirat(m_fd, name.c_str(), 0777) == 0;
}

File FolderHandle::createFile(const std::string& name) const
{
    requireName(name);
    struct stat st {};
    if (statAt(m_fd, name, st)) {
        if (!S_ISREG(st.st_mode))
            fail(ioerr::kAccessDenied);
        // Replacing keeps the old file's refusal: a read-only file is not written over.
        if (::faccessat(m_fd, name.c_str(), W_OK, 0) != 0)
            failErrno();
        if (::unlinkat(m_fd, name.c_str(), 0) != 0 && errno != ENOENT)
            failErrno();
    }
    const int fd = ::openat(m_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            host::isProgramName(name) ? 0777 : 0666);
    if (fd < 0)
        failErrno();  // something took the name meanwhile: "already exists"
    return File(fd, name);
}

PendingFile FolderHandle::createPending(const std::string& name, bool runnable, bool listedFree) const
{
    requireName(name);
    struct stat st {};
    if (!listedFree && statAt(m_fd, name, st)) {
        if (!S_ISREG(st.st_mode))
            fail(ioerr::kAccessDenied);
        // Replacing keeps the old file's refusal: a read-only file is not written over.
        if (::faccessat(m_fd, name.c_str(), W_OK, 0) != 0)
            failErrno();
    }
    const mode_t mode = runnable || host::isProgramName(name) ? 0777 : 0666;
    PendingFile pending;
    pending.m_folder = duplicate();
    pending.m_name = name;
    // Without a name a killed writer leaves nothing behind; a file system that cannot make
    // such a file gets one with a name no other writer takes.
    int fd = ::openat(m_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        pending.m_asideName = asideName();
        fd = ::openat(m_fd, pending.m_asideName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0)
            pending.m_asideName.clear();
    }
    if (fd < 0)
        failErrno();
    pending.m_file = File(fd, name);
    return pending;
}

namespace {

// Gives the nameless file FD the name NAME in the folder DIR; false with errno set when that
// fails (EEXIST: the name is taken). The system lets a file's opener do that through the
// descriptor itself from Linux 6.10 on; before, only through the file's /proc path.
bool nameFile(int fd, int dir, const char* name)
{
    static std::atomic<bool> byDescriptor{true};
    if (byDescriptor.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", dir, name, AT_EMPTY_PATH) == 0)
            return true;
        if (errno != ENOENT && errno != EPERM && errno != EINVAL)
            return false;
        byDescriptor.store(false, std::memory_order_relaxed);
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), dir, name, AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

bool FolderHandle::putPending(PendingFile& pending) const
{
    if (pending.m_asideName.empty()) {
        // The complete file takes a free name in one step, which is all a new file needs; the
        // contents are written already, so no one sees the file in part.
        if (nameFile(pending.m_file.m_fd, m_fd, pending.m_name.c_str())) {
            try {
                pending.m_file.close();
            } catch (...) {
                ::unlinkat(m_fd, pending.m_name.c_str(), 0);
                throw;
            }
            return true;
        }
        if (errno != EEXIST)
            failErrno();
        // A file is there: the new one takes a name aside and replaces it in one step below.
        const std::string aside = asideName();
        if (!nameFile(pending.m_file.m_fd, m_fd, aside.c_str()))
            failErrno();
        pending.m_asideName = aside;
    }
    pending.m_file.close();
    const char* aside = pending.m_asideName.c_str();
    const char* name = pending.m_name.c_str();
    if (::renameat2(m_fd, aside, m_fd, name, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EEXIST && errno != EINVAL && errno != ENOSYS)
        failErrno();
    // Something is there (or the file system cannot say): replaced at once.
    struct stat st {};
    const bool wasFree = !statAt(m_fd, name, st);
    if (::renameat(m_fd, aside, m_fd, name) != 0)
        failErrno();
    return wasFree;
}

PendingFile::~PendingFile() { discard(); }

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept
{
    if (this != &other) {
        discard();
        m_folder = std::move(other.m_folder);
        m_name = std::move(other.m_name);
        m_asideName = std::move(other.m_asideName);
        m_file = std::move(other.m_file);
    }
    return *this;
}

bool PendingFile::put()
{
    try {
        const bool wasFree = m_folder.putPending(*this);
        m_asideName.clear();
        m_folder = FolderHandle();
        return wasFree;
    } catch (...) {
        discard();
        throw;
    }
}

void PendingFile::discard() noexcept
{
    m_file = File();
    if (m_folder.isOpen() && !m_asideName.empty())
        ::unlinkat(m_folder.m_fd, m_asideName.c_str(), 0);
    m_asideName.clear();
    m_folder = FolderHandle();
}

File FolderHandle::openRead(const std::string& name) const
{
    requireName(name);
    // Not blocking: a FIFO in the file's place must not stop the reader.
    const int fd = ::openat(m_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            fail(ioerr::kAccessDenied);
        failErrno();
    }
    return File(host::keepPlainFile(fd), name);
}

void FolderHandle::deleteFile(const std::string& name) const
{
    requireName(name);
    struct stat st {};
    if (!statAt(m_fd, name, st))
        fail(ioerr::kFileNotFound);
    if (S_ISDIR(st.st_mode))
        fail(ioerr::kAccessDenied);
    // As deleteFile does: a running program's file is refused, the way Windows refuses it.
    if (S_ISREG(st.st_mode) && (st.st_mode & 0111) && host::isRunningProgram(st.st_dev, st.st_ino))
        fail(ioerr::kAccessDenied);
    if (::unlinkat(m_fd, name.c_str(), 0) != 0)
        failErrno();
}

void FolderHandle::removeFolder(const std::string& name) const
{
    requireName(name);
    struct stat st {};
    if (!statAt(m_fd, name, st))
        fail(ioerr::kFileNotFound);
    if (!S_ISDIR(st.st_mode))
        fail(ioerr::kAccessDenied);
    if (::unlinkat(m_fd, name.c_str(), AT_REMOVEDIR) != 0)
        failErrno();
}

}  // namespace brikx
