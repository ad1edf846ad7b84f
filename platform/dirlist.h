// What the directory list and the drive selector show: the drives of the prefix's drive table
// and the folders inside a folder, in Windows terms.
#pragma once

#include <string>
#include <vector>

namespace brikx::dirlist {

// The drive letters of the drive table, upper case, in order ('C', 'Z').
std::vector<char> drives();

// The names of the folders directly inside PATH (a Windows path), sorted without regard to
// case. Names a Windows folder could not have are left out, since nothing could open them.
// Entries that cannot be examined are skipped. Throws EInOutError when PATH cannot be listed:
// 3 when it is not an existing folder, 5 when it may not be read.
std::vector<std::string> subfolders(const std::string& path);

}  // namespace brikx::dirlist
