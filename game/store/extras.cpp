#include "game/store/extras.h"

#include "common/names.h"
#include "platform/registry.h"

#include <exception>

namespace brikx::extras {

std::string read(const char* name)
{
    try {
        Registry reg;
        reg.setRootKey(RootKey::LocalMachine);
        if (!reg.openKeyReadOnly(names::kExtrasKey))
            return {};
        return reg.readString(name);
    } catch (const std::exception&) {
        return {};
    }
}

void write(const char* name, const std::string& value)
{
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    // Made only below an installed game's key: without it no key is open and the write fails.
    if (reg.openKey(names::kSettingsKey, false))
        reg.openKey(names::kExtrasKey, true);
    else
        reg.closeKey();
    reg.writeString(name, value);
}

}  // namespace brikx::extras
