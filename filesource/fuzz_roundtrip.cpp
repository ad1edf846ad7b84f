// Fuzz target: any bytes compressed as a PMCS10 stream expand to themselves, every block the
// coder writes is the one the plain reference encoder writes, and the stream written on two
// threads is the stream written on one.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "filesource/compressstream.h"
#include "filesource/parallelcompressor.h"
#include "filesource/lzrw1kh_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace brikx;
    const std::vector<std::uint8_t> input(data, data + size);

    io::ViewStream source(input);
    io::MemoryStream packed;
    TCompressStream().WriteCompressed(source, packed, static_cast<std::int64_t>(size));
    io::ViewStream back(packed.data());
    io::MemoryStream expanded;
    TCompressStream().ReadCompressed(back, expanded);
    if (expanded.data() != input)
        std::abort();

    static ParallelCompressor twoThreads(2);
    io::ViewStream again(input);
    io::MemoryStream packedTwice;
    twoThreads.WriteCompressed(again, packedTwice, static_cast<std::int64_t>(size));
    if (packedTwice.data() != packed.data())
        std::abort();

    // One block through an output area of exactly the documented size.
    const std::size_t n = std::min(size, lzrw1kh::kBlockSize);
    const std::vector<std::uint8_t> piece(data, data + n);
    std::vector<std::uint8_t> area(lzrw1kh::kEncodeAreaSize);
    BlockCoder coder;
    area.resize(coder.CompressBlock(piece.data(), n, area.data()));
    if (area != lzrw1kh::referenceCompress(piece))
        std::abort();
    return 0;
}
