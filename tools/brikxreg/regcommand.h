// The brikxreg command line: query, set, delete and export keys of the prefix's registry.
//   brikxreg query KEY [VALUE]
//   brikxreg set KEY VALUE DATA [--type sz|dword|binary]
//   brikxreg delete KEY [VALUE]
//   brikxreg export [KEY]
// KEY is a root (HKLM, HKEY_LOCAL_MACHINE, HKCU, HKEY_CURRENT_USER, in any case), optionally
// followed by "\" and a key path. An empty VALUE names the key's default value.
#pragma once

#include "platform/registry.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace brikx::regcommand {

struct KeyPath {
    RootKey root;
    std::string path;  // below the root, without a leading "\"; empty for the root itself
};

// Splits "HKLM\SOFTWARE\Orvel" into its root and path; nullopt for an unknown root.
std::optional<KeyPath> parseKeyPath(const std::string& text);

// A 32-bit number in decimal or in hex after "0x"; nullopt for anything else or an overflow.
std::optional<std::uint32_t> parseDword(const std::string& text);

// Hex bytes, either comma-separated ("01,2,ff") or run together ("0102ff"); nullopt for
// anything else. Empty text is no bytes.
std::optional<std::vector<unsigned char>> parseBinary(const std::string& text);

// Runs one command line (without the program name) on the current prefix. Results go to OUT,
// messages to ERR. Returns 0 on success, 1 when the command failed, 2 for bad usage.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace brikx::regcommand
