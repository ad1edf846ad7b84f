// The fixed names that the game, the installer, the uninstaller and the purger must spell alike.
// They are the contracts between the programs: the registry keys and values, the files of the
// package, and the program links. Change one here and every program follows.
#pragma once

#include <string>
#include <string_view>

namespace brikx::names {

// The game's settings key, under the local machine's root.
inline constexpr const char* kSettingsKey = "SOFTWARE\\Orvel\\Brikx";

// The settings key's values.
inline constexpr const char* kDrive = "drive";
inline constexpr const char* kDirectory = "directory";
inline constexpr const char* kCom = "com";
inline constexpr const char* kIrq = "irq";
inline constexpr const char* kBaud = "baud";
inline constexpr const char* kTone = "tone";
inline constexpr const char* kMusic = "music";
inline constexpr const char* kSound = "sound";
inline constexpr const char* kJoystick = "joystick";
inline constexpr const char* kInit = "init";
inline constexpr const char* kBloc = "bloc";
inline constexpr const char* kSetNumber = "setnumber";
inline constexpr const char* kTrack = "track";

// The high-score table, a subkey of the settings key, so that deleting the key removes it:
// values "1" to "10", best first, and the name last entered.
inline constexpr const char* kScoresKey = "SOFTWARE\\Orvel\\Brikx\\Scores";
inline constexpr const char* kLastName = "last name";

// Choices of the game window's Extras menu, a subkey of the settings key like the scores:
// "opponent", the computer player's strength ("easy", "normal" or "hard").
inline constexpr const char* kExtrasKey = "SOFTWARE\\Orvel\\Brikx\\Extras";
inline constexpr const char* kOpponent = "opponent";
// The network match's: "netport", the port last hosted on; "netjoin", the address last joined.
inline constexpr const char* kNetPort = "netport";
inline constexpr const char* kNetJoin = "netjoin";

// The entry in the system's list of removable programs, under the local machine's root.
inline constexpr const char* kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brikx";
inline constexpr const char* kDisplayName = "DisplayName";
inline constexpr const char* kUninstallString = "UninstallString";
inline constexpr const char* kDisplayNameText = "Brikx";

// Where the user's Start menu lives, under the current user's root.
inline constexpr const char* kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr const char* kPrograms = "Programs";

// Program links, relative to the user's Programs folder.
inline constexpr const char* kGroupFolder = "Orvel";
inline constexpr const char* kGameLink = "Orvel\\Brikx.lnk";
inline constexpr const char* kUninstallLink = "Orvel\\Uninstall Brikx.lnk";

// Files of the package and of the install directory.
inline constexpr const char* kArchive = "Brikx.edt";
inline constexpr const char* kInstallLog = "Brikx.log";
inline constexpr const char* kGameExe = "Brikxgame.exe";
inline constexpr const char* kUninstallExe = "Uninstall.exe";
inline constexpr const char* kPurgerExe = "Purger.exe";
inline constexpr const char* kInstallerExe = "installer";
// The link starter: it travels beside the installer, and the installer leaves a copy in the
// Windows directory that the desktop menu's entries run, whatever becomes of the distribution.
inline constexpr const char* kLinkStarter = "brikxstart";
inline constexpr const char* kHelpFile = "brikx.hlp";
inline constexpr const char* kHelpIndex = "Brikx.gid";  // made by the help viewer, never installed

// Sub-paths below the install directory; each begins with a backslash.
inline constexpr const char* kBlocsDir = "\\blocs\\";
inline constexpr const char* kIntroMidi = "\\midi\\intro.mid";
inline constexpr const char* kCreditsMidi = "\\midi\\credits.mid";
inline constexpr const char* kDefaultTrack = "\\midi\\orvel1.mid";
inline constexpr const char* kMoveWave = "\\waves\\move.wav";

// A block picture's file name in the install's "\blocs\" folder: the set's index text, the
// piece's letter ("a" to "g") and its rotation (1 to 4), then ".bmp": "0a1.bmp". The build
// draws the pictures under these names and the game loads them by them.
inline std::string blockPictureName(std::string_view setIndex, char letter, int rotation)
{
    return std::string(setIndex) + letter + std::to_string(rotation) + ".bmp";
}

}  // namespace brikx::names
