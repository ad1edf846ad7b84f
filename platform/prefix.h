// The prefix: the one emulated Windows machine that every Brikx program sees. It holds the
// registry hives, drive C:'s tree (with the Windows directory and the user's Start menu) and
// the drive table. It lives in $BRIKX_PREFIX when set, else $XDG_DATA_HOME/brikx
// (~/.local/share/brikx).
#pragma once

#include <filesystem>

namespace brikx::prefix {

// The user's data folder of the desktop: $XDG_DATA_HOME when set to an absolute path, else
// ~/.local/share (a relative value is ignored, as the XDG base directory rules ask). Read from
// the environment on every call.
std::filesystem::path dataHome();

// The prefix's host folder, read from the environment on every call (tests switch it). A
// relative $BRIKX_PREFIX is made absolute against the current folder the first time it is
// met, and written back to the environment, so that the prefix stays the same when the
// program changes its current folder, and the programs it starts inherit it. Programs call
// this (through ensure()) at their start. Never creates anything.
std::filesystem::path root();

// Creates and seeds the prefix when it is new or incomplete: the drive table (C: and Z:),
// C:\Windows with its Temp folder, the Start menu's Programs folder and the per-user
// "Shell Folders" key naming it. Cheap after the first call for a given root; never
// overwrites what is already there. Throws brikx::Exception when the prefix cannot be made.
void ensure();

// The host folder of drive C:.
std::filesystem::path driveC();

// The host file of a registry hive (one SQLite database per root).
std::filesystem::path localMachineHive();
std::filesystem::path currentUserHive();

}  // namespace brikx::prefix
