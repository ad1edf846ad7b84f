#include "filesource/parallelcompressor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "filesource/compressstream.h"
#include "filesource/testinputs.h"

namespace brikx {
namespace {

using namespace lzrw1kh;
using Bytes = std::vector<std::uint8_t>;

Bytes writtenOneAtATime(const Bytes& data, std::int64_t count)
{
    io::ViewStream source(data);
    io::MemoryStream destination;
    TCompressStream().WriteCompressed(source, destination, count);
    return destination.data();
}

// A source that lends none of its bytes, the way a file does.
class LendingNothing : public io::ViewStream {
public:
    using io::ViewStream::ViewStream;
    const std::uint8_t* readInPlace(std::size_t) override { return nullptr; }
};

// Any number of threads writes the stream the one-block-at-a-time writer writes, whether the
// blocks fill less than a round or many rounds, and whether the source lends its bytes.
TEST(ParallelCompressorTest, WritesTheStreamOfTheSerialWriter)
{
    const std::size_t sizes[] = {0, 1, 16, kBlockSize, 2 * kBlockSize + 1, 70 * kBlockSize + 5};
    for (const unsigned threads : {1u, 2u, 3u, 8u}) {
        ParallelCompressor compressor(threads);
        ASSERT_EQ(compressor.threads(), threads);
        for (const std::size_t size : sizes) {
            for (const char* kind : {"prose", "noise", "picture"}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, " + kind + ", " + std::to_string(size) + " bytes");
                const Bytes data = test::generatedInput(kind, size, size + threads);
                const Bytes expected = writtenOneAtATime(data, static_cast<std::int64_t>(size));
                io::ViewStream lending(data);
                io::MemoryStream written;
                compressor.WriteCompressed(lending, written, static_cast<std::int64_t>(size));
                ASSERT_EQ(written.data(), expected);
                LendingNothing copying(data);
                io::MemoryStream copied;
                compressor.WriteCompressed(copying, copied, static_cast<std::int64_t>(size));
                ASSERT_EQ(copied.data(), expected);
            }
        }
    }
}

// Like the serial writer, it stops after count bytes or at the source's end, starts at the
// destination's position and patches the total there.
TEST(ParallelCompressorTest, KeepsToCountAndPosition)
{
    const Bytes data = test::generatedInput("records", 3 * kBlockSize, 9);
    ParallelCompressor compressor(2);
    for (const std::int64_t count : {std::int64_t{40}, std::int64_t{kBlockSize} + 7, std::int64_t{1} << 40}) {
        SCOPED_TRACE(count);
        io::ViewStream source(data);
        io::MemoryStream destination;
        destination.write("head", 4);
        compressor.WriteCompressed(source, destination, count);
        const Bytes expected = writtenOneAtATime(data, count);
        EXPECT_EQ(Bytes(destination.data().begin() + 4, destination.data().end()), expected);
        EXPECT_EQ(destination.position(), static_cast<std::int64_t>(4 + expected.size()));
        EXPECT_EQ(source.position(), std::min<std::int64_t>(count, static_cast<std::int64_t>(data.size())));
    }
}

// A source that fails part way: the error reaches the caller, and the compressor works on.
class FailingAfter : public LendingNothing {
public:
    FailingAfter(const Bytes& data, std::size_t reads) : LendingNothing(data), m_reads(reads) {}
    std::size_t read(void* buffer, std::size_t count) override
    {
        if (m_reads-- == 0)
            throw io::EReadError("Cannot read \"disk\": I/O error 29", 29);
        return LendingNothing::read(buffer, count);
    }

private:
    std::size_t m_reads;
};

TEST(ParallelCompressorTest, PassesOnASourcesFailure)
{
    const Bytes data = test::generatedInput("prose", 40 * kBlockSize, 2);
    ParallelCompressor compressor(3);
    FailingAfter source(data, 30);
    io::MemoryStream destination;
    EXPECT_THROW(compressor.WriteCompressed(source, destination, static_cast<std::int64_t>(data.size())),
                 io::EReadError);
    io::ViewStream again(data);
    io::MemoryStream written;
    compressor.WriteCompressed(again, written, static_cast<std::int64_t>(data.size()));
    EXPECT_EQ(written.data(), writtenOneAtATime(data, static_cast<std::int64_t>(data.size())));
}

}  // namespace
}  // namespace brikx
