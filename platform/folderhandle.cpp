// The front of folderhandle.h: checks names and walks relative paths; the host calls are in
// folderhandle_unix.cpp.
#include "platform/folderhandle.h"

#include "platform/exception.h"
#include "platform/winpath.h"

#include <algorithm>

namespace brikx {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::optional<std::vector<std::string>> relativeParts(std::string_view relative)
{
    if (relative.empty() || relative.size() > kMaxRelativePath || relative.find(':') != std::string_view::npos)
        return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = static_cast<std::size_t>(std::find_if(relative.begin() + start, relative.end(), isSeparator) - relative.begin());
        std::string part(relative.substr(start, end - start));
        if (part == "." || part == "..")
            return std::nullopt;
        // Windows drops trailing blanks and dots; a name of only those is no name at all.
        part.erase(part.find_last_not_of(" .") + 1);
        if (!winpath::isValidName(part))
            return std::nullopt;
        parts.push_back(std::move(part));
        if (end == relative.size())
            return parts;
        start = end + 1;
    }
}

std::string FolderHandle::match(const std::string& name) const
{
    std::vector<std::string> stored;
    try {
        stored = names();
    } catch (const EInOutError&) {
        return name;
    }
    if (std::find(stored.begin(), stored.end(), name) != stored.end())
        return name;
    std::optional<std::string> best;
    for (std::string& candidate : stored)
        if (winpath::equalsNoCase(candidate, name) && (!best || candidate < *best))
            best = std::move(candidate);
    return best.value_or(name);
}

FolderHandle FolderHandle::openFolders(const std::vector<std::string>& parts) const
{
    FolderHandle dir = duplicate();
    for (const std::string& part : parts)
        dir = dir.openFolder(dir.match(part));
    return dir;
}

std::pair<FolderHandle, std::string> FolderHandle::parentOf(std::string_view relative) const
{
    std::optional<std::vector<std::string>> parts = relativeParts(relative);
    if (!parts)
        throw EInOutError(ioerr::kInvalidFilename);
    const std::string last = parts->back();
    parts->pop_back();
    FolderHandle dir = openFolders(*parts);
    std::string name = dir.match(last);
    return {std::move(dir), std::move(name)};
}

bool FolderHandle::tryDeleteFile(const std::string& name) const
{
    try {
        deleteFile(name);
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

bool FolderHandle::tryRemoveFolder(const std::string& name) const
{
    try {
        removeFolder(name);
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

void FolderHandle::deleteFileBelow(std::string_view relative) const
{
    auto [dir, name] = parentOf(relative);
    dir.deleteFile(name);
}

bool FolderHandle::tryDeleteFileBelow(std::string_view relative) const
{
    try {
        deleteFileBelow(relative);
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

void FolderHandle::removeFolderBelow(std::string_view relative) const
{
    auto [dir, name] = parentOf(relative);
    dir.removeFolder(name);
}

bool FolderHandle::tryRemoveFolderBelow(std::string_view relative) const
{
    try {
        removeFolderBelow(relative);
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

}  // namespace brikx
