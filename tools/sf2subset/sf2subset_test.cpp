#include "tools/sf2subset/sf2subset.h"
#include "tools/sf2subset/sf2fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using brikx::sf2::FormatError;
using brikx::sf2::PresetId;
using brikx::sf2::test::band;
using brikx::sf2::test::Bytes;

namespace {

// Where a chunk's data begins in a file our writer made (or the fixture): its id's first match.
std::size_t find(const Bytes& b, const char* id)
{
    for (std::size_t i = 0; i + 8 <= b.size(); ++i)
        if (std::memcmp(b.data() + i, id, 4) == 0)
            return i + 8;
    return std::string::npos;
}
std::uint32_t le32(const Bytes& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
std::vector<std::int16_t> samplePoints(const Bytes& font)
{
    const std::size_t at = find(font, "smpl");
    std::vector<std::int16_t> points(le32(font, at - 4) / 2);
    std::memcpy(points.data(), font.data() + at, points.size() * 2);
    return points;
}

}  // namespace

TEST(Sf2Subset, KeepsTheWantedPresetsWithTheirInstrumentsAndSamples)
{
    const Bytes font = band().bytes();
    ASSERT_EQ(brikx::sf2::presetsOf(font), (std::set<PresetId>{{0, 0}, {0, 48}, {128, 0}, {0, 33}}));
    const struct {
        const char* what;
        std::set<PresetId> wanted;
        std::set<PresetId> kept;
        std::vector<std::vector<std::int16_t>> samples;  // in order, each then 46 zero points
    } cases[] = {
        {"the first preset, with its global zone", {{0, 0}}, {{0, 0}}, {{1, 2, 3, 4}}},
        {"a stereo pair goes whole", {{128, 0}}, {{128, 0}}, {{8, 9, 10, 11, 12}, {13, 14, 15, 16, 17}}},
        {"an instrument and a sample shared by two presets, once", {{0, 0}, {0, 33}}, {{0, 0}, {0, 33}},
         {{1, 2, 3, 4}, {18, 19, 20}}},
        {"presets the font lacks are left out", {{0, 48}, {0, 1}, {5, 48}}, {{0, 48}}, {{5, 6, 7}}},
        {"nothing wanted", {}, {}, {}},
    };
    for (const auto& c : cases) {
        const Bytes out = brikx::sf2::subset(font, c.wanted);
        EXPECT_EQ(brikx::sf2::presetsOf(out), c.kept) << c.what;
        std::vector<std::int16_t> expected;
        for (const auto& s : c.samples) {
            expected.insert(expected.end(), s.begin(), s.end());
            expected.resize(expected.size() + 46, 0);
        }
        EXPECT_EQ(samplePoints(out), expected) << c.what;
        // Written the same way from the same tables, a subset of a subset is itself.
        EXPECT_EQ(brikx::sf2::subset(out, c.kept), out) << c.what;
    }
    // All of it: the same presets, zones and samples, laid out the same as the fixture.
    const std::set<PresetId> all = brikx::sf2::presetsOf(font);
    EXPECT_EQ(brikx::sf2::subset(font, all), font);
}

TEST(Sf2Subset, MovesSampleOffsetsAndLinksWithTheSamples)
{
    const Bytes out = brikx::sf2::subset(band().bytes(), {{128, 0}});
    const std::size_t shdr = find(out, "shdr");
    ASSERT_EQ(le32(out, shdr - 4), 3u * 46);  // two samples and the terminal one
    // start, end, loop start, loop end of each, after the 20-byte name
    EXPECT_EQ(le32(out, shdr + 20), 0u);
    EXPECT_EQ(le32(out, shdr + 24), 5u);
    EXPECT_EQ(le32(out, shdr + 28), 1u);
    EXPECT_EQ(le32(out, shdr + 32), 4u);
    EXPECT_EQ(le32(out, shdr + 46 + 20), 51u);
    EXPECT_EQ(le32(out, shdr + 46 + 24), 56u);
    EXPECT_EQ(out[shdr + 42], 1) << "left names the right, now sample 1";
    EXPECT_EQ(out[shdr + 46 + 42], 0) << "right names the left, now sample 0";
    const std::size_t igen = find(out, "igen");
    EXPECT_EQ(out[igen + 4], 53);
    EXPECT_EQ(out[igen + 6], 0) << "the instrument's sample renumbered";
}

TEST(Sf2Subset, RejectsDamagedFontsWithAClearError)
{
    const Bytes good = band().bytes();
    const auto damaged = [&](const char* id, std::size_t offset, std::uint8_t value) {
        Bytes b = good;
        b[find(b, id) + offset] = value;
        return b;
    };
    Bytes shortRiff = good;
    shortRiff.resize(good.size() - 10);
    Bytes noPdta = good;
    std::memcpy(noPdta.data() + find(noPdta, "pdta") - 8, "XXXX", 4);  // the list's type
    Bytes oddPhdr = good;
    oddPhdr[find(oddPhdr, "phdr") - 4] -= 2;
    const struct {
        const char* what;
        Bytes font;
        const char* message;
    } cases[] = {
        {"empty", {}, "not a SoundFont 2 file"},
        {"a wave file", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a SoundFont 2 file"},
        {"cut short", shortRiff, "shorter than its RIFF header"},
        {"no preset data", noPdta, "no pdta list"},
        {"a table of part of a record", oddPhdr, "chunk of the pdta list runs past"},
        {"a preset's bag past the bags", damaged("phdr", 24, 200), "preset bag indices"},
        {"a bag's generator past the generators", damaged("pbag", 4 * 2, 250), "preset generator indices"},
        {"a zone's instrument that does not exist", damaged("pgen", 4 * 1 + 2, 9), "names an instrument that does not exist"},
        {"a zone's sample that does not exist", damaged("igen", 4 * 1 + 2, 77), "names a sample that does not exist"},
        {"a sample's end past the data", damaged("shdr", 24 + 1, 0x40), "outside the sample data"},
    };
    for (const auto& c : cases) {
        try {
            brikx::sf2::subset(c.font, {{0, 0}, {0, 48}, {128, 0}, {0, 33}});
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}
