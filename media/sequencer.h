// The MIDI sequencer of the program: one FluidSynth synthesiser rendering into the sound
// device's music stream, of which the program has one. Its set-up (the General MIDI soundfont)
// begins when music is first asked to play and runs on a thread of its own, so no window waits
// for it, and the soundfont's samples are loaded only for the instruments a track plays, which
// keeps a 140 MB soundfont to a few megabytes in memory. The soundfont is the game's own
// (brikx.sf2 beside its tunes: only the instruments they play, so only their tables are held)
// when installed, with the system's read as well the first time a track plays an instrument
// it lacks. Until the synthesiser is ready the music stream is silent and
// a track that was asked to play starts as soon as it is.
//
// Everything here is called on the program's thread, between audio::acquire() and release();
// the rendering runs on the audio thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace brikx::sequencer {

// Starts setting up the synthesiser for FREQUENCY frames a second unless that has begun;
// returns at once.
void prepare(int frequency);
// Waits until the set-up has ended, beginning it if the sequencer is attached (tests,
// benchmarks). True when a synthesiser is ready; false without one (no soundfont) or when
// there is nothing to set up for (never attached).
bool waitUntilReady();

// Whether the synthesiser renders; callable from any thread.
bool isReady();

// Connects the synthesiser to the open sound device at FREQUENCY frames a second, and
// disconnects it (the device is about to close).
void attach(int frequency);
void detach();

// The track to play: a Standard MIDI File's bytes. Replaces any track, which stops.
void load(std::shared_ptr<const std::vector<unsigned char>> bytes);
// The game's own soundfont, PATH (a program's path, as files.h takes), read in place of the
// system's when it exists; only the first offer before the set-up begins counts.
void offerSoundFont(const std::string& path);
// Forgets the track; its notes are silenced.
void unload();
// Plays the track from its position (its start after load() or rewind()).
void play();
// Stops playing and keeps the position; sounding notes are released.
void pause();
// Stops playing and goes back to the start; sounding notes are cut.
void rewind();

}  // namespace brikx::sequencer
