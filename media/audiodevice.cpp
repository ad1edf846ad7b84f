#include "media/audiodevice.h"

#include "platform/sysinfo.h"
#include "media/audiolib.h"
#include "media/mediaplayer.h"
#include "media/sequencer.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace brikx::audio {

namespace {

constexpr int kFrequency = 44100;
constexpr Uint16 kFormat = AUDIO_S16SYS;
constexpr int kChannels = 2;
// About 23 ms a buffer: small enough that an end is seen within a frame of the game.
constexpr int kBufferFrames = 1024;

}  // namespace

// Everything the device shares between the program's thread and the audio thread. Only
// the clocks and the frame count are touched by the audio thread, under the mutex.
struct DeviceState {
    int users = 0;
    int frequency = kFrequency;
    int frameBytes = 4;
    std::vector<bool> channelsUsed;
    const void* musicOwner = nullptr;

    SDL_AudioDeviceID device = 0;  // the mixer's device, paused while nothing sounds
    bool paused = false;
    QTimer idleTimer;

    std::mutex mutex;
    std::uint64_t mixedFrames = 0;
    std::vector<Clock*> clocks;

    bool anyClockRunning()
    {
        std::lock_guard lock(mutex);
        return std::any_of(clocks.begin(), clocks.end(), [](const Clock* c) { return c->m_running; });
    }

    // Runs on the audio thread after each buffer is mixed.
    static void postMix(void* self, Uint8*, int length)
    {
        auto* state = static_cast<DeviceState*>(self);
        std::lock_guard lock(state->mutex);
        state->mixedFrames += std::uint64_t(length) / state->frameBytes;
        const bool sequencerReady = sequencer::isReady();
        for (Clock* clock : state->clocks) {
            if (clock->m_held) {
                if (!sequencerReady)
                    continue;
                clock->m_held = false;
                clock->m_endFrame += state->mixedFrames;
            }
            if (clock->m_running && clock->m_endFrame <= state->mixedFrames) {
                clock->m_running = false;
                // The receiver is alive: its clock leaves the list, under this mutex, before
                // it is destroyed.
                QCoreApplication::postEvent(clock->m_receiver, new EndEvent(clock->m_generation));
            }
        }
    }
};

namespace {

DeviceState& state()
{
    static DeviceState s;
    return s;
}

// A paused device still has SDL's audio thread wake for every buffer to write silence. Holding
// the device's lock as well puts that thread to sleep until the next sound wakes the device.
void rest(DeviceState& s)
{
    SDL_PauseAudioDevice(s.device, 1);
    SDL_LockAudioDevice(s.device);
    s.paused = true;
}

void wake(DeviceState& s)
{
    SDL_UnlockAudioDevice(s.device);
    SDL_PauseAudioDevice(s.device, 0);
    s.paused = false;
}

bool openMixer()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(kFrequency, kFormat, kChannels, kBufferFrames) == 0)
        return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

}  // namespace

void preload()
{
    audiolib::preload();
}

bool preloaded() { return audiolib::loaded(); }

namespace {

std::string& refusal()
{
    static std::string reason;
    return reason;
}

}  // namespace

void refuseForTests(const std::string& reason) { refusal() = reason; }

void acquire()
{
    DeviceState& s = state();
    if (s.users > 0) {
        ++s.users;
        return;
    }
    if (!refusal().empty())
        throw EMCIDeviceError("The sound device cannot be opened: " + refusal());
    if (!audiolib::available())
        throw EMCIDeviceError("The sound device cannot be opened: " + audiolib::error());
    // SDL would otherwise take SIGINT and SIGTERM from the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // With nowhere to send sound SDL's own drivers can only fail, and a failed ALSA takes a
    // tenth of a second to wind down (its device watch sleeps out its turn): unless the user
    // named a driver, go to the silent one at once.
    const bool worthTrying = std::getenv("SDL_AUDIODRIVER") || sysinfo::hasSoundOutput();
    if (!worthTrying || !openMixer()) {
        // No sound card: the silent driver paces the mixing at the same speed, so the
        // players' timing and notices stay the same.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!openMixer())
            throw EMCIDeviceError(std::string("The sound device cannot be opened: ") + SDL_GetError());
    }
    int frequency = kFrequency, channels = kChannels;
    Uint16 format = kFormat;
    Mix_QuerySpec(&frequency, &format, &channels);
    s.frequency = frequency;
    s.frameBytes = int(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    s.mixedFrames = 0;
    s.channelsUsed.clear();
    Mix_AllocateChannels(0);
    Mix_SetPostMix(&DeviceState::postMix, &s);
    sequencer::attach(frequency);
    // SDL_mixer keeps its device's number to itself; the program opens no other device.
    s.device = 0;
    for (SDL_AudioDeviceID id = 1; id < 16 && !s.device; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING)
            s.device = id;
    s.paused = false;
    s.idleTimer.setSingleShot(true);
    // A sound's end and the synthesiser's fading notes get this long before the device rests.
    s.idleTimer.setInterval(3000);
    QObject::connect(&s.idleTimer, &QTimer::timeout, [&s] {
        if (s.users > 0 && s.device && !s.paused && !s.anyClockRunning())
            rest(s);
    });
    s.users = 1;
    pauseWhenIdle();
}

void release()
{
    DeviceState& s = state();
    if (s.users == 0 || --s.users > 0)
        return;
    s.idleTimer.stop();
    // Closing waits for the audio thread, which must not be left waiting for the lock.
    if (s.device && s.paused)
        wake(s);
    sequencer::detach();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

std::uint64_t framesFor(std::uint64_t micros)
{
    return micros * std::uint64_t(state().frequency) / 1000000;
}

std::uint64_t framesInBytes(std::uint64_t bytes)
{
    return bytes / std::uint64_t(state().frameBytes);
}

const char* driverName()
{
    if (state().users == 0)
        return "";
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

int allocateChannel()
{
    std::vector<bool>& used = state().channelsUsed;
    auto it = std::find(used.begin(), used.end(), false);
    const int channel = int(it - used.begin());
    if (it == used.end()) {
        used.push_back(true);
        Mix_AllocateChannels(int(used.size()));
    } else {
        *it = true;
    }
    return channel;
}

void freeChannel(int channel)
{
    std::vector<bool>& used = state().channelsUsed;
    if (channel < 0 || channel >= int(used.size()))
        return;
    Mix_HaltChannel(channel);
    used[channel] = false;
}

bool claimMusic(const void* owner)
{
    DeviceState& s = state();
    if (s.musicOwner && s.musicOwner != owner)
        return false;
    s.musicOwner = owner;
    return true;
}

void releaseMusic(const void* owner)
{
    DeviceState& s = state();
    if (s.musicOwner == owner)
        s.musicOwner = nullptr;
}

QEvent::Type EndEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

Clock::Clock(QObject* receiver) : m_receiver(receiver)
{
    DeviceState& s = state();
    std::lock_guard lock(s.mutex);
    s.clocks.push_back(this);
}

Clock::~Clock()
{
    DeviceState& s = state();
    std::lock_guard lock(s.mutex);
    std::erase(s.clocks, this);
}

void pauseWhenIdle()
{
    DeviceState& s = state();
    if (s.users > 0 && s.device)
        s.idleTimer.start();
}

int Clock::start(std::uint64_t frames, bool forSequencer)
{
    DeviceState& s = state();
    if (s.paused)
        wake(s);
    std::lock_guard lock(s.mutex);
    m_running = true;
    m_held = forSequencer && !sequencer::isReady();
    m_endFrame = m_held ? frames : s.mixedFrames + frames;
    return ++m_generation;
}

std::uint64_t Clock::stop()
{
    DeviceState& s = state();
    std::lock_guard lock(s.mutex);
    ++m_generation;
    if (!m_running)
        return 0;
    m_running = false;
    if (m_held) {
        m_held = false;
        return m_endFrame;
    }
    return m_endFrame > s.mixedFrames ? m_endFrame - s.mixedFrames : 0;
}

std::uint64_t Clock::remaining() const
{
    DeviceState& s = state();
    std::lock_guard lock(s.mutex);
    if (m_running && m_held)
        return m_endFrame;
    return m_running && m_endFrame > s.mixedFrames ? m_endFrame - s.mixedFrames : 0;
}

}  // namespace brikx::audio
