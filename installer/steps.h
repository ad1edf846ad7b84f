// The installer's work without its windows: each function is one step of an installation, and
// run() takes them in their order. The installer window only asks for the target and shows how
// it went; every step here is tested without a window.
//
// Every step throws brikx::Exception whose message is the cause followed by the step in
// brackets, "File not found (reading C:\dist\Brikx.edt)": the text the installer's error box
// shows, with its full stop. A step that fails leaves what the steps before it wrote; nothing
// is undone, and running the installation again does every step anew.
#pragma once

#include <string>

namespace brikx::install {

// What an installation needs: where the package lies and where the game goes.
struct Target {
    // The folder holding Brikx.edt, ending with a backslash ("C:\dist\").
    std::string sourceDir;
    // The install directory without a trailing backslash; "C:" is the root of drive C.
    std::string dir;
};

// Step 1: the settings key (local machine) with its 13 default values, "drive" and
// "directory" split from TARGET.dir. Throws "Failed to set data for '<value>' (writing the
// settings key HKEY_LOCAL_MACHINE\SOFTWARE\Orvel\Brikx)" at the first value the hive refuses.
void writeSettings(const Target& target);

// Step 2: the entry in the list of removable programs, naming TARGET.dir's Uninstall.exe.
// Failures as step 1, "(writing the uninstall entry HKEY_LOCAL_MACHINE\...\Uninstall\Brikx)".
void writeUninstallEntry(const Target& target);

// Step 3: the maker's program group in the user's Programs folder, made when missing (one
// folder; an existing one is kept, one that cannot be made shows in the links' errors).
// Returns its path. A missing "Programs" value puts it at the current drive's root ("\Orvel").
// Throws "Invalid data type for 'Programs' (reading the Programs folder from
// HKEY_CURRENT_USER\...\Shell Folders)" when the value is not text.
std::string makeProgramGroup();

// Step 4: every file of TARGET.sourceDir + "Brikx.edt" unpacked below TARGET.dir (a bare
// drive means its root, never the drive's current directory). Throws the extraction's
// EInOutError text followed by "(reading <archive>)" while the archive itself fails, or
// "(unpacking <dir>\<entry> from <archive>)" once an entry's file is being written.
void unpackPackage(const Target& target);

// Steps 5 and 6: the program links in the program group, "Orvel\Brikx.lnk" to the game and
// "Orvel\Uninstall Brikx.lnk" to the uninstaller, maximised, started in TARGET.dir (with a
// trailing backslash); an existing link is overwritten. Throws the link's error followed by
// "(making the link <full path of the link>)".
void makeGameLink(const Target& target);
void makeUninstallLink(const Target& target);

// The whole installation: steps 1 to 6 in order; the first error ends it.
void run(const Target& target);

}  // namespace brikx::install
