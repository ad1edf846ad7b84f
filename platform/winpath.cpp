/*
 * Translates between drive-letter paths and host paths, using the links in the prefix's dosdevices
 * folder as the drive table. Going to the host, a path is completed from the current directory,
 * reduced to a list of plain names, and then matched against the disk one folder at a time. Going
 * back, the drive whose root lies deepest above the path is chosen. The current directory is the
 * process's own, so each relative path depends on state shared by all threads. Bad names and
 * unknown drives end in EInOutError.
 */
#include "platform/winpath.h"

#include "platform/exception.h"
#include "platform/ioerror.h"
#include "platform/prefix.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cctype>
#include <optional>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace brikx::winpath {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

[[noreturn]] void invalidPath() { throw EInOutError(ioerr::kInvalidFilename); }

// Empty pieces are dropped, so leading, doubled and trailing separators make no difference:
// "\\Brikx\\\\midi\\" gives Brikx and midi.
std::vector<std::string> splitComponents(std::string_view text)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (isSeparator(c)) {
            if (!current.empty())
                parts.push_back(std::move(current));
            // Needed after the move too, which leaves the string in an unspecified state.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(std::move(current));
    return parts;
}

// Windows drops trailing blanks and dots from a name ("readme." is "readme").
std::string trimTrailing(const std::string& name)
{
    // Kept whole, as trimming would erase the two names that appendComponents() treats as steps.
    if (name == "." || name == "..")
        return name;
    std::size_t end = name.find_last_not_of(" .");
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

// Folds "." and ".." into BASE, never above its root.
void appendComponents(std::vector<std::string>& base, const std::vector<std::string>& parts)
{
    // Steps are recognised on the raw text and names are checked only once trimmed. So "..." is no
    // step: it trims to nothing and is refused as an invalid name.
    for (const std::string& raw : parts) {
        if (raw == ".")
            continue;
        if (raw == "..") {
            if (!base.empty())
                base.pop_back();
            continue;
        }
        std::string name = trimTrailing(raw);
        if (!isValidName(name))
            invalidPath();
        base.push_back(std::move(name));
    }
}

// Reads the link without following it further, so the folder it names need not exist. The link
// names are in lower case, hence the tolower. A relative target counts from the table itself:
// "../drive_c" becomes drive_c beside dosdevices.
std::optional<fs::path> driveRoot(char letter)
{
    prefix::ensure();
    const fs::path table = prefix::root() / "dosdevices";
    const fs::path link = table / std::string{static_cast<char>(std::tolower(static_cast<unsigned char>(letter))), ':'};
    std::error_code ec;
    fs::path target = fs::read_symlink(link, ec);
    if (ec)
        return std::nullopt;
    return target.is_absolute() ? target : (table / target).lexically_normal();
}

struct DrivePath {
    char letter;
    std::vector<std::string> components;
};

// The current directory as a drive letter and components.
DrivePath currentDrivePath()
{
    std::string cwd = currentDirectory();
    // Skips the letter and colon; "C:\\Games" gives C and the single component Games.
    return {cwd[0], splitComponents(std::string_view(cwd).substr(2))};
}

// Finds NAME in DIR regardless of case: an exact match wins, else the first in name order.
std::string matchComponent(const fs::path& dir, const std::string& name)
{
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link whose target is gone still counts as an
    // exact match.
    if (fs::exists(fs::symlink_status(dir / name, ec)))
        return name;
    // Directory order is arbitrary; taking the smallest name makes the choice repeatable when
    // several entries differ only in case. A folder that cannot be listed leaves NAME as given.
    std::optional<std::string> best;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (equalsNoCase(entry, name) && (!best || entry < *best))
            best = std::move(entry);
    }
    return best.value_or(name);
}

// Only the part before the first dot counts, less its trailing blanks: "Nul .log" is tested as
// "Nul". A stem of blanks alone becomes empty, because npos + 1 wraps to 0.
bool isDeviceName(const std::string& name)
{
    static const std::array<const char*, 6> fixed = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    std::string stem = name.substr(0, name.find('.'));
    stem = stem.substr(0, stem.find_last_not_of(' ') + 1);
    for (const char* device : fixed)
        if (equalsNoCase(stem, device))
            return true;
    if (stem.size() < 4 || !(equalsNoCase(stem.substr(0, 3), "COM") || equalsNoCase(stem.substr(0, 3), "LPT")))
        return false;
    // The ports run from 0 to 9, and the superscript digits one to three (in UTF-8) count too.
    const std::string number = stem.substr(3);
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\u00B9"
        || number == "\u00B2" || number == "\u00B3";
}

}  // namespace

namespace {

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

}  // namespace

// The sizes are compared first because std::equal reads as many characters from B as A has.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::string lowerCase(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

bool isValidName(const std::string& name)
{
    if (name.empty() || name.find_first_not_of('.') == std::string::npos)
        return false;
    // Taken as unsigned, or the bytes of UTF-8 letters could be negative and pass for control
    // characters.
    for (unsigned char c : name)
        if (c < 32 || std::string_view("<>:\"|?*\\/").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    return !isDeviceName(name);
}

// The order of the tests matters: "//x" is a host path, since the leading slash is seen before the
// network test, and from there on a leading separator can only be a backslash.
fs::path toHost(const std::string& path)
{
    if (path.empty())
        invalidPath();
    if (path.front() == '/')
        return fs::path(path);
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]))
        invalidPath();  // network paths have no place in the prefix

    DrivePath target;
    std::string_view rest = path;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        target.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        rest.remove_prefix(2);
        // "C:name" and a bare "C:" continue from the current directory, but only on the same
        // drive; otherwise the list stays empty and the path starts at the root. fromHost() gives
        // capital letters, which is why the letter was raised before this comparison.
        if (rest.empty() || !isSeparator(rest.front())) {
            DrivePath cwd = currentDrivePath();
            if (cwd.letter == target.letter)
                target.components = std::move(cwd.components);
        }
    } else {
        target = currentDrivePath();
        if (isSeparator(rest.front()))
            target.components.clear();
    }
    appendComponents(target.components, splitComponents(rest));

    std::optional<fs::path> root = driveRoot(target.letter);
    if (!root)
        invalidPath();
    fs::path host = *root;
    bool exists = true;
    // Each name found becomes the folder searched for the next, so "BRIKX\\Midi\\New.MID" can
    // become Brikx/midi/New.MID.
    for (const std::string& name : target.components) {
        // Below a missing folder nothing can match: keep the names as given.
        std::string found = exists ? matchComponent(host, name) : name;
        host /= found;
        std::error_code ec;
        exists = exists && fs::is_directory(host, ec);
    }
    return host;
}

std::string fromHost(const fs::path& host)
{
    std::error_code ec;
    // Links are resolved here and in each drive's root, so both sides compare in the same form; a
    // missing tail is allowed.
    const fs::path full = fs::weakly_canonical(fs::absolute(host), ec);
    const fs::path table = prefix::root() / "dosdevices";
    // What remains if no drive matches: the whole path under Z.
    char bestLetter = 'Z';
    fs::path bestRest = full.relative_path();
    std::size_t bestDepth = 0;
    for (fs::directory_iterator it(table, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() != 2 || name[1] != ':')
            continue;
        std::optional<fs::path> root = driveRoot(name[0]);
        if (!root)
            continue;
        std::error_code rootEc;
        fs::path canonicalRoot = fs::weakly_canonical(*root, rootEc);
        // Compares whole components, so a root /a/b does not claim /a/bc.
        auto [mismatch, unused] = std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), full.begin(), full.end());
        (void)unused;
        std::size_t depth = static_cast<std::size_t>(std::distance(canonicalRoot.begin(), canonicalRoot.end()));
        // The root must be used up entirely. "/" has depth 1 and matches everything, while
        // /tmp/p/drive_c has depth 4 and wins for the paths below it.
        if (mismatch == canonicalRoot.end() && depth > bestDepth) {
            bestDepth = depth;
            bestLetter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            bestRest = full.lexically_relative(canonicalRoot);
        }
    }
    std::string result{bestLetter, ':', '\\'};
    bool first = true;
    for (const fs::path& part : bestRest) {
        std::string text = part.string();
        // A host path equal to the root gives ".", and a trailing slash gives an empty part;
        // neither may add a name.
        if (text.empty() || text == ".")
            continue;
        if (!first)
            result += '\\';
        result += text;
        first = false;
    }
    return result;
}

std::string currentDirectory()
{
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec)
        throw EInOutError(ioErrorFromErrno(ec.value()));
    return fromHost(cwd);
}

void setCurrentDirectory(const std::string& path)
{
    // Resolved first, so an invalid name throws before the process's directory is touched.
    fs::path host = toHost(path);
    if (::chdir(host.c_str()) != 0)
        throw EInOutError(ioErrorFromErrno(errno));
}

// Cuts where namePart() does, so the two results joined give PATH again: "C:file" splits into "C:"
// and "file".
std::string directoryPart(const std::string& path)
{
    std::size_t pos = path.find_last_of("\\/:");
    return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string namePart(const std::string& path)
{
    std::size_t pos = path.find_last_of("\\/:");
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

}  // namespace brikx::winpath
