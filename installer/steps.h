// The installer's work without its windows: each function is one step of an installation, and
// run() takes them in their order. The installer window only asks for the target and shows how
// it went; every step here is tested without a window.
//
// Every step throws brikx::Exception whose message is the cause followed by the step in
// brackets, "File not found (reading C:\dist\Brikx.edt)": the text the installer's error box
// shows, with its full stop. The files come first and the registration after them, so that an
// uninstall entry never names files that are not there; run() takes back what it wrote when a
// step fails, and running the installation again does every step anew.
#pragma once

#include "archive/package.h"

#include <string>

namespace brikx::install {

// What an installation needs: where the package lies and where the game goes.
struct Target {
    // The folder holding Brikx.edt and brikxstart, ending with a backslash ("C:\dist\").
    std::string sourceDir;
    // The install directory without a trailing backslash; "C:" is the root of drive C.
    std::string dir;
};

// Every file of TARGET.sourceDir + "Brikx.edt" unpacked below TARGET.dir (a bare drive means
// its root, never the drive's current directory), each written aside and put in place whole.
// Returns what it made where nothing was before. A failure takes that back, then throws the
// extraction's EInOutError text followed by "(reading <archive>)" while the archive itself
// fails, or "(unpacking <dir>\<entry> from <archive>)" once an entry's file is being written;
// a plain file where a folder of the package goes is named: "A file is in the way of the
// folder <dir>\<folder> (unpacking ...)".
ExtractedItems unpackPackage(const Target& target);

// TARGET.sourceDir's brikxstart copied into the Windows directory, where it stays (like the
// purger's copy) for the desktop menu's entries to run once the distribution folder is gone.
// Written aside and put in place whole, so a brikxstart that is running is never touched.
// Returns whether there was none before. Throws "<cause> (copying <source> to <copy>)".
bool copyLinkStarter(const Target& target);

// The settings key (local machine) with its 13 default values, "drive" and "directory" split
// from TARGET.dir. Throws "Failed to set data for '<value>' (writing the settings key
// HKEY_LOCAL_MACHINE\SOFTWARE\Orvel\Brikx)" at the first value the hive refuses.
void writeSettings(const Target& target);

// The entry in the list of removable programs, naming TARGET.dir's Uninstall.exe. Failures as
// writeSettings, "(writing the uninstall entry HKEY_LOCAL_MACHINE\...\Uninstall\Brikx)".
void writeUninstallEntry(const Target& target);

// The maker's program group in the user's Programs folder, made when missing (one folder; an
// existing one is kept, one that cannot be made shows in the links' errors). Returns its path.
// A missing "Programs" value puts it at the current drive's root ("\Orvel"). Throws "Invalid
// data type for 'Programs' (reading the Programs folder from HKEY_CURRENT_USER\...\Shell
// Folders)" when the value is not text.
std::string makeProgramGroup();

// The program links in the program group, "Orvel\Brikx.lnk" to the game and "Orvel\Uninstall
// Brikx.lnk" to the uninstaller, maximised, started in TARGET.dir (with a trailing backslash);
// an existing link is overwritten. Throws the link's error followed by "(making the link <full
// path of the link>)".
void makeGameLink(const Target& target);
void makeUninstallLink(const Target& target);

// The whole installation: the Programs value checked, the files, the link starter, the
// settings key, the uninstall entry, the program group and the two links, in this order. The
// first error ends it, after everything this run wrote is taken back: the files and folders it
// made, its link starter and links where there were none, the two registry keys as they were.
// Files it replaced stay in their new, complete form.
void run(const Target& target);

}  // namespace brikx::install
