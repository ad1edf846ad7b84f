/*
 * Converts between the bytes of a log and its UTF-8 lines. The file reader and the in-memory
 * parser each wrap their bytes in a small source, and one shared routine cuts lines from either.
 * Writing goes the other way and refuses a name that would read back differently.
 */
#include "archive/installlog.h"

#include "archive/ansi.h"
#include "platform/exception.h"

#include <optional>

namespace brikx {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = 26;  // Ctrl-Z
constexpr std::size_t kBufferSize = 16 * 1024;

// One line from a byte source with peek() (-1 at the end) and take(); the rules of the log's
// format live here alone, for the file reader and the in-memory parser alike.
template <class Source>
bool readLineFrom(Source& source, std::string& line)
{
    int c = source.peek();
    // A Ctrl-Z is looked at but not taken, so later calls stop here again.
    if (c < 0 || c == kEndOfFile)
        return false;
    std::string raw;
    while (c >= 0 && c != kEndOfFile && c != kCarriageReturn) {
        raw += static_cast<char>(c);
        source.take();
        c = source.peek();
    }
    if (c == kCarriageReturn) {
        source.take();
        // This peek may refill the reader's buffer, so a CR LF split between two blocks still
        // counts as one line end.
        if (source.peek() == kLineFeed)
            source.take();
    }
    line = ansi::toUtf8(raw);
    return true;
}

struct MemorySource {
    std::string_view bytes;
    std::size_t pos = 0;
    // The cast keeps byte 0xFF as 255, apart from the -1 that means the end.
    int peek() const { return pos < bytes.size() ? static_cast<unsigned char>(bytes[pos]) : -1; }
    void take() { ++pos; }
};

}  // namespace

InstallLogReader::InstallLogReader(const std::string& path)
    : m_file(File::openRead(path)), m_buffer(kBufferSize)
{
}

int InstallLogReader::peek()
{
    if (m_begin == m_end) {
        m_begin = 0;
        m_end = m_file.read(m_buffer.data(), m_buffer.size());
        if (m_end == 0)
            return -1;
    }
    return static_cast<unsigned char>(m_buffer[m_begin]);
}

bool InstallLogReader::readLine(std::string& line)
{
    struct FileSource {
        InstallLogReader& reader;
        int peek() { return reader.peek(); }
        // Valid only after a peek() that returned a byte; otherwise m_begin would pass m_end and
        // the refill test would miss it.
        void take() { ++reader.m_begin; }
    } source{*this};
    return readLineFrom(source, line);
}

void InstallLogReader::close()
{
    m_file.close();
}

std::vector<std::string> parseInstallLog(std::string_view bytes)
{
    MemorySource source{bytes};
    std::vector<std::string> lines;
    std::string line;
    while (readLineFrom(source, line))
        lines.push_back(std::move(line));
    return lines;
}

std::string formatInstallLog(const std::vector<std::string>& names)
{
    std::string log;
    for (const std::string& name : names) {
        std::optional<std::string> bytes = ansi::toAnsi(name);
        // Written unchecked, "a\rb" would come back as two lines.
        if (!bytes || bytes->find_first_of("\r\n\x1a") != std::string::npos)
            throw Exception("'" + name + "' cannot be written into the install log");
        log += *bytes;
        log += kCarriageReturn;
        log += kLineFeed;
    }
    return log;
}

}  // namespace brikx
