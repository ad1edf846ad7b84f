// The music and sounds read back: each tune a Standard MIDI File of one to three minutes for
// several instruments with drums, heard through the game's own media player on the disk
// driver; the game tracks start at once and sound to their end, so they repeat without a
// seam; the waves are plain PCM and sound.
#include "platform/prefix.h"
#include "platform/testprefix.h"
#include "media/mediafixtures.h"
#include "media/mediaplayer.h"
#include "media/midifile.h"
#include "media/sequencer.h"
#include "media/eventloop_testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;
using brikx::MediaPlayer;
using brikx::test::Bytes;

namespace {

struct Tune {
    const char* file;
    bool gameTrack;
};
const Tune kTunes[] = {{"intro.mid", false}, {"credits.mid", false}, {"orvel1.mid", true},
                       {"orvel2.mid", true}, {"orvel3.mid", true},   {"orvel4.mid", true}};

fs::path artDir()
{
    const char* dir = std::getenv("BRIKX_ART_DIR");
    return dir ? fs::path(dir) : fs::path();
}

Bytes readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a tune holds: the channels that sound, the programs they use, and when the first note
// starts and the last one ends, in ticks.
struct Contents {
    std::set<int> channels;
    std::set<int> programs;
    std::uint64_t firstNoteOn = UINT64_MAX;
    std::uint64_t lastNoteOff = 0;
    std::uint64_t end = 0;
    int division = 0;
};

std::uint32_t be(const Bytes& b, std::size_t at, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | b.at(at + std::size_t(i));
    return v;
}

// Walks every track's events; the files are our own build's, so a malformed one may fail
// the test through at() rather than be read with care.
Contents contentsOf(const Bytes& smf)
{
    Contents c;
    c.division = int(be(smf, 12, 2));
    std::size_t at = 8 + be(smf, 4, 4);
    while (at + 8 <= smf.size()) {
        const std::size_t end = at + 8 + be(smf, at + 4, 4);
        std::size_t i = at + 8;
        std::uint64_t tick = 0;
        unsigned status = 0;
        auto varLen = [&] {
            std::uint64_t v = 0;
            unsigned char byte;
            do {
                byte = smf.at(i++);
                v = (v << 7) | (byte & 0x7F);
            } while (byte & 0x80);
            return v;
        };
        while (i < end) {
            tick += varLen();
            if (smf.at(i) == 0xFF) {
                const unsigned type = smf.at(i + 1);
                i += 2;
                i += varLen();
                if (type == 0x2F)
                    c.end = std::max(c.end, tick);
                continue;
            }
            if (smf.at(i) & 0x80)
                status = smf.at(i++);
            const unsigned kind = status & 0xF0;
            const int channel = int(status & 0x0F) + 1;
            if (kind == 0xC0 || kind == 0xD0) {
                if (kind == 0xC0)
                    c.programs.insert(smf.at(i));
                i += 1;
                continue;
            }
            const unsigned velocity = smf.at(i + 1);
            if (kind == 0x90 && velocity > 0) {
                c.channels.insert(channel);
                c.firstNoteOn = std::min(c.firstNoteOn, tick);
            } else if (kind == 0x80 || kind == 0x90) {
                c.lastNoteOff = std::max(c.lastNoteOff, tick);
            }
            i += 2;
        }
        at = end;
    }
    return c;
}

double rms(const std::vector<std::int16_t>& samples)
{
    double sum = 0;
    for (std::int16_t s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

class MediaFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        brikx::test::ensureApp();
        brikx::prefix::ensure();
        fs::create_directories(m_prefix.hostC("Brikx/Midi"));
        fs::create_directories(m_prefix.hostC("Brikx/Waves"));
        for (const Tune& tune : kTunes)
            fs::copy_file(artDir() / "midi" / tune.file, m_prefix.hostC(std::string("Brikx/Midi/") + tune.file));
        for (const char* wave : {"move.wav", "click.wav"})
            fs::copy_file(artDir() / "waves" / wave, m_prefix.hostC(std::string("Brikx/Waves/") + wave));
    }
    // The device's output goes to this file from the next time the device opens.
    fs::path captureTo(const std::string& name)
    {
        const fs::path file = m_prefix.root() / (name + ".raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        return file;
    }
    void TearDown() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    brikx::test::TempPrefix m_prefix;
};

}  // namespace

TEST(MusicFiles, EveryTuneIsAStandardMidiFileOfOneToThreeMinutesForABand)
{
    for (const Tune& tune : kTunes) {
        const Bytes bytes = readAll(artDir() / "midi" / tune.file);
        ASSERT_TRUE(brikx::midifile::hasHeader(bytes)) << tune.file;
        const auto micros = brikx::midifile::endTime(bytes);
        ASSERT_TRUE(micros.has_value()) << tune.file;
        EXPECT_GE(*micros, 60'000'000u) << tune.file;
        EXPECT_LE(*micros, 180'000'000u) << tune.file;
        const Contents c = contentsOf(bytes);
        EXPECT_TRUE(c.channels.count(10)) << tune.file << " has drums";
        EXPECT_GE(c.channels.size(), 5u) << tune.file << " sounds on several channels";
        EXPECT_GE(c.programs.size(), 4u) << tune.file << " uses several instruments";
    }
}

// A game track repeats from its completion notice, which comes at its end-of-track event:
// a silent lead-in or a silent tail would be heard as a gap at every repetition.
TEST(MusicFiles, GameTracksStartAtOnceAndSoundToTheirEnd)
{
    for (const Tune& tune : kTunes) {
        if (!tune.gameTrack)
            continue;
        const Contents c = contentsOf(readAll(artDir() / "midi" / tune.file));
        // Within a sixteenth of a beat of either end: the first bar starts on its downbeat and
        // the last bar's drums and chords ring to the bar line.
        EXPECT_LE(c.firstNoteOn, std::uint64_t(c.division / 16)) << tune.file;
        EXPECT_GE(c.lastNoteOff + std::uint64_t(c.division / 16), c.end) << tune.file;
    }
}

TEST_F(MediaFilesTest, EveryTuneSoundsThroughTheMediaPlayer)
{
    for (const Tune& tune : kTunes) {
        const fs::path capture = captureTo(tune.file);
        {
            MediaPlayer player;
            player.setFileName(std::string("C:\\Brikx\\Midi\\") + tune.file);
            player.open();
            EXPECT_GE(player.length(), 60'000) << tune.file;
            EXPECT_LE(player.length(), 180'000) << tune.file;
            player.play();
            brikx::test::pumpEvents(2500);
            player.stop();
        }
        const std::vector<std::int16_t> samples = brikx::test::readCapture(capture);
        const auto first = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
        ASSERT_NE(first, samples.end()) << tune.file << " is silent";
        const std::vector<std::int16_t> heard(first, samples.end());
        // -40 dBFS and louder over the first seconds: music, not a stray note.
        EXPECT_GT(rms(heard), 330) << tune.file;
    }
}

TEST_F(MediaFilesTest, WavesArePlainPcmAndSoundThroughTheMediaPlayer)
{
    const struct {
        const char* file;
        double shortest;
        double longest;
    } cases[] = {{"move.wav", 0.2, 1.0}, {"click.wav", 0.02, 0.15}};
    for (const auto& c : cases) {
        const Bytes bytes = readAll(artDir() / "waves" / c.file);
        ASSERT_GE(bytes.size(), 44u) << c.file;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF") << c.file;
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ") << c.file;
        auto le = [&](std::size_t at, int n) {
            std::uint32_t v = 0;
            for (int i = n - 1; i >= 0; --i)
                v = (v << 8) | bytes[at + std::size_t(i)];
            return v;
        };
        EXPECT_EQ(le(20, 2), 1u) << c.file << " is PCM";
        EXPECT_EQ(le(34, 2), 16u) << c.file << " has 16-bit samples";
        const double seconds = double(le(40, 4)) / le(28, 4);
        EXPECT_GE(seconds, c.shortest) << c.file;
        EXPECT_LE(seconds, c.longest) << c.file;
        int peak = 0;
        for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
            peak = std::max(peak, std::abs(int(std::int16_t(le(i, 2)))));
        EXPECT_GT(peak, 16000) << c.file << " is loud enough to hear";

        const fs::path capture = captureTo(c.file);
        bool ended = false;
        {
            MediaPlayer player;
            player.setFileName(std::string("C:\\Brikx\\Waves\\") + c.file);
            player.open();
            QObject::connect(&player, &MediaPlayer::notified, [&] { ended = true; });
            player.play();
            EXPECT_TRUE(brikx::test::spinUntil([&] { return ended; }, 5000)) << c.file << " plays to its end";
        }
        const std::vector<std::int16_t> samples = brikx::test::readCapture(capture);
        EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](std::int16_t s) { return std::abs(s) > 4000; }))
            << c.file << " is heard";
    }
}

// The game's tunes play from their renderings, which sound as the synthesiser does: the
// synthesiser is not even set up for them. A rendering of another tune is not played.
TEST_F(MediaFilesTest, ATunePlaysFromItsRenderingAsTheSynthesiserSoundsIt)
{
    const fs::path midi = m_prefix.hostC("Brikx/Midi");
    fs::copy_file(artDir() / "midi" / "intro.sf2", midi / "intro.sf2");
    const auto heard = [&](const char* name) {
        const fs::path capture = captureTo(name);
        {
            MediaPlayer player;
            player.setFileName("C:\\Brikx\\Midi\\intro.mid");
            player.open();
            player.play();
            brikx::test::pumpEvents(2000);
            player.stop();
        }
        std::vector<std::int16_t> samples = brikx::test::readCapture(capture);
        // From the first frame that sounds: the synthesiser's set-up comes first.
        const auto first = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
        samples.erase(samples.begin(), samples.begin() + ((first - samples.begin()) & ~std::ptrdiff_t(1)));
        return samples;
    };

    fs::copy_file(artDir() / "midi" / "intro.flac", midi / "intro.flac");
    const std::vector<std::int16_t> rendered = heard("rendered");
    EXPECT_EQ(brikx::sequencer::soundFont(), "") << "no synthesiser for a rendered tune";
    fs::remove(midi / "intro.flac");
    const std::vector<std::int16_t> synthesised = heard("synthesised");
    EXPECT_NE(brikx::sequencer::soundFont(), "");

    // A second of stereo samples, and half of one at least.
    const std::size_t n = std::min({rendered.size(), synthesised.size(), std::size_t(2 * brikx::test::kRate)});
    ASSERT_GT(n, std::size_t(brikx::test::kRate));
    std::vector<std::int16_t> difference(n);
    for (std::size_t i = 0; i < n; ++i)
        difference[i] = std::int16_t(std::clamp(int(rendered[i]) - int(synthesised[i]), -32768, 32767));
    EXPECT_GT(rms({rendered.begin(), rendered.begin() + std::ptrdiff_t(n)}), 330);
    EXPECT_LE(rms(difference), 2) << "the same samples, give or take a step of rounding";

    fs::copy_file(artDir() / "midi" / "credits.flac", midi / "intro.flac");
    const std::vector<std::int16_t> other = heard("another");
    EXPECT_NE(brikx::sequencer::soundFont(), "") << "intro.mid is synthesised, not played from credits'";
}
