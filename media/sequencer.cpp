#include "media/sequencer.h"

#include "platform/exception.h"
#include "platform/files.h"
#include "platform/sysinfo.h"
#include "platform/winpath.h"
#include "media/audiolib.h"
#include "media/midifile.h"
#include "media/soundfont.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace brikx::sequencer {

namespace {

// Where Debian's General MIDI soundfont package puts its file.
std::string systemSoundFont()
{
    for (const char* candidate : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"})
        if (fileExists(candidate))
            return candidate;
    return {};
}

// The soundfont SDL_SOUNDFONTS names (as SDL_mixer reads it), to play every track alone; empty
// when unset or missing.
std::string forcedSoundFont()
{
    if (const char* fonts = std::getenv("SDL_SOUNDFONTS")) {
        std::string first(fonts);
        first = first.substr(0, first.find_first_of(";:"));
        if (!first.empty() && fileExists(first))
            return first;
    }
    return {};
}

// A font's preset tables are some kilobytes to a few megabytes; more is no soundfont of ours.
constexpr std::uint32_t kMaxPresetTables = 16u << 20;

// The body of the pdta list of the SoundFont 2 file PATH, read alone: the sample data before
// it is most of a font. Throws EInOutError, or soundfont::FormatError for what is no font.
std::vector<unsigned char> presetTables(const std::string& path)
{
    File file = File::openRead(path);
    unsigned char head[12];
    file.readExact(head, sizeof head);
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "sfbk", 4) != 0)
        throw soundfont::FormatError("not a SoundFont 2 file");
    const std::int64_t end = std::min<std::int64_t>(file.size(), 8 + std::int64_t(soundfont::le32(head + 4)));
    for (std::int64_t at = 12; end - at >= 12;) {
        unsigned char chunk[12];
        file.seek(at);
        file.readExact(chunk, sizeof chunk);
        const std::uint32_t length = soundfont::le32(chunk + 4);
        if (std::memcmp(chunk, "LIST", 4) == 0 && std::memcmp(chunk + 8, "pdta", 4) == 0) {
            if (length < 4 || length - 4 > kMaxPresetTables || std::int64_t(length) > end - at - 8)
                throw soundfont::FormatError("the pdta list does not fit the file");
            std::vector<unsigned char> body(length - 4);
            file.readExact(body.data(), body.size());
            return body;
        }
        at += 8 + std::int64_t(length) + (length & 1);
    }
    throw soundfont::FormatError("no pdta list");
}

// Whether the soundfont FONT plays every one of NOTES as the full font it was cut from: a tune's
// own soundfont holds the presets the tune plays, each narrowed to the tune's notes, so a note
// some zone of its preset holds sounds just as in the full font. False for a font that cannot
// be read.
bool holdsEveryNote(const std::string& font, const std::set<midifile::Note>& notes)
{
    try {
        const soundfont::Coverage coverage(soundfont::readPresetData(presetTables(font)));
        return std::all_of(notes.begin(), notes.end(), [&](const midifile::Note& n) {
            return coverage.holds({n.bank, n.program}, n.key, n.velocity);
        });
    } catch (const EInOutError&) {
    } catch (const soundfont::FormatError&) {
    }
    return false;
}

// The voices the synthesiser sounds at most at once: a tune's own font needs no more than the
// game's tunes sound (82 at the most, the harp's long release in the Credits music), and the
// voices above those would cost their memory unused; any other font has the synthesiser's
// usual number, for tracks of any kind.
constexpr int kOwnFontVoices = 128;
constexpr int kVoices = 256;

// The font a track plays from.
struct Font {
    std::string path;  // a host path; empty when there is none
    bool own = false;  // a tune's own
    bool operator==(const Font&) const = default;
};

// SDL_SOUNDFONTS for every track when set; else the track's own, OWN, when it exists and
// holds every note of the track (BYTES); else the system's General MIDI soundfont.
Font fontFor(const std::string& own, const std::vector<unsigned char>* bytes)
{
    if (std::string forced = forcedSoundFont(); !forced.empty())
        return {forced};
    if (bytes && !own.empty() && fileExists(own) && holdsEveryNote(own, midifile::notesPlayed(*bytes)))
        return {winpath::toHost(own).string(), true};
    return {systemSoundFont()};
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
    std::atomic<bool> ready{false};  // synth is set and renders, its font not being changed
    std::vector<float> left, right;  // the audio thread's rendering buffers

    int frequency = 44100;  // the sound device's, which the synthesiser renders at
    std::shared_ptr<const std::vector<unsigned char>> track;
    fluid_player_t* player = nullptr;
    bool newTrack = false;    // the player must be made again from track
    bool wantPlaying = false;
    bool cutNotes = false;    // sounding notes end at once
    bool releaseNotes = false;
    std::bitset<kChannels> defaultPrograms;  // the track's channels that need the default instrument

    // The synthesiser holds one soundfont at a time: a tune's own holds only what the tune
    // plays, and the tables of any other font read beside it would cost their memory for as
    // long as the program runs.
    Font wantedFont;  // the track's
    Font loadedFont;  // the synthesiser's
    int fontId = -1;
    bool changingFont = false;  // on fontChanger's thread, while the stream is silent
    std::thread fontChanger;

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
        if (fontChanger.joinable())
            fontChanger.join();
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
        const Font requested = [&] {
            std::lock_guard lock(mutex);
            return wantedFont;
        }();
        Font font = requested.path.empty() ? fontFor({}, nullptr) : requested;
        fluid_settings_setint(s, "synth.polyphony", font.own ? kOwnFontVoices : kVoices);
        fluid_synth_t* made = new_fluid_synth(s);
        if (made)
            readFreshChannels(made);
        // No channel gets an instrument yet, so no sample is read until a track plays.
        const int id = made ? readFont(made, font) : FLUID_FAILED;
        if (made && id == FLUID_FAILED) {
            delete_fluid_synth(made);
            made = nullptr;
        }
        // Reading the soundfont's tables leaves freed blocks behind; give them back.
        malloc_trim(0);
        std::lock_guard lock(mutex);
        settings = s;
        synth = made;
        if (wantedFont == requested && !requested.path.empty())
            wantedFont = font;
        loadedFont = font;
        fontId = id;
        setUpEnded = true;
        if (synth && wantPlaying && wantedFont != loadedFont)
            changeFont();
        ready = synth && !changingFont;
        readyChanged.notify_all();
    }

    // Reads FONT into the synthesiser MADE and returns its id (FLUID_FAILED: none was read). A
    // tune's own font the synthesiser cannot read gives way to the system's, left in FONT.
    static int readFont(fluid_synth_t* made, Font& font)
    {
        if (!font.own && fluid_synth_get_polyphony(made) < kVoices)
            fluid_synth_set_polyphony(made, kVoices);
        const int id = font.path.empty() ? FLUID_FAILED : fluid_synth_sfload(made, font.path.c_str(), 0);
        if (id == FLUID_FAILED && font.own) {
            font = {systemSoundFont()};
            return readFont(made, font);
        }
        return id;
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

    // Puts the wanted font in the synthesiser in place of its own, on a thread of its own: the
    // audio thread must not wait for the reading, and renders silence meanwhile, and the
    // track's clock waits for it (isReady()). Called with the mutex.
    void changeFont()
    {
        if (changingFont)
            return;
        changingFont = true;
        ready = false;
        if (fontChanger.joinable())
            fontChanger.join();  // it has ended: it clears changingFont as its last step
        fontChanger = std::thread([this] {
            sysinfo::runInBackground();
            std::unique_lock lock(mutex);
            while (wantedFont != loadedFont) {
                const Font requested = wantedFont;
                Font font = requested;
                const int old = std::exchange(fontId, -1);
                lock.unlock();
                // The old font's instruments let go of first, so that it goes at once.
                fluid_synth_all_sounds_off(synth, -1);
                for (int ch = 0; ch < kChannels; ++ch)
                    fluid_synth_unset_program(synth, ch);
                if (old >= 0)
                    fluid_synth_sfunload(synth, old, 0);
                const int id = readFont(synth, font);
                malloc_trim(0);
                lock.lock();
                if (wantedFont == requested)
                    wantedFont = font;
                loadedFont = font;
                fontId = id == FLUID_FAILED ? -1 : id;
                newTrack = track != nullptr;  // its instruments are chosen afresh from the new font
            }
            changingFont = false;
            ready = true;
            readyChanged.notify_all();
        });
    }

    // Runs on the audio thread for every buffer of the music stream.
    void render(Uint8* stream, int length)
    {
        std::lock_guard lock(mutex);
        // The synthesiser is held by the reader of a soundfont for as long as it reads, and the
        // sound effects must not wait for it.
        if (!synth || changingFont) {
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
                // The instruments go, and with them their samples.
                for (int ch = 0; ch < kChannels; ++ch)
                    fluid_synth_unset_program(synth, ch);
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

// The track's rendering, played by the mixer's own music stream in the synthesiser's place.
// Touched on the program's thread alone; the mixer's calls lock out its audio thread.
struct Rendering {
    Mix_Music* music = nullptr;
    bool started = false;  // played since it was loaded or rewound
};

Rendering& rendering()
{
    static Rendering r;
    return r;
}

// Forgets the rendering, if any; with REHOOK the synthesiser has the music stream again.
void dropRendering(bool rehook)
{
    Rendering& r = rendering();
    if (!r.music)
        return;
    Mix_HaltMusic();
    Mix_FreeMusic(r.music);
    r.music = nullptr;
    r.started = false;
    if (rehook)
        Mix_HookMusic(&hook, nullptr);
}

// Opens the rendering at PATH when it is one of the track BYTES; false when there is none, it
// cannot be decoded or it was rendered from another tune.
bool openRendering(const std::string& path, const std::vector<unsigned char>& bytes)
{
    Rendering& r = rendering();
    // The decoder reads the file as the music plays, as the synthesiser reads its soundfont:
    // held whole, it would cost its megabytes for as long as the track is open (the Options
    // track is, music on or off).
    std::string host;
    try {
        if (!fileExists(path))
            return false;
        host = winpath::toHost(path).string();
    } catch (const EInOutError&) {
        return false;
    }
    SDL_RWops* file = SDL_RWFromFile(host.c_str(), "rb");
    Mix_Music* music = file ? Mix_LoadMUS_RW(file, 1) : nullptr;
    const char* tag = music ? Mix_GetMusicTitleTag(music) : nullptr;
    if (!tag || renderingTag(bytes) != tag) {
        if (music)
            Mix_FreeMusic(music);
        return false;
    }
    r.music = music;
    r.started = false;
    Mix_HookMusic(nullptr, nullptr);
    return true;
}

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
    e.readyChanged.wait(lock, [&] { return e.setUpEnded && !e.changingFont; });
    return e.synth != nullptr;
}

std::string soundFont()
{
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    return e.synth && !e.changingFont && e.fontId >= 0 ? e.loadedFont.path : std::string();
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

void detach()
{
    dropRendering(false);
    Mix_HookMusic(nullptr, nullptr);
    // The set-up's first step, FluidSynth's settings, lists SDL's sound devices: it must have
    // ended before the device closes and SDL frees that list.
    Engine& e = engine();
    if (e.setUp.joinable())
        e.setUp.join();
}

bool load(std::shared_ptr<const std::vector<unsigned char>> bytes, const std::string& ownSoundFont,
          const std::string& renderingPath)
{
    Engine& e = engine();
    dropRendering(true);
    if (bytes && !renderingPath.empty() && forcedSoundFont().empty() && openRendering(renderingPath, *bytes)) {
        // The synthesiser lets its track go, and is not set up for this one.
        std::lock_guard lock(e.mutex);
        e.track = nullptr;
        e.newTrack = true;
        e.wantPlaying = false;
        e.cutNotes = true;
        return true;
    }
    const auto channels = bytes ? midifile::channelsOnDefaultProgram(*bytes) : std::bitset<kChannels>();
    // Looked for here, on the program's thread: the font's thread may run after the program's
    // folders have changed (a test's own prefix gone).
    std::optional<Font> font;
    if (bytes)
        font = fontFor(ownSoundFont, bytes.get());
    std::lock_guard lock(e.mutex);
    e.defaultPrograms = channels;
    if (font)
        e.wantedFont = *font;
    e.track = std::move(bytes);
    e.newTrack = true;
    e.wantPlaying = false;
    e.cutNotes = true;
    return false;
}

void unload() { load(nullptr, {}); }

void play()
{
    if (Rendering& r = rendering(); r.music) {
        if (r.started) {
            Mix_ResumeMusic();
        } else {
            Mix_PlayMusic(r.music, 1);
            r.started = true;
        }
        return;
    }
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.wantPlaying = true;
    // The soundfont is read when music is first asked for: a program whose music is off
    // never spends the time or the memory. So is another track's.
    if (!e.started && e.attached) {
        if (e.held)
            e.asked = true;
        else
            startSetUp(e);
    } else if (e.synth && e.wantedFont != e.loadedFont) {
        e.changeFont();
    }
}

void pause()
{
    if (rendering().music) {
        Mix_PauseMusic();
        return;
    }
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.wantPlaying = false;
    e.releaseNotes = true;
}

void rewind()
{
    if (Rendering& r = rendering(); r.music) {
        Mix_HaltMusic();
        r.started = false;
        return;
    }
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.wantPlaying = false;
    e.newTrack = true;
    e.cutNotes = true;
}

std::string renderingTag(const std::vector<unsigned char>& bytes)
{
    // FNV-1a, 64 bits: it tells one of the game's tunes from another, or from a player's file.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char b : bytes)
        hash = (hash ^ b) * 0x100000001b3ull;
    char text[48];
    std::snprintf(text, sizeof text, "MIDI fnv1a64 %016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::vector<std::int16_t> renderOffline(std::shared_ptr<const std::vector<unsigned char>> bytes,
                                        const std::string& ownSoundFont, int frequency, std::uint64_t frames)
{
    if (!audiolib::available())
        return {};
    Engine& e = engine();
    {
        std::lock_guard lock(e.mutex);
        e.frequency = frequency;
        e.attached = true;
    }
    load(std::move(bytes), ownSoundFont);
    play();
    if (!waitUntilReady())
        return {};
    // In the buffers the sound device asks for, though the sound does not depend on them: the
    // synthesiser and its player step in blocks of their own.
    constexpr std::uint64_t kBufferFrames = 1024;
    std::vector<std::int16_t> out(frames * 2);
    for (std::uint64_t at = 0; at < frames; at += kBufferFrames) {
        const std::uint64_t count = std::min(kBufferFrames, frames - at);
        e.render(reinterpret_cast<Uint8*>(out.data() + 2 * at), int(count * 4));
    }
    return out;
}

}  // namespace brikx::sequencer
