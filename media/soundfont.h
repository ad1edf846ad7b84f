// The preset tables of a SoundFont 2 file (its "pdta" list) as the synthesiser reads them, for
// the build's soundfont tool and for the sequencer, which asks whether a tune's own soundfont
// holds every note the tune plays. Plain code on bytes: it reads no file itself.
//
// A font's presets hold zones, each naming an instrument for a range of keys and velocities;
// an instrument's zones name samples the same way. A note sounds every instrument zone whose
// range holds it, within every preset zone whose range holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace brikx::soundfont {

// Bytes that are no SoundFont 2 file, or whose tables contradict each other.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Record sizes of the preset data's tables, and the generators read here.
constexpr std::size_t kPhdr = 38, kBag = 4, kMod = 10, kGen = 4, kInst = 22, kShdr = 46;
constexpr std::uint16_t kGenInstrument = 41;
constexpr std::uint16_t kGenKeyRange = 43;
constexpr std::uint16_t kGenVelRange = 44;
constexpr std::uint16_t kGenSampleId = 53;

inline std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// (bank, program) of a preset; drum kits are on bank 128.
using PresetId = std::pair<int, int>;

// The chunks of a RIFF list's body DATA: id and contents, each within DATA. A list is named
// "LIST " and its type ("LIST pdta"). Throws FormatError when a chunk runs past DATA's end.
std::map<std::string, std::span<const unsigned char>> chunksOf(std::span<const unsigned char> data, const char* where);

// One table of fixed-size records, the last of which is the terminal one.
struct Table {
    std::span<const unsigned char> bytes;
    std::size_t size = 0;  // of a record
    std::size_t count() const { return bytes.size() / size; }
    const unsigned char* at(std::size_t i) const { return bytes.data() + i * size; }
};

// The nine tables of the preset data, each a whole number of records ending with its terminal
// one, each header's and bag's index into the next table in order and within it.
struct PresetData {
    Table phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
};

// Reads the body of the "pdta" list (after its type). Throws FormatError; never reads outside
// PDTA. The tables refer into PDTA.
PresetData readPresetData(std::span<const unsigned char> pdta);

// Keys and velocities a zone answers to, both ends included.
struct Range {
    int keyLo = 0, keyHi = 127, velLo = 0, velHi = 127;
    bool holds(int key, int velocity) const { return keyLo <= key && key <= keyHi && velLo <= velocity && velocity <= velHi; }
    bool empty() const { return keyLo > keyHi || velLo > velHi; }
    Range operator&(const Range& o) const;
    bool operator==(const Range&) const = default;
};

// Zone Z (an index into BAGS) of a table of presets or instruments, as the synthesiser reads
// its generators: a key range counts only as the zone's first generator, a velocity range only
// first or right after the key range (without them the zone answers to every note), and the
// first instrument (or sample) generator names what the zone plays and ends the zone's list.
struct Zone {
    Range range;
    std::optional<std::size_t> reference;  // none: a global zone, or one the synthesiser ignores
};
Zone zoneOf(const Table& bags, const Table& gens, std::size_t zone, std::uint16_t referenceGenerator);

// The zones of header H of a table of presets or instruments, as bag indices [first, end).
std::pair<std::size_t, std::size_t> zonesOf(const Table& headers, std::size_t bagOffset, std::size_t h);

// The preset a synthesiser plays when a channel chooses WANTED among the presets HAS: WANTED
// itself, or the substitute it takes when the font lacks it (a kit: bank 128's first; else
// bank 0's program of that number, else bank 0's first); nothing when there is none.
std::optional<PresetId> presetPlayed(const std::set<PresetId>& has, PresetId wanted);

// What a font's presets answer to: for each preset, the ranges of its zones that name an
// instrument.
class Coverage {
public:
    explicit Coverage(const PresetData& data);
    std::set<PresetId> presets() const;
    // Whether a zone of the preset (bank, program) holds the note; false without that preset.
    bool holds(PresetId preset, int key, int velocity) const;

private:
    std::map<PresetId, std::vector<Range>> m_zones;
};

}  // namespace brikx::soundfont
