// The PMCS10 compressed stream: a signature, a total, then LZRW1/KH blocks each behind its
// length. All numbers are little-endian.
//
//   offset 0   6 bytes  "PMCS10" (no length byte, no terminator)
//   offset 6   4 bytes  total T, signed: the sum over all blocks of 4 + the block's length
//   offset 10  4 bytes  length L of the first encoded block, 1 to 32784
//   offset 14  L bytes  the first encoded block
//   ...                 further blocks, each a 4-byte length and the block
//
// Every block but the last holds 32783 bytes of input. The size before compression is not
// stored; there is no end marker and no checksum.
#pragma once

#include <array>
#include <cstdint>

#include "filesource/lzrw1kh.h"
#include "filesource/stream.h"

namespace brikx {

namespace pmcs {
inline constexpr std::array<char, 6> kSignature = {'P', 'M', 'C', 'S', '1', '0'};
inline constexpr std::size_t kHeaderSize = 10;  // signature and total
}  // namespace pmcs

class TCompressStream {
public:
    TCompressStream();

    // Reads up to count bytes from source's current position (fewer when it ends first) and
    // writes one compressed stream at destination's current position, which must be able to
    // seek back to patch the total. Throws ELzrw1KHCompressor when the total would not fit its
    // 32 bits (about 2 GB of input), and the streams' errors.
    void WriteCompressed(io::Stream& source, io::Stream& destination, std::int64_t count);

    // Reads one compressed stream from source's current position, leaves source just after
    // it and writes the expanded bytes to destination. A wrong signature throws Exception
    // "Wrong file type" before anything is written; damaged blocks, lengths and totals throw
    // ELzrw1KHCompressor naming the block and the fault; a source that ends early throws
    // io::EReadError. Bytes of the blocks before a damaged one have been written by then.
    void ReadCompressed(io::Stream& source, io::Stream& destination);

private:
    std::array<char, 6> m_signature;
};

}  // namespace brikx
