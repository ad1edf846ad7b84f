#include "media/sequencer.h"

#include "platform/files.h"
#include "media/audiolib.h"
#include "media/midifile.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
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

constexpr int kChannels = 16;
constexpr int kControllers = 120;  // 120 and up are channel mode messages
constexpr int kBankSelect = 0;
constexpr int kBankSelectFine = 32;
constexpr int kResetControllers = 121;

// Controllers a reset must not send: the bank goes through its own call, and data entry or
// parameter numbers would act on whatever parameter happens to be chosen.
bool restorable(int cc)
{
    return cc != kBankSelect && cc != kBankSelectFine && cc != 6 && cc != 38 && (cc < 96 || cc > 101);
}

// What the audio thread renders and the program's thread asks for, under one mutex. The
// fluid player is made on the audio thread, where it is driven.
struct Engine {
    std::mutex mutex;
    std::condition_variable readyChanged;
    bool attached = false;  // to a sound device, whose rate is frequency
    bool started = false;
    bool held = false;      // holdSetUp(true): music asked for waits for the release
    bool asked = false;     // music was asked for while held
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
    std::bitset<kChannels> defaultPrograms;  // the track's channels that need the default instrument

    // Every channel as a new synthesiser has it, read at set-up: a track starts from this.
    struct Channel {
        std::array<int, kControllers> controllers{};
        int bank = 0;
        int bendRange = 2;
    };
    std::array<Channel, kChannels> fresh;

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
        // The player's own reset between tracks gives every channel an instrument, which
        // loads the piano and the drum kit whether a track plays them or not; startTrack()
        // resets the channels instead and selects only what the track needs.
        fluid_settings_setint(s, "player.reset-synth", 0);
        fluid_synth_t* made = new_fluid_synth(s);
        if (made)
            readFreshChannels(made);
        const std::string font = soundFontPath();
        // No channel gets an instrument yet, so no sample is read until a track plays.
        if (made && (font.empty() || fluid_synth_sfload(made, font.c_str(), 0) == FLUID_FAILED)) {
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

    void readFreshChannels(fluid_synth_t* made)
    {
        for (int ch = 0; ch < kChannels; ++ch) {
            Channel& c = fresh[std::size_t(ch)];
            for (int cc = 0; cc < kControllers; ++cc)
                fluid_synth_get_cc(made, ch, cc, &c.controllers[std::size_t(cc)]);
            int font = 0, program = 0;
            fluid_synth_get_program(made, ch, &font, &c.bank, &program);
            fluid_synth_get_pitch_wheel_sens(made, ch, &c.bendRange);
        }
    }

    // What a full reset does, except that only the channels which play before choosing an
    // instrument get the default one; the others are left without, so the instruments of an
    // earlier track are let go and their samples freed.
    void startTrack()
    {
        for (int ch = 0; ch < kChannels; ++ch) {
            const Channel& c = fresh[std::size_t(ch)];
            fluid_synth_cc(synth, ch, kResetControllers, 0);
            for (int cc = 0; cc < kControllers; ++cc) {
                int value = 0;
                if (restorable(cc) && fluid_synth_get_cc(synth, ch, cc, &value) == FLUID_OK
                    && value != c.controllers[std::size_t(cc)])
                    fluid_synth_cc(synth, ch, cc, c.controllers[std::size_t(cc)]);
            }
            fluid_synth_pitch_wheel_sens(synth, ch, c.bendRange);
            fluid_synth_bank_select(synth, ch, c.bank);
        }
        // Needed instruments first: one that stays in use is then never unloaded on the way.
        for (int ch = 0; ch < kChannels; ++ch)
            if (defaultPrograms[std::size_t(ch)])
                fluid_synth_program_change(synth, ch, 0);
        for (int ch = 0; ch < kChannels; ++ch)
            if (!defaultPrograms[std::size_t(ch)])
                fluid_synth_unset_program(synth, ch);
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
            // A track's instruments are read when it is to play: one that is only opened
            // (the Options track while music is off) costs nothing.
            if (!track) {
                newTrack = false;
            } else if (wantPlaying) {
                startTrack();
                player = new_fluid_player(synth);
                fluid_player_add_mem(player, track->data(), track->size());
                newTrack = false;
            }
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

// Called with the engine's mutex held.
void startSetUp(Engine& e)
{
    e.started = true;
    e.setUp = std::thread([&e] { e.build(); });
}

}  // namespace

bool isReady() { return engine().ready; }

void holdSetUp(bool hold)
{
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.held = hold;
    if (!hold && e.asked && !e.started)
        startSetUp(e);
}

void prepare(int frequency)
{
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    if (e.started)
        return;
    e.frequency = frequency;
    startSetUp(e);
}

bool waitUntilReady()
{
    Engine& e = engine();
    std::unique_lock lock(e.mutex);
    if (!e.started) {
        if (!e.attached)
            return false;
        startSetUp(e);
    }
    e.readyChanged.wait(lock, [&] { return e.setUpEnded; });
    return e.synth != nullptr;
}

void attach(int frequency)
{
    Engine& e = engine();
    {
        std::lock_guard lock(e.mutex);
        if (!e.started)
            e.frequency = frequency;
        e.attached = true;
    }
    Mix_HookMusic(&hook, nullptr);
}

void detach() { Mix_HookMusic(nullptr, nullptr); }

void load(std::shared_ptr<const std::vector<unsigned char>> bytes)
{
    Engine& e = engine();
    const auto channels = bytes ? midifile::channelsOnDefaultProgram(*bytes) : std::bitset<kChannels>();
    std::lock_guard lock(e.mutex);
    e.defaultPrograms = channels;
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
    // The soundfont is read when music is first asked for: a program whose music is off
    // never spends the time or the memory.
    if (!e.started && e.attached) {
        if (e.held)
            e.asked = true;
        else
            startSetUp(e);
    }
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
