#include "filesource/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace brikx::io {

void Stream::readExact(void* buffer, std::size_t count)
{
    if (read(buffer, count) != count)
        throw EReadError();
}

std::int32_t Stream::readInt32()
{
    std::uint8_t b[4];
    readExact(b, 4);
    return static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                                     std::uint32_t{b[3]} << 24);
}

void Stream::writeInt32(std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    write(b, 4);
}

void Stream::copyFrom(Stream& source, std::int64_t count)
{
    if (count <= 0)
        return;
    std::vector<std::uint8_t> piece(std::min<std::int64_t>(count, 64 * 1024));
    while (count > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(piece.size())));
        source.readExact(piece.data(), n);
        write(piece.data(), n);
        count -= static_cast<std::int64_t>(n);
    }
}

std::size_t MemoryStream::read(void* buffer, std::size_t count)
{
    const std::size_t n = m_position < m_data.size() ? std::min(count, m_data.size() - m_position) : 0;
    if (n > 0)
        std::memcpy(buffer, m_data.data() + m_position, n);
    m_position += n;
    return n;
}

void MemoryStream::write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return;
    if (m_data.size() < m_position + count)
        m_data.resize(m_position + count);
    std::memcpy(m_data.data() + m_position, buffer, count);
    m_position += count;
}

void MemoryStream::seek(std::int64_t offset)
{
    if (offset < 0)
        throw EWriteError("Cannot seek before the start of a stream");
    m_position = static_cast<std::size_t>(offset);
}

std::size_t ViewStream::read(void* buffer, std::size_t count)
{
    const std::size_t n = m_position < m_data.size() ? std::min(count, m_data.size() - m_position) : 0;
    if (n > 0)
        std::memcpy(buffer, m_data.data() + m_position, n);
    m_position += n;
    return n;
}

void ViewStream::write(const void*, std::size_t)
{
    throw EWriteError("Cannot write to read-only data");
}

void ViewStream::seek(std::int64_t offset)
{
    if (offset < 0)
        throw EWriteError("Cannot seek before the start of a stream");
    m_position = static_cast<std::size_t>(offset);
}

std::size_t LimitedStream::read(void* buffer, std::size_t count)
{
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(m_left, static_cast<std::int64_t>(count)));
    const std::size_t got = n > 0 ? m_base.read(buffer, n) : 0;
    m_left -= static_cast<std::int64_t>(got);
    return got;
}

void LimitedStream::write(const void*, std::size_t)
{
    throw EWriteError("Cannot write to a stream being read");
}

void LimitedStream::seek(std::int64_t)
{
    throw EWriteError("Cannot seek in a stream being read");
}

namespace {

std::string reason(int error)
{
    return std::strerror(error);
}

}  // namespace

FileStream::FileStream(const std::filesystem::path& path, Mode mode) : m_name(path.string())
{
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::Create:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case Mode::CreateExclusive:
        flags |= O_WRONLY | O_CREAT | O_EXCL;
        break;
    }
    do
        m_fd = ::open(path.c_str(), flags, 0666);
    while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        const int error = errno;
        if (mode == Mode::Read)
            throw EFOpenError("Cannot open file \"" + m_name + "\": " + reason(error));
        if (mode == Mode::CreateExclusive && error == EEXIST)
            throw EFileExists("Cannot create file \"" + m_name + "\": " + reason(error));
        throw EFOpenError("Cannot create file \"" + m_name + "\": " + reason(error));
    }
    if (mode == Mode::Read) {
        // A folder opens for reading but reads fail later with a less helpful error.
        struct stat st {};
        if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(m_fd);
            m_fd = -1;
            throw EFOpenError("Cannot open file \"" + m_name + "\": " + reason(EISDIR));
        }
    }
}

FileStream FileStream::adopt(int fd, std::string name)
{
    return FileStream(fd, std::move(name), false);
}

FileStream::FileStream(FileStream&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_name(std::move(other.m_name)), m_owned(other.m_owned)
{
}

FileStream::~FileStream()
{
    if (m_owned && m_fd >= 0)
        ::close(m_fd);
}

void FileStream::close()
{
    if (m_fd < 0)
        return;
    const int fd = std::exchange(m_fd, -1);
    if (m_owned && ::close(fd) != 0 && errno != EINTR)
        throw EWriteError("Cannot write \"" + m_name + "\": " + reason(errno));
}

std::size_t FileStream::read(void* buffer, std::size_t count)
{
    auto* p = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EReadError("Cannot read \"" + m_name + "\": " + reason(errno));
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void FileStream::write(const void* buffer, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EWriteError("Cannot write \"" + m_name + "\": " + reason(errno));
        }
        done += static_cast<std::size_t>(n);
    }
}

std::int64_t FileStream::position() const
{
    const off_t at = ::lseek(m_fd, 0, SEEK_CUR);
    if (at < 0)
        throw EWriteError("Cannot seek in \"" + m_name + "\": " + reason(errno));
    return at;
}

void FileStream::seek(std::int64_t offset)
{
    if (::lseek(m_fd, offset, SEEK_SET) < 0)
        throw EWriteError("Cannot seek in \"" + m_name + "\": " + reason(errno));
}

std::int64_t FileStream::size() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        throw EReadError("Cannot read \"" + m_name + "\": " + reason(errno));
    return st.st_size;
}

bool FileStream::seekable() const
{
    return ::lseek(m_fd, 0, SEEK_CUR) >= 0;
}

}  // namespace brikx::io
