#include "archive/package.h"

#include "common/names.h"
#include "archive/ansi.h"
#include "platform/targettree.h"
#include "platform/exception.h"
#include "platform/folderhandle.h"

#include <algorithm>
#include <cstring>

namespace brikx {

namespace {

// Large enough that one read serves many small entries and a large entry moves in few
// system calls; small enough not to matter beside the programs.
constexpr std::size_t kBufferSize = 256 * 1024;
// From this many bytes of an entry's content on, what the buffer does not hold is copied by
// the system from the archive to the file: fewer calls than filling the buffer would make.
constexpr std::size_t kDirectCopy = 64 * 1024;

// A small archive needs no more than its own size; zeroing the full buffer for it would cost
// more than reading it.
std::size_t bufferSizeFor(std::int64_t fileSize)
{
    return static_cast<std::size_t>(std::clamp<std::int64_t>(fileSize, 1, kBufferSize));
}

}  // namespace

std::optional<std::vector<std::string>> entryNameParts(std::string_view name)
{
    return relativeParts(name);
}

PackageReader::PackageReader(const std::string& path)
    : m_file(File::openRead(path)), m_fileSize(m_file.size()), m_buffer(bufferSizeFor(m_fileSize)), m_data(m_buffer.data())
{
}

PackageReader::PackageReader(std::span<const unsigned char> bytes)
    : m_fileSize(static_cast<std::int64_t>(bytes.size())), m_data(bytes.data()), m_end(bytes.size())
{
}

bool PackageReader::fill()
{
    if (!m_file.isOpen())
        return false;  // an archive in memory is in the buffer whole
    m_begin = 0;
    m_end = m_file.read(m_buffer.data(), m_buffer.size());
    return m_end > 0;
}

bool PackageReader::readByte(unsigned char& byte)
{
    if (m_begin == m_end && !fill())
        return false;
    byte = m_data[m_begin++];
    ++m_consumed;
    return true;
}

void PackageReader::readExact(unsigned char* out, std::size_t size)
{
    while (size > 0) {
        if (m_begin == m_end && !fill())
            throw EInOutError(ioerr::kReadBeyondEnd);
        const std::size_t n = std::min(size, m_end - m_begin);
        std::memcpy(out, m_data + m_begin, n);
        m_begin += n;
        m_consumed += static_cast<std::int64_t>(n);
        out += n;
        size -= n;
    }
}

void PackageReader::skip(std::int64_t count)
{
    while (count > 0) {
        if (m_begin == m_end && !fill())
            throw EInOutError(ioerr::kReadBeyondEnd);
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(m_end - m_begin)));
        m_begin += n;
        m_consumed += static_cast<std::int64_t>(n);
        count -= static_cast<std::int64_t>(n);
    }
}

bool PackageReader::next(PackageEntry& entry)
{
    skip(m_contentLeft);
    m_contentLeft = 0;
    if (m_consumed >= m_fileSize)
        return false;

    // Bytes beyond the longest name worth keeping are read but not stored, so a name without
    // its zero byte cannot take more memory than that.
    std::string name;
    unsigned char byte;
    for (;;) {
        if (!readByte(byte))
            throw EInOutError(ioerr::kReadBeyondEnd);
        if (byte == 0)
            break;
        if (name.size() <= kMaxEntryName)
            name += static_cast<char>(byte);
    }
    unsigned char field[4];
    readExact(field, sizeof field);
    const std::uint32_t raw = std::uint32_t{field[0]} | std::uint32_t{field[1]} << 8
        | std::uint32_t{field[2]} << 16 | std::uint32_t{field[3]} << 24;
    m_size = static_cast<std::int32_t>(raw);

    entry.name = ansi::toUtf8(name);
    entry.size = m_size;
    m_contentLeft = sizeFits() ? m_size : 0;
    return true;
}

bool PackageReader::sizeFits() const
{
    return m_size >= 0 && m_size <= m_fileSize - m_consumed;
}

void PackageReader::copyContent(File& out)
{
    if (!sizeFits())
        throw EInOutError(ioerr::kReadBeyondEnd);
    const auto write = [&out](const unsigned char* data, std::size_t size) { out.writeExact(data, size); };
    // What the buffer holds goes from there; a large rest goes from file to file inside the
    // system, never through the buffer, which copies its bytes once instead of twice.
    const auto buffered = static_cast<std::size_t>(std::min<std::int64_t>(m_contentLeft, static_cast<std::int64_t>(m_end - m_begin)));
    write(m_data + m_begin, buffered);
    m_begin += buffered;
    m_consumed += static_cast<std::int64_t>(buffered);
    m_contentLeft -= static_cast<std::int64_t>(buffered);
    while (m_contentLeft >= static_cast<std::int64_t>(kDirectCopy) && m_file.isOpen()) {
        const std::size_t n = m_file.sendTo(out, static_cast<std::size_t>(m_contentLeft));
        if (n == 0)
            break;  // the end of the archive, or no such copy here: the buffer's way tells
        m_consumed += static_cast<std::int64_t>(n);
        m_contentLeft -= static_cast<std::int64_t>(n);
    }
    pump(write);
}

void PackageReader::copyContent(const std::function<void(const unsigned char*, std::size_t)>& write)
{
    if (!sizeFits())
        throw EInOutError(ioerr::kReadBeyondEnd);
    pump(write);
}

void PackageReader::pump(const std::function<void(const unsigned char*, std::size_t)>& write)
{
    while (m_contentLeft > 0) {
        if (m_begin == m_end && !fill())
            throw EInOutError(ioerr::kReadBeyondEnd);  // the archive shrank while being read
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(m_contentLeft, static_cast<std::int64_t>(m_end - m_begin)));
        write(m_data + m_begin, n);
        m_begin += n;
        m_consumed += static_cast<std::int64_t>(n);
        m_contentLeft -= static_cast<std::int64_t>(n);
    }
}

void PackageReader::close()
{
    if (m_file.isOpen())
        m_file.close();
}

void ExtractPackage(const std::string& sourceDir, const std::string& targetDir, std::string* entryName,
                    ExtractedItems* made)
{
    extractPackageFile(sourceDir + names::kArchive, targetDir, entryName, made);
}

void extractPackageFile(const std::string& archivePath, const std::string& targetDir, std::string* entryName,
                        ExtractedItems* made)
{
    std::string unused;
    std::string& current = entryName ? *entryName : unused;
    current.clear();
    PackageReader archive(archivePath);
    TargetTree target(targetDir);
    try {
        PackageEntry entry;
        while (archive.next(entry)) {
            // Refused before its folder or file is touched: a name must not reach outside the target.
            current = entry.name;
            std::optional<std::vector<std::string>> parts = entryNameParts(entry.name);
            if (!parts)
                throw EInOutError(ioerr::kInvalidFilename);
            PendingFile file = target.createFile(*parts);
            archive.copyContent(file.file());
            target.put(file);
            current.clear();
        }
        archive.close();
    } catch (...) {
        removeExtracted(targetDir, {target.madeFiles(), target.madeFolders()});
        throw;
    }
    if (made)
        *made = {target.madeFiles(), target.madeFolders()};
}

void removeExtracted(const std::string& targetDir, const ExtractedItems& made) noexcept
{
    try {
        const FolderHandle dir = FolderHandle::open(targetDir);
        for (auto it = made.files.rbegin(); it != made.files.rend(); ++it)
            dir.tryDeleteFileBelow(*it);
        // A folder made inside a made folder comes after it: the deepest go first.
        for (auto it = made.folders.rbegin(); it != made.folders.rend(); ++it)
            dir.tryRemoveFolderBelow(*it);
    } catch (const Exception&) {
        // The target itself is gone: nothing of it is left to remove.
    }
}

}  // namespace brikx
