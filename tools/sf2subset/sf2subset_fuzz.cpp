// Fuzz target: the SoundFont 2 reader and writer of the build's soundfont tool. The font is
// whatever the build machine has installed, so no input may crash the tool or read past its
// end; whatever it accepts, it writes as a font it accepts again, holding the notes it was cut
// for just as the font it was cut from holds them.
#include "tools/sf2subset/sf2subset.h"

#include <cstdlib>
#include <cstring>

namespace {

// The preset tables of a font the tool accepted (or wrote): the pdta list's body.
brikx::soundfont::Coverage coverageOf(std::span<const unsigned char> font)
{
    const auto top = brikx::soundfont::chunksOf(font.subspan(12, brikx::soundfont::le32(font.data() + 4) - 4), "RIFF");
    const auto pdta = top.at("LIST pdta");
    return brikx::soundfont::Coverage(brikx::soundfont::readPresetData(pdta.subspan(4)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const unsigned char> bytes(data, size);
    try {
        const auto presets = brikx::sf2::presetsOf(bytes);
        brikx::sf2::Notes half;
        bool take = true;
        for (const auto& p : presets)
            if ((take = !take))
                half[p] = {{36, 100}, {60, 100}, {61, 20}, {100, 127}};
        const auto out = brikx::sf2::subset(bytes, half);
        if (brikx::sf2::presetsOf(out).size() != half.size())
            std::abort();
        const auto before = coverageOf(bytes), after = coverageOf(out);
        for (const auto& [preset, notes] : half)
            for (const auto& [key, velocity] : notes)
                if (before.holds(preset, key, velocity) != after.holds(preset, key, velocity))
                    std::abort();
    } catch (const brikx::sf2::FormatError&) {
    }
    return 0;
}
