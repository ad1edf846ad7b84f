#include "game/store/scorereplays.h"

#include "common/names.h"
#include "platform/registry.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <set>

namespace brikx::scorereplays {

namespace {

const std::string kReplaysKey = std::string(names::kScoresKey) + "\\Replays";

}  // namespace

std::string nameFor(const highscores::Entry& entry)
{
    // FNV-1a of the stored text: the same entry always gets the same name.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : highscores::format(entry))
        h = (h ^ c) * 1099511628211ull;
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    return name;
}

void keep(const highscores::Entry& entry, const std::vector<unsigned char>& bytes,
          const std::vector<highscores::Entry>& table)
{
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    // Made only below an installed game's key: without it no key is open and the write fails.
    if (reg.openKey(names::kSettingsKey, false))
        reg.openKey(kReplaysKey, true);
    else
        reg.closeKey();
    const std::string name = nameFor(entry);
    reg.writeBinary(name, bytes);
    std::set<std::string> wanted{name};
    for (const highscores::Entry& e : table)
        wanted.insert(nameFor(e));
    for (const std::string& value : reg.valueNames())
        if (!wanted.count(value))
            reg.deleteValue(value);
}

std::optional<std::vector<unsigned char>> find(const highscores::Entry& entry)
{
    try {
        Registry reg;
        reg.setRootKey(RootKey::LocalMachine);
        if (!reg.openKeyReadOnly(kReplaysKey))
            return std::nullopt;
        const std::string name = nameFor(entry);
        if (!reg.valueExists(name))
            return std::nullopt;
        return reg.readBinary(name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace brikx::scorereplays
