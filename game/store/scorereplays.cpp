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

// The size of ENTRY's kept replay when it has one a replay file could hold, found without
// reading it.
std::optional<std::size_t> keptSize(const highscores::Entry& entry, std::size_t largest);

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

namespace {

std::optional<std::size_t> keptSize(const highscores::Entry& entry, std::size_t largest)
{
    try {
        Registry reg;
        reg.setRootKey(RootKey::LocalMachine);
        if (!reg.openKeyReadOnly(kReplaysKey))
            return std::nullopt;
        const std::optional<std::size_t> size = reg.valueSize(nameFor(entry));
        if (!size || *size > largest)
            return std::nullopt;
        return size;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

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
    if (bytes.size() <= engine::kMaxReplayFileSize)
        reg.writeBinary(name, bytes);
    std::set<std::string> wanted{name};
    for (const highscores::Entry& e : table)
        wanted.insert(nameFor(e));
    for (const std::string& value : reg.valueNames())
        if (!wanted.count(value))
            reg.deleteValue(value);
}

bool has(const highscores::Entry& entry, std::size_t largest) { return keptSize(entry, largest).has_value(); }

std::optional<std::vector<unsigned char>> find(const highscores::Entry& entry, std::size_t largest)
{
    try {
        if (!keptSize(entry, largest))
            return std::nullopt;
        Registry reg;
        reg.setRootKey(RootKey::LocalMachine);
        if (!reg.openKeyReadOnly(kReplaysKey))
            return std::nullopt;
        return reg.readBinary(nameFor(entry));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace brikx::scorereplays
