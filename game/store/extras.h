// The choices of the game window's Extras menu, kept in the subkey "Extras" of the settings key
// (never among the settings key's own values, which the installer and the uninstaller know).
#pragma once

#include <string>

namespace brikx::extras {

// The value NAME of the subkey; empty when it, the subkey or the settings key is missing, or
// holds another type than text. Never throws.
std::string read(const char* name);

// Writes the value NAME, making the subkey below the settings key when that key exists.
// Throws ERegistryException "Failed to set data for '%s'" when it cannot be written (the
// settings key missing included).
void write(const char* name, const std::string& value);

}  // namespace brikx::extras
