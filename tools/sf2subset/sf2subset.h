// A SoundFont 2 file cut down to some of its presets: the presets kept, the instruments their
// zones name, the samples those name (and the other half of a stereo pair), renumbered, with
// the sample data of nothing else. The game's tunes play a handful of the General MIDI
// font's presets, and a synthesiser holds the tables of every preset it is given.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

namespace brikx::sf2 {

// A file that is no SoundFont 2, or whose tables contradict each other or its size.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// (bank, program) of a preset; drum kits are on bank 128.
using PresetId = std::pair<int, int>;

// The presets of FONT, as (bank, program). Throws FormatError.
std::set<PresetId> presetsOf(std::span<const unsigned char> font);

// FONT with only the presets WANTED that it has, and what they need; its INFO list is kept.
// Throws FormatError when FONT cannot be read. Never reads outside FONT.
std::vector<unsigned char> subset(std::span<const unsigned char> font, const std::set<PresetId>& wanted);

}  // namespace brikx::sf2
