// Fuzz target: the Standard MIDI File reader that finds a track's end. Outside files reach it
// through the Options screen's track choice, so no input may crash it or read past its end.
#include "media/midifile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const unsigned char> bytes(data, size);
    if (brikx::midifile::hasHeader(bytes)) {
        (void)brikx::midifile::endTime(bytes);
        (void)brikx::midifile::channelsOnDefaultProgram(bytes);
        (void)brikx::midifile::instrumentsPlayed(bytes);
        (void)brikx::midifile::notesPlayed(bytes);
    }
    return 0;
}
