/*
 * Plays MIDI and wave files as a small state machine whose operations change the mode and whose
 * notices come back through the event loop. open() reads and checks the file and keeps its bytes;
 * openDevice() then loads them into the sequencer or a mixer chunk, at once or later from
 * releaseDevice(). While a sound runs, a clock counts down the frames left: stopping it gives the
 * position to keep, and its end event reaches customEvent(), which ends the Play. Held bytes mean
 * that the device steps have not finished, so the methods test them before they touch clock or
 * mixer. The hold flag and the waiting list are shared by all players.
 */
#include "media/mediaplayer.h"

#include "platform/files.h"
#include "platform/winpath.h"
#include "media/audiodevice.h"
#include "media/audiolib.h"
#include "media/midifile.h"
#include "media/sequencer.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace brikx {

namespace {

constexpr const char* kNoDevice = "No MCI device open";

std::string inQuotes(const std::string& fileName) { return "'" + fileName + "'"; }

// A notice waiting in the event loop for its player.
class NoticeEvent : public QEvent {
public:
    explicit NoticeEvent(MediaPlayer::NotifyValue value) : QEvent(eventType()), m_value(value) {}
    MediaPlayer::NotifyValue value() const { return m_value; }
    // The type is registered on first use and then shared by all notices, so customEvent() can
    // recognise one before its static_cast.
    static QEvent::Type eventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

private:
    MediaPlayer::NotifyValue m_value;
};

// The extension comes with its dot and in lower case: "TUNE.MID" gives ".mid", a name without a
// dot gives an empty string. The folders are cut off first, so a dot in one of them does not
// count.
std::string lowerExtension(const std::string& fileName)
{
    const std::string name = winpath::namePart(fileName);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : winpath::lowerCase(std::string_view(name).substr(dot));
}

// Turns the file layer's errors into EMCIDeviceError, so a caller of open() has one exception type
// to catch for a file that is missing or unreadable.
std::vector<unsigned char> readMediaFile(const std::string& fileName, std::size_t limit)
{
    if (fileName.empty())
        throw EMCIDeviceError("No file name was given to open");
    try {
        return readWholeFile(fileName, limit);
    } catch (const EInOutError& e) {
        if (e.errorCode() == ioerr::kFileNotFound || e.errorCode() == ioerr::kInvalidFilename)
            throw EMCIDeviceError("The file " + inQuotes(fileName) + " was not found");
        throw EMCIDeviceError("The file " + inQuotes(fileName) + " cannot be read: " + e.message());
    }
}

bool isWave(const std::vector<unsigned char>& bytes)
{
    // The size test comes first because the comparisons read up to byte 11. Bytes 4 to 7 lie
    // between the two marks and are not looked at.
    return bytes.size() >= 12 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF")
        && std::equal(bytes.begin() + 8, bytes.begin() + 12, "WAVE");
}

// holdDevice() has been called and releaseDevice() not yet.
bool deviceHeld = false;

// The players whose device steps wait, in the order of their open().
std::vector<MediaPlayer*>& waiting()
{
    static std::vector<MediaPlayer*> players;
    return players;
}

}  // namespace

void MediaPlayer::holdDevice() { deviceHeld = true; }

void MediaPlayer::releaseDevice()
{
    // Cleared before the loop, so an open() called by a slot during these steps runs its own at
    // once instead of joining a list already taken.
    deviceHeld = false;
    // The list is moved out because close(), called below on failure, erases from waiting(); the
    // loop walks its own copy.
    const std::vector<MediaPlayer*> players = std::exchange(waiting(), {});
    for (std::size_t i = 0; i < players.size(); ++i) {
        try {
            players[i]->openDevice();
        } catch (...) {
            // Starts at the player that failed, not the one after it. With three waiting and the
            // second failing, the second and third are closed and the first stays open.
            for (std::size_t j = i; j < players.size(); ++j)
                players[j]->close();
            throw;
        }
    }
}

// The sound libraries load on the first device step, or earlier when the program asks
// (audio::preload): not when a player is made, as a program's first window makes its players
// and loading some forty libraries would hold it up (a library that loads holds up every other,
// the toolkit's plugins among them, and every new thread of the program).
MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent) {}

MediaPlayer::~MediaPlayer()
{
    // Cleared first so that close() posts no Aborted notice for a Play of a player that is going
    // away.
    m_playPending = false;
    close();
    m_clock.reset();
    // The device is given back last, after close() has freed the chunk and channel. It was
    // acquired once and kept over every close() in between.
    if (m_deviceAcquired)
        audio::release();
}

MediaPlayer::Device MediaPlayer::deviceFor() const
{
    // A type set by the program wins over the extension, so a wave file may then have any name;
    // open() still checks the content.
    switch (m_deviceType) {
    case DeviceType::Sequencer:
        return Device::Sequencer;
    case DeviceType::WaveAudio:
        return Device::WaveAudio;
    case DeviceType::AutoSelect:
        break;
    }
    const std::string ext = lowerExtension(m_fileName);
    if (ext == ".mid" || ext == ".midi")
        return Device::Sequencer;
    if (ext == ".wav")
        return Device::WaveAudio;
    throw EMCIDeviceError("No media device plays the file " + inQuotes(m_fileName));
}

void MediaPlayer::open()
{
    // Taken before close(), which would otherwise use up the flag and post a notice even if the
    // opening then failed.
    const bool notice = takeNotify();
    close();
    const Device device = deviceFor();
    auto bytes = std::make_shared<std::vector<unsigned char>>(
        readMediaFile(m_fileName, device == Device::Sequencer ? kMaxMidiFileSize : kMaxWaveFileSize));
    // The MIDI loader takes any bytes and "plays" them for no time at all, and a wave
    // loader might take another format: say plainly what the file is not.
    if (device == Device::Sequencer && !midifile::hasHeader(*bytes))
        throw EMCIDeviceError("The file " + inQuotes(m_fileName) + " is not a MIDI file");
    if (device == Device::WaveAudio && !isWave(*bytes))
        throw EMCIDeviceError("The file " + inQuotes(m_fileName) + " is not a wave file");
    std::uint64_t micros = 0;
    if (device == Device::Sequencer) {
        const auto end = midifile::endTime(*bytes);
        if (!end)
            throw EMCIDeviceError("The file " + inQuotes(m_fileName) + " is not a valid MIDI file");
        // Claimed after the file has passed its checks, so a rejected file leaves the music stream
        // to others.
        if (!audio::claimMusic(this))
            throw EMCIDeviceError("The MIDI sequencer is busy: another media player is using it");
        micros = *end;
    }
    m_device = device;
    m_music = device == Device::Sequencer;
    // Zero for a wave file, whose length openWave() takes from the decoded sound.
    m_lengthMicros = micros;
    m_heldBytes = std::move(bytes);
    m_lengthFrames = m_remainingFrames = 0;
    m_soundStarted = false;
    if (deviceHeld) {
        waiting().push_back(this);
    } else {
        try {
            openDevice();
        } catch (...) {
            // Undone by hand: the mode is still NotOpen here, so close() would return without
            // doing anything.
            if (m_music)
                audio::releaseMusic(this);
            m_music = false;
            m_device = Device::None;
            m_heldBytes.reset();
            throw;
        }
    }
    setMode(Mode::Stopped);
    if (notice)
        postNotice(NotifyValue::Successful);
}

void MediaPlayer::openDevice()
{
    if (!m_deviceAcquired) {
        audio::acquire();
        m_deviceAcquired = true;
        m_clock = std::make_unique<audio::Clock>(this);
    }
    if (m_device == Device::Sequencer)
        openSequencer(m_heldBytes);
    else
        openWave(*m_heldBytes);
    // Dropped only after loading, which reads the bytes, and before resumePlaying(), which returns
    // at once while they are held.
    m_heldBytes.reset();
    m_remainingFrames = m_lengthFrames;
    // A Play given meanwhile sounds now.
    if (m_mode == Mode::Playing)
        resumePlaying();
}

void MediaPlayer::openSequencer(std::shared_ptr<const std::vector<unsigned char>> bytes)
{
    // The game's tunes come each with a soundfont of its notes and its rendering, of the same
    // name beside it.
    const std::size_t folder = m_fileName.find_last_of("\\/");
    const std::size_t dot = m_fileName.find_last_of('.');
    // A dot counts only after the last separator. "C:\a.b\tune" has its dot at 4 and its last
    // separator at 6, so the whole name is kept; "C:\a.b\tune.mid" loses ".mid".
    const bool extension = dot != std::string::npos && (folder == std::string::npos || dot > folder);
    const std::string base = m_fileName.substr(0, extension ? dot : m_fileName.size());
    m_rendered = sequencer::load(std::move(bytes), base + ".sf2", base + ".flac");
    m_lengthFrames = audio::framesFor(m_lengthMicros);
}

void MediaPlayer::openWave(const std::vector<unsigned char>& bytes)
{
    // SDL reads from these bytes without copying them, so they must outlive the call. The final 1
    // makes the loader close the stream itself, also when it fails.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (!chunk)
        throw EMCIDeviceError("The file " + inQuotes(m_fileName) + " cannot be played: " + SDL_GetError());
    m_chunk = chunk;
    m_channel = audio::allocateChannel();
    // Counted from the loaded chunk, which is already in the device's format, not from the file's
    // size.
    m_lengthFrames = audio::framesInBytes(chunk->alen);
}

void MediaPlayer::close()
{
    // The flag is used up even when nothing is open, and then no notice follows.
    const bool notice = takeNotify();
    if (m_mode == Mode::NotOpen)
        return;
    cutShortPendingPlay();
    if (m_heldBytes) {
        std::erase(waiting(), this);
        m_heldBytes.reset();
    } else if (m_clock) {
        m_clock->stop();
    }
    // Also true for a player still waiting for its device, since open() claims the stream before
    // the device steps. The track is unloaded before another player can claim it.
    if (m_music) {
        m_rendered = false;
        sequencer::unload();
        audio::releaseMusic(this);
        m_music = false;
    }
    if (m_chunk) {
        audio::freeChannel(m_channel);
        Mix_FreeChunk(m_chunk);
        m_chunk = nullptr;
        m_channel = -1;
    }
    m_device = Device::None;
    m_lengthFrames = m_remainingFrames = 0;
    m_soundStarted = false;
    // Set last, so a slot on modeChanged() finds the player fully closed.
    setMode(Mode::NotOpen);
    if (notice)
        postNotice(NotifyValue::Successful);
}

void MediaPlayer::play()
{
    // Checked before the flag is taken: a Play that throws here leaves the request for the next
    // operation.
    requireOpen();
    takeNotify(true);
    if (m_mode == Mode::Playing) {
        // The sound goes on; this Play's notice replaces the one already waiting.
        m_playPending = true;
        return;
    }
    // At the end, halting clears m_soundStarted, so startSound() begins the sound anew instead of
    // resuming it.
    if (m_remainingFrames == 0) {
        haltSound();
        m_remainingFrames = m_lengthFrames;
    }
    // May throw, so it comes before the pending flag and the mode, which then stay as they were.
    resumePlaying();
    m_playPending = true;
    setMode(Mode::Playing);
}

void MediaPlayer::holdPlaying()
{
    if (!m_heldBytes) {
        // The clock's answer is stored before cutShortPendingPlay() looks at it: zero frames left
        // while the mode is still Playing means Successful, not Aborted. Callers therefore change
        // the mode afterwards.
        m_remainingFrames = m_clock->stop();
        pauseSound();
    }
    cutShortPendingPlay();
}

void MediaPlayer::resumePlaying()
{
    // Without its device yet, the sound starts when the device comes.
    if (m_heldBytes)
        return;
    startSound();
    // The number returned marks this run; customEvent() compares it with that of an end event. The
    // second argument is true just for a tune not played from its rendering.
    m_playGeneration = m_clock->start(m_remainingFrames, m_device == Device::Sequencer && !m_rendered);
}

void MediaPlayer::stop()
{
    requireOpen();
    const bool notice = takeNotify();
    // The cut-short Play posts its notice here, ahead of the one Stop may post below.
    if (m_mode == Mode::Playing)
        holdPlaying();
    // At the end, the synthesiser may still sound its last notes.
    if (m_remainingFrames == 0)
        haltSound();
    setMode(Mode::Stopped);
    if (notice)
        postNotice(NotifyValue::Successful);
}

void MediaPlayer::pause()
{
    requireOpen();
    const bool notice = takeNotify();
    if (m_mode == Mode::Playing) {
        holdPlaying();
        setMode(Mode::Paused);
    } else if (m_mode == Mode::Paused) {
        // Returns early below because a resume's notice belongs to the end of the sound, not to
        // this call.
        resumePlaying();
        // A resumed sound reports its end only when the resume asked for a notice.
        m_playPending = notice;
        setMode(Mode::Playing);
        return;
    }
    if (notice)
        postNotice(NotifyValue::Successful);
}

std::int64_t MediaPlayer::length() const
{
    if (m_mode == Mode::NotOpen)
        return 0;
    // framesFor(1000000) is the frames in one second: at 44100, a sound of 22050 frames gives 500
    // ms. The lower bound of 1 avoids a division by zero.
    return std::int64_t(m_lengthFrames * 1000 / std::max<std::uint64_t>(1, audio::framesFor(1000000)));
}

std::int64_t MediaPlayer::position() const
{
    if (m_mode == Mode::NotOpen)
        return 0;
    // While playing, m_remainingFrames still has its value from the last start, so the clock is
    // asked. A player waiting for its device may have no clock yet.
    const std::uint64_t remaining = m_mode == Mode::Playing && !m_heldBytes ? m_clock->remaining() : m_remainingFrames;
    // The minimum keeps the unsigned subtraction from wrapping. With 44100 frames in all and 11025
    // left, 33075 are done, which is 750 ms at 44100.
    const std::uint64_t done = m_lengthFrames - std::min(remaining, m_lengthFrames);
    return std::int64_t(done * 1000 / std::max<std::uint64_t>(1, audio::framesFor(1000000)));
}

void MediaPlayer::customEvent(QEvent* event)
{
    if (event->type() == NoticeEvent::eventType()) {
        m_notifyValue = static_cast<NoticeEvent*>(event)->value();
        emit notified(m_notifyValue);
    } else if (event->type() == audio::EndEvent::eventType()) {
        // An end event can still be queued when Stop, Pause or a new start overtakes it; such a
        // late one must not end the present sound.
        if (static_cast<audio::EndEvent*>(event)->generation() != m_playGeneration || m_mode != Mode::Playing)
            return;
        // Position and mode are settled before the signal, so a handler that calls play() starts
        // from the beginning.
        m_remainingFrames = 0;
        setMode(Mode::Stopped);
        if (m_playPending) {
            // Cleared before the signal, as a handler's play() sets it again and clearing it
            // afterwards would lose that Play's notice.
            m_playPending = false;
            m_notifyValue = NotifyValue::Successful;
            emit notified(m_notifyValue);
        }
    }
}

void MediaPlayer::requireOpen() const
{
    if (m_mode == Mode::NotOpen)
        throw EMCIDeviceError(kNoDevice);
}

bool MediaPlayer::takeNotify(bool always)
{
    const bool notice = m_notify || always;
    m_notify = false;
    return notice;
}

void MediaPlayer::postNotice(NotifyValue value)
{
    // Qt takes ownership of the event and delivers it to customEvent() later, so the operation
    // that asked has returned from here first.
    QCoreApplication::postEvent(this, new NoticeEvent(value));
}

void MediaPlayer::cutShortPendingPlay()
{
    if (!m_playPending)
        return;
    m_playPending = false;
    // A Play whose sound had just run out ended normally, though its end is not handled yet.
    postNotice(m_remainingFrames == 0 && m_mode == Mode::Playing ? NotifyValue::Successful : NotifyValue::Aborted);
}

void MediaPlayer::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    // Tests the old mode, so it must precede the assignment. A player waiting for its device can
    // be Playing without having acquired one.
    if (m_mode == Mode::Playing && m_deviceAcquired)
        audio::pauseWhenIdle();
    m_mode = mode;
    emit modeChanged(mode);
}

void MediaPlayer::startSound()
{
    if (m_device == Device::Sequencer) {
        sequencer::play();
        m_soundStarted = true;
        return;
    }
    // A wave paused in the mixer goes on from its place; playing the chunk again would start it
    // from the beginning.
    if (m_soundStarted) {
        Mix_Resume(m_channel);
        return;
    }
    if (Mix_PlayChannel(m_channel, m_chunk, 0) < 0)
        throw EMCIDeviceError("The file " + inQuotes(m_fileName) + " cannot be played: " + SDL_GetError());
    m_soundStarted = true;
}

void MediaPlayer::pauseSound()
{
    if (m_device == Device::Sequencer)
        sequencer::pause();
    else
        Mix_Pause(m_channel);
}

void MediaPlayer::haltSound()
{
    // Nothing to halt before the first start or while the device is held, when a wave has no
    // channel yet.
    if (!m_soundStarted)
        return;
    if (m_device == Device::Sequencer)
        sequencer::rewind();
    else
        Mix_HaltChannel(m_channel);
    m_soundStarted = false;
}

}  // namespace brikx
