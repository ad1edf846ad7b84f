#include "filesource/compressstream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace brikx {
namespace {

using namespace lzrw1kh;
using Bytes = std::vector<std::uint8_t>;

Bytes compressStream(const Bytes& data)
{
    io::ViewStream source(data);
    io::MemoryStream destination;
    TCompressStream().WriteCompressed(source, destination, static_cast<std::int64_t>(data.size()));
    return destination.data();
}

Bytes expandStream(const Bytes& stream)
{
    io::ViewStream source(stream);
    io::MemoryStream destination;
    TCompressStream().ReadCompressed(source, destination);
    EXPECT_EQ(source.position(), static_cast<std::int64_t>(stream.size())) << "the reader stops just after the stream";
    return destination.data();
}

std::int32_t int32At(const Bytes& b, std::size_t at)
{
    return std::int32_t(std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
                        std::uint32_t(b[at + 3]) << 24);
}

void setInt32(Bytes& b, std::size_t at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(std::uint32_t(value) >> (8 * i));
}

TEST(CompressStreamTest, SixteenEqualBytesGiveTwentyOneBytes)
{
    const Bytes expected = {'P', 'M', 'C', 'S', '1', '0', 11, 0, 0, 0, 7, 0, 0, 0, 64, 0x80, 0, 0, 0, 0, 'v'};
    const Bytes stream = compressStream(Bytes(16, 'v'));
    EXPECT_EQ(stream, expected);
    EXPECT_EQ(expandStream(stream), Bytes(16, 'v'));
}

TEST(CompressStreamTest, EmptySourceGivesSignatureAndZeroTotal)
{
    const Bytes expected = {'P', 'M', 'C', 'S', '1', '0', 0, 0, 0, 0};
    EXPECT_EQ(compressStream({}), expected);
    EXPECT_TRUE(expandStream(expected).empty());
}

TEST(CompressStreamTest, LongDataIsSplitIntoIndependentBlocks)
{
    // 1000 random bytes repeated: the second block would gain from the first if it could see it.
    std::mt19937 rng(7);
    Bytes unit(1000);
    for (auto& b : unit)
        b = std::uint8_t(rng());
    Bytes data;
    while (data.size() < 2 * kBlockSize + 500)
        data.insert(data.end(), unit.begin(), unit.end());
    data.resize(2 * kBlockSize + 500);

    const Bytes stream = compressStream(data);
    std::size_t at = pmcs::kHeaderSize;
    std::int64_t total = 0;
    std::size_t pieces = 0;
    for (std::size_t from = 0; from < data.size(); from += kBlockSize, ++pieces) {
        const Bytes piece(data.begin() + from, data.begin() + std::min(data.size(), from + kBlockSize));
        Bytes alone(kEncodeAreaSize);
        alone.resize(BlockCoder().CompressBlock(piece.data(), piece.size(), alone.data()));
        ASSERT_EQ(int32At(stream, at), std::int32_t(alone.size())) << "block " << pieces;
        ASSERT_TRUE(std::equal(alone.begin(), alone.end(), stream.begin() + at + 4)) << "block " << pieces;
        total += 4 + std::int64_t(alone.size());
        at += 4 + alone.size();
    }
    EXPECT_EQ(pieces, 3u);
    EXPECT_EQ(at, stream.size());
    EXPECT_EQ(int32At(stream, 6), total);
    EXPECT_EQ(expandStream(stream), data);
}

TEST(CompressStreamTest, RoundTripsAroundTheBlockLimits)
{
    const std::size_t sizes[] = {1, 2, 15, 16, 17, kBlockSize - 1, kBlockSize, kBlockSize + 1,
                                 2 * kBlockSize - 1, 2 * kBlockSize, 2 * kBlockSize + 1, 3 * kBlockSize + 17};
    for (const std::size_t size : sizes) {
        for (int kind = 0; kind < 3; ++kind) {
            const unsigned seed = unsigned(size * 3 + kind);
            SCOPED_TRACE("size " + std::to_string(size) + ", kind " + std::to_string(kind) + ", seed " +
                         std::to_string(seed));
            std::mt19937 rng(seed);
            Bytes data(size);
            for (auto& b : data)
                b = std::uint8_t(kind == 0 ? rng() : kind == 1 ? 'a' + rng() % 3 : (rng() % 64 == 0 ? rng() : 0));
            ASSERT_EQ(expandStream(compressStream(data)), data);
        }
    }
}

TEST(CompressStreamTest, WritesOnlyCountBytesOfTheSource)
{
    const Bytes data(100, 'q');
    io::ViewStream source(data);
    io::MemoryStream destination;
    TCompressStream().WriteCompressed(source, destination, 40);
    EXPECT_EQ(source.position(), 40);
    EXPECT_EQ(expandStream(destination.data()), Bytes(40, 'q'));
}

TEST(CompressStreamTest, StartsAtTheDestinationsPosition)
{
    io::MemoryStream destination;
    destination.write("head", 4);
    const Bytes data(16, 'v');
    io::ViewStream source(data);
    TCompressStream().WriteCompressed(source, destination, 16);
    const Bytes& out = destination.data();
    ASSERT_EQ(out.size(), 4u + 21u);
    EXPECT_EQ(int32At(out, 4 + 6), 11) << "the total is patched at its own place";
    EXPECT_EQ(destination.position(), 25);
}

// A damaged stream: the byte changed, and what the reader must say about it.
TEST(CompressStreamTest, ReadRejectsDamagedStreams)
{
    // Two blocks: 32783 'v' (eight runs of 4095 and one of 23, at block bytes 3, 7, ... 35) and
    // 16 'v' (one run at block byte 3).
    const Bytes good = compressStream(Bytes(kBlockSize + 16, 'v'));
    const std::int32_t firstLength = int32At(good, 10);
    const std::size_t second = 14 + std::size_t(firstLength);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"byte 0 'P' becomes 'Q'", [](Bytes& b) { b[0] = 'Q'; }, "Wrong file type"},
        {"byte 5 '0' becomes '1'", [](Bytes& b) { b[5] = '1'; }, "Wrong file type"},
        {"byte 9, the total's sign", [](Bytes& b) { b[9] = 0x80; }, "the total -2147483"},
        {"total (bytes 6-9) one short of the blocks", [&](Bytes& b) { setInt32(b, 6, int32At(b, 6) - 1); },
         "block 2: the stream's total disagrees with the blocks"},
        {"total (bytes 6-9) less than the first block", [](Bytes& b) { setInt32(b, 6, 5); },
         "block 1: the stream's total disagrees"},
        {"total (bytes 6-9) past the blocks", [](Bytes& b) { setInt32(b, 6, int32At(b, 6) + 4); },
         "the compressed stream ends before its total"},
        {"first block length (bytes 10-13) zero", [](Bytes& b) { setInt32(b, 10, 0); },
         "block 1: its length 0 is not between 1 and 32784"},
        {"first block length (bytes 10-13) 32785", [](Bytes& b) { setInt32(b, 10, 32785); },
         "block 1: its length 32785 is not between 1 and 32784"},
        {"first block length (byte 13) negative", [](Bytes& b) { b[13] = 0xFF; }, "is not between 1 and 32784"},
        {"second block's run at block byte 3 made a copy of distance 1 (its block byte 4 = 10)",
         [&](Bytes& b) { b[second + 4 + 4] = 0x10; },
         "block 2: the copy at block byte 3 reaches 1 bytes back, before the block's start (0 bytes out)"},
        {"first block: first run's count (bytes 18-19) 4095 made 4111, 16 bytes too many",
         [](Bytes& b) { b[18] = 0x0F, b[19] = 0xFF; }, "block 1: the run at block byte 35 expands the block past"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = good;
        c.damage(damaged);
        io::ViewStream source(damaged);
        io::MemoryStream destination;
        try {
            TCompressStream().ReadCompressed(source, destination);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
        }
        if (std::string(c.message) == "Wrong file type") {
            EXPECT_TRUE(destination.data().empty()) << "nothing is written for a wrong signature";
        }
    }
}

TEST(CompressStreamTest, ReadRejectsEveryCutOffStream)
{
    std::mt19937 rng(99);
    Bytes data(kBlockSize + 300);
    for (auto& b : data)
        b = std::uint8_t('a' + rng() % 5);
    const Bytes good = compressStream(data);
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        const Bytes shorter(good.begin(), good.begin() + cut);
        io::ViewStream source(shorter);
        io::MemoryStream destination;
        EXPECT_THROW(TCompressStream().ReadCompressed(source, destination), io::EReadError) << "cut at " << cut;
    }
}

// A source that delivers its bytes and then fails the way a device does.
class FailingSource : public io::ViewStream {
public:
    using io::ViewStream::ViewStream;
    std::size_t read(void* buffer, std::size_t count) override
    {
        const std::size_t n = io::ViewStream::read(buffer, count);
        if (n < count)
            throw io::EReadError("Cannot read \"disk\": I/O error 29", 29);
        return n;
    }
};

// Only a stream that ends early is explained as one; a device's failure passes unchanged.
TEST(CompressStreamTest, ReadTellsAnEarlyEndFromAFailingDevice)
{
    const Bytes good = compressStream(Bytes(100, 'q'));
    const Bytes cut(good.begin(), good.end() - 1);
    io::MemoryStream destination;
    try {
        io::ViewStream source(cut);
        TCompressStream().ReadCompressed(source, destination);
        ADD_FAILURE() << "no error";
    } catch (const io::EReadError& e) {
        EXPECT_EQ(e.errorCode(), 100);
        EXPECT_TRUE(e.message().starts_with("Read beyond end of file: the compressed stream ends before its total ("))
            << e.message();
    }
    try {
        FailingSource source(cut);
        TCompressStream().ReadCompressed(source, destination);
        ADD_FAILURE() << "no error";
    } catch (const io::EReadError& e) {
        EXPECT_EQ(e.errorCode(), 29);
        EXPECT_EQ(e.message(), "Cannot read \"disk\": I/O error 29");
    }
}

}  // namespace
}  // namespace brikx
