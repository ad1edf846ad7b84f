#include "platform/desktopmenu.h"

#include "common/names.h"
#include "platform/prefix.h"
#include "platform/registry.h"
#include "platform/shelllink.h"
#include "platform/winpath.h"

#include <fstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace brikx::desktopmenu {

namespace {

constexpr const char* kGenericIcon = "application-x-executable";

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
    for (const fs::path& part : rel) {
        id += '-';
        for (char c : withoutLnk(part.string())) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
            id += plain ? c : '_';
        }
    }
    return prefix::dataHome() / "applications" / (id + ".desktop");
}

std::string entryText(const std::string& linkPath, const ShellLink& link)
{
    const fs::path host = hostOrEmpty(linkPath);
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + escapeString(withoutLnk(winpath::namePart(linkPath))) + "\n";
    text += "Icon=" + escapeString(iconOf(link)) + "\n";
    text += "Exec=env " + execArgument("BRIKX_PREFIX=" + prefix::root().string()) + " " + execArgument(linkStarter()) + " "
            + execArgument(host.string()) + "\n";
    text += "Terminal=false\n";
    text += "X-Brikx-Link=" + escapeString(host.string()) + "\n";
    return text;
}

void linkSaved(const std::string& linkPath, const ShellLink& link)
{
    try {
        const fs::path entry = entryFile(linkPath);
        if (entry.empty())
            return;
        std::error_code ec;
        fs::create_directories(entry.parent_path(), ec);
        // Menus watch the folder: the entry is written aside and renamed into place whole.
        const fs::path part = entry.string() + ".part";
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out << entryText(linkPath, link);
            out.close();
            if (!out) {
                fs::remove(part, ec);
                return;
            }
        }
        fs::rename(part, entry, ec);
        if (ec)
            fs::remove(part, ec);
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
