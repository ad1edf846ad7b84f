// The packer of this project: builds the package archive "Brikx.edt" from an install tree,
// with the install log "Brikx.log" that the uninstaller walks, and lists archives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace brikx::edtpack {

// One file of the install tree.
struct TreeFile {
    std::string name;  // below the tree in UTF-8, folders separated by backslashes
    std::filesystem::path source;
    std::int64_t size = 0;
};

// The files below DIR in an order that extraction can follow: each folder's own files (by
// name) before anything in its subfolders (by name), since extraction creates an entry's
// immediate folder only. Throws brikx::Exception, naming the culprit, for what the archive or
// a Windows install directory cannot hold: a folder without a file of its own (extraction
// could never create it), a name that code page 1252 cannot represent or that Windows would
// refuse or change, two names equal but for letter case, a file of 2 GiB or more, anything
// but files and folders, and a "Brikx.log" of its own (the packer writes that one).
std::vector<TreeFile> collectTree(const std::filesystem::path& dir);

// Writes ARCHIVE from the tree below DIR: first the install log "Brikx.log", naming every
// packed file but "Brikx.gid", one line each with CR LF, then the files in collectTree order.
// Writes a temporary file beside ARCHIVE and renames it at the end, so that a failure never
// leaves a partial archive. Throws brikx::Exception (EInOutError for file errors).
void createPackage(const std::filesystem::path& archive, const std::filesystem::path& dir);

// Writes one line per entry of ARCHIVE to OUT: the name (control characters as \xNN), a tab
// and the size. Throws EInOutError(100) after the last good entry when the archive is damaged.
void listPackage(const std::filesystem::path& archive, std::ostream& out);

}  // namespace brikx::edtpack
