// The desktop's application menu mirrors the prefix's Start menu, as compatibility layers do:
// each program link saved below the user's Programs folder gets a freedesktop menu entry in
// $XDG_DATA_HOME/applications that opens the link through brikxstart, and deleting the link
// deletes its entry. The shell-link layer calls in here; nothing else needs to.
#pragma once

#include <filesystem>
#include <string>

namespace brikx {

class ShellLink;

namespace desktopmenu {

// The entry file that mirrors the link LINKPATH (a Windows or host path), or an empty path when
// the link does not lie below the Programs folder (or that folder is unknown). The file name is
// "brikx-" and the link's path below the Programs folder, folders joined by "-", with ".desktop"
// in place of ".lnk". Names map one-to-one: letters and digits stay, a blank becomes "_", and
// every other byte "." and its two hex digits ("Uninstall Brikx.lnk" gives
// "brikx-Orvel-Uninstall_Brikx.desktop", "x+y.lnk" "brikx-Orvel-x.2By.desktop"). A name too
// long for a file is cut and ends in ".h" and a hash of the whole. Never throws.
std::filesystem::path entryFile(const std::string& linkPath);

// The text of the entry for LINK saved at LINKPATH: its name is the link's file name without
// ".lnk" (bytes that are not UTF-8 text, and control characters, shown as U+FFFD), its icon the
// picture beside the linked program with the program's name and ".png" (a generic program
// icon when there is none), and it runs brikxstart on the link's host path in this prefix
// (percent-encoded, with "--encoded", when the path is not UTF-8 text). Every value is one
// that desktop-file-validate accepts. Never throws.
std::string entryText(const std::string& linkPath, const ShellLink& link);

// Writes (or replaces) the entry after LINK was saved at LINKPATH; does nothing for a link
// outside the Programs folder. The entry is written to a new file of its own, never through a
// link planted in the folder, and renamed into place: it appears whole or not at all. An
// entry that cannot be written is named, with the reason, on standard error (the program's
// log). Never throws: the menu is a convenience, and a link that was saved stays saved.
void linkSaved(const std::string& linkPath, const ShellLink& link);

// Removes the entry of the link LINKPATH after the link was deleted. Never throws.
void linkDeleted(const std::string& linkPath);

// One argument of an entry's Exec line, quoted and escaped the way the desktop entry format
// asks (reserved characters inside double quotes, "%" doubled, then the string escapes).
std::string execArgument(const std::string& argument);

}  // namespace desktopmenu
}  // namespace brikx
