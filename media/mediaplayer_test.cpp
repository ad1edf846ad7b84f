#include "media/mediaplayer.h"
#include "media/eventloop_testsupport.h"

#include "platform/prefix.h"
#include "platform/testprefix.h"
#include "media/audiodevice.h"
#include "media/mediafixtures.h"
#include "media/midifile.h"
#include "media/sequencer.h"
#include "media/soundfontfixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <optional>

namespace fs = std::filesystem;
using namespace brikx;
using Notice = MediaPlayer::NotifyValue;
using namespace brikx::test;

using brikx::test::ensureApp;
using brikx::test::pumpEvents;
using brikx::test::spinUntil;

namespace {

// Runs the event loop until DONE holds or MS milliseconds have passed; DONE is checked
// after every notice of PLAYER.
bool runUntil(MediaPlayer& player, const std::function<bool()>& done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QObject::connect(&player, &MediaPlayer::notified, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

class MediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        prefix::ensure();
        fs::create_directories(m_prefix.hostC("Brikx/midi"));
        fs::create_directories(m_prefix.hostC("Brikx/waves"));
    }
    // Writes BYTES as the Windows file C:\Brikx\NAME.
    std::string put(const std::string& name, const Bytes& bytes)
    {
        std::ofstream(m_prefix.hostC("Brikx/" + name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::string windows = "C:\\Brikx\\" + name;
        std::replace(windows.begin(), windows.end(), '/', '\\');
        return windows;
    }
    // Sends the device's output to a file, as a sound card would play it.
    fs::path captureToDisk()
    {
        const fs::path file = m_prefix.root() / "capture.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        return file;
    }

    test::TempPrefix m_prefix;
};

}  // namespace

TEST(MidiFileTiming, EndTimeFollowsTempoMapAndLastEndOfTrack)
{
    Track running;  // running status and a system-exclusive message on the way
    running.ev(0, {0x90, 60, 100}).ev(480, {60, 0}).ev(0, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}).end(480);
    const struct {
        const char* what;
        Bytes file;
        std::uint64_t micros;
    } cases[] = {
        {"default tempo, 960 ticks at 480 a beat", smf(480, {Track().end(960).bytes}), 1000000},
        {"tempo halved after one beat", smf(480, {Track().tempo(480, 1000000).end(480).bytes}), 1500000},
        {"tempo of track 1 times track 2, the longer", smf(96, {Track().tempo(0, 250000).end(96).bytes, Track().end(384).bytes}), 1000000},
        {"SMPTE 25 frames of 40 ticks", smf(std::uint16_t(0xE700 | 40), {Track().end(1000).bytes}), 1000000},
        {"running status and sysex", smf(480, {running.bytes}), 1000000},
        {"no end-of-track: the last event", smf(480, {Track().ev(960, {0x90, 60, 0}).bytes}), 1000000},
        {"cut inside an event: the one before", smf(480, {Track().ev(480, {0xC0, 1}).ev(480, {0x90, 60}).bytes}), 500000},
    };
    for (const auto& c : cases) {
        const auto micros = midifile::endTime(c.file);
        ASSERT_TRUE(micros.has_value()) << c.what;
        EXPECT_EQ(*micros, c.micros) << c.what;
    }
    EXPECT_FALSE(midifile::endTime(wave(ramp(10))));
    EXPECT_FALSE(midifile::endTime(smf(0, {Track().end(960).bytes}))) << "zero division";
    Bytes longHeader = smf(480, {Track().end(960).bytes});
    longHeader[7] = 0x40;  // a header chunk said to reach past the file's end
    EXPECT_EQ(midifile::endTime(longHeader), 0u);
}

TEST(MidiFileTiming, ReadsEveryShortenedFileWithinItsBytes)
{
    const Bytes full = oneSecondTune();
    for (std::size_t n = 0; n <= full.size(); ++n) {
        const Bytes cut(full.begin(), full.begin() + std::ptrdiff_t(n));
        const auto micros = midifile::endTime(cut);
        if (micros) {
            EXPECT_LE(*micros, 1000000u) << "cut at " << n;
        }
    }
}

TEST(MidiFileInstruments, ChannelsThatPlayBeforeTheirProgramIsChosen)
{
    Track drums;  // channel 10 with running status: its notes need the default kit
    drums.ev(0, {0x99, 36, 100}).ev(120, {38, 100}).end(0);
    Track late;  // channel 2 chooses a program only after its first note
    late.ev(0, {0x91, 60, 100}).ev(10, {0xC1, 40}).end(0);
    Track silentOn;  // a note-on of velocity 0 is a note-off: no instrument needed yet
    silentOn.ev(0, {0x92, 60, 0}).ev(10, {0xC2, 5}).ev(0, {0x92, 60, 90}).end(0);
    const struct {
        const char* what;
        Bytes file;
        unsigned long channels;
    } cases[] = {
        {"program first, then the note", smf(480, {Track().ev(0, {0xC0, 24}).ev(0, {0x90, 60, 100}).end(0).bytes}), 0},
        {"note with no program at all", smf(480, {Track().ev(0, {0x93, 60, 100}).end(0).bytes}), 1u << 3},
        {"drums by running status", smf(480, {drums.bytes}), 1u << 9},
        {"program after the first note", smf(480, {late.bytes}), 1u << 1},
        {"velocity 0 is no note", smf(480, {silentOn.bytes}), 0},
        {"program in track 1 at the tick of a note in track 2",
         smf(480, {Track().ev(30, {0xC4, 1}).end(0).bytes, Track().ev(30, {0x94, 60, 100}).end(0).bytes}), 0},
        {"program in track 2 after a note in track 1",
         smf(480, {Track().ev(10, {0x95, 60, 100}).end(0).bytes, Track().ev(20, {0xC5, 1}).end(0).bytes}), 1u << 5},
        {"a note cut off at the end of the file", smf(480, {Track().ev(0, {0x96, 60}).bytes}), 0},
        {"not a MIDI file", wave(ramp(10)), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(midifile::channelsOnDefaultProgram(c.file).to_ulong(), c.channels) << c.what;
}

TEST(MidiFileInstruments, InstrumentsPlayedByBankAndProgram)
{
    using Set = std::set<std::pair<int, int>>;
    Track band;  // piano by default on channel 1, then strings; a bank chosen on channel 3
    band.ev(0, {0x90, 60, 100}).ev(10, {0xC0, 48}).ev(0, {0xB2, 0, 8}).ev(0, {0xC2, 4}).ev(0, {0x92, 64, 90})
        .ev(0, {0xC3, 30}).end(0);  // channel 4 chooses but never plays
    Track drums;
    drums.ev(0, {0x99, 36, 100}).ev(5, {0xC9, 25}).ev(0, {0x99, 38, 100}).end(0);  // a kit chosen after a note
    const struct {
        const char* what;
        Bytes file;
        Set played;
    } cases[] = {
        {"default and chosen programs, a bank, a silent channel", smf(480, {band.bytes}), Set{{0, 0}, {0, 48}, {8, 4}}},
        {"drum kits on bank 128", smf(480, {drums.bytes}), Set{{128, 0}, {128, 25}}},
        {"not a MIDI file", wave(ramp(10)), Set{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(midifile::instrumentsPlayed(c.file), c.played) << c.what;
}

TEST(MidiFileInstruments, NotesPlayedWithTheInstrumentTheirChannelPlays)
{
    using Notes = std::set<midifile::Note>;
    Track band;  // piano by default on channel 1, then strings; a bank chosen on channel 3
    band.ev(0, {0x90, 60, 100}).ev(10, {0xC0, 48}).ev(0, {0x90, 62, 0}).ev(0, {64, 80})  // a silent note-on, running status
        .ev(0, {0xB2, 0, 8}).ev(0, {0xC2, 4}).ev(0, {0x92, 64, 90}).end(0);
    Track late, early;  // a note on channel 2 at the tick another track changes its program
    late.ev(99, {0x91, 50, 70}).ev(1, {0x91, 52, 70}).end(0);
    early.ev(100, {0xC1, 33}).end(0);
    Track drums;
    drums.ev(0, {0x99, 36, 100}).ev(5, {0xB9, 0, 3}).ev(0, {0xC9, 25}).ev(0, {0x99, 38, 100}).end(0);
    const struct {
        const char* what;
        Bytes file;
        Notes notes;
    } cases[] = {
        {"default and chosen programs, a bank", smf(480, {band.bytes}), Notes{{0, 0, 60, 100}, {0, 48, 64, 80}, {8, 4, 64, 90}}},
        {"a program change at a note's tick comes first", smf(480, {late.bytes, early.bytes}),
         Notes{{0, 0, 50, 70}, {0, 33, 52, 70}}},
        {"drum kits on bank 128, whatever bank is selected", smf(480, {drums.bytes}), Notes{{128, 0, 36, 100}, {128, 25, 38, 100}}},
        {"not a MIDI file", wave(ramp(10)), Notes{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(midifile::notesPlayed(c.file), c.notes) << c.what;
}

TEST_F(MediaPlayerTest, ReportsClearErrors)
{
    const std::string tune = put("midi/tune.mid", oneSecondTune());
    const std::string ding = put("waves/ding.wav", wave(ramp(100)));
    const std::string waveAsMidi = put("midi/fake.mid", wave(ramp(100)));
    const std::string midiAsWave = put("waves/fake.wav", oneSecondTune());
    const std::string text = put("readme.txt", {'h', 'i'});
    // A FIFO named as the track (with a writer of the test's own, so that a player that took it
    // would meet an empty file rather than wait for ever), and a track one byte over the limit
    // that would otherwise play, sparse after its header.
    const fs::path fifo = m_prefix.hostC("Brikx/midi/fifo.mid");
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    const std::string huge = put("midi/huge.mid", oneSecondTune());
    fs::resize_file(m_prefix.hostC("Brikx/midi/huge.mid"), kMaxMidiFileSize + 1);

    MediaPlayer player;
    auto errorOf = [](const std::function<void()>& action) -> std::string {
        try {
            action();
        } catch (const EMCIDeviceError& e) {
            return e.message();
        }
        return "(no error)";
    };
    EXPECT_EQ(errorOf([&] { player.play(); }), "No MCI device open");
    EXPECT_EQ(errorOf([&] { player.stop(); }), "No MCI device open");

    const struct {
        std::string file;
        std::string error;
    } cases[] = {
        {"C:\\Brikx\\midi\\gone.mid", "The file 'C:\\Brikx\\midi\\gone.mid' was not found"},
        {waveAsMidi, "The file '" + waveAsMidi + "' is not a MIDI file"},
        {midiAsWave, "The file '" + midiAsWave + "' is not a wave file"},
        {text, "No media device plays the file '" + text + "'"},
        {"C:\\Brikx\\midi\\fifo.mid", "The file 'C:\\Brikx\\midi\\fifo.mid' cannot be read: File access denied"},
        {huge, "The file '" + huge + "' cannot be read: File too large"},
    };
    for (const auto& c : cases) {
        player.setFileName(c.file);
        EXPECT_EQ(errorOf([&] { player.open(); }), c.error);
        EXPECT_EQ(errorOf([&] { player.play(); }), "No MCI device open") << "after a failed Open of " << c.file;
    }

    // Letter case does not matter in a Windows path.
    player.setFileName("c:\\BRIKX\\Midi\\TUNE.MID");
    EXPECT_EQ(errorOf([&] { player.open(); }), "(no error)");
    MediaPlayer second;
    second.setFileName(tune);
    EXPECT_EQ(errorOf([&] { second.open(); }), "The MIDI sequencer is busy: another media player is using it");
    second.setFileName(ding);
    EXPECT_EQ(errorOf([&] { second.open(); }), "(no error)") << "wave sound has a channel for each player";
    player.close();
    second.setFileName(tune);
    EXPECT_EQ(errorOf([&] { second.open(); }), "(no error)") << "the sequencer is free once closed";
    ::close(writer);
}

TEST_F(MediaPlayerTest, MidiRestartedFromItsNoticeRepeatsWithoutGap)
{
    const fs::path capture = captureToDisk();
    std::vector<qint64> noticeTimes;
    QElapsedTimer clock;
    {
        MediaPlayer player;
        player.setFileName(put("midi/tune.mid", oneSecondTune()));
        player.open();
        EXPECT_EQ(player.length(), 1000);
        // Times are taken from the first Play; a synthesiser still being set up would start
        // (and end) the first round late.
        sequencer::waitUntilReady();
        // As the game does: play again from each notice and ask for the next one.
        QObject::connect(&player, &MediaPlayer::notified, [&](Notice value) {
            EXPECT_EQ(value, Notice::Successful);
            noticeTimes.push_back(clock.elapsed());
            if (noticeTimes.size() < 3) {
                player.play();
                player.setNotify(true);
            }
        });
        clock.start();
        player.play();
        ASSERT_TRUE(runUntil(player, [&] { return noticeTimes.size() >= 3; }, 6000));
        pumpEvents(300);
        EXPECT_EQ(noticeTimes.size(), 3u) << "the third end restarts nothing";
    }
    qint64 previous = 0;
    for (qint64 t : noticeTimes) {
        EXPECT_GT(t - previous, 850) << "each end comes after a whole second";
        // The silent and disk drivers pace their mixing a little slower than the clock on a
        // busy machine; the synthesiser's tail would add some 3 s.
        EXPECT_LT(t - previous, 1600) << "each end comes at the end-of-track, not after the synthesiser's tail";
        previous = t;
    }

    const std::vector<std::int16_t> samples = readCapture(capture);
    const auto first = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return std::abs(s) > 300; });
    ASSERT_NE(first, samples.end()) << "the capture is silent";
    const std::ptrdiff_t start = first - samples.begin();
    // The last note of each repetition, 0.80 to 0.95 s into it, is far louder than the
    // synthesiser's tail would be had the track not started again.
    for (int repetition = 0; repetition < 3; ++repetition) {
        const std::ptrdiff_t from = start + std::ptrdiff_t((repetition + 0.80) * kRate) * 2;
        const std::ptrdiff_t to = std::min<std::ptrdiff_t>(start + std::ptrdiff_t((repetition + 0.95) * kRate) * 2, std::ptrdiff_t(samples.size()));
        int peak = 0;
        for (std::ptrdiff_t i = from; i < to; ++i)
            peak = std::max(peak, std::abs(int(samples[std::size_t(i)])));
        EXPECT_GT(peak, 2000) << "repetition " << repetition + 1 << " sounds";
    }
}

TEST_F(MediaPlayerTest, WavePlayedAgainWhileSoundingPlaysOnceContinuously)
{
    const fs::path capture = captureToDisk();
    const std::vector<std::int16_t> sound = ramp(kRate * 4 / 10);  // 0.4 s
    std::vector<std::pair<Notice, qint64>> notices;
    QElapsedTimer clock;
    {
        MediaPlayer player;
        player.setFileName(put("waves/move.wav", wave(sound)));
        player.open();
        QObject::connect(&player, &MediaPlayer::notified, [&](Notice value) { notices.push_back({value, clock.elapsed()}); });
        clock.start();
        player.play();
        QTimer::singleShot(150, &player, [&] { player.play(); });
        ASSERT_TRUE(runUntil(player, [&] { return !notices.empty(); }, 2000));
        pumpEvents(400);
        ASSERT_EQ(notices.size(), 1u) << "the second Play's notice takes the place of the first";
        EXPECT_EQ(notices[0].first, Notice::Successful);
        EXPECT_GT(notices[0].second, 330);
        EXPECT_LT(notices[0].second, 900);

        // Once ended, the next Play starts it from the beginning.
        player.play();
        ASSERT_TRUE(runUntil(player, [&] { return notices.size() == 2; }, 2000));
    }

    const std::vector<std::int16_t> samples = readCapture(capture);
    const auto first = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
    ASSERT_NE(first, samples.end()) << "the capture is silent";
    std::size_t at = std::size_t(first - samples.begin());
    for (int playing = 0; playing < 2; ++playing) {
        ASSERT_GE(samples.size(), at + sound.size() * 2);
        for (std::size_t i = 0; i < sound.size(); ++i)
            ASSERT_EQ(samples[at + 2 * i], sound[i]) << "playing " << playing + 1 << ", frame " << i;
        at += sound.size() * 2;
        EXPECT_EQ(samples[at], 0) << "silence after playing " << playing + 1;
        at = std::size_t(std::find_if(samples.begin() + std::ptrdiff_t(at), samples.end(), [](std::int16_t s) { return s != 0; }) - samples.begin());
    }
}

TEST_F(MediaPlayerTest, StopKeepsThePositionAndNoticesComeThroughTheEventLoop)
{
    MediaPlayer player;
    std::vector<Notice> notices;
    QObject::connect(&player, &MediaPlayer::notified, [&](Notice value) { notices.push_back(value); });
    player.setFileName(put("midi/tune.mid", oneSecondTune()));
    player.setNotify(true);
    player.open();
    EXPECT_TRUE(notices.empty()) << "a notice never arrives inside the operation";
    // Positions count from the first Play; a synthesiser still being set up would hold them.
    sequencer::waitUntilReady();
    pumpEvents(50);
    EXPECT_EQ(notices, std::vector<Notice>{Notice::Successful});

    notices.clear();
    player.play();
    pumpEvents(400);
    player.stop();
    // The silent driver falls behind the wall clock on a loaded machine, so only "somewhere
    // inside the tune" is certain; the second Play below proves the position is kept.
    const std::int64_t position = player.position();
    EXPECT_GT(position, 0);
    EXPECT_LT(position, 850);
    pumpEvents(50);
    EXPECT_EQ(notices, std::vector<Notice>{Notice::Aborted}) << "Stop cuts the Play short; Stop itself asked for nothing";

    notices.clear();
    QElapsedTimer clock;
    clock.start();
    player.play();
    ASSERT_TRUE(runUntil(player, [&] { return !notices.empty(); }, 2000));
    EXPECT_EQ(notices.front(), Notice::Successful);
    EXPECT_GT(clock.elapsed(), 1000 - position - 150) << "Play went on from where Stop left it";
    EXPECT_LT(clock.elapsed(), 1000 - position + 400) << "Play went on from where Stop left it";
}

TEST_F(MediaPlayerTest, FallsBackToTheSilentDriverWithTheSameTiming)
{
    setenv("SDL_AUDIODRIVER", "no-such-sound-card", 1);
    MediaPlayer player;
    player.setFileName(put("waves/move.wav", wave(ramp(kRate / 2))));
    player.open();
    EXPECT_STREQ(audio::driverName(), "dummy");
    bool ended = false;
    QObject::connect(&player, &MediaPlayer::notified, [&] { ended = true; });
    QElapsedTimer clock;
    clock.start();
    player.play();
    ASSERT_TRUE(runUntil(player, [&] { return ended; }, 2000));
    EXPECT_GT(clock.elapsed(), 400);
    EXPECT_LT(clock.elapsed(), 900);
}

// Three seconds without a sound put the device to rest, its audio thread asleep: a later sound
// wakes it, and closing the last player from rest neither waits for that thread nor hangs.
TEST_F(MediaPlayerTest, PlaysAgainAfterTheDeviceRestedAndClosesFromRest)
{
    MediaPlayer player;
    player.setFileName(put("waves/move.wav", wave(ramp(kRate / 10))));
    player.open();
    bool ended = false;
    QObject::connect(&player, &MediaPlayer::notified, [&] { ended = true; });
    pumpEvents(3500);
    player.play();
    ASSERT_TRUE(runUntil(player, [&] { return ended; }, 2000)) << "the rested device played";
    pumpEvents(3500);
    player.close();
    EXPECT_FALSE(player.isOpen());
}

// The synthesiser's set-up lists SDL's sound devices: the last player closing the device while
// that runs waits for it, so the list is not freed under it (seen with ThreadSanitizer).
TEST_F(MediaPlayerTest, TheLastPlayerClosingDuringTheSynthesisersSetUpLetsItEndFirst)
{
    const std::string system = "/usr/share/sounds/sf2/default-GM.sf2";
    if (!fs::exists(system))
        GTEST_SKIP() << "no General MIDI soundfont installed";
    {
        MediaPlayer player;
        player.setFileName(put("midi/tune.mid", oneSecondTune()));
        player.open();
        player.play();
    }
    EXPECT_EQ(sequencer::soundFont(), system) << "the set-up had ended when the device closed";
}

// A tune plays from the soundfont of its name beside it when that holds every note of it, else
// from the system's: a font cut to another tune's notes would leave some silent.
TEST_F(MediaPlayerTest, ATunePlaysFromItsOwnSoundFontOnlyWhenThatHoldsEveryNote)
{
    const std::string system = "/usr/share/sounds/sf2/default-GM.sf2";
    if (!fs::exists(system))
        GTEST_SKIP() << "no General MIDI soundfont installed";
    // The tune plays keys 60 to 72 on the piano (bank 0, program 0).
    soundfont::test::Fixture narrow = soundfont::test::band();
    narrow.presets[0].instruments = {{0, 60, 60}};
    Bytes damaged = soundfont::test::band().bytes();
    damaged.resize(damaged.size() / 2);
    // Preset tables whole, but no sample data the synthesiser can read.
    Bytes noSamples = soundfont::test::band().bytes();
    const auto smpl = std::search(noSamples.begin(), noSamples.end(), std::begin("smpl"), std::end("smpl") - 1);
    std::copy_n("smpX", 4, smpl);
    const struct {
        const char* what;
        std::optional<Bytes> font;
        bool own;
    } cases[] = {
        {"its own font holds every note", soundfont::test::band().bytes(), true},
        {"no font of its own", std::nullopt, false},
        {"its own font lacks a key the tune plays", narrow.bytes(), false},
        {"its own font is cut short", damaged, false},
        {"its own font's samples are unreadable", noSamples, false},
        {"again its own, after the system's", soundfont::test::band().bytes(), true},
    };
    MediaPlayer player;
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "midi/tune" + std::to_string(++n);
        player.setFileName(put(name + ".mid", oneSecondTune()));
        if (c.font)
            put(name + ".sf2", *c.font);
        player.open();
        player.play();
        ASSERT_TRUE(sequencer::waitUntilReady()) << c.what;
        EXPECT_EQ(sequencer::soundFont(), c.own ? m_prefix.hostC("Brikx/" + name + ".sf2").string() : system) << c.what;
        player.close();
    }
}
