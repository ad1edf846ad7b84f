// Fuzz target: the replay file reader. Replay files come from anywhere a player saves or is
// sent one, so no input may crash it, read past its end or make it allocate without bound; what
// it accepts must write back to the very same bytes.
#include "game/rules/replay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void readOne(std::span<const unsigned char> bytes)
{
    std::string error;
    const auto replay = brikx::engine::readReplay(bytes, error);
    if (!replay) {
        if (error.empty())
            std::abort();
        return;
    }
    const std::vector<unsigned char> again = brikx::engine::writeReplay(*replay);
    if (again.size() != bytes.size() || !std::equal(again.begin(), again.end(), bytes.begin()))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    readOne({data, size});
    // The same bytes with a right check sum, as a hostile file would have it: the fields behind
    // the sum are reached too.
    if (size >= 4) {
        std::vector<unsigned char> summed(data, data + size);
        const std::uint32_t sum = brikx::engine::crc32(std::span(summed).first(size - 4));
        for (int i = 0; i < 4; ++i)
            summed[size - 4 + std::size_t(i)] = static_cast<unsigned char>(sum >> (8 * i));
        readOne(summed);
    }
    return 0;
}
