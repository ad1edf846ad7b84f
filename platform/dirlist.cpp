/*
 * Reads the host's file system to tell which drives the prefix has and which folders lie inside a
 * folder. Both functions walk a directory using error codes and sort what they found; drives()
 * returns what it could read, while subfolders() throws when the folder cannot be opened.
 */
#include "platform/dirlist.h"

#include "platform/exception.h"
#include "platform/prefix.h"
#include "platform/winpath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace brikx::dirlist {

std::vector<char> drives()
{
    prefix::ensure();
    std::vector<char> letters;
    std::error_code ec;
    for (fs::directory_iterator it(prefix::root() / "dosdevices", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // "c:" gives 'C'; longer names such as "c::" are passed over.
        if (name.size() == 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
            letters.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
    }
    std::sort(letters.begin(), letters.end());
    return letters;
}

std::vector<std::string> subfolders(const std::string& path)
{
    const fs::path host = winpath::toHost(path);
    std::error_code ec;
    if (!fs::is_directory(host, ec))
        throw EInOutError(ioerr::kInvalidFilename);
    fs::directory_iterator it(host, ec);
    if (ec)
        throw EInOutError(ec == std::errc::permission_denied ? ioerr::kAccessDenied : ioerr::kInvalidFilename);
    std::vector<std::string> names;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        // Kept apart from ec, so that one unreadable entry is skipped without ending the walk.
        std::error_code entryEc;
        if (!it->is_directory(entryEc) || entryEc)
            continue;
        std::string name = it->path().filename().string();
        if (winpath::isValidName(name))
            names.push_back(std::move(name));
    }
    // Names equal but for case fall back to byte order, "Beta" before "beta", whatever order the
    // host lists them in.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = winpath::lowerCase(a), lb = winpath::lowerCase(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

}  // namespace brikx::dirlist
