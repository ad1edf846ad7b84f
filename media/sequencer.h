// The MIDI sequencer of the program: one FluidSynth synthesiser rendering into the sound
// device's music stream, of which the program has one. Its set-up (a soundfont) begins when
// music is first asked to play and runs on a thread of its own, so no window waits for it, and
// a soundfont's samples are loaded only for the instruments a track plays.
//
// Each of the game's tunes comes rendered, at build time, by this very synthesiser from that
// soundfont into a lossless compressed sound file of the same name beside it (FLAC, ".flac"), which records the
// tune it was rendered from: such a track is played from its rendering, decoded as it plays,
// which costs a fraction of synthesising it, and the synthesiser is not even set up for it. Any
// other track (a player's own, or with SDL_SOUNDFONTS set) is synthesised.
//
// Each of the game's tunes comes with a soundfont of its own, cut at build time from the
// General MIDI one to the very notes the tune plays: the tables and samples of those alone are
// held, a fraction of the full font's, and the tune sounds exactly as from the full font. A
// track plays from its own soundfont when that holds every note of it, else from the system's
// General MIDI soundfont; the synthesiser holds one font at a time, changed on a thread of its
// own when a track that needs another starts to play. Until the synthesiser is ready, and while
// its font changes, the music stream is silent and a track that was asked to play starts as
// soon as it is.
//
// Everything here is called on the program's thread, between audio::acquire() and release();
// the rendering runs on the audio thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brikx::sequencer {

// Starts setting up the synthesiser for FREQUENCY frames a second unless that has begun;
// returns at once.
void prepare(int frequency);
// Waits until the set-up, and any change of soundfont, has ended, beginning the set-up if the
// sequencer is attached (tests, benchmarks). True when a synthesiser is ready; false without
// one (no soundfont) or when there is nothing to set up for (never attached).
bool waitUntilReady();
// The soundfont the synthesiser plays from (a host path); empty while it has none or while
// it changes. For tests and benchmarks.
std::string soundFont();

// Whether the synthesiser renders; callable from any thread.
bool isReady();

// While HOLD, music that is asked to play waits, silent, for the set-up, which starts when the
// hold is released. A program holds it until its first window is on screen: reading the
// soundfont must not compete with that window being drawn. waitUntilReady() does not wait for
// the release.
void holdSetUp(bool hold);

// Connects the synthesiser to the open sound device at FREQUENCY frames a second, and
// disconnects it (the device is about to close); detach() waits for a set-up under way.
void attach(int frequency);
void detach();

// The track to play: a Standard MIDI File's bytes, with the soundfont of its own that may come
// with it (OWNSOUNDFONT, a program's path as files.h takes; empty for none) and its rendering
// (RENDERING, likewise). Replaces any track, which stops. True when the track plays from its
// rendering: it sounds from the first buffer after play(), with no set-up to wait for.
bool load(std::shared_ptr<const std::vector<unsigned char>> bytes, const std::string& ownSoundFont,
          const std::string& rendering = {});
// Forgets the track; its notes are silenced.
void unload();
// Plays the track from its position (its start after load() or rewind()).
void play();
// Stops playing and keeps the position; sounding notes are released.
void pause();
// Stops playing and goes back to the start; sounding notes are cut.
void rewind();

// What a rendering records of the tune it was rendered from, and is checked against: a digest
// of the Standard MIDI File's bytes, as text.
std::string renderingTag(const std::vector<unsigned char>& bytes);

// For the build's renderer, in a program that plays nothing else: FRAMES frames of BYTES from
// their start, 16-bit stereo at FREQUENCY, as the music stream sounds them when the track is
// synthesised from OWNSOUNDFONT (see load()). Empty when no synthesiser can be set up.
std::vector<std::int16_t> renderOffline(std::shared_ptr<const std::vector<unsigned char>> bytes,
                                        const std::string& ownSoundFont, int frequency, std::uint64_t frames);

}  // namespace brikx::sequencer
