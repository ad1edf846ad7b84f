// Byte streams for the compressed stream and the form data: memory, host files, and a window
// onto part of another stream. Plain C++; the form data and the file source read and write
// through them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/exception.h"

namespace brikx::io {

// The data ends before an exact read is done, or a device fails to read.
class EReadError : public Exception {
public:
    EReadError() : Exception("Read beyond end of file") {}
    explicit EReadError(std::string message) : Exception(std::move(message)) {}
};

// A write the destination refused; the message says why.
class EWriteError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened or created; the message names it and says why.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

class Stream {
public:
    virtual ~Stream() = default;

    // Reads up to count bytes: all of them unless the data ends first. Returns how many were
    // read, 0 at the end. Throws EReadError only for a failing device, never for the end.
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    // Writes all count bytes or throws EWriteError.
    virtual void write(const void* buffer, std::size_t count) = 0;
    // The current offset from the start, and a move to an absolute offset; a stream that
    // cannot move throws EWriteError from seek.
    virtual std::int64_t position() const = 0;
    virtual void seek(std::int64_t offset) = 0;

    // Exactly count bytes, or EReadError.
    void readExact(void* buffer, std::size_t count);
    // Little-endian signed 32-bit numbers.
    std::int32_t readInt32();
    void writeInt32(std::int32_t value);
    // Copies count bytes from source in pieces; EReadError when the source ends first.
    void copyFrom(Stream& source, std::int64_t count);
};

// A growable stream in memory.
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> data) : m_data(std::move(data)) {}

    std::size_t read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;
    std::int64_t position() const override { return static_cast<std::int64_t>(m_position); }
    void seek(std::int64_t offset) override;

    const std::vector<std::uint8_t>& data() const { return m_data; }
    // Hands the bytes over without a copy; the stream is empty afterwards.
    std::vector<std::uint8_t> take()
    {
        m_position = 0;
        return std::move(m_data);
    }
    // Room for SIZE bytes, when the caller knows how much will be written.
    void reserve(std::size_t size) { m_data.reserve(size); }

private:
    std::vector<std::uint8_t> m_data;
    std::size_t m_position = 0;
};

// Reads bytes that someone else keeps, such as data embedded in the program. Refuses writes.
class ViewStream : public Stream {
public:
    explicit ViewStream(std::span<const std::uint8_t> data) : m_data(data) {}

    std::size_t read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;
    std::int64_t position() const override { return static_cast<std::int64_t>(m_position); }
    void seek(std::int64_t offset) override;

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
};

// The next `limit` bytes of another stream, read from its current position on: reads stop
// there, so a reader of damaged data cannot run into what follows. Refuses writes.
class LimitedStream : public Stream {
public:
    LimitedStream(Stream& base, std::int64_t limit) : m_base(base), m_left(limit) {}

    std::size_t read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;
    std::int64_t position() const override { return m_base.position(); }
    void seek(std::int64_t offset) override;

    std::int64_t left() const { return m_left; }

private:
    Stream& m_base;
    std::int64_t m_left;
};

// A host file, or a descriptor such as standard input that the stream does not own.
class FileStream : public Stream {
public:
    enum class Mode {
        Read,             // an existing file, for reading
        Create,           // created or truncated, for writing
        CreateExclusive,  // created for writing; fails when the name exists in any form
    };

    // Throws EFOpenError naming the path and the reason. For CreateExclusive the error is
    // EFileExists when the name is already taken.
    FileStream(const std::filesystem::path& path, Mode mode);
    static FileStream adopt(int fd, std::string name);  // not closed by the stream
    FileStream(FileStream&& other) noexcept;
    FileStream& operator=(FileStream&&) = delete;
    FileStream(const FileStream&) = delete;
    ~FileStream() override;

    std::size_t read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;
    std::int64_t position() const override;
    void seek(std::int64_t offset) override;

    std::int64_t size() const;
    bool seekable() const;
    // Closes now, reporting a failed close (a full disk may show only here) as EWriteError.
    void close();

private:
    FileStream(int fd, std::string name, bool owned) : m_fd(fd), m_name(std::move(name)), m_owned(owned) {}

    int m_fd = -1;
    std::string m_name;
    bool m_owned = true;
};

// CreateExclusive met a name that exists.
class EFileExists : public EFOpenError {
public:
    using EFOpenError::EFOpenError;
};

}  // namespace brikx::io
