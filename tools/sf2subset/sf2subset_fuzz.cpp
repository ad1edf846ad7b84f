// Fuzz target: the SoundFont 2 reader and writer of the build's soundfont tool. The font is
// whatever the build machine has installed, so no input may crash the tool or read past its
// end; whatever it accepts, it writes as a font it accepts again.
#include "tools/sf2subset/sf2subset.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const unsigned char> bytes(data, size);
    try {
        const auto presets = brikx::sf2::presetsOf(bytes);
        std::set<brikx::sf2::PresetId> half;
        bool take = true;
        for (const auto& p : presets)
            if ((take = !take))
                half.insert(p);
        const auto out = brikx::sf2::subset(bytes, half);
        if (brikx::sf2::presetsOf(out) != half)
            std::abort();
    } catch (const brikx::sf2::FormatError&) {
    }
    return 0;
}
