// Where the entries of one extraction land on the host. Windows names match without regard to
// letter case; winpath::toHost gives that by listing a folder whenever a name is not there in
// the exact case, which costs a listing per new file. An extraction creates thousands of new
// files, so this keeps each folder's names once listed and adds what it creates itself. It
// matches as toHost does: the exact name first, else the first case-insensitive match in name
// order, else the name as given. It assumes nobody else changes the target while it runs.
#pragma once

#include "platform/files.h"

#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace brikx {

class TargetTree {
public:
    // TARGETDIR is a Windows or host path; it is resolved when the first file is created.
    explicit TargetTree(std::string targetDir);

    // Creates the file named by PARTS (folders, then the file name; checked by the caller)
    // below the target, emptying an existing one. First asks the system to create the
    // immediate folder, ignoring the result; the folders above it are never created.
    // Throws EInOutError as File::create does (3 when the folder does not exist).
    File createFile(const std::vector<std::string>& parts);

private:
    struct Folder {
        bool exists = false;
        std::unordered_set<std::string> names;
        std::unordered_map<std::string, std::string> byLowerCase;  // to the first in name order
        void add(const std::string& name);
    };

    Folder& folder(const std::filesystem::path& dir);
    std::string match(const std::filesystem::path& dir, const std::string& name);
    void createFolder(const std::filesystem::path& dir);

    std::string m_targetDir;
    std::filesystem::path m_root;
    bool m_resolved = false;
    std::unordered_map<std::string, Folder> m_folders;  // by host path
};

}  // namespace brikx
