// The game's registration with the system: the settings key with its defaults, the entry in the
// list of removable programs, and where the user's Start menu keeps its program groups. Plain
// code over the registry, so that the uninstaller finds things by the same rules it was put by.
#pragma once

#include <string>

namespace brikx::registration {

// An install directory split the way the settings key stores it: the drive part is the text up
// to and including the first colon, the directory part the rest ("C:\Brikx" gives "C:" and
// "\Brikx"; a path without a colon gives "" and the whole path). Joined they give the path again.
struct InstallPath {
    std::string drive;
    std::string directory;
};
InstallPath splitInstallPath(const std::string& targetDir);

// Writes the 13 values of the settings key (local machine, created when missing) in their
// order: "drive", "directory", then the defaults, "track" last, naming the default track in
// TARGETDIR. Throws ERegistryException "Failed to set data for '<value>'" at the first value
// the hive refuses; the values before it stay written.
void writeSettingsDefaults(const std::string& targetDir);

// Writes the uninstall entry (local machine, created when missing): "DisplayName" "Brikx" and
// "UninstallString" TARGETDIR + "\Uninstall.exe", without quotation marks. Failures as above.
void writeUninstallEntry(const std::string& targetDir);

// The user's Programs folder: the "Programs" value of the per-user "Shell Folders" key, which
// is opened and never created. Empty when the key or the value is missing. Throws
// ERegistryException "Invalid data type for 'Programs'" when the value is not text.
std::string programsFolder();

// The maker's program group below the Programs folder: programsFolder() + "\Orvel".
std::string programGroupFolder();

}  // namespace brikx::registration
