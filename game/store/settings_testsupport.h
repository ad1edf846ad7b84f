// Test support for the settings store: the key as an installation leaves it, and single values
// read, written or removed behind the game's back.
#pragma once

#include "common/names.h"
#include "platform/registry.h"

#include <string>

namespace brikx::test {

inline Registry& settingsKey(Registry& registry, bool create = true)
{
    registry.setRootKey(RootKey::LocalMachine);
    registry.openKey(names::kSettingsKey, create);
    return registry;
}

inline void setValue(const std::string& name, const std::string& value)
{
    Registry registry;
    settingsKey(registry).writeString(name, value);
}

inline std::string value(const std::string& name)
{
    Registry registry;
    return settingsKey(registry, false).readString(name);
}

inline void removeValue(const std::string& name)
{
    Registry registry;
    settingsKey(registry, false).deleteValue(name);
}

// The thirteen values the installer writes for an install into INSTALLDIR ("C:\Brikx").
inline void seedInstalledKey(const std::string& installDir)
{
    const std::size_t colon = installDir.find(':');
    Registry registry;
    settingsKey(registry);
    registry.writeString(names::kDrive, installDir.substr(0, colon + 1));
    registry.writeString(names::kDirectory, installDir.substr(colon + 1));
    registry.writeString(names::kCom, "1");
    registry.writeString(names::kIrq, "0");
    registry.writeString(names::kBaud, "2");
    registry.writeString(names::kTone, "on");
    registry.writeString(names::kMusic, "on");
    registry.writeString(names::kSound, "on");
    registry.writeString(names::kJoystick, "on");
    registry.writeString(names::kInit, "ATZ");
    registry.writeString(names::kBloc, "0");
    registry.writeString(names::kSetNumber, "4");
    registry.writeString(names::kTrack, installDir + names::kDefaultTrack);
}

}  // namespace brikx::test
