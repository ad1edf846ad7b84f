// Test support for the install work, shared by the tests of the steps and of the installer
// window: a package of the game's files written as an archive, and what an installation leaves
// (registry values, links, files) read back and checked.
#pragma once

#include "common/names.h"
#include "platform/registry.h"
#include "platform/shelllink.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace brikx::test {

// One entry of a package: its name below the target directory and its bytes.
struct PackageFile {
    std::string name;
    std::string content;
};

// The files the installation is expected to put into the target directory.
inline std::vector<PackageFile> gamePackage()
{
    return {
        {names::kInstallLog, "Brikxgame.exe\r\nUninstall.exe\r\nPurger.exe\r\nmidi\\orvel1.mid\r\n\x1a"},
        {names::kGameExe, "game program"},
        {names::kUninstallExe, "uninstaller"},
        {names::kPurgerExe, "purger"},
        {"midi\\orvel1.mid", std::string("MThd\0\0\0\6", 8)},
    };
}

// The size of FILES as an archive.
inline std::size_t packageSize(const std::vector<PackageFile>& files)
{
    std::size_t whole = 0;
    for (const PackageFile& file : files)
        whole += file.name.size() + 1 + 4 + file.content.size();
    return whole;
}

// Writes FILES as a package archive to HOST; CUTAT, when given, ends the archive after that
// many bytes, as a damaged download would.
inline void writePackage(const std::filesystem::path& host, const std::vector<PackageFile>& files,
                         std::size_t cutAt = std::string::npos)
{
    std::string bytes;
    for (const PackageFile& file : files) {
        bytes += file.name;
        bytes += '\0';
        const auto size = static_cast<std::uint32_t>(file.content.size());
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((size >> shift) & 0xff);
        bytes += file.content;
    }
    std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes.substr(0, cutAt);
}

// What the link starter copy in a test's distribution holds: a stand-in, never run.
inline const std::string kLinkStarterBytes = "#!/bin/sh\n# brikxstart stand-in\n";

// A distribution folder as users receive it, at the host folder DIST: the package of the
// game's files and the link starter (the installer is the program under test).
inline void writeDistribution(const std::filesystem::path& dist)
{
    std::filesystem::create_directories(dist);
    writePackage(dist / names::kArchive, gamePackage());
    std::ofstream(dist / names::kLinkStarter, std::ios::binary | std::ios::trunc) << kLinkStarterBytes;
}

// The bytes of the host file HOST; empty when it is missing or not a plain file.
inline std::string contentOf(const std::filesystem::path& host)
{
    if (!std::filesystem::is_regular_file(host))
        return {};
    std::ifstream in(host, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads a string value, "" when missing.
inline std::string registryText(RootKey root, const std::string& key, const std::string& value)
{
    Registry reg;
    reg.setRootKey(root);
    if (!reg.openKeyReadOnly(key))
        return {};
    return reg.readString(value);
}

// A value of the settings key, "" when missing.
inline std::string setting(const char* value)
{
    return registryText(RootKey::LocalMachine, names::kSettingsKey, value);
}

inline constexpr const char* kProgramsFolder = "C:\\Windows\\Start Menu\\Programs";

// The link LINK starts PROGRAM maximised in FOLDER, as the installer makes its links.
inline void expectLink(const std::string& link, const std::string& program, const std::string& folder)
{
    SCOPED_TRACE(link);
    const ShellLink read = ShellLink::load(link);
    EXPECT_EQ(read.path(), program);
    EXPECT_EQ(read.workingDirectory(), folder);
    EXPECT_EQ(read.description(), "No description available");
    EXPECT_EQ(read.showCommand(), ShowCommand::Maximized);
    EXPECT_EQ(read.arguments(), "");
}

// Every file of the package is in FOLDER (a host path) with its content.
inline void expectPackageIn(const std::filesystem::path& folder)
{
    for (const PackageFile& file : gamePackage()) {
        std::string name = file.name;
        std::replace(name.begin(), name.end(), '\\', '/');
        EXPECT_EQ(contentOf(folder / name), file.content) << name;
    }
}

}  // namespace brikx::test
