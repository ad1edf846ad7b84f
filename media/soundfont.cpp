/*
 * Walks the chunks of a RIFF list into a map of byte spans, wraps nine of them as tables of
 * fixed-size records, and checks every index from one table into the next before handing them out.
 * Zones are then read by following those indices: a header gives a run of bags, and a bag gives a
 * run of generators. Coverage does this once for each preset and keeps only key and velocity
 * ranges, so later queries no longer touch the font's bytes. The tables themselves are views, so
 * the caller's bytes must outlive them.
 */
#include "media/soundfont.h"

#include <algorithm>
#include <cstring>

namespace brikx::soundfont {

namespace {

Table table(const std::map<std::string, std::span<const unsigned char>>& pdta, const char* id, std::size_t size)
{
    const auto found = pdta.find(id);
    if (found == pdta.end())
        throw FormatError(std::string("no ") + id + " table");
    // At least one record is demanded, so count() is never zero. A "phdr" of 76 bytes holds two
    // records of 38: one preset and the terminal one.
    if (found->second.size() % size != 0 || found->second.size() < size)
        throw FormatError(std::string("the ") + id + " table is not a whole number of records, ending with its terminal one");
    return Table{found->second, size};
}

// Each header's (or bag's) index into the next table must not go back, and the terminal
// record's must lie within that table, its own terminal record included.
void checkIndices(const Table& t, std::size_t offset, const Table& into, const char* what)
{
    std::size_t last = 0;
    for (std::size_t i = 0; i < t.count(); ++i) {
        // Equal neighbours pass: they mark a header without zones or a bag without generators.
        const std::size_t index = le16(t.at(i) + offset);
        if (index < last || index >= into.count())
            throw FormatError(std::string("the ") + what + " indices are out of order or out of range");
        last = index;
    }
}

// The number's two halves are stored program first (byte 20), then bank (byte 22); PresetId wants
// the bank first.
PresetId idOf(const Table& phdr, std::size_t i) { return {le16(phdr.at(i) + 22), le16(phdr.at(i) + 20)}; }

}  // namespace

std::map<std::string, std::span<const unsigned char>> chunksOf(std::span<const unsigned char> data, const char* where)
{
    std::map<std::string, std::span<const unsigned char>> chunks;
    std::size_t pos = 0;
    while (data.size() - pos >= 8) {
        const std::uint32_t length = le32(data.data() + pos + 4);
        // Compared by subtraction, since adding an untrusted length to pos could wrap where size_t
        // has 32 bits.
        if (length > data.size() - pos - 8)
            throw FormatError(std::string("a chunk of the ") + where + " list runs past its end");
        std::string id(reinterpret_cast<const char*>(data.data() + pos), 4);
        // The type goes into the key, yet the span stored below still begins with those four
        // bytes.
        if (id == "LIST" && length >= 4)
            id = "LIST " + std::string(reinterpret_cast<const char*>(data.data() + pos + 8), 4);
        // Of two chunks with the same id, the first is kept.
        chunks.emplace(id, data.subspan(pos + 8, length));
        // Chunks are padded to even length: one of 5 bytes at position 0 puts the next at 14.
        pos += 8 + length + (length & 1);
        // The last chunk's pad byte may be absent; without this clamp the loop's unsigned
        // subtraction would wrap.
        pos = std::min(pos, data.size());
    }
    return chunks;
}

PresetData readPresetData(std::span<const unsigned char> pdta)
{
    const auto tables = chunksOf(pdta, "pdta");
    PresetData d;
    d.phdr = table(tables, "phdr", kPhdr);
    d.pbag = table(tables, "pbag", kBag);
    d.pmod = table(tables, "pmod", kMod);
    d.pgen = table(tables, "pgen", kGen);
    d.inst = table(tables, "inst", kInst);
    d.ibag = table(tables, "ibag", kBag);
    d.imod = table(tables, "imod", kMod);
    d.igen = table(tables, "igen", kGen);
    d.shdr = table(tables, "shdr", kShdr);
    checkIndices(d.phdr, 24, d.pbag, "preset bag");
    checkIndices(d.pbag, 0, d.pgen, "preset generator");
    checkIndices(d.pbag, 2, d.pmod, "preset modulator");
    checkIndices(d.inst, 20, d.ibag, "instrument bag");
    checkIndices(d.ibag, 0, d.igen, "instrument generator");
    checkIndices(d.ibag, 2, d.imod, "instrument modulator");
    return d;
}

Range Range::operator&(const Range& o) const
{
    // Ranges that don't meet give an empty() one: keys 0-59 and 60-127 yield 60-59.
    return {std::max(keyLo, o.keyLo), std::min(keyHi, o.keyHi), std::max(velLo, o.velLo), std::min(velHi, o.velHi)};
}

Zone zoneOf(const Table& bags, const Table& gens, std::size_t zone, std::uint16_t referenceGenerator)
{
    Zone z;
    // Reads the following bag too, so the zone must not be the terminal record.
    const std::size_t first = le16(bags.at(zone)), end = le16(bags.at(zone + 1));
    for (std::size_t g = first; g < end; ++g) {
        const unsigned char* gen = gens.at(g);
        const std::uint16_t oper = le16(gen);
        // A range's amount is its low end in the first byte, its high end in the second.
        if (oper == kGenKeyRange && g == first) {
            z.range.keyLo = gen[2];
            z.range.keyHi = gen[3];
        } else if (oper == kGenVelRange && (g == first || (g == first + 1 && le16(gens.at(first)) == kGenKeyRange))) {
            z.range.velLo = gen[2];
            z.range.velHi = gen[3];
        } else if (oper == referenceGenerator) {
            z.reference = le16(gen + 2);
            break;
        }
    }
    return z;
}

std::pair<std::size_t, std::size_t> zonesOf(const Table& headers, std::size_t bagOffset, std::size_t h)
{
    return {le16(headers.at(h) + bagOffset), le16(headers.at(h + 1) + bagOffset)};
}

std::optional<PresetId> presetPlayed(const std::set<PresetId>& has, PresetId wanted)
{
    const auto [bank, program] = wanted;
    // Bank 8, program 48 tries (8, 48), (0, 48), then (0, 0).
    for (const PresetId& candidate : bank == 128 ? std::vector<PresetId>{wanted, {128, 0}}
                                                : std::vector<PresetId>{wanted, {0, program}, {0, 0}})
        if (has.count(candidate))
            return candidate;
    return std::nullopt;
}

Coverage::Coverage(const PresetData& data)
{
    // Stops before the terminal record, which only closes the last preset's run of bags.
    for (std::size_t p = 0; p + 1 < data.phdr.count(); ++p) {
        // The synthesiser plays the first of two presets of one number.
        auto [at, added] = m_zones.try_emplace(idOf(data.phdr, p));
        if (!added)
            continue;
        const auto [first, end] = zonesOf(data.phdr, 24, p);
        // Zones without an instrument are skipped, and their ranges don't narrow the others. A
        // preset left with no ranges is still listed by presets(), but holds no note.
        for (std::size_t z = first; z < end; ++z)
            if (const Zone zone = zoneOf(data.pbag, data.pgen, z, kGenInstrument); zone.reference)
                at->second.push_back(zone.range);
    }
}

std::set<PresetId> Coverage::presets() const
{
    std::set<PresetId> ids;
    for (const auto& entry : m_zones)
        ids.insert(entry.first);
    return ids;
}

bool Coverage::holds(PresetId preset, int key, int velocity) const
{
    const auto found = m_zones.find(preset);
    return found != m_zones.end()
           && std::any_of(found->second.begin(), found->second.end(), [&](const Range& r) { return r.holds(key, velocity); });
}

}  // namespace brikx::soundfont
