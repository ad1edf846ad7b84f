#include "platform/targettree.h"

#include "platform/winpath.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace fs = std::filesystem;

namespace brikx {

namespace {

// Letter case is folded for ASCII only, as winpath folds it.
std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

void TargetTree::Folder::add(const std::string& name)
{
    names.insert(name);
    auto [it, inserted] = byLowerCase.try_emplace(lowerCase(name), name);
    if (!inserted && name < it->second)
        it->second = name;
}

TargetTree::TargetTree(std::string targetDir) : m_targetDir(std::move(targetDir)) {}

TargetTree::Folder& TargetTree::folder(const fs::path& dir)
{
    auto [it, inserted] = m_folders.try_emplace(dir.string());
    Folder& entry = it->second;
    if (inserted) {
        std::error_code ec;
        fs::directory_iterator listing(dir, ec);
        entry.exists = !ec;
        for (fs::directory_iterator end; !ec && listing != end; listing.increment(ec))
            entry.add(listing->path().filename().string());
    }
    return entry;
}

std::string TargetTree::match(const fs::path& dir, const std::string& name)
{
    Folder& entry = folder(dir);
    if (entry.names.count(name))
        return name;
    auto it = entry.byLowerCase.find(lowerCase(name));
    return it == entry.byLowerCase.end() ? name : it->second;
}

void TargetTree::createFolder(const fs::path& dir)
{
    Folder& entry = folder(dir);
    if (entry.exists || !tryCreateDir(dir.string()))
        return;
    entry.exists = true;
    if (auto parent = m_folders.find(dir.parent_path().string()); parent != m_folders.end())
        parent->second.add(dir.filename().string());
}

File TargetTree::createFile(const std::vector<std::string>& parts)
{
    if (!m_resolved) {
        m_root = winpath::toHost(m_targetDir);
        // "C:\" keeps its separator; the folder table keys on paths without one.
        if (!m_root.has_filename() && m_root.has_relative_path())
            m_root = m_root.parent_path();
        m_resolved = true;
    }
    fs::path dir = m_root;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        dir /= match(dir, parts[i]);
    createFolder(dir);

    const std::string name = match(dir, parts.back());
    File file = File::create((dir / name).string());
    folder(dir).add(name);
    return file;
}

}  // namespace brikx
