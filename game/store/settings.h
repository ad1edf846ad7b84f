// The game's settings store: the one registry key "SOFTWARE\Orvel\Brikx" under the local
// machine's root, and TSettings, the in-memory record that LoadSettings fills and SaveSettings
// writes. The game never creates the key: every access opens the existing key and, when it is
// not there, reads empty texts and fails at the first write.
#pragma once

#include <string>

namespace brikx {

// Eleven of the key's values as fixed-capacity texts ("joystick" and "setnumber" are read and
// written where they are used). A longer stored text is cut to its capacity when loaded.
struct TSettings {
    static constexpr std::size_t kShortCapacity = 25;
    static constexpr std::size_t kLongCapacity = 255;

    std::string drive;      // 25
    std::string com;        // 25
    std::string irq;        // 25
    std::string baud;       // 25
    std::string tone;       // 25
    std::string music;      // 25
    std::string sound;      // 25
    std::string bloc;       // 25
    std::string init;       // 25
    std::string directory;  // 255
    std::string track;      // 255

    bool operator==(const TSettings&) const = default;
};

// Fills SETTINGS from the key, value by value in the key's order (drive, directory, com, irq,
// baud, tone, music, sound, init, bloc, track), each cut to its field's capacity. A missing
// value or key reads as empty text. Throws ERegistryException "Invalid data type for '%s'" for
// a value stored as another type than string; the fields read before it are filled.
void LoadSettings(TSettings& settings);

// Writes SETTINGS to the key as string values, in the same order. Throws ERegistryException
// "Failed to set data for '%s'" naming the first value that cannot be written (the first one,
// "drive", when the key is missing); the values before it stay written.
void SaveSettings(const TSettings& settings);

// One value of the key read alone ("setnumber", "joystick"): empty when it or the key is
// missing; a value of another type throws as LoadSettings does.
std::string readSetting(const char* name);
// One value of the key written alone; throws as SaveSettings does.
void writeSetting(const char* name, const std::string& value);

// TEXT cut to CAPACITY characters (UTF-8 sequences are kept whole).
std::string cutToCapacity(const std::string& text, std::size_t capacity);

// The install path: the drive text followed directly by the directory text ("C:" and
// "\Games\Brikx" give "C:\Games\Brikx"; an install in a drive's root gives "C:").
inline std::string InstallPath(const std::string& drive, const std::string& directory)
{
    return drive + directory;
}

}  // namespace brikx
