// A SoundFont 2 file cut down to the notes a tune plays. A synthesiser loads every sample of a
// preset it selects, so what a preset keeps is what the tune's notes reach: of each preset the
// tune plays, the zones that hold one of its notes; of their instruments, the zones those
// notes can reach; the samples those name (with the other half of a stereo pair), with the
// sample data of nothing else.
//
// Each kept preset zone is narrowed to the notes the tune plays: per key, the velocities from
// the softest to the loudest the tune plays it at (keys next to each other with the same
// velocities share one copy of the zone). A note within those ranges then sounds the very
// zones, generators and samples it sounds in the whole font, in the same order; a note outside
// them sounds nothing, which a player of the cut font can see from its preset zones alone
// (media/soundfont.h, Coverage).
#pragma once

#include "media/soundfont.h"

#include <map>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace brikx::sf2 {

using soundfont::FormatError;
using soundfont::PresetId;

// The notes of each preset, as (key, velocity). A preset with none is kept without zones.
using Notes = std::map<PresetId, std::set<std::pair<int, int>>>;

// The presets of FONT, as (bank, program). Throws FormatError.
std::set<PresetId> presetsOf(std::span<const unsigned char> font);

// FONT cut down to NOTES (the presets it lacks are left out); its INFO list is kept. Throws
// FormatError when FONT cannot be read. Never reads outside FONT.
std::vector<unsigned char> subset(std::span<const unsigned char> font, const Notes& notes);

}  // namespace brikx::sf2
