// Fuzz target: the replay file reader. Replay files come from anywhere a player saves or is
// sent one, so no input may crash it, read past its end or make it allocate without bound; what
// it accepts must write back to the very same bytes.
#include "game/rules/replay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const unsigned char> bytes(data, size);
    std::string error;
    const auto replay = brikx::engine::readReplay(bytes, error);
    if (!replay) {
        if (error.empty())
            std::abort();
        return 0;
    }
    const std::vector<unsigned char> again = brikx::engine::writeReplay(*replay);
    if (again.size() != size || !std::equal(again.begin(), again.end(), bytes.begin()))
        std::abort();
    return 0;
}
