// The media player: plays one MIDI or wave file at a time, on the program's shared sound
// device (audiodevice.h). MIDI goes through the sequencer (sequencer.h) on the music stream,
// of which the program has one; each player plays wave sound on a mixer channel of its own.
//
// Operations follow the classic media player: Open closes the device first, then opens the
// named file and waits; Play starts from the current position and returns at once (from the
// start again when the position is at the end); Stop stops and keeps the position. Play always
// asks for a completion notice, and setNotify(true) makes the next operation of any kind ask
// for one. A notice arrives through the event loop as the signal notified(): when the
// operation that asked ends normally (Play: when the sound has really ended, for MIDI at the
// file's end-of-track event rather than when the synthesiser falls silent), or when a later
// Stop, Pause or Open cuts it short. Play while already playing lets the sound go on, and its
// notice takes the place of the earlier one, so a handler that plays again from a notice can
// never start an endless chain of them.
//
// A program may hold the sound device back while its first window comes up (holdDevice):
// open() then reads and checks its file as always, with the same errors, and the rest (the
// device, the sound loaded into it, the sound of a Play) waits for releaseDevice(), which does
// it for every player in the order they were opened.
#pragma once

#include "platform/exception.h"

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace brikx {

namespace audio {
class Clock;
}

// A failed media operation; its message is the text the error box shows.
class EMCIDeviceError : public Exception {
public:
    using Exception::Exception;
};

// The largest files a player opens; it reads a file whole before it plays it. A game's MIDI
// track is some tens of KiB; a wave sound of 64 MiB plays six minutes of CD sound.
inline constexpr std::size_t kMaxMidiFileSize = 4u << 20;
inline constexpr std::size_t kMaxWaveFileSize = 64u << 20;

class MediaPlayer : public QObject {
    Q_OBJECT

public:
    // AutoSelect picks the device by the file's extension: ".mid" and ".midi" the
    // sequencer, ".wav" wave audio.
    enum class DeviceType { AutoSelect, Sequencer, WaveAudio };
    enum class Mode { NotOpen, Stopped, Playing, Paused };
    enum class NotifyValue { Successful, Superseded, Aborted, Failure };

    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override;

    // The file (a Windows path) the next open() opens.
    void setFileName(const std::string& fileName) { m_fileName = fileName; }
    const std::string& fileName() const { return m_fileName; }
    void setDeviceType(DeviceType type) { m_deviceType = type; }
    DeviceType deviceType() const { return m_deviceType; }
    // Makes the next operation, whatever it is, ask for a completion notice.
    void setNotify(bool notify) { m_notify = notify; }
    bool notifyNext() const { return m_notify; }
    // The kind of the last notice delivered.
    NotifyValue notifyValue() const { return m_notifyValue; }

    // Closes an open device, then opens fileName() and waits until it is open, at the start.
    // Throws EMCIDeviceError when the file is missing or unreadable, is not a plain file, is
    // larger than kMaxMidiFileSize or kMaxWaveFileSize, is not the kind of file
    // its type claims, has no device for its extension, or when its device is busy (the
    // music stream held by another player); the player is then not open.
    void open();
    // Closes the device; nothing happens when none is open. Never throws.
    void close();
    // See the class comment. Throws EMCIDeviceError "No MCI device open" when not open.
    void play();
    // Stops playback and keeps the position. Throws "No MCI device open" when not open.
    void stop();
    // Pauses a playing player and resumes a paused one. Throws "No MCI device open" when
    // not open.
    void pause();

    // From now on open() leaves the device steps to releaseDevice(). Nothing waits until then.
    static void holdDevice();
    // Runs the device steps that wait, player by player in the order of their open(), and lets
    // every later open() run its own at once. A step that fails throws its error (that of
    // open()) once its player, and every player whose step had not run yet, are closed as an
    // open() that threw, or was never reached, leaves them.
    static void releaseDevice();

    Mode mode() const { return m_mode; }
    bool isOpen() const { return m_mode != Mode::NotOpen; }
    // Length of the open file and the current position, in milliseconds (0 when not open).
    std::int64_t length() const;
    std::int64_t position() const;

signals:
    // A completion notice, delivered through the event loop.
    void notified(brikx::MediaPlayer::NotifyValue value);
    // The mode changed; the button bar greys what does not apply.
    void modeChanged(brikx::MediaPlayer::Mode mode);

protected:
    void customEvent(QEvent* event) override;

private:
    enum class Device { None, Sequencer, WaveAudio };

    void requireOpen() const;
    // The notice flag taken by the operation that runs now (Play always asks).
    bool takeNotify(bool always = false);
    void postNotice(NotifyValue value);
    // A Play that was waiting for its end is cut short by the operation that runs now.
    void cutShortPendingPlay();
    // Stops the clock and the sound where they are, keeping the place; a Play waiting for its
    // end is cut short. resumePlaying() sounds on from the place kept.
    void holdPlaying();
    void resumePlaying();
    void setMode(Mode mode);
    void startSound();
    void pauseSound();
    void haltSound();
    Device deviceFor() const;
    // What open() does once the file is read and checked: the device acquired, the sound
    // loaded into it, and a Play given while the device was held sounded.
    void openDevice();
    void openSequencer(std::shared_ptr<const std::vector<unsigned char>> bytes);
    void openWave(const std::vector<unsigned char>& bytes);

    std::string m_fileName;
    DeviceType m_deviceType = DeviceType::AutoSelect;
    bool m_notify = false;
    NotifyValue m_notifyValue = NotifyValue::Successful;

    Mode m_mode = Mode::NotOpen;
    Device m_device = Device::None;
    bool m_deviceAcquired = false;
    bool m_playPending = false;  // a Play waits for its end to send its notice
    bool m_soundStarted = false; // the mixer holds this file's sound, playing or paused
    int m_playGeneration = 0;
    std::uint64_t m_lengthMicros = 0;  // of a MIDI file, to its end-of-track event
    std::uint64_t m_lengthFrames = 0;
    std::uint64_t m_remainingFrames = 0;  // frames from the position to the end

    // Read and checked, waiting for releaseDevice(); null once the device has it.
    std::shared_ptr<const std::vector<unsigned char>> m_heldBytes;

    std::unique_ptr<audio::Clock> m_clock;
    int m_channel = -1;
    bool m_music = false;  // the sequencer holds this player's track
    bool m_rendered = false;  // and plays it from its rendering
    Mix_Chunk* m_chunk = nullptr;
};

}  // namespace brikx
