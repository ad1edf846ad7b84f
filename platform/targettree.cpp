#include "platform/targettree.h"

#include "platform/exception.h"
#include "platform/winpath.h"


namespace brikx {

void TargetTree::Listing::add(const std::string& name)
{
    names.insert(name);
    auto [it, inserted] = byLowerCase.try_emplace(winpath::lowerCase(name), name);
    if (!inserted && name < it->second)
        it->second = name;
}

TargetTree::TargetTree(std::string targetDir) : m_targetDir(std::move(targetDir)) {}

TargetTree::Listing& TargetTree::listing(const std::string& key, const FolderHandle& dir)
{
    auto [it, inserted] = m_listings.try_emplace(key);
    if (inserted) {
        try {
            for (const std::string& name : dir.names())
                it->second.add(name);
        } catch (const EInOutError&) {
            // An unreadable folder matches names as given; making files in it will tell.
            it->second.complete = false;
        }
    }
    return it->second;
}

std::string TargetTree::match(const std::string& key, const FolderHandle& dir, const std::string& name)
{
    Listing& entry = listing(key, dir);
    if (entry.names.count(name))
        return name;
    auto it = entry.byLowerCase.find(winpath::lowerCase(name));
    return it == entry.byLowerCase.end() ? name : it->second;
}

const FolderHandle& TargetTree::root(bool createIt)
{
    if (!m_root.isOpen()) {
        // The target is the immediate folder of a file put directly into it.
        if (createIt)
            tryCreateDir(m_targetDir);
        m_root = FolderHandle::open(m_targetDir);
    }
    return m_root;
}

PendingFile TargetTree::createFile(const std::vector<std::string>& parts)
{
    const FolderHandle& top = root(parts.size() == 1);
    std::string key;
    const FolderHandle* dir = &top;
    FolderHandle walked;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string name = match(key, *dir, parts[i]);
        const std::string childKey = key + '\\' + name;
        const bool immediate = i + 2 == parts.size();
        if (immediate && m_lastKey == childKey) {
            dir = &m_last;
            key = childKey;
            break;
        }
        if (immediate && dir->tryCreateFolder(name)) {
            listing(key, *dir).add(name);
            m_madeFolders.push_back(childKey.substr(1));
        }
        // Say which file is in the way: "Invalid filename" alone would send the user looking
        // for a missing folder.
        if (dir->kind(name) == EntryKind::File)
            throw EPathObstacle(childKey.substr(1));
        walked = dir->openFolder(name);
        dir = &walked;
        key = childKey;
        if (immediate) {
            m_last = std::move(walked);
            m_lastKey = key;
            dir = &m_last;
        }
    }

    const std::string name = match(key, *dir, parts.back());
    // A name the folder's listing lacks needs no look at its place: most of an extraction is
    // new files, and each look is a system call.
    Listing& names = listing(key, *dir);
    PendingFile file = dir->createPending(name, false, names.complete && !names.names.count(name));
    names.add(name);
    m_pendingPath = (key + '\\' + name).substr(1);
    return file;
}

void TargetTree::put(PendingFile& file)
{
    if (file.put())
        m_madeFiles.push_back(m_pendingPath);
}

}  // namespace brikx
