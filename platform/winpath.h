// Windows paths on a Linux host. Programs name files the Windows way ("C:\Brikx\midi\intro.mid");
// the prefix's drive table maps each drive letter to a host folder (C: to drive_c, Z: to /).
// Both "\" and "/" separate components, and each component finds an existing entry whatever
// its letter case, so "\Midi" finds "midi". A path that starts with "/" is a host path.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brikx::winpath {

// The host path for PATH. A relative path is taken from the current directory, a path that
// starts with a separator from the current drive's root, "C:name" from the current directory
// when it is on C: and else from C:'s root; "." and ".." are resolved by the text, and ".."
// never climbs above a drive's root. Components that do not exist keep the case given.
// Throws EInOutError(3) for an empty path, an unknown drive, a network path, or a component
// that a Windows name cannot hold (control characters, < > : " | ? *, device names such as
// "CON" or "LPT1", a name of only dots).
std::filesystem::path toHost(const std::string& path);

// The drive form of a host path: the drive whose root is its longest match, then the rest
// with backslashes ("C:\Brikx"; a drive's root keeps its backslash: "C:\"). Every host path
// has one, since Z: is the host's root.
std::string fromHost(const std::filesystem::path& host);

// Whether two names are the same name to Windows: equal but for the letter case of ASCII
// letters, the way components are matched.
bool equalsNoCase(std::string_view a, std::string_view b);
// TEXT with its ASCII letters in lower case, the folding equalsNoCase uses; other bytes stay.
std::string lowerCase(std::string_view text);

// Whether NAME could be a file or folder name on Windows (one component, no separators).
bool isValidName(const std::string& name);

// The process's current directory in drive form, and changing it (throws EInOutError).
std::string currentDirectory();
void setCurrentDirectory(const std::string& path);

// PATH up to and including its last backslash, slash or colon; empty when it has none.
std::string directoryPart(const std::string& path);
// PATH after its last backslash, slash or colon.
std::string namePart(const std::string& path);

}  // namespace brikx::winpath
