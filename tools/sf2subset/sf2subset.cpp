#include "tools/sf2subset/sf2subset.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace brikx::sf2 {

namespace {

// Record sizes of the preset data's tables.
constexpr std::size_t kPhdr = 38, kBag = 4, kMod = 10, kGen = 4, kInst = 22, kShdr = 46;
constexpr std::uint16_t kGenInstrument = 41;
constexpr std::uint16_t kGenSampleId = 53;
constexpr std::uint16_t kRomSample = 0x8000;
constexpr std::uint16_t kMonoSample = 1;
// Zero sample points every sample is followed by, for the synthesiser's interpolation.
constexpr std::uint32_t kGuardPoints = 46;

std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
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

// One table of fixed-size records, the last of which is the terminal one.
struct Table {
    std::span<const unsigned char> bytes;
    std::size_t size = 0;  // of a record
    std::size_t count() const { return bytes.size() / size; }
    const unsigned char* at(std::size_t i) const { return bytes.data() + i * size; }
};

struct Font {
    std::span<const unsigned char> info;  // the INFO list's data, "INFO" included
    std::span<const unsigned char> smpl, sm24;
    Table phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
};

// The chunks in DATA (a list's body): id and contents, each within DATA.
std::map<std::string, std::span<const unsigned char>> chunksOf(std::span<const unsigned char> data, const char* where)
{
    std::map<std::string, std::span<const unsigned char>> chunks;
    std::size_t pos = 0;
    while (data.size() - pos >= 8) {
        const std::uint32_t length = le32(data.data() + pos + 4);
        if (length > data.size() - pos - 8)
            throw FormatError(std::string("a chunk of the ") + where + " list runs past its end");
        std::string id(reinterpret_cast<const char*>(data.data() + pos), 4);
        // A list is named by its type, the first four bytes of its body.
        if (id == "LIST" && length >= 4)
            id = "LIST " + std::string(reinterpret_cast<const char*>(data.data() + pos + 8), 4);
        chunks.emplace(id, data.subspan(pos + 8, length));
        pos += 8 + length + (length & 1);
    }
    return chunks;
}

Table table(const std::map<std::string, std::span<const unsigned char>>& pdta, const char* id, std::size_t size)
{
    const auto found = pdta.find(id);
    if (found == pdta.end())
        throw FormatError(std::string("no ") + id + " table");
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
        const std::size_t index = le16(t.at(i) + offset);
        if (index < last || index >= into.count())
            throw FormatError(std::string("the ") + what + " indices are out of order or out of range");
        last = index;
    }
}

Font read(std::span<const unsigned char> bytes)
{
    if (bytes.size() < 12 || !isId(bytes, 0, "RIFF") || !isId(bytes, 8, "sfbk"))
        throw FormatError("not a SoundFont 2 file (no RIFF sfbk header)");
    const std::uint32_t riffLength = le32(bytes.data() + 4);
    if (riffLength < 4 || riffLength > bytes.size() - 8)
        throw FormatError("the file is shorter than its RIFF header says");
    const auto top = chunksOf(bytes.subspan(12, riffLength - 4), "RIFF");
    Font f;
    const auto list = [&](const char* name) {
        const auto found = top.find(std::string("LIST ") + name);
        if (found == top.end())
            throw FormatError(std::string("no ") + name + " list");
        return found->second;
    };
    f.info = list("INFO");
    const auto sdta = chunksOf(list("sdta").subspan(4), "sdta");
    const auto pdta = chunksOf(list("pdta").subspan(4), "pdta");
    const auto smpl = sdta.find("smpl");
    if (smpl == sdta.end())
        throw FormatError("no smpl chunk of sample data");
    f.smpl = smpl->second;
    // 24-bit fonts carry each point's low byte apart; a chunk of the wrong size is ignored.
    const std::size_t points = f.smpl.size() / 2;
    if (const auto sm24 = sdta.find("sm24"); sm24 != sdta.end() && sm24->second.size() == points + (points & 1))
        f.sm24 = sm24->second;
    f.phdr = table(pdta, "phdr", kPhdr);
    f.pbag = table(pdta, "pbag", kBag);
    f.pmod = table(pdta, "pmod", kMod);
    f.pgen = table(pdta, "pgen", kGen);
    f.inst = table(pdta, "inst", kInst);
    f.ibag = table(pdta, "ibag", kBag);
    f.imod = table(pdta, "imod", kMod);
    f.igen = table(pdta, "igen", kGen);
    f.shdr = table(pdta, "shdr", kShdr);
    checkIndices(f.phdr, 24, f.pbag, "preset bag");
    checkIndices(f.pbag, 0, f.pgen, "preset generator");
    checkIndices(f.pbag, 2, f.pmod, "preset modulator");
    checkIndices(f.inst, 20, f.ibag, "instrument bag");
    checkIndices(f.ibag, 0, f.igen, "instrument generator");
    checkIndices(f.ibag, 2, f.imod, "instrument modulator");
    for (std::size_t i = 0; i + 1 < f.shdr.count(); ++i) {
        const unsigned char* s = f.shdr.at(i);
        if (le32(s + 20) > le32(s + 24) || le32(s + 24) > points)
            throw FormatError("a sample lies outside the sample data");
    }
    return f;
}

// What zone Z of a header table refers to through the generator OPERATOR (an instrument of
// a preset zone, a sample of an instrument zone), for every zone of header H.
template <typename Use>
void forEachReference(const Table& headers, std::size_t bagOffset, std::size_t h, const Table& bags, const Table& gens,
                      std::uint16_t oper, std::size_t limit, const char* what, Use use)
{
    const std::size_t firstBag = le16(headers.at(h) + bagOffset), endBag = le16(headers.at(h + 1) + bagOffset);
    for (std::size_t b = firstBag; b < endBag; ++b)
        for (std::size_t g = le16(bags.at(b)); g < le16(bags.at(b + 1)); ++g)
            if (le16(gens.at(g)) == oper) {
                const std::size_t index = le16(gens.at(g) + 2);
                if (index + 1 >= limit)
                    throw FormatError(std::string("a zone names ") + what + " that does not exist");
                use(index);
            }
}

void append(std::vector<unsigned char>& out, const unsigned char* p, std::size_t n) { out.insert(out.end(), p, p + n); }
void appendId(std::vector<unsigned char>& out, const char* id) { append(out, reinterpret_cast<const unsigned char*>(id), 4); }
void append32(std::vector<unsigned char>& out, std::uint32_t v)
{
    unsigned char b[4];
    put32(b, v);
    append(out, b, 4);
}
void appendChunk(std::vector<unsigned char>& out, const char* id, const std::vector<unsigned char>& data)
{
    appendId(out, id);
    append32(out, std::uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1)
        out.push_back(0);
}

// The tables of one level (presets or instruments): the kept headers with their zones, each
// zone's generators and modulators, the generator OPER's amount renumbered through REMAP.
struct Level {
    std::vector<unsigned char> headers, bags, mods, gens;
};

Level copyLevel(const Table& headers, std::size_t bagOffset, const Table& bags, const Table& mods, const Table& gens,
                const std::vector<std::size_t>& kept, std::uint16_t oper, const std::map<std::size_t, std::size_t>& remap,
                const char* terminalName)
{
    Level l;
    unsigned char bag[kBag];
    for (const std::size_t h : kept) {
        const std::size_t at = l.headers.size();
        append(l.headers, headers.at(h), headers.size);
        put16(l.headers.data() + at + bagOffset, std::uint32_t(l.bags.size() / kBag));
        for (std::size_t b = le16(headers.at(h) + bagOffset); b < le16(headers.at(h + 1) + bagOffset); ++b) {
            put16(bag, std::uint32_t(l.gens.size() / kGen));
            put16(bag + 2, std::uint32_t(l.mods.size() / kMod));
            append(l.bags, bag, kBag);
            for (std::size_t m = le16(bags.at(b) + 2); m < le16(bags.at(b + 1) + 2); ++m)
                append(l.mods, mods.at(m), kMod);
            for (std::size_t g = le16(bags.at(b)); g < le16(bags.at(b + 1)); ++g) {
                const std::size_t gat = l.gens.size();
                append(l.gens, gens.at(g), kGen);
                if (le16(gens.at(g)) == oper)
                    put16(l.gens.data() + gat + 2, std::uint32_t(remap.at(le16(gens.at(g) + 2))));
            }
        }
    }
    // The terminal records: the header's bag index and the bag's indices end the tables.
    std::vector<unsigned char> terminal(headers.size, 0);
    std::memcpy(terminal.data(), terminalName, std::strlen(terminalName));
    put16(terminal.data() + bagOffset, std::uint32_t(l.bags.size() / kBag));
    l.headers.insert(l.headers.end(), terminal.begin(), terminal.end());
    put16(bag, std::uint32_t(l.gens.size() / kGen));
    put16(bag + 2, std::uint32_t(l.mods.size() / kMod));
    append(l.bags, bag, kBag);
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

PresetId idOf(const Table& phdr, std::size_t i) { return {le16(phdr.at(i) + 22), le16(phdr.at(i) + 20)}; }

}  // namespace

std::set<PresetId> presetsOf(std::span<const unsigned char> font)
{
    const Font f = read(font);
    std::set<PresetId> ids;
    for (std::size_t i = 0; i + 1 < f.phdr.count(); ++i)
        ids.insert(idOf(f.phdr, i));
    return ids;
}

std::vector<unsigned char> subset(std::span<const unsigned char> font, const std::set<PresetId>& wanted)
{
    const Font f = read(font);
    std::vector<std::size_t> presets;
    std::set<std::size_t> instruments, samples;
    for (std::size_t p = 0; p + 1 < f.phdr.count(); ++p)
        if (wanted.count(idOf(f.phdr, p))) {
            presets.push_back(p);
            forEachReference(f.phdr, 24, p, f.pbag, f.pgen, kGenInstrument, f.inst.count(), "an instrument",
                             [&](std::size_t i) { instruments.insert(i); });
        }
    for (const std::size_t i : instruments)
        forEachReference(f.inst, 20, i, f.ibag, f.igen, kGenSampleId, f.shdr.count(), "a sample",
                         [&](std::size_t s) { samples.insert(s); });
    // The other half of a stereo pair goes with a sample, so that its link stays true.
    for (std::set<std::size_t> todo = samples; !todo.empty();) {
        const std::size_t s = *todo.begin();
        todo.erase(todo.begin());
        const std::uint16_t type = le16(f.shdr.at(s) + 44);
        if (type & kRomSample)
            throw FormatError("a preset plays a sample from ROM, which a file cannot carry");
        const std::size_t link = le16(f.shdr.at(s) + 42);
        if (type != kMonoSample && link + 1 < f.shdr.count() && samples.insert(link).second)
            todo.insert(link);
    }
    const auto instrumentIndex = numbered(instruments);
    const auto sampleIndex = numbered(samples);

    const Level p = copyLevel(f.phdr, 24, f.pbag, f.pmod, f.pgen, presets, kGenInstrument, instrumentIndex, "EOP");
    const Level i = copyLevel(f.inst, 20, f.ibag, f.imod, f.igen,
                              std::vector<std::size_t>(instruments.begin(), instruments.end()), kGenSampleId,
                              sampleIndex, "EOI");

    // Each sample's points, then the zero guard points, its offsets moved to where it now is.
    std::vector<unsigned char> smpl, sm24, shdr;
    for (const std::size_t s : samples) {
        const unsigned char* h = f.shdr.at(s);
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
