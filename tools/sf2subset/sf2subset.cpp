#include "tools/sf2subset/sf2subset.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace brikx::sf2 {

namespace {

using soundfont::kBag;
using soundfont::kGen;
using soundfont::kGenInstrument;
using soundfont::kGenKeyRange;
using soundfont::kGenSampleId;
using soundfont::kGenVelRange;
using soundfont::kMod;
using soundfont::kShdr;
using soundfont::le16;
using soundfont::le32;
using soundfont::Range;
using soundfont::Table;

constexpr std::uint16_t kRomSample = 0x8000;
constexpr std::uint16_t kMonoSample = 1;
// Zero sample points every sample is followed by, for the synthesiser's interpolation.
constexpr std::uint32_t kGuardPoints = 46;

void put16(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool isId(std::span<const unsigned char> bytes, std::size_t at, const char* id)
{
    return bytes.size() - at >= 4 && std::memcmp(bytes.data() + at, id, 4) == 0;
}

struct Font {
    std::span<const unsigned char> info;  // the INFO list's data, "INFO" included
    std::span<const unsigned char> smpl, sm24;
    soundfont::PresetData t;
};

Font read(std::span<const unsigned char> bytes)
{
    if (bytes.size() < 12 || !isId(bytes, 0, "RIFF") || !isId(bytes, 8, "sfbk"))
        throw FormatError("not a SoundFont 2 file (no RIFF sfbk header)");
    const std::uint32_t riffLength = le32(bytes.data() + 4);
    if (riffLength < 4 || riffLength > bytes.size() - 8)
        throw FormatError("the file is shorter than its RIFF header says");
    const auto top = soundfont::chunksOf(bytes.subspan(12, riffLength - 4), "RIFF");
    Font f;
    const auto list = [&](const char* name) {
        const auto found = top.find(std::string("LIST ") + name);
        if (found == top.end())
            throw FormatError(std::string("no ") + name + " list");
        return found->second;
    };
    f.info = list("INFO");
    const auto sdta = soundfont::chunksOf(list("sdta").subspan(4), "sdta");
    f.t = soundfont::readPresetData(list("pdta").subspan(4));
    const auto smpl = sdta.find("smpl");
    if (smpl == sdta.end())
        throw FormatError("no smpl chunk of sample data");
    f.smpl = smpl->second;
    // 24-bit fonts carry each point's low byte apart; a chunk of the wrong size is ignored.
    const std::size_t points = f.smpl.size() / 2;
    if (const auto sm24 = sdta.find("sm24"); sm24 != sdta.end() && sm24->second.size() == points + (points & 1))
        f.sm24 = sm24->second;
    for (std::size_t i = 0; i + 1 < f.t.shdr.count(); ++i) {
        const unsigned char* s = f.t.shdr.at(i);
        if (le32(s + 20) > le32(s + 24) || le32(s + 24) > points)
            throw FormatError("a sample lies outside the sample data");
    }
    return f;
}

PresetId idOf(const Table& phdr, std::size_t i) { return {le16(phdr.at(i) + 22), le16(phdr.at(i) + 20)}; }

// Where NOTES lie, as rectangles of keys and velocities that share no key: per key, from its
// softest to its loudest velocity; neighbouring keys of the same velocities in one.
std::vector<Range> regionsOf(const std::set<std::pair<int, int>>& notes)
{
    std::map<int, std::pair<int, int>> velocities;  // by key
    for (const auto& [key, velocity] : notes) {
        auto [at, added] = velocities.try_emplace(key, velocity, velocity);
        at->second = {std::min(at->second.first, velocity), std::max(at->second.second, velocity)};
    }
    std::vector<Range> regions;
    for (const auto& [key, v] : velocities) {
        if (!regions.empty() && regions.back().keyHi == key - 1 && regions.back().velLo == v.first
            && regions.back().velHi == v.second)
            regions.back().keyHi = key;
        else
            regions.push_back({key, key, v.first, v.second});
    }
    return regions;
}

// A zone to write: zone Z of the source, with its range replaced by NARROWED when given.
struct ZoneOut {
    std::size_t zone;
    std::optional<Range> narrowed;
};
struct HeaderOut {
    std::size_t header;
    std::vector<ZoneOut> zones;
};

void append(std::vector<unsigned char>& out, const unsigned char* p, std::size_t n) { out.insert(out.end(), p, p + n); }
void appendId(std::vector<unsigned char>& out, const char* id) { append(out, reinterpret_cast<const unsigned char*>(id), 4); }
void appendGen(std::vector<unsigned char>& out, std::uint16_t oper, unsigned lo, unsigned hi)
{
    const unsigned char g[kGen] = {static_cast<unsigned char>(oper), static_cast<unsigned char>(oper >> 8),
                                   static_cast<unsigned char>(lo), static_cast<unsigned char>(hi)};
    append(out, g, kGen);
}
void appendChunk(std::vector<unsigned char>& out, const char* id, const std::vector<unsigned char>& data)
{
    appendId(out, id);
    unsigned char length[4];
    put32(length, std::uint32_t(data.size()));
    append(out, length, 4);
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1)
        out.push_back(0);
}

// The tables of one level (presets or instruments): the kept headers with their zones, each
// zone's modulators and generators up to the one that names what it plays (the synthesiser
// ignores those after it), that one's amount renumbered through REMAP.
struct Level {
    std::vector<unsigned char> headers, bags, mods, gens;
};

Level copyLevel(const Table& headers, std::size_t bagOffset, const Table& bags, const Table& mods, const Table& gens,
                const std::vector<HeaderOut>& kept, std::uint16_t oper, const std::map<std::size_t, std::size_t>& remap,
                const char* terminalName)
{
    Level l;
    unsigned char bag[kBag];
    const auto addBag = [&] {
        put16(bag, std::uint32_t(l.gens.size() / kGen));
        put16(bag + 2, std::uint32_t(l.mods.size() / kMod));
        append(l.bags, bag, kBag);
    };
    for (const HeaderOut& h : kept) {
        const std::size_t at = l.headers.size();
        append(l.headers, headers.at(h.header), headers.size);
        put16(l.headers.data() + at + bagOffset, std::uint32_t(l.bags.size() / kBag));
        for (const ZoneOut& z : h.zones) {
            addBag();
            for (std::size_t m = le16(bags.at(z.zone) + 2); m < le16(bags.at(z.zone + 1) + 2); ++m)
                append(l.mods, mods.at(m), kMod);
            // The ranges first, where the synthesiser reads them.
            if (z.narrowed) {
                appendGen(l.gens, kGenKeyRange, unsigned(z.narrowed->keyLo), unsigned(z.narrowed->keyHi));
                appendGen(l.gens, kGenVelRange, unsigned(z.narrowed->velLo), unsigned(z.narrowed->velHi));
            }
            for (std::size_t g = le16(bags.at(z.zone)); g < le16(bags.at(z.zone + 1)); ++g) {
                const std::uint16_t gen = le16(gens.at(g));
                if (z.narrowed && (gen == kGenKeyRange || gen == kGenVelRange))
                    continue;
                const std::size_t gat = l.gens.size();
                append(l.gens, gens.at(g), kGen);
                if (gen == oper) {
                    put16(l.gens.data() + gat + 2, std::uint32_t(remap.at(le16(gens.at(g) + 2))));
                    break;
                }
            }
        }
    }
    // The terminal records: the header's bag index and the bag's indices end the tables.
    std::vector<unsigned char> terminal(headers.size, 0);
    std::memcpy(terminal.data(), terminalName, std::strlen(terminalName));
    put16(terminal.data() + bagOffset, std::uint32_t(l.bags.size() / kBag));
    l.headers.insert(l.headers.end(), terminal.begin(), terminal.end());
    addBag();
    l.mods.resize(l.mods.size() + kMod, 0);
    l.gens.resize(l.gens.size() + kGen, 0);
    if (l.bags.size() / kBag > 0xFFFF || l.gens.size() / kGen > 0xFFFF || l.mods.size() / kMod > 0xFFFF)
        throw FormatError("the subset's tables are too large");
    return l;
}

std::map<std::size_t, std::size_t> numbered(const std::set<std::size_t>& used)
{
    std::map<std::size_t, std::size_t> remap;
    for (const std::size_t i : used)
        remap.emplace(i, remap.size());
    return remap;
}

// The zone's reference, checked against the table it points into (LIMIT records with the
// terminal one).
std::optional<std::size_t> checkedReference(const soundfont::Zone& z, std::size_t limit, const char* what)
{
    if (z.reference && *z.reference + 1 >= limit)
        throw FormatError(std::string("a zone names ") + what + " that does not exist");
    return z.reference;
}

}  // namespace

std::set<PresetId> presetsOf(std::span<const unsigned char> font)
{
    const Font f = read(font);
    std::set<PresetId> ids;
    for (std::size_t i = 0; i + 1 < f.t.phdr.count(); ++i)
        ids.insert(idOf(f.t.phdr, i));
    return ids;
}

std::vector<unsigned char> subset(std::span<const unsigned char> font, const Notes& notes)
{
    const Font f = read(font);
    const soundfont::PresetData& t = f.t;

    // Presets: zones naming nothing kept as they are (the global one, or ones the synthesiser
    // ignores alike), each other zone once for every region of the notes it meets, narrowed
    // to it. Each instrument gathers the ranges through which notes reach it.
    std::vector<HeaderOut> presets;
    std::map<std::size_t, std::vector<Range>> reach;  // by instrument
    std::set<PresetId> seen;
    for (std::size_t p = 0; p + 1 < t.phdr.count(); ++p) {
        const auto wanted = notes.find(idOf(t.phdr, p));
        // The synthesiser plays the first of two presets of one number.
        if (wanted == notes.end() || !seen.insert(wanted->first).second)
            continue;
        const std::vector<Range> regions = regionsOf(wanted->second);
        HeaderOut out{p, {}};
        const auto [first, end] = soundfont::zonesOf(t.phdr, 24, p);
        for (std::size_t z = first; z < end; ++z) {
            const soundfont::Zone zone = soundfont::zoneOf(t.pbag, t.pgen, z, kGenInstrument);
            const auto instrument = checkedReference(zone, t.inst.count(), "an instrument");
            if (!instrument) {
                out.zones.push_back({z, std::nullopt});
                continue;
            }
            for (const Range& region : regions)
                if (const Range narrowed = zone.range & region; !narrowed.empty()) {
                    out.zones.push_back({z, narrowed});
                    reach[*instrument].push_back(narrowed);
                }
        }
        presets.push_back(std::move(out));
    }

    // Instruments: zones naming nothing kept, and those the notes that reach them can sound.
    std::vector<HeaderOut> instruments;
    std::set<std::size_t> samples;
    for (const auto& [i, ranges] : reach) {
        HeaderOut out{i, {}};
        const auto [first, end] = soundfont::zonesOf(t.inst, 20, i);
        for (std::size_t z = first; z < end; ++z) {
            const soundfont::Zone zone = soundfont::zoneOf(t.ibag, t.igen, z, kGenSampleId);
            const auto sample = checkedReference(zone, t.shdr.count(), "a sample");
            if (!sample) {
                out.zones.push_back({z, std::nullopt});
            } else if (std::any_of(ranges.begin(), ranges.end(), [&](const Range& r) { return !(zone.range & r).empty(); })) {
                out.zones.push_back({z, std::nullopt});
                samples.insert(*sample);
            }
        }
        instruments.push_back(std::move(out));
    }
    // The other half of a stereo pair goes with a sample, so that its link stays true.
    for (std::set<std::size_t> todo = samples; !todo.empty();) {
        const std::size_t s = *todo.begin();
        todo.erase(todo.begin());
        const std::uint16_t type = le16(t.shdr.at(s) + 44);
        if (type & kRomSample)
            throw FormatError("a preset plays a sample from ROM, which a file cannot carry");
        const std::size_t link = le16(t.shdr.at(s) + 42);
        if (type != kMonoSample && link + 1 < t.shdr.count() && samples.insert(link).second)
            todo.insert(link);
    }
    std::set<std::size_t> instrumentIds;
    for (const HeaderOut& i : instruments)
        instrumentIds.insert(i.header);
    const auto instrumentIndex = numbered(instrumentIds);
    const auto sampleIndex = numbered(samples);

    const Level p = copyLevel(t.phdr, 24, t.pbag, t.pmod, t.pgen, presets, kGenInstrument, instrumentIndex, "EOP");
    const Level i = copyLevel(t.inst, 20, t.ibag, t.imod, t.igen, instruments, kGenSampleId, sampleIndex, "EOI");

    // Each sample's points, then the zero guard points, its offsets moved to where it now is.
    std::vector<unsigned char> smpl, sm24, shdr;
    for (const std::size_t s : samples) {
        const unsigned char* h = t.shdr.at(s);
        const std::uint32_t start = le32(h + 20), end = le32(h + 24);
        const std::int64_t newStart = std::int64_t(smpl.size() / 2);
        const std::size_t at = shdr.size();
        append(shdr, h, kShdr);
        unsigned char* out = shdr.data() + at;
        for (const std::size_t offset : {20u, 24u, 28u, 32u}) {
            const std::int64_t moved = newStart + (std::int64_t(le32(h + offset)) - start);
            if (moved < 0 || moved > 0xFFFFFFFFll)
                throw FormatError("a sample's loop lies outside the sample data");
            put32(out + offset, std::uint32_t(moved));
        }
        const std::uint16_t type = le16(h + 44);
        const std::size_t link = le16(h + 42);
        const auto linked = sampleIndex.find(link);
        put16(out + 42, type == kMonoSample || linked == sampleIndex.end() ? 0 : std::uint32_t(linked->second));
        smpl.insert(smpl.end(), f.smpl.begin() + 2 * std::size_t(start), f.smpl.begin() + 2 * std::size_t(end));
        smpl.resize(smpl.size() + 2 * kGuardPoints, 0);
        if (!f.sm24.empty()) {
            sm24.insert(sm24.end(), f.sm24.begin() + start, f.sm24.begin() + end);
            sm24.resize(sm24.size() + kGuardPoints, 0);
        }
        if (smpl.size() / 2 > 0xFFFFFFFFull)
            throw FormatError("the subset's samples are too large");
    }
    shdr.resize(shdr.size() + kShdr, 0);
    std::memcpy(shdr.data() + shdr.size() - kShdr, "EOS", 3);

    std::vector<unsigned char> sdta, pdta, body;
    appendId(sdta, "sdta");
    appendChunk(sdta, "smpl", smpl);
    if (!f.sm24.empty())
        appendChunk(sdta, "sm24", sm24);
    appendId(pdta, "pdta");
    appendChunk(pdta, "phdr", p.headers);
    appendChunk(pdta, "pbag", p.bags);
    appendChunk(pdta, "pmod", p.mods);
    appendChunk(pdta, "pgen", p.gens);
    appendChunk(pdta, "inst", i.headers);
    appendChunk(pdta, "ibag", i.bags);
    appendChunk(pdta, "imod", i.mods);
    appendChunk(pdta, "igen", i.gens);
    appendChunk(pdta, "shdr", shdr);
    appendId(body, "sfbk");
    appendChunk(body, "LIST", std::vector<unsigned char>(f.info.begin(), f.info.end()));
    appendChunk(body, "LIST", sdta);
    appendChunk(body, "LIST", pdta);
    std::vector<unsigned char> out;
    appendChunk(out, "RIFF", body);
    return out;
}

}  // namespace brikx::sf2
