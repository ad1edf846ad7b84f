#include "platform/desktopmenu.h"

#include "common/names.h"
#include "platform/prefix.h"
#include "platform/registry.h"
#include "platform/shelllink.h"
#include "platform/winpath.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <random>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace brikx::desktopmenu {

namespace {

constexpr const char* kGenericIcon = "application-x-executable";
// The longest file name the file systems take. A longer entry name is cut and ends in a hash.
constexpr std::size_t kMaxEntryFileName = 255;
constexpr std::string_view kEntrySuffix = ".desktop";
constexpr char kHex[] = "0123456789ABCDEF";

// Says in the program's log (its standard error, which the session keeps) why the menu has no
// entry for LINK. The link's name is written with its odd bytes escaped, so that it cannot
// play tricks on a terminal.
void logNoEntry(const std::string& link, const std::string& why)
{
    std::string shown;
    for (unsigned char c : link) {
        if (c < 0x20 || c >= 0x7f || c == '%') {
            shown += '%';
            shown += kHex[c >> 4];
            shown += kHex[c & 15];
        } else {
            shown += static_cast<char>(c);
        }
    }
    std::fprintf(stderr, "%s: no desktop menu entry for the link %s: %s\n", program_invocation_short_name, shown.c_str(),
                 why.c_str());
}

// The code point at TEXT[I] when a well-formed UTF-8 sequence starts there, and its length.
std::optional<std::pair<char32_t, std::size_t>> utf8At(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return std::pair<char32_t, std::size_t>{lead, 1};
    std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (length == 0 || i + length > text.size())
        return std::nullopt;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are not text.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return std::nullopt;
    return std::pair{code, length};
}

bool isControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

// Whether TEXT is UTF-8 without control characters: what an entry's values may hold as such.
bool isPlainText(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto at = utf8At(text, i);
        if (!at || isControl(at->first))
            return false;
        i += at->second;
    }
    return true;
}

// TEXT for a Name value: every byte that is not part of UTF-8 text, and every control
// character, becomes the replacement character U+FFFD.
std::string displayName(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto at = utf8At(text, i);
        if (!at || isControl(at->first)) {
            out += "\xEF\xBF\xBD";
            i += at ? at->second : 1;
        } else {
            out += text.substr(i, at->second);
            i += at->second;
        }
    }
    return out;
}

// TEXT with every byte outside printable ASCII, and "%" itself, written "%XX": what
// brikxstart --encoded takes back.
std::string percentEncoded(std::string_view text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c >= 0x7F || c == '%') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// One component of an entry's file name for the link or folder NAME, one-to-one: letters and
// digits stay, a blank becomes "_", every other byte "." and its two hex digits. So "x y",
// "x_y" and "x+y" get "x_y", "x.5Fy" and "x.2By", and no result holds "." followed by
// anything but two upper-case hex digits.
std::string idPart(std::string_view name)
{
    std::string out;
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '_';
        } else {
            out += '.';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// ID cut to fit a file name, ending in ".h" and a hash of the whole ID: no uncut ID holds
// ".h", so a cut name never meets an uncut one.
std::string shortenedId(const std::string& id)
{
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a, 64 bits: the same on every run
    for (unsigned char c : id)
        hash = (hash ^ c) * 1099511628211ull;
    std::string tail = ".h";
    for (int shift = 60; shift >= 0; shift -= 4)
        tail += kHex[(hash >> shift) & 15];
    std::string head = id.substr(0, kMaxEntryFileName - kEntrySuffix.size() - tail.size());
    // No escape cut in two.
    const std::size_t dot = head.find('.', head.size() >= 2 ? head.size() - 2 : 0);
    if (dot != std::string::npos)
        head.erase(dot);
    return head + tail;
}

fs::path hostOrEmpty(const std::string& path)
{
    try {
        return winpath::toHost(path);
    } catch (...) {
        return {};
    }
}

// The Programs folder as the prefix's registry names it, in host form; empty when unknown.
fs::path programsFolder()
{
    try {
        Registry reg;
        reg.setRootKey(RootKey::CurrentUser);
        if (!reg.openKeyReadOnly(names::kShellFoldersKey))
            return {};
        const std::string programs = reg.readString(names::kPrograms);
        return programs.empty() ? fs::path() : hostOrEmpty(programs);
    } catch (...) {
        return {};
    }
}

// LINK's host path below FOLDER, or empty when it lies elsewhere. Links reach the host through
// the drive table's links, so both sides are compared with every link resolved.
fs::path relativeBelow(const fs::path& link, const fs::path& folder)
{
    std::error_code ec;
    const fs::path l = fs::weakly_canonical(link, ec);
    if (ec)
        return {};
    const fs::path f = fs::weakly_canonical(folder, ec);
    if (ec)
        return {};
    const fs::path rel = l.lexically_relative(f);
    if (rel.empty() || *rel.begin() == ".." || *rel.begin() == ".")
        return {};
    return rel;
}

bool endsWithNoCase(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && winpath::equalsNoCase(text.substr(text.size() - tail.size()), tail);
}

std::string withoutLnk(const std::string& name)
{
    return endsWithNoCase(name, ".lnk") ? name.substr(0, name.size() - 4) : name;
}

// The string escapes of a desktop entry value.
std::string escapeString(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// The installer's copy of brikxstart in the Windows directory, which outlives the
// distribution folder; else the one beside the running program, else one from PATH.
std::string linkStarter()
{
    std::error_code ec;
    const fs::path copy = prefix::driveC() / "Windows" / names::kLinkStarter;
    if (fs::is_regular_file(copy, ec) && ::access(copy.c_str(), X_OK) == 0)
        return copy.string();
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = self.parent_path() / "brikxstart";
        if (::access(beside.c_str(), X_OK) == 0)
            return beside.string();
    }
    return "brikxstart";
}

std::string iconOf(const ShellLink& link)
{
    const fs::path program = hostOrEmpty(link.path());
    if (program.empty())
        return kGenericIcon;
    fs::path icon = program;
    icon.replace_extension(".png");
    std::error_code ec;
    return fs::is_regular_file(icon, ec) ? icon.string() : kGenericIcon;
}

}  // namespace

std::string execArgument(const std::string& argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return escapeString(quoted);
}

fs::path entryFile(const std::string& linkPath)
{
    if (!endsWithNoCase(linkPath, ".lnk"))
        return {};
    const fs::path host = hostOrEmpty(linkPath);
    const fs::path programs = programsFolder();
    if (host.empty() || programs.empty())
        return {};
    const fs::path rel = relativeBelow(host, programs);
    if (rel.empty())
        return {};
    std::string id = "brikx";
    for (const fs::path& part : rel)
        id += '-' + idPart(withoutLnk(part.string()));
    if (id.size() + kEntrySuffix.size() > kMaxEntryFileName)
        id = shortenedId(id);
    return prefix::dataHome() / "applications" / (id + std::string(kEntrySuffix));
}

namespace {

// Why no entry can be written for LINKPATH, or nothing.
std::string entryProblem(const std::string& linkPath)
{
    if (!isPlainText(prefix::root().string()))
        return "the prefix folder's name is not UTF-8 text";
    if (!isPlainText(linkStarter()))
        return "the name of brikxstart's folder is not UTF-8 text";
    if (hostOrEmpty(linkPath).empty())
        return "the link's name cannot be a Windows name";
    return {};
}

}  // namespace

std::string entryText(const std::string& linkPath, const ShellLink& link)
{
    const fs::path host = hostOrEmpty(linkPath);
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + escapeString(displayName(withoutLnk(winpath::namePart(linkPath)))) + "\n";
    const std::string icon = iconOf(link);
    text += "Icon=" + escapeString(isPlainText(icon) ? icon : kGenericIcon) + "\n";
    // A link's name may hold bytes that no entry value can: brikxstart then takes it encoded.
    const bool plain = isPlainText(host.string());
    text += "Exec=env " + execArgument("BRIKX_PREFIX=" + prefix::root().string()) + " " + execArgument(linkStarter()) + " "
            + (plain ? execArgument(host.string()) : execArgument("--encoded") + " " + execArgument(percentEncoded(host.string())))
            + "\n";
    text += "Terminal=false\n";
    if (plain)
        text += "X-Brikx-Link=" + escapeString(host.string()) + "\n";
    return text;
}

void linkSaved(const std::string& linkPath, const ShellLink& link)
{
    try {
        const fs::path entry = entryFile(linkPath);
        if (entry.empty())
            return;
        if (const std::string problem = entryProblem(linkPath); !problem.empty()) {
            logNoEntry(linkPath, problem);
            return;
        }
        std::error_code ec;
        fs::create_directories(entry.parent_path(), ec);
        // Menus watch the folder: the entry is written aside and renamed into place whole.
        // The aside file is made anew under a name nobody can foresee, never through a link
        // that someone planted there, so it can only ever be our own file that is written.
        std::random_device random;
        fs::path part;
        int fd = -1;
        for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
            char name[40];
            std::snprintf(name, sizeof name, ".brikx-entry-%08x%08x.part", random(), random());
            part = entry.parent_path() / name;
            fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0) {
            logNoEntry(linkPath, "cannot create a file in " + entry.parent_path().string() + ": " + std::strerror(errno));
            return;
        }
        const std::string text = entryText(linkPath, link);
        bool written = true;
        for (std::size_t done = 0; written && done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else if (n < 0 && errno == EINTR)
                continue;
            else
                written = false;
        }
        const int writeError = written ? 0 : errno;
        if (::close(fd) != 0 && written)
            written = false;
        if (written)
            fs::rename(part, entry, ec);
        if (!written || ec) {
            logNoEntry(linkPath, "cannot write " + entry.string() + ": "
                                     + (ec ? ec.message() : std::strerror(writeError ? writeError : EIO)));
            fs::remove(part, ec);
        }
    } catch (...) {
    }
}

void linkDeleted(const std::string& linkPath)
{
    try {
        const fs::path entry = entryFile(linkPath);
        std::error_code ec;
        if (!entry.empty())
            fs::remove(entry, ec);
    } catch (...) {
    }
}

}  // namespace brikx::desktopmenu
