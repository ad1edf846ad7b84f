// Test support for the uninstaller's tests: an installation laid out in a temporary prefix the
// way the installer leaves one (settings key, uninstall entry, two links, files and log), and
// a stand-in purger that notes each start. Header only.
#pragma once

#include "common/names.h"
#include "platform/prefix.h"
#include "platform/registry.h"
#include "platform/shelllink.h"
#include "platform/testprefix.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace brikx::test {

class FakeInstallation {
public:
    // The install directory, with blanks, and its host folder.
    static constexpr const char* kInstallDir = "C:\\Program Files\\Orvel Brikx";
    static constexpr const char* kProgramsDir = "C:\\Windows\\Start Menu\\Programs";

    // The files the package puts into the install directory, as the log names them.
    static std::vector<std::string> packageFiles()
    {
        return {"Brikxgame.exe", "Uninstall.exe", "Purger.exe", "brikx.hlp",
                "midi\\orvel1.mid", "waves\\move.wav", "blocs\\0a1.bmp", "blocs\\0a2.bmp"};
    }

    explicit FakeInstallation(const TempPrefix& prefix) : m_prefix(prefix)
    {
        prefix::ensure();
        for (const std::string& name : packageFiles())
            writeFile(name, "contents of " + name);
        writeFile("Brikx.gid", "help index");
        setLog(logOf(packageFiles()));
        // The purger stand-in notes each start with its first argument.
        writeFile("Purger.exe", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + purgerStarts().string() + "'\n");
        std::filesystem::permissions(host("Purger.exe"), std::filesystem::perms::owner_all);

        Registry reg;
        reg.setRootKey(RootKey::LocalMachine);
        reg.openKey(names::kSettingsKey, true);
        reg.writeString(names::kDrive, "C:");
        reg.writeString(names::kDirectory, "\\Program Files\\Orvel Brikx");
        reg.writeString(names::kMusic, "on");
        reg.closeKey();
        reg.openKey(names::kUninstallKey, true);
        reg.writeString(names::kDisplayName, names::kDisplayNameText);
        reg.writeString(names::kUninstallString, std::string(kInstallDir) + "\\Uninstall.exe");
        reg.closeKey();

        std::filesystem::create_directories(m_prefix.hostC("Windows/Start Menu/Programs/Orvel"));
        for (const char* link : {names::kGameLink, names::kUninstallLink}) {
            ShellLink shellLink;
            shellLink.setPath(std::string(kInstallDir) + "\\Brikxgame.exe");
            shellLink.save(std::string(kProgramsDir) + "\\" + link);
        }
    }

    // The bytes of a log listing NAMES with CR LF line ends.
    static std::string logOf(const std::vector<std::string>& names)
    {
        std::string log;
        for (const std::string& name : names)
            log += name + "\r\n";
        return log;
    }

    // The host path of NAME below the install directory ("midi\\x.mid").
    std::filesystem::path host(const std::string& name) const
    {
        std::string relative = name;
        for (char& c : relative)
            if (c == '\\')
                c = '/';
        return m_prefix.hostC("Program Files/Orvel Brikx/" + relative);
    }
    std::filesystem::path hostDir() const { return m_prefix.hostC("Program Files/Orvel Brikx"); }
    std::filesystem::path hostLink(const char* link) const
    {
        std::string relative = link;
        relative[relative.find('\\')] = '/';
        return m_prefix.hostC("Windows/Start Menu/Programs/" + relative);
    }
    // Where the purger stand-in notes its starts, one line each.
    std::filesystem::path purgerStarts() const { return m_prefix.root() / "purger-starts.txt"; }
    std::vector<std::string> purgerStartLines() const
    {
        std::ifstream in(purgerStarts());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    void writeFile(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories(host(name).parent_path());
        std::ofstream(host(name), std::ios::binary) << bytes;
    }
    void setLog(const std::string& bytes) const { writeFile(names::kInstallLog, bytes); }

private:
    const TempPrefix& m_prefix;
};

}  // namespace brikx::test
