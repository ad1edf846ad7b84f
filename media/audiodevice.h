// The one sound device that every media player of a program shares, on SDL_mixer. It is
// opened by the first player that needs it and closed with the last. Without a sound card it
// falls back to SDL's silent "dummy" driver, which keeps the same pace, so players behave
// alike with or without sound.
//
// Each player keeps time on the device's own clock, the count of sample frames mixed: a
// player's sound ends when the device has mixed its last frame. The end is then posted to the
// player's event loop; nothing runs on the audio thread but the count.
#pragma once

#include <QEvent>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace brikx::audio {

// Starts loading the sound libraries on a thread of their own (see audiolib.h) and returns
// at once. A program that will play sound calls it early, so that neither its first sound
// nor its joystick waits for them; without it they are loaded when the device is first opened.
void preload();
// Whether the loading preload() started has ended (found or not): the device then opens
// without waiting for it. Never waits.
bool preloaded();

// Opens the device for one more user. Throws EMCIDeviceError when even the silent driver
// cannot be opened.
void acquire();
// For tests: while REASON is not empty, acquire() fails as on a machine where not even the
// silent driver opens, with "The sound device cannot be opened: REASON".
void refuseForTests(const std::string& reason);
// Lets one user go; the last one closes the device.
void release();

// Rests the device (no mixing at all) a few seconds from now if no clock runs then; the
// next Clock::start() wakes it. Players call it when a sound has ended or been stopped.
void pauseWhenIdle();

// The device's sample frames in MICROS microseconds (the device must be open).
std::uint64_t framesFor(std::uint64_t micros);
// The frames in BYTES bytes of sound in the device's own format.
std::uint64_t framesInBytes(std::uint64_t bytes);
// The driver in use ("dummy" after a fallback).
const char* driverName();

// A mixer channel for one player alone; freeChannel halts and returns it.
int allocateChannel();
void freeChannel(int channel);

// The music stream plays one file at a time for the whole program. A player claims it
// before loading music; the claim fails while another player holds it.
bool claimMusic(const void* owner);
void releaseMusic(const void* owner);
// Posted to a clock's receiver when the frames the clock counted have been mixed.
class EndEvent : public QEvent {
public:
    explicit EndEvent(int generation) : QEvent(eventType()), m_generation(generation) {}
    int generation() const { return m_generation; }
    static QEvent::Type eventType();

private:
    int m_generation;
};

// Counts down a player's frames while its sound plays. Construct it once the device is
// acquired; destroy it before release().
class Clock {
public:
    explicit Clock(QObject* receiver);
    ~Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // Starts counting down FRAMES from the next mixed buffer; the EndEvent it will post
    // carries the returned generation. Any earlier count is forgotten. With FORSEQUENCER the
    // count begins only once the sequencer renders, so music that starts late ends late.
    int start(std::uint64_t frames, bool forSequencer = false);
    // Stops counting and returns the frames that were still to come (0 once ended). A
    // posted EndEvent of the stopped count carries an old generation.
    std::uint64_t stop();
    // The frames still to come of a running count (0 when stopped or ended).
    std::uint64_t remaining() const;

private:
    friend struct DeviceState;
    QObject* m_receiver;
    bool m_running = false;
    bool m_held = false;  // waiting for the sequencer; m_endFrame holds the frames to count
    std::uint64_t m_endFrame = 0;
    int m_generation = 0;
};

}  // namespace brikx::audio
