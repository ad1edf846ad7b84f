#include "toolkit/sequencer.h"

#include "platform/files.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace brikx::sequencer {

namespace {

// Where Debian's General MIDI soundfont package puts its file; SDL_SOUNDFONTS (as SDL_mixer
// reads it) names another.
std::string soundFontPath()
{
    if (const char* fonts = std::getenv("SDL_SOUNDFONTS")) {
        std::string first(fonts);
        first = first.substr(0, first.find_first_of(";:"));
        if (!first.empty() && fileExists(first))
            return first;
    }
    for (const char* candidate : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"})
        if (fileExists(candidate))
            return candidate;
    return {};
}

// What the audio thread renders and the program's thread asks for, under one mutex. The
// fluid player is made on the audio thread, where it is driven.
struct Engine {
    std::mutex mutex;
    std::condition_variable readyChanged;
    bool started = false;
    bool setUpEnded = false;
    std::thread setUp;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;  // set once, by the set-up thread
    std::atomic<bool> ready{false};  // synth is set and renders
    std::vector<float> left, right;  // the audio thread's rendering buffers

    int frequency = 44100;  // the sound device's, which the synthesiser renders at
    std::shared_ptr<const std::vector<unsigned char>> track;
    fluid_player_t* player = nullptr;
    bool newTrack = false;    // the player must be made again from track
    bool wantPlaying = false;
    bool cutNotes = false;    // sounding notes end at once
    bool releaseNotes = false;

    ~Engine()
    {
        if (setUp.joinable())
            setUp.join();
        if (player)
            delete_fluid_player(player);
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }

    void build()
    {
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_settings_t* s = new_fluid_settings();
        fluid_settings_setnum(s, "synth.sample-rate", frequency);
        fluid_settings_setint(s, "synth.dynamic-sample-loading", 1);
        fluid_settings_setnum(s, "synth.gain", 0.6);
        fluid_synth_t* made = new_fluid_synth(s);
        const std::string font = soundFontPath();
        if (made && (font.empty() || fluid_synth_sfload(made, font.c_str(), 1) == FLUID_FAILED)) {
            delete_fluid_synth(made);
            made = nullptr;
        }
        // Reading the soundfont's tables leaves freed blocks behind; give them back.
        malloc_trim(0);
        std::lock_guard lock(mutex);
        settings = s;
        synth = made;
        ready = made != nullptr;
        setUpEnded = true;
        readyChanged.notify_all();
    }

    // Runs on the audio thread for every buffer of the music stream.
    void render(Uint8* stream, int length)
    {
        std::lock_guard lock(mutex);
        if (!synth) {
            std::memset(stream, 0, std::size_t(length));
            return;
        }
        if (cutNotes || releaseNotes) {
            if (cutNotes)
                fluid_synth_all_sounds_off(synth, -1);
            else
                fluid_synth_all_notes_off(synth, -1);
            cutNotes = releaseNotes = false;
        }
        if (newTrack) {
            if (player)
                delete_fluid_player(player);
            player = nullptr;
            if (track) {
                player = new_fluid_player(synth);
                fluid_player_add_mem(player, track->data(), track->size());
            }
            newTrack = false;
        }
        if (player) {
            const int status = fluid_player_get_status(player);
            if (wantPlaying && status != FLUID_PLAYER_PLAYING)
                fluid_player_play(player);
            else if (!wantPlaying && status == FLUID_PLAYER_PLAYING)
                fluid_player_stop(player);
        }
        // Without a track, or stopped with every voice ended, the stream is silence itself:
        // rendering it would cost the audio thread its time for a fading effects' tail.
        if (!track || (!wantPlaying && fluid_synth_get_active_voice_count(synth) == 0)) {
            std::memset(stream, 0, std::size_t(length));
            return;
        }
        // Rendered as floats and converted here: the synthesiser's own 16-bit output adds
        // dither noise, which would sound under every wave on the other channels.
        const std::size_t frames = std::size_t(length) / 4;  // 16-bit stereo
        left.resize(frames);
        right.resize(frames);
        fluid_synth_write_float(synth, int(frames), left.data(), 0, 1, right.data(), 0, 1);
        auto* samples = reinterpret_cast<std::int16_t*>(stream);
        const auto convert = [](float v) {
            return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        };
        for (std::size_t i = 0; i < frames; ++i) {
            samples[2 * i] = convert(left[i]);
            samples[2 * i + 1] = convert(right[i]);
        }
    }
};

Engine& engine()
{
    static Engine e;
    return e;
}

void hook(void*, Uint8* stream, int length) { engine().render(stream, length); }

}  // namespace

bool isReady() { return engine().ready; }

void prepare(int frequency)
{
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    if (e.started)
        return;
    e.started = true;
    e.frequency = frequency;
    e.setUp = std::thread([&e] { e.build(); });
}

bool waitUntilReady()
{
    Engine& e = engine();
    std::unique_lock lock(e.mutex);
    if (!e.started)
        return false;
    e.readyChanged.wait(lock, [&] { return e.setUpEnded; });
    return e.synth != nullptr;
}

void attach(int frequency)
{
    prepare(frequency);
    Mix_HookMusic(&hook, nullptr);
}

void detach() { Mix_HookMusic(nullptr, nullptr); }

void load(std::shared_ptr<const std::vector<unsigned char>> bytes)
{
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.track = std::move(bytes);
    e.newTrack = true;
    e.wantPlaying = false;
    e.cutNotes = true;
}

void unload() { load(nullptr); }

void play()
{
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.wantPlaying = true;
}

void pause()
{
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.wantPlaying = false;
    e.releaseNotes = true;
}

void rewind()
{
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.wantPlaying = false;
    e.newTrack = true;
    e.cutNotes = true;
}

}  // namespace brikx::sequencer
