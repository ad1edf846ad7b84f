// Timing of a Standard MIDI File. The synthesiser keeps sounding for seconds after the last
// note, so the moment a track really ends is read from the file itself: the latest
// end-of-track event of its tracks, converted to time through the tempo map.
#pragma once

#include <bitset>
#include <compare>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <span>

namespace brikx::midifile {

// True when BYTES begin with a Standard MIDI File header ("MThd").
bool hasHeader(std::span<const unsigned char> bytes);

// The time from the start of playback to the last end-of-track event, in microseconds.
// Tempo changes (meta event 0x51) of any track apply to all tracks; the tempo before the
// first one is 120 beats a minute. A header with SMPTE division times ticks by frame rate
// and ignores tempo. A track without an end-of-track event ends at its last complete event;
// a track cut short inside an event ends at the event before. Returns nothing when the
// header is missing, shorter than 6 bytes, or has a zero division. Never reads outside BYTES.
std::optional<std::uint64_t> endTime(std::span<const unsigned char> bytes);

// The channels (bit N for channel N + 1) that sound a note before the file selects a program
// on them, over all its tracks by their ticks; a program change at the note's own tick counts
// as before it. Those play with the default instrument; every other channel chooses its own.
// Reads what it can of a damaged file, never outside BYTES; nothing without a header.
std::bitset<16> channelsOnDefaultProgram(std::span<const unsigned char> bytes);

// The instruments a file plays, as (bank, program): every program chosen on a channel that
// sounds a note, with the bank selected (controller 0) when it was chosen, and program 0 on the
// channels that play before choosing one. Channel 10 plays the drum kits, bank 128. Reads what
// it can of a damaged file, never outside BYTES; nothing without a header.
std::set<std::pair<int, int>> instrumentsPlayed(std::span<const unsigned char> bytes);

// A note as the synthesiser picks its sounds: the instrument (bank, program) its channel plays
// when it starts, its key and its velocity.
struct Note {
    int bank, program, key, velocity;
    auto operator<=>(const Note&) const = default;
};

// Every note the file sounds, each once: a channel plays program 0 until it chooses one, and a
// bank selected before the program change that chooses it (controller 0; channel 10 plays
// bank 128's kits). Events of all tracks count by their ticks, and within one tick bank selects
// before program changes before notes. Reads what it can of a damaged file, never outside
// BYTES; nothing without a header.
std::set<Note> notesPlayed(std::span<const unsigned char> bytes);

}  // namespace brikx::midifile
