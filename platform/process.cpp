/*
 * Turns a Windows-style command line into a running host process. splitCommandLine() cuts the line
 * into words, resolveProgram() searches for the host file that the first word names, and start()
 * puts that file in the word's place and hands all to host::spawnProgram(). startProgram() builds
 * a quoted line and goes through start() too. takeStartupShowCommand() is the receiving end, run
 * in the started program: it reads the variable that spawnProgram() set.
 */
#include "platform/process.h"

#include "platform/exception.h"
#include "platform/process_unix.h"
#include "platform/sysinfo.h"
#include "platform/winpath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace brikx::process {

namespace {

// The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61 there and count as a
// blank.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Looks at the last path part alone, so the dot in "C:\v1.2\tool" does not count.
bool hasExtension(const std::string& name)
{
    return winpath::namePart(name).find('.') != std::string::npos;
}

// The file NAME in the Windows-form folder DIR, ".exe" tried first for a bare name.
std::optional<fs::path> findIn(const std::string& dir, const std::string& name)
{
    // "helper" gives "helper.exe", then "helper"; a name with a dot is tried as it stands.
    std::vector<std::string> candidates;
    if (!hasExtension(name))
        candidates.push_back(name + ".exe");
    candidates.push_back(name);
    for (const std::string& candidate : candidates) {
        try {
            // An empty DIR means that NAME carries its own path. A name that toHost() rejects
            // rules out this candidate, not the whole search.
            fs::path host = winpath::toHost(dir.empty() ? candidate : dir + "\\" + candidate);
            std::error_code ec;
            if (fs::is_regular_file(host, ec))
                return host;
        } catch (const EInOutError&) {
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i >= line.size())
            return words;
        std::string word;
        // Quotes may open and close inside a word: a"b c"d gives "ab cd", and "" alone gives an
        // empty word. Without a closing quote the word runs to the end of the line.
        while (i < line.size() && !isBlank(line[i])) {
            if (line[i] == '"') {
                ++i;
                while (i < line.size() && line[i] != '"')
                    word += line[i++];
                if (i < line.size())
                    ++i;
            } else {
                word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
}

Resolved resolveProgram(const std::string& commandLine)
{
    std::vector<std::string> words = splitCommandLine(commandLine);
    if (words.empty() || words.front().empty())
        return {{}, ioerr::kFileNotFound};
    const std::string& name = words.front();

    // A name with a separator or colon is looked up where it points, without the folder search.
    // The order of checks decides the code: invalid name, then missing folder, then missing file.
    if (name.find_first_of("\\/:") != std::string::npos) {
        const std::string dir = winpath::directoryPart(name);
        if (!winpath::isValidName(winpath::namePart(name)))
            return {{}, ioerr::kInvalidName};
        try {
            std::error_code ec;
            if (!dir.empty() && !fs::is_directory(winpath::toHost(dir), ec))
                return {{}, ioerr::kPathNotFound};
        } catch (const EInOutError&) {
            return {{}, ioerr::kPathNotFound};
        }
        if (auto found = findIn("", name))
            return {found->string(), 0};
        return {{}, ioerr::kFileNotFound};
    }
    if (!winpath::isValidName(name))
        return {{}, ioerr::kInvalidName};

    std::vector<std::string> dirs = {sysinfo::programDirectory(), winpath::currentDirectory(),
                                     sysinfo::windowsDirectory()};
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest = path;
        while (!rest.empty()) {
            std::size_t colon = rest.find(':');
            std::string_view entry = rest.substr(0, colon);
            // Empty and relative entries are skipped: "/usr/bin::bin:/bin" adds /usr/bin and /bin.
            if (!entry.empty() && entry.front() == '/')
                dirs.emplace_back(entry);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    for (std::string& dir : dirs) {
        // findIn() adds its own separator; the length limit keeps a drive root such as "C:\"
        // whole.
        while (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/'))
            dir.pop_back();
        if (auto found = findIn(dir, name))
            return {found->string(), 0};
    }
    return {{}, ioerr::kFileNotFound};
}

int start(const std::string& commandLine, ShowCommand show, bool wait)
{
    try {
        Resolved program = resolveProgram(commandLine);
        if (program.error)
            return program.error;
        std::vector<std::string> argv = splitCommandLine(commandLine);
        // front() exists here, since resolveProgram() returns an error for a line without words.
        argv.front() = program.hostPath;
        return host::spawnProgram(program.hostPath, argv, static_cast<int>(show), wait);
    } catch (const std::bad_alloc&) {
        return ioerr::kNotEnoughMemory;
    } catch (const EInOutError&) {
        // The current folder has vanished under us.
        return ioerr::kPathNotFound;
    }
}

int startProgram(const std::string& path, const std::string& arguments, ShowCommand show, bool wait)
{
    if (path.find('"') != std::string::npos)
        return ioerr::kInvalidName;
    std::string commandLine = "\"" + path + "\"";
    if (!arguments.empty())
        commandLine += " " + arguments;
    return start(commandLine, show, wait);
}

std::optional<ShowCommand> takeStartupShowCommand()
{
    const char* text = std::getenv(host::kShowEnv);
    if (!text)
        return std::nullopt;
    const int value = std::atoi(text);
    // Removed before the check, so a rejected value is used up as well.
    unsetenv(host::kShowEnv);
    if (!isShowCommand(value))
        return std::nullopt;
    return static_cast<ShowCommand>(value);
}

}  // namespace brikx::process
