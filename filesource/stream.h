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
#include "platform/files.h"

namespace brikx::io {

// A stream that failed. The message says what failed and where; errorCode() is the classic
// I/O code behind it (the host's failure for a file, 100 for data that ends early), or 0 for
// a refusal that no file operation caused, such as writing to read-only data.
class EStreamError : public Exception {
public:
    EStreamError(std::string message, int code) : Exception(std::move(message)), m_code(code) {}
    int errorCode() const noexcept { return m_code; }

private:
    int m_code;
};

// The data ends before an exact read is done ("Read beyond end of file", code 100), or a
// device fails to read (the device's code).
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError(EInOutError::textFor(ioerr::kReadBeyondEnd), ioerr::kReadBeyondEnd) {}
    EReadError(std::string message, int code) : EStreamError(std::move(message), code) {}
    bool endOfData() const noexcept { return errorCode() == ioerr::kReadBeyondEnd; }
};

// A write or a move the destination refused; the message says why.
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A file that cannot be opened or created; the message names it and says why.
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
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
    // The next count bytes where the stream already holds them in memory: a pointer to them,
    // good until the stream changes, and the position moves past them. nullptr, and no move,
    // for a stream that holds no such bytes or when fewer than count are left; the caller
    // then reads them the ordinary way.
    virtual const std::uint8_t* readInPlace(std::size_t count);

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
    const std::uint8_t* readInPlace(std::size_t count) override;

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
    const std::uint8_t* readInPlace(std::size_t count) override;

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
    const std::uint8_t* readInPlace(std::size_t count) override;

    std::int64_t left() const { return m_left; }

private:
    Stream& m_base;
    std::int64_t m_left;
};

// A host file, or standard input or output, which the stream does not own. Failures carry the
// classic codes and texts of the file layer, behind the stream's own error types.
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
    static FileStream standardInput();
    static FileStream standardOutput();

    std::size_t read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;
    std::int64_t position() const override;
    void seek(std::int64_t offset) override;

    std::int64_t size() const;
    bool seekable() const;
    // Closes now, reporting a failed close (a full disk may show only here) as EWriteError.
    void close();

private:
    FileStream(File file, std::string name) : m_file(std::move(file)), m_name(std::move(name)) {}

    File m_file;
    std::string m_name;
};

// CreateExclusive met a name that exists.
class EFileExists : public EFOpenError {
public:
    using EFOpenError::EFOpenError;
};

}  // namespace brikx::io
