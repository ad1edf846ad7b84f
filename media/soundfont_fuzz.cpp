// Fuzz target: the SoundFont 2 preset tables the sequencer reads from a tune's own soundfont
// before it trusts it, so no input may crash the reader or read past its end.
#include "media/soundfont.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const brikx::soundfont::Coverage coverage(brikx::soundfont::readPresetData({data, size}));
        for (const auto& preset : coverage.presets())
            (void)coverage.holds(preset, 60, 100);
    } catch (const brikx::soundfont::FormatError&) {
    }
    return 0;
}
