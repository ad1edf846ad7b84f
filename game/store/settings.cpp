#include "game/store/settings.h"

#include "common/names.h"
#include "platform/registry.h"

namespace brikx {

namespace {

// The key opened the way every access of the game opens it: existing only, outcome ignored,
// so that a missing key reads empty texts and refuses writes.
struct SettingsKey {
    Registry registry;
    SettingsKey()
    {
        registry.setRootKey(RootKey::LocalMachine);
        registry.openKey(names::kSettingsKey, false);
    }
    ~SettingsKey() { registry.closeKey(); }
};

struct Field {
    const char* name;
    std::string TSettings::*member;
    std::size_t capacity;
};

// The key's order, in which values are read and written.
constexpr Field kFields[] = {
    {names::kDrive, &TSettings::drive, TSettings::kShortCapacity},
    {names::kDirectory, &TSettings::directory, TSettings::kLongCapacity},
    {names::kCom, &TSettings::com, TSettings::kShortCapacity},
    {names::kIrq, &TSettings::irq, TSettings::kShortCapacity},
    {names::kBaud, &TSettings::baud, TSettings::kShortCapacity},
    {names::kTone, &TSettings::tone, TSettings::kShortCapacity},
    {names::kMusic, &TSettings::music, TSettings::kShortCapacity},
    {names::kSound, &TSettings::sound, TSettings::kShortCapacity},
    {names::kInit, &TSettings::init, TSettings::kShortCapacity},
    {names::kBloc, &TSettings::bloc, TSettings::kShortCapacity},
    {names::kTrack, &TSettings::track, TSettings::kLongCapacity},
};

}  // namespace

std::string cutToCapacity(const std::string& text, std::size_t capacity)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A continuation byte belongs to the character before it.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (chars == capacity)
            return text.substr(0, i);
        ++chars;
    }
    return text;
}

void LoadSettings(TSettings& settings)
{
    SettingsKey key;
    for (const Field& field : kFields)
        settings.*field.member = cutToCapacity(key.registry.readString(field.name), field.capacity);
}

void SaveSettings(const TSettings& settings)
{
    SettingsKey key;
    for (const Field& field : kFields)
        key.registry.writeString(field.name, settings.*field.member);
}

std::string readSetting(const char* name)
{
    SettingsKey key;
    return key.registry.readString(name);
}

void writeSetting(const char* name, const std::string& value)
{
    SettingsKey key;
    key.registry.writeString(name, value);
}

}  // namespace brikx
