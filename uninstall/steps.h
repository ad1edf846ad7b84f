// The uninstaller's work without its window: each function is one step the window runs and
// reports. What an installation left behind is found through the registry; every deletion
// inside the install directory goes through the install log.
#pragma once

#include <functional>
#include <string>

namespace brikx {
class Registry;
}

namespace brikx::uninstall {

// Deletes the two program links from the user's Programs folder, then their group folder when
// it is empty (a folder that is not empty, or not there, stays quietly). True when both links
// were deleted. Throws ERegistryException when "Programs" is not a text value.
bool removeProgramLinks(Registry& registry);

// The install directory the registry names: the settings key's "drive" value followed by its
// "directory" value, else the folder of the uninstall entry's "UninstallString" (which stays
// until the last step, so a run that stopped after deleting the key still finds it). Reads
// only. Empty when neither names one.
std::string registeredInstallDirectory(Registry& registry);

// Refuses, before anything is deleted, an uninstallation of a folder other than the one the
// uninstaller runs from: the registry is no proof of where the installation is, and another
// folder with an install log in it would be emptied while the real installation stays, now
// unregistered. INSTALLDIR is the registered folder, PROGRAMFOLDER the uninstaller's own (both
// Windows paths; the same folder however spelt passes). Throws Exception "No installation of
// Brikx is registered: nothing was removed" for an empty INSTALLDIR, else "Brikx is registered
// in <INSTALLDIR>, but this uninstaller runs from <PROGRAMFOLDER>: nothing was removed".
void requireRunningFrom(const std::string& installDir, const std::string& programFolder);

// The install directory as registeredInstallDirectory() finds it; the settings key is deleted. When the key gave nothing (a run that stopped after deleting
// it), the directory is taken from the uninstall entry's "UninstallString", which stays until
// the last step, so that a second run still finds the installation. Empty when neither names one.
std::string takeInstallDirectory(Registry& registry);

// Copies "Purger.exe" out of INSTALLDIR into WINDOWSDIR, where it can run after the install
// directory is gone. The source is read only as a plain file, never through a link. When the source is missing but an earlier run left the copy, the copy is
// kept. Throws EInOutError: 2 for an empty INSTALLDIR (no installation found: nothing is ever
// looked for at a drive's root) or a missing source, else the failure's code.
void copyPurger(const std::string& installDir, const std::string& windowsDir);

// Whether a line of the install log names a place inside the install directory: no drive or
// colon, no leading separator, no ".." component. A line that stays inside may still name
// nothing that can be deleted (an empty line names the directory itself).
bool staysInside(const std::string& logLine);

// Deletes every file the install log in INSTALLDIR names (a line that would reach outside is
// skipped), then "Brikx.gid" and the log itself, then the folders Waves, Midi and Blocs when
// they are empty. Every deletion walks the directory without following links, so a link
// inside it never leads a deletion out. PROGRESS receives the path of each file as its
// deletion is tried. Failed deletions are ignored. False, with nothing deleted, when there is
// no log; throws EInOutError when the log cannot be read.
using Progress = std::function<void(const std::string& path)>;
bool deleteInstalledFiles(const std::string& installDir, const Progress& progress);

// Deletes the entry in the system's list of removable programs; a missing entry is no failure.
void deleteUninstallEntry(Registry& registry);

}  // namespace brikx::uninstall
