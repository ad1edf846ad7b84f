/*
 * Moves bytes to and from memory, borrowed data, a bounded part of another stream and host files
 * behind one interface. The helpers of Stream are built on the virtual read and write, so they
 * work alike for each kind of stream. The memory streams keep a plain offset that may lie past the
 * end, and LimitedStream counts down what it may still take from its base. FileStream passes its
 * reads, writes and moves through asStreamError, which turns errors of the file layer into stream
 * errors naming the file.
 */
#include "filesource/stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace brikx::io {

// FileStream does not override this, so its callers get nullptr and go on to read() with a buffer
// of their own.
const std::uint8_t* Stream::readInPlace(std::size_t)
{
    return nullptr;
}

void Stream::readExact(void* buffer, std::size_t count)
{
    // The bytes before the early end are already consumed: a failed exact read does not move the
    // position back.
    if (read(buffer, count) != count)
        throw EReadError();
}

std::int32_t Stream::readInt32()
{
    std::uint8_t b[4];
    readExact(b, 4);
    // Each byte is widened to unsigned before its shift, as a byte of 128 or more shifted by 24
    // would reach the sign bit of an int. The bytes 78 56 34 12 (hex) give 0x12345678, and four FF
    // bytes give -1.
    return static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                                     std::uint32_t{b[3]} << 24);
}

void Stream::writeInt32(std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    // Shifting the unsigned value gives the same byte order on any host: -2 is written as FE FF FF
    // FF.
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    write(b, 4);
}

void Stream::copyFrom(Stream& source, std::int64_t count)
{
    if (count <= 0)
        return;
    // The buffer is never larger than the copy: 150000 bytes go as 65536, 65536 and 18928. Pieces
    // written before the source fails stay in the destination.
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
    // The position is compared first because a seek may have put it past the end, where the
    // unsigned subtraction would wrap. With 10 bytes held, a read of 5 at position 7 gives 3, and
    // at position 12 gives 0.
    const std::size_t n = m_position < m_data.size() ? std::min(count, m_data.size() - m_position) : 0;
    if (n > 0)
        std::memcpy(buffer, m_data.data() + m_position, n);
    m_position += n;
    return n;
}

void MemoryStream::write(const void* buffer, std::size_t count)
{
    // An empty write after a seek past the end must not grow the data.
    if (count == 0)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (m_position == m_data.size()) {
        // Appending: the bytes go in once, not over zeros first.
        m_data.insert(m_data.end(), bytes, bytes + count);
    } else {
        // Covers overwriting and writing past the end. With 10 bytes held, 4 bytes written at 8
        // make 12; written at 12 they make 16, with zeros at 10 and 11.
        if (m_data.size() < m_position + count)
            m_data.resize(m_position + count);
        std::memcpy(m_data.data() + m_position, bytes, count);
    }
    m_position += count;
}

const std::uint8_t* MemoryStream::readInPlace(std::size_t count)
{
    // Comparing count with what is left, rather than adding it to the position, keeps a huge count
    // from overflowing.
    if (m_position > m_data.size() || m_data.size() - m_position < count)
        return nullptr;
    // This points into the vector itself, so a later write that makes it grow may move the bytes
    // away.
    const std::uint8_t* bytes = m_data.data() + m_position;
    m_position += count;
    return bytes;
}

void MemoryStream::seek(std::int64_t offset)
{
    if (offset < 0)
        throw EWriteError("Cannot seek before the start of a stream", 0);
    // A position past the end is accepted and changes no data; reads there return 0.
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

const std::uint8_t* ViewStream::readInPlace(std::size_t count)
{
    if (m_position > m_data.size() || m_data.size() - m_position < count)
        return nullptr;
    // The bytes belong to whoever made the span, so the pointer lasts as long as they do, whatever
    // this stream does next.
    const std::uint8_t* bytes = m_data.data() + m_position;
    m_position += count;
    return bytes;
}

void ViewStream::write(const void*, std::size_t)
{
    throw EWriteError("Cannot write to read-only data", 0);
}

void ViewStream::seek(std::int64_t offset)
{
    if (offset < 0)
        throw EWriteError("Cannot seek before the start of a stream", 0);
    m_position = static_cast<std::size_t>(offset);
}

std::size_t LimitedStream::read(void* buffer, std::size_t count)
{
    // With 10 bytes left, a request for 64 reads 10 and the next one returns 0 without touching
    // the base.
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(m_left, static_cast<std::int64_t>(count)));
    const std::size_t got = n > 0 ? m_base.read(buffer, n) : 0;
    m_left -= static_cast<std::int64_t>(got);
    return got;
}

const std::uint8_t* LimitedStream::readInPlace(std::size_t count)
{
    // A request is lent whole or not at all: with 10 left, asking for 64 gives nullptr, and read()
    // then delivers the 10.
    if (static_cast<std::int64_t>(count) > m_left)
        return nullptr;
    const std::uint8_t* bytes = m_base.readInPlace(count);
    if (bytes != nullptr)
        m_left -= static_cast<std::int64_t>(count);
    return bytes;
}

void LimitedStream::write(const void*, std::size_t)
{
    throw EWriteError("Cannot write to a stream being read", 0);
}

void LimitedStream::seek(std::int64_t)
{
    // m_left follows reads only, so a move would break its tie to the base's position.
    throw EWriteError("Cannot seek in a stream being read", 0);
}

namespace {

// Runs a file operation and gives its failure the stream's error type, the file's name and
// the classic text: "<verb> "<name>": <text>".
template <typename Error, typename Operation>
auto asStreamError(const char* verb, const std::string& name, Operation operation)
{
    // Only EInOutError is translated; other exceptions pass unchanged. Returning the call's result
    // also works for operations that return nothing, such as close.
    try {
        return operation();
    } catch (const EInOutError& e) {
        throw Error(std::string(verb) + " \"" + name + "\": " + e.message(), e.errorCode());
    }
}

File openHost(const std::filesystem::path& path, FileStream::Mode mode)
{
    try {
        if (mode == FileStream::Mode::Read)
            return File::openHostRead(path);
        if (mode == FileStream::Mode::Create)
            return File::createHost(path);
        return File::createHostNew(path);
    } catch (const EInOutError& e) {
        const std::string message = std::string(mode == FileStream::Mode::Read ? "Cannot open file" : "Cannot create file") +
                                    " \"" + path.string() + "\": " + e.message();
        // EFileExists derives from EFOpenError, so handlers of the general error catch this one
        // too.
        if (mode == FileStream::Mode::CreateExclusive && e.errorCode() == ioerr::kAlreadyExists)
            throw EFileExists(message, e.errorCode());
        throw EFOpenError(message, e.errorCode());
    }
}

}  // namespace

FileStream::FileStream(const std::filesystem::path& path, Mode mode) : m_file(openHost(path, mode)), m_name(path.string())
{
}

FileStream FileStream::standardInput()
{
    return FileStream(File::standardInput(), "standard input");
}

FileStream FileStream::standardOutput()
{
    return FileStream(File::standardOutput(), "standard output");
}

void FileStream::close()
{
    // A second close does nothing.
    if (!m_file.isOpen())
        return;
    asStreamError<EWriteError>("Cannot write", m_name, [&] { m_file.close(); });
}

std::size_t FileStream::read(void* buffer, std::size_t count)
{
    return asStreamError<EReadError>("Cannot read", m_name, [&] { return m_file.read(buffer, count); });
}

void FileStream::write(const void* buffer, std::size_t count)
{
    asStreamError<EWriteError>("Cannot write", m_name, [&] { m_file.writeExact(buffer, count); });
}

std::int64_t FileStream::position() const
{
    // A failure here is an EWriteError although nothing is written, so a handler for EReadError
    // alone misses it.
    return asStreamError<EWriteError>("Cannot seek in", m_name, [&] { return m_file.position(); });
}

void FileStream::seek(std::int64_t offset)
{
    asStreamError<EWriteError>("Cannot seek in", m_name, [&] { m_file.seek(offset); });
}

std::int64_t FileStream::size() const
{
    return asStreamError<EReadError>("Cannot read", m_name, [&] { return m_file.size(); });
}

bool FileStream::seekable() const
{
    // Worth asking before using the file as the destination of
    // ParallelCompressor::WriteCompressed, which seeks back to fill in its total.
    return m_file.seekable();
}

}  // namespace brikx::io
