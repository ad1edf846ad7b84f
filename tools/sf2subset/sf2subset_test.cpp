/*
 * Cuts a small hand-made font with subset and takes the written bytes apart again to check them.
 * Helpers find a chunk by its id, read the length in front of its data and pass the preset tables
 * to the soundfont reader, which gives the zones and the Coverage. The tests check which presets
 * and samples stay, how zones are narrowed, how offsets and links move with the samples, and which
 * error a damaged font gives. One test has FluidSynth play the same notes from the whole and the
 * cut font and compares the output.
 */
#include "tools/sf2subset/sf2subset.h"
#include "media/soundfontfixtures.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using brikx::sf2::FormatError;
using brikx::sf2::Notes;
using brikx::sf2::PresetId;
using brikx::soundfont::test::band;
using brikx::soundfont::test::Bytes;

namespace {

// Where a chunk's data begins in a file our writer made (or the fixture): its id's first match.
std::size_t find(const Bytes& b, const char* id)
{
    // A plain byte search, not a walk over the chunks: the id must not occur earlier, for instance
    // in sample data. The result skips the id and the 4-byte length.
    for (std::size_t i = 0; i + 8 <= b.size(); ++i)
        if (std::memcmp(b.data() + i, id, 4) == 0)
            return i + 8;
    return std::string::npos;
}
std::uint32_t le32(const Bytes& b, std::size_t at)
{
    // The top byte is widened to unsigned first, since shifting an int of 0x80 or more by 24 would
    // run into the sign bit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
// A view into b, which must outlive it.
std::span<const unsigned char> chunk(const Bytes& b, const char* id)
{
    const std::size_t at = find(b, id);
    return {b.data() + at, le32(b, at - 4)};
}
// The preset tables: the pdta list's body after its type.
brikx::soundfont::PresetData tablesOf(const Bytes& b)
{
    // "pdta" is a list's type, not a chunk id, so no length follows it: taking back the 8 gives
    // the type's own place. The list's length stands just before and counts the type's 4 bytes,
    // which are taken off.
    const std::size_t type = find(b, "pdta") - 8;
    return brikx::soundfont::readPresetData({b.data() + type + 4, le32(b, type - 4) - 4});
}
// The samples' first points, in order: each sample of the fixture is known by its first.
std::vector<std::int16_t> sampleStarts(const Bytes& font)
{
    const auto data = tablesOf(font);
    const auto smpl = chunk(font, "smpl");
    std::vector<std::int16_t> starts;
    // The last record is the terminal one and no sample.
    for (std::size_t s = 0; s + 1 < data.shdr.count(); ++s) {
        std::int16_t point;
        // The start, after the 20-byte name, counts points of two bytes each.
        std::memcpy(&point, smpl.data() + 2 * brikx::soundfont::le32(data.shdr.at(s) + 20), 2);
        starts.push_back(point);
    }
    return starts;
}
brikx::soundfont::Coverage coverageOf(const Bytes& font)
{
    return brikx::soundfont::Coverage(tablesOf(font));
}

}  // namespace

TEST(Sf2Subset, KeepsTheZonesAndSamplesTheNotesSound)
{
    const Bytes font = band().bytes();
    ASSERT_EQ(brikx::sf2::presetsOf(font), (std::set<PresetId>{{0, 0}, {0, 48}, {128, 0}, {0, 33}}));
    // Samples by their first point: 1 piano low, 21 piano high, 5 soft strings, 27 loud
    // strings, 8 and 13 the kick's pair, 24 the snare, 18 the bass.
    const struct {
        const char* what;
        Notes notes;
        std::set<PresetId> kept;
        // In the font's order, not the notes': subset writes samples by ascending source index, so
        // the bass and piano case expects 1 before 18.
        std::vector<std::int16_t> samples;
    } cases[] = {
        {"a key range: the piano's upper sample", {{{0, 0}, {{60, 100}, {72, 90}}}}, {{0, 0}}, {21}},
        {"both halves of the piano", {{{0, 0}, {{40, 100}, {72, 90}}}}, {{0, 0}}, {1, 21}},
        {"a velocity layer: soft strings", {{{0, 48}, {{60, 30}}}}, {{0, 48}}, {5}},
        {"velocities between two played ones reach the layer between", {{{0, 48}, {{60, 30}, {60, 100}}}}, {{0, 48}}, {5, 27}},
        {"a kick: the stereo pair goes whole", {{{128, 0}, {{36, 100}}}}, {{128, 0}}, {8, 13}},
        {"a snare alone", {{{128, 0}, {{38, 100}}}}, {{128, 0}}, {24}},
        {"a bass note above its own split plays the piano's instrument", {{{0, 33}, {{50, 80}}}}, {{0, 33}}, {1}},
        {"an instrument two presets share, once", {{{0, 33}, {{50, 80}, {40, 80}}}, {{0, 0}, {{50, 100}}}}, {{0, 0}, {0, 33}}, {1, 18}},
        {"a preset chosen without notes keeps no zone", {{{0, 48}, {}}}, {{0, 48}}, {}},
        {"presets the font lacks are left out", {{{0, 1}, {{60, 100}}}, {{5, 48}, {{60, 100}}}}, {}, {}},
    };
    // Velocities 30 and 100 on one key become the single range 30 to 100, which meets both string
    // layers. Where the font has none of the presets, the result is still a readable font, with no
    // presets or samples.
    for (const auto& c : cases) {
        const Bytes out = brikx::sf2::subset(font, c.notes);
        EXPECT_EQ(brikx::sf2::presetsOf(out), c.kept) << c.what;
        EXPECT_EQ(sampleStarts(out), c.samples) << c.what;
        // Written the same way from the same tables, the cut of a cut is itself.
        EXPECT_EQ(brikx::sf2::subset(out, c.notes), out) << c.what;
    }
}

TEST(Sf2Subset, NarrowsEachZoneToThePlayedKeysAndVelocities)
{
    // Keys 60 and 61 at velocity 80 to 100 (one zone), key 64 at 50 (another), a kick at 127.
    const Bytes out = brikx::sf2::subset(band().bytes(), {{{0, 0}, {{60, 80}, {61, 100}, {60, 100}, {61, 80}, {64, 50}}},
                                                          {{128, 0}, {{36, 127}}}});
    // Keys 60 and 61 both span 80 to 100 and are neighbours, so they merge into one rectangle; key
    // 64 at 50 stands alone. Key 61 at 90 is therefore held though it is not in the notes.
    const auto coverage = coverageOf(out);
    const struct {
        PresetId preset;
        int key, velocity;
        bool held;
    } notes[] = {
        {{0, 0}, 60, 80, true},   {{0, 0}, 61, 90, true},  {{0, 0}, 64, 50, true},  {{128, 0}, 36, 127, true},
        {{0, 0}, 62, 90, false},  {{0, 0}, 60, 79, false}, {{0, 0}, 60, 101, false}, {{0, 0}, 64, 51, false},
        {{0, 0}, 40, 90, false},  {{128, 0}, 38, 127, false}, {{128, 0}, 36, 126, false}, {{0, 48}, 60, 80, false},
    };
    for (const auto& n : notes)
        EXPECT_EQ(coverage.holds(n.preset, n.key, n.velocity), n.held)
            << n.preset.first << ":" << n.preset.second << " key " << n.key << " velocity " << n.velocity;
    // The piano's global zone stays first; then its one zone twice, for the two rectangles.
    const auto t = tablesOf(out);
    // 24 is the offset of the bag index in a preset header. The piano is header 0 because presets
    // keep the font's order.
    const auto [first, end] = brikx::soundfont::zonesOf(t.phdr, 24, 0);
    ASSERT_EQ(end - first, 3u);
    EXPECT_FALSE(brikx::soundfont::zoneOf(t.pbag, t.pgen, first, brikx::soundfont::kGenInstrument).reference);
    EXPECT_EQ(le32(out, find(out, "pmod") - 4), 2u * 10) << "the global zone's modulator and the terminal one";
}

// The cut font as the synthesiser itself plays it: each note of the notes it was cut for
// sounds exactly as from the whole font; other notes sound nothing.
TEST(Sf2Subset, SynthesiserPlaysTheNotesAsFromTheWholeFont)
{
    const Bytes whole = band().bytes();
    const Notes notes = {{{0, 0}, {{60, 100}, {40, 30}}}, {{0, 48}, {{50, 20}, {52, 90}}}, {{128, 0}, {{36, 100}}},
                         {{0, 33}, {{45, 70}, {50, 70}}}};
    const Bytes cut = brikx::sf2::subset(whole, notes);
    // The process id keeps test runs at the same time out of each other's files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("brikx-sf2-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Each note gets a new synthesiser, so that no earlier note's tail or reverb is in the output.
    const auto render = [&](const Bytes& font, PresetId preset, int key, int velocity) {
        const std::filesystem::path file = dir / "font.sf2";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is loaded.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_settings_t* settings = new_fluid_settings();
        fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
        fluid_synth_t* synth = new_fluid_synth(settings);
        std::vector<float> left(4096), right(4096);
        // If loading fails, the buffers stay zero, which the caller sees as silence.
        if (fluid_synth_sfload(synth, file.c_str(), 1) != FLUID_FAILED) {
            // Channels count from 0 here, so 9 is the drum channel 10.
            const int channel = preset.first == 128 ? 9 : 0;
            // The bank comes first, since the program change looks the preset up in the bank
            // selected by then.
            fluid_synth_bank_select(synth, channel, unsigned(preset.first));
            fluid_synth_program_change(synth, channel, preset.second);
            fluid_synth_noteon(synth, channel, key, velocity);
            fluid_synth_write_float(synth, 4096, left.data(), 0, 1, right.data(), 0, 1);
        }
        // The synthesiser uses the settings, so it goes before them.
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        // Both sides in one vector, so that one comparison covers left and right.
        left.insert(left.end(), right.begin(), right.end());
        return left;
    };
    // The reverb keeps its lines off denormal numbers with a trace of its own, far below hearing.
    const auto silent = [](const std::vector<float>& s) {
        return std::all_of(s.begin(), s.end(), [](float v) { return std::abs(v) < 1e-6f; });
    };
    for (const auto& [preset, played] : notes)
        for (const auto& [key, velocity] : played) {
            const auto fromWhole = render(whole, preset, key, velocity);
            // Without this, two silent renders would pass as equal.
            EXPECT_FALSE(silent(fromWhole)) << key;
            EXPECT_EQ(render(cut, preset, key, velocity), fromWhole) << preset.second << " key " << key;
        }
    EXPECT_TRUE(silent(render(cut, {0, 0}, 61, 100))) << "a key the piano did not play";
    // Key 51 lies between the played 50 and 52, and ranges are not joined across a gap.
    EXPECT_TRUE(silent(render(cut, {0, 48}, 51, 95))) << "louder than the strings played";
    std::filesystem::remove_all(dir);
}

TEST(Sf2Subset, MovesSampleOffsetsAndLinksWithTheSamples)
{
    const Bytes out = brikx::sf2::subset(band().bytes(), {{{128, 0}, {{36, 100}}}});
    const std::size_t shdr = find(out, "shdr");
    // A sample record is 46 bytes: the name's 20 and 26 of fields.
    ASSERT_EQ(le32(out, shdr - 4), 3u * 46);  // two samples and the terminal one
    // start, end, loop start, loop end of each, after the 20-byte name
    EXPECT_EQ(le32(out, shdr + 20), 0u);
    EXPECT_EQ(le32(out, shdr + 24), 8u);
    EXPECT_EQ(le32(out, shdr + 28), 1u);
    EXPECT_EQ(le32(out, shdr + 32), 7u);
    // 8 points and 46 guard points put the second sample at 54.
    EXPECT_EQ(le32(out, shdr + 46 + 20), 54u) << "after the first and its 46 guard points";
    EXPECT_EQ(le32(out, shdr + 46 + 24), 62u);
    EXPECT_EQ(out[shdr + 42], 1) << "left names the right, now sample 1";
    EXPECT_EQ(out[shdr + 46 + 42], 0) << "right names the left, now sample 0";
    // Generators are 4 bytes each, so offset 8 is the third one's type and offset 10 its amount.
    const std::size_t igen = find(out, "igen");
    EXPECT_EQ(out[igen + 8], 53);
    EXPECT_EQ(out[igen + 10], 0) << "the instrument's sample renumbered";
}

TEST(Sf2Subset, RejectsDamagedFontsWithAClearError)
{
    const Bytes good = band().bytes();
    // Changes one byte, counted from the start of the chunk's data, in a copy of the good font.
    const auto damaged = [&](const char* id, std::size_t offset, std::uint8_t value) {
        Bytes b = good;
        b[find(b, id) + offset] = value;
        return b;
    };
    Bytes shortRiff = good;
    // The RIFF length stays as it was and now promises more than the file has.
    shortRiff.resize(good.size() - 10);
    Bytes noPdta = good;
    std::memcpy(noPdta.data() + find(noPdta, "pdta") - 8, "XXXX", 4);  // the list's type
    Bytes oddPhdr = good;
    // Lowers the low byte of the phdr length by 2. The reader then looks for the next chunk 2
    // bytes early and takes the wrong bytes for its header, hence the message about running past
    // the list.
    oddPhdr[find(oddPhdr, "phdr") - 4] -= 2;
    const struct {
        const char* what;
        Bytes font;
        // A part of the expected text, so that a font refused for some other reason fails the
        // test.
        const char* message;
    } cases[] = {
        {"empty", {}, "not a SoundFont 2 file"},
        {"a wave file", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a SoundFont 2 file"},
        {"cut short", shortRiff, "shorter than its RIFF header"},
        {"no preset data", noPdta, "no pdta list"},
        {"a table of part of a record", oddPhdr, "chunk of the pdta list runs past"},
        {"a preset's bag past the bags", damaged("phdr", 24, 200), "preset bag indices"},
        {"a bag's generator past the generators", damaged("pbag", 4 * 2, 250), "preset generator indices"},
        {"a zone's instrument that does not exist", damaged("pgen", 4 * 3 + 2, 9), "names an instrument that does not exist"},
        {"a zone's sample that does not exist", damaged("igen", 4 * 2 + 2, 77), "names a sample that does not exist"},
        {"a sample's end past the data", damaged("shdr", 24 + 1, 0x40), "outside the sample data"},
    };
    // Every preset is asked for, because subset checks the references only of the presets it keeps
    // and the instruments their notes reach.
    const Notes everything = {{{0, 0}, {{60, 100}}}, {{0, 48}, {{60, 100}}}, {{128, 0}, {{36, 100}}}, {{0, 33}, {{60, 100}}}};
    for (const auto& c : cases) {
        try {
            brikx::sf2::subset(c.font, everything);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const FormatError& e) {
            // Only FormatError is caught; an exception of another type leaves the loop and fails
            // the test.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}
