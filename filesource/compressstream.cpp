/*
 * Turns a byte source into framed, independently coded blocks and back. Writing reserves the total
 * in the header, codes piece by piece and patches the total once the sum is known, so the
 * destination has to seek. Reading counts that total down to zero, which is its only sign of the
 * end. Both directions first ask the source to lend its bytes and copy into local buffers only
 * when it declines.
 */
#include "filesource/compressstream.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace brikx {

using namespace lzrw1kh;

namespace {

// The stream layer's read error, saying how much of the stream is missing.
template <typename Read>
auto readOrExplain(std::int32_t total, Read read)
{
    try {
        return read();
    } catch (const io::EReadError& e) {
        // A failing device is not a short stream, so its error passes on untouched, code and text
        // included.
        if (!e.endOfData())
            throw;
        // The figure still includes the whole of the block being read, since the total drops only
        // after a block is done.
        throw io::EReadError(e.message() + ": the compressed stream ends before its total (" +
                                 std::to_string(total) + " bytes still announced)",
                             e.errorCode());
    }
}

}  // namespace

TCompressStream::TCompressStream() : m_signature(pmcs::kSignature) {}

void TCompressStream::WriteCompressed(io::Stream& source, io::Stream& destination, std::int64_t count)
{
    destination.write(m_signature.data(), m_signature.size());
    const std::int64_t totalAt = destination.position();
    // Holds the place of the total, which is known only after the last block.
    destination.writeInt32(0);

    std::unique_ptr<BlockCoder> coder;
    try {
        // One coder, allocated on the heap, serves all blocks of the stream.
        coder = std::make_unique<BlockCoder>();
    } catch (const std::bad_alloc&) {
        throw ELzrw1KHCompressor("LZRW1KH : no memory for HASH table");
    }
    std::vector<std::uint8_t> piece(kBlockSize);
    std::vector<std::uint8_t> encoded(kEncodeAreaSize);
    std::int64_t total = 0;
    while (count > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(count, kBlockSize));
        // A source in memory lends its bytes instead of copying them.
        const std::uint8_t* input = source.readInPlace(want);
        // Lent bytes count as the full piece; a copying read may return fewer, and 0 ends the loop
        // before count is used up.
        const std::size_t got = input != nullptr ? want : source.read(piece.data(), want);
        if (got == 0)
            break;
        if (input == nullptr)
            input = piece.data();
        const std::uint16_t length = coder->CompressBlock(input, got, encoded.data());
        // Sixteen equal bytes code to 7, so the total grows by 11. The limit is tested before the
        // block is written, which keeps the later cast to 32 bits exact.
        total += 4 + length;
        if (total > std::numeric_limits<std::int32_t>::max())
            throw ELzrw1KHCompressor("Data too large for one compressed stream: its total passes 2 GB");
        destination.writeInt32(length);
        destination.write(encoded.data(), length);
        count -= static_cast<std::int64_t>(got);
    }

    // Going back to the end lets a caller go on writing behind the stream.
    const std::int64_t endAt = destination.position();
    destination.seek(totalAt);
    destination.writeInt32(static_cast<std::int32_t>(total));
    destination.seek(endAt);
}

void TCompressStream::ReadCompressed(io::Stream& source, io::Stream& destination)
{
    char signature[6];
    source.readExact(signature, sizeof signature);
    if (std::memcmp(signature, m_signature.data(), sizeof signature) != 0)
        throw Exception("Wrong file type");

    std::int32_t total = source.readInt32();
    if (total < 0)
        throw ELzrw1KHCompressor("Damaged compressed stream: the total " + std::to_string(total) + " is negative");

    std::vector<std::uint8_t> block(kMaxEncodedSize);
    std::vector<std::uint8_t> expanded(kBlockSize);
    for (int index = 1; total > 0; ++index) {
        const auto which = [index] { return "Damaged compressed stream, block " + std::to_string(index) + ": "; };
        const std::int32_t length = readOrExplain(total, [&] { return source.readInt32(); });
        // The upper bound also keeps the copying read below within its buffer.
        if (length < 1 || static_cast<std::size_t>(length) > kMaxEncodedSize)
            throw ELzrw1KHCompressor(which() + "its length " + std::to_string(length) + " is not between 1 and 32784");
        if (std::int64_t{length} + 4 > total)
            throw ELzrw1KHCompressor(which() + "the stream's total disagrees with the blocks (" +
                                     std::to_string(total) + " bytes left, the block needs " +
                                     std::to_string(std::int64_t{length} + 4) + ")");
        // A source in memory lends its bytes, and a stored block goes out as it lies.
        const std::uint8_t* encoded = source.readInPlace(static_cast<std::size_t>(length));
        if (encoded == nullptr) {
            readOrExplain(total, [&] {
                source.readExact(block.data(), static_cast<std::size_t>(length));
                return 0;
            });
            encoded = block.data();
        }
        // A stored block is its kind byte and then the plain input, so 5 bytes of input take 6.
        if (encoded[0] == kStoredKind) {
            destination.write(encoded + 1, static_cast<std::size_t>(length) - 1);
        } else {
            std::size_t size;
            try {
                size = ExpandBlock(encoded, static_cast<std::size_t>(length), expanded.data());
            } catch (const ELzrw1KHCompressor& e) {
                // Inside a stream the block's number takes the place of the coder's own prefix.
                throw ELzrw1KHCompressor(which() + (e.fault().empty() ? e.message() : e.fault()));
            }
            destination.write(expanded.data(), size);
        }
        // The check above keeps this from passing below zero, so the loop ends at exactly 0.
        total -= length + 4;
    }
}

}  // namespace brikx
