// Where the entries of one extraction land. Every file is made through folder handles
// (folderhandle.h), so whatever the target already holds (links to elsewhere, hard links,
// FIFOs) nothing is written outside it. Windows names match without regard to letter case,
// which takes a folder listing whenever a name is not there in its exact case; an extraction
// makes thousands of files, so each folder's names are listed once and what this makes is
// added. Names match as FolderHandle::match does: the exact name, else the first
// case-insensitive match in name order, else the name as given.
#pragma once

#include "platform/exception.h"
#include "platform/files.h"
#include "platform/folderhandle.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace brikx {

// A plain file stands where a folder of an entry's path goes. Its message is that of code 3;
// obstacle() is the file's path below the target, in stored spelling ("midi").
class EPathObstacle : public EInOutError {
public:
    explicit EPathObstacle(std::string obstacle) : EInOutError(ioerr::kInvalidFilename), m_obstacle(std::move(obstacle)) {}
    const std::string& obstacle() const { return m_obstacle; }

private:
    std::string m_obstacle;
};

class TargetTree {
public:
    // TARGETDIR is a Windows or host path; it is opened when the first file is made.
    explicit TargetTree(std::string targetDir);

    // Creates the file named by PARTS (folders, then the file name, as relativeParts() gives
    // them) below the target as a pending file, which put() moves into place once complete.
    // First asks the system to create the immediate folder, ignoring the result; the folders
    // above it are never created. Throws EInOutError: 3 when a folder on the way does not
    // exist, EPathObstacle when a plain file stands where a folder on the way goes, 5 when a
    // place on the way holds a link or anything else that is not a plain file or folder, and
    // as FolderHandle::createPending.
    PendingFile createFile(const std::vector<std::string>& parts);
    // Puts FILE, the last one createFile() made, into its place (PendingFile::put).
    void put(PendingFile& file);

    // What this tree made where nothing was before, as paths below the target in stored
    // spelling ("midi\orvel1.mid"), in the order made.
    const std::vector<std::string>& madeFiles() const { return m_madeFiles; }
    const std::vector<std::string>& madeFolders() const { return m_madeFolders; }

private:
    struct Listing {
        std::unordered_set<std::string> names;
        std::unordered_map<std::string, std::string> byLowerCase;  // to the first in name order
        bool complete = true;  // false when the folder could not be listed
        void add(const std::string& name);
    };

    Listing& listing(const std::string& key, const FolderHandle& dir);
    std::string match(const std::string& key, const FolderHandle& dir, const std::string& name);
    const FolderHandle& root(bool createIt);

    std::string m_targetDir;
    FolderHandle m_root;
    std::unordered_map<std::string, Listing> m_listings;  // by the folder's stored path below the target
    // The folder of the previous entry: entries of one folder usually come together.
    std::optional<std::string> m_lastKey;
    FolderHandle m_last;
    std::string m_pendingPath;  // below the target, of the file createFile() made last
    std::vector<std::string> m_madeFiles;
    std::vector<std::string> m_madeFolders;
};

}  // namespace brikx
