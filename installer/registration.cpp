/*
 * Stores an install directory in the local machine's registry and finds where the current user's
 * program links belong. The writers overwrite what is there, so a second installation resets
 * changed settings to their defaults. The functions share no state: each opens its own Registry,
 * and errors pass to the caller, which does any undoing.
 */
#include "installer/registration.h"

#include "common/names.h"
#include "platform/registry.h"

#include <utility>

namespace brikx::registration {

InstallPath splitInstallPath(const std::string& targetDir)
{
    const std::size_t colon = targetDir.find(':');
    if (colon == std::string::npos)
        return {{}, targetDir};
    // A colon at the very end is fine: for "C:" the second substr starts at 2, the string's
    // length, and gives an empty directory.
    return {targetDir.substr(0, colon + 1), targetDir.substr(colon + 1)};
}

void writeSettingsDefaults(const std::string& targetDir)
{
    const InstallPath path = splitInstallPath(targetDir);
    const std::pair<const char*, std::string> values[] = {
        {names::kDrive, path.drive},
        {names::kDirectory, path.directory},
        {names::kCom, "1"},
        {names::kIrq, "0"},
        {names::kBaud, "2"},
        {names::kTone, "on"},
        {names::kMusic, "on"},
        {names::kSound, "on"},
        {names::kJoystick, "on"},
        {names::kInit, "ATZ"},
        {names::kBloc, "0"},
        {names::kSetNumber, "4"},
        {names::kTrack, path.drive + path.directory + names::kDefaultTrack},
    };
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    // Whether the key opened is not looked at: a refused hive shows in the first write's error,
    // which names the value.
    reg.openKey(names::kSettingsKey, true);
    for (const auto& [name, text] : values)
        reg.writeString(name, text);
    reg.closeKey();
}

void writeUninstallEntry(const std::string& targetDir)
{
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    reg.openKey(names::kUninstallKey, true);
    reg.writeString(names::kDisplayName, names::kDisplayNameText);
    // The separator is added here, so targetDir must not end in one: "C:" gives
    // "C:\Uninstall.exe".
    reg.writeString(names::kUninstallString, targetDir + "\\" + names::kUninstallExe);
    reg.closeKey();
}

std::string programsFolder()
{
    Registry reg;
    reg.setRootKey(RootKey::CurrentUser);
    if (!reg.openKeyReadOnly(names::kShellFoldersKey))
        return {};
    std::string folder = reg.readString(names::kPrograms);
    reg.closeKey();
    return folder;
}

std::string programGroupFolder()
{
    // Never empty, even when programsFolder() is, so callers cannot test this result for a missing
    // Programs value.
    return programsFolder() + "\\" + names::kGroupFolder;
}

}  // namespace brikx::registration
