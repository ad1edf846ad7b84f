/*
 * Checks the stream format from both sides: exact bytes for small inputs, recorded lengths and
 * hashes for larger ones, round trips, and the errors for damaged, cut-off or failing sources.
 * Most tests go through compressStream and expandStream, which work on streams in memory, while
 * int32At and setInt32 read and alter the numbers inside a finished stream. Two source classes
 * derived from ViewStream force the paths that plain memory does not take: copying instead of
 * lending, and a device error instead of an early end.
 */
#include "filesource/compressstream.h"
#include "filesource/testinputs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace brikx {
namespace {

using namespace lzrw1kh;
using Bytes = std::vector<std::uint8_t>;
using test::fnv1a;
using test::generatedInput;

// Passes the full size as count, so the whole of data ends up in one stream, starting at offset 0
// of the result.
Bytes compressStream(const Bytes& data)
{
    io::ViewStream source(data);
    io::MemoryStream destination;
    TCompressStream().WriteCompressed(source, destination, static_cast<std::int64_t>(data.size()));
    return destination.data();
}

// Also checks the end position, so each test that expands through here fails if the reader stops
// early or runs past the stream.
Bytes expandStream(const Bytes& stream)
{
    io::ViewStream source(stream);
    io::MemoryStream destination;
    TCompressStream().ReadCompressed(source, destination);
    EXPECT_EQ(source.position(), static_cast<std::int64_t>(stream.size())) << "the reader stops just after the stream";
    return destination.data();
}

// Joins four bytes, lowest first. The widening to unsigned comes before the shifts because a top
// byte of 0x80 or more would not fit a signed int when shifted by 24.
std::int32_t int32At(const Bytes& b, std::size_t at)
{
    return std::int32_t(std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
                        std::uint32_t(b[at + 3]) << 24);
}

// The inverse of int32At: 32785 is 0x8011 and goes out as 0x11, 0x80, 0, 0. It overwrites in
// place, so the stream keeps its length.
void setInt32(Bytes& b, std::size_t at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(std::uint32_t(value) >> (8 * i));
}

// The smallest input here that codes as a run. The total 11 is the length field's 4 bytes plus the
// block's 7, and the run's count is stored less 16, hence the zeros before the 'v'.
TEST(CompressStreamTest, SixteenEqualBytesGiveTwentyOneBytes)
{
    const Bytes expected = {'P', 'M', 'C', 'S', '1', '0', 11, 0, 0, 0, 7, 0, 0, 0, 64, 0x80, 0, 0, 0, 0, 'v'};
    const Bytes stream = compressStream(Bytes(16, 'v'));
    EXPECT_EQ(stream, expected);
    EXPECT_EQ(expandStream(stream), Bytes(16, 'v'));
}

// With no input no block is written, not even an empty one, and a total of 0 keeps the reader's
// loop from starting.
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
    // 66066 bytes: two full blocks and a third of 500.
    data.resize(2 * kBlockSize + 500);

    const Bytes stream = compressStream(data);
    std::size_t at = pmcs::kHeaderSize;
    std::int64_t total = 0;
    std::size_t pieces = 0;
    // Walks the input by pieces and the stream by blocks in step. Each block must match what a
    // fresh coder makes of its piece alone, which shows that nothing carries over from the block
    // before.
    for (std::size_t from = 0; from < data.size(); from += kBlockSize, ++pieces) {
        const Bytes piece(data.begin() + from, data.begin() + std::min(data.size(), from + kBlockSize));
        Bytes alone(kEncodeAreaSize);
        // The coder needs the full encode area to work in; its result then trims the buffer to the
        // bytes really used.
        alone.resize(BlockCoder().CompressBlock(piece.data(), piece.size(), alone.data()));
        ASSERT_EQ(int32At(stream, at), std::int32_t(alone.size())) << "block " << pieces;
        ASSERT_TRUE(std::equal(alone.begin(), alone.end(), stream.begin() + at + 4)) << "block " << pieces;
        total += 4 + std::int64_t(alone.size());
        at += 4 + alone.size();
    }
    EXPECT_EQ(pieces, 3u);
    // The last block has to end the stream, as there is no end marker.
    EXPECT_EQ(at, stream.size());
    EXPECT_EQ(int32At(stream, 6), total);
    EXPECT_EQ(expandStream(stream), data);
}

TEST(CompressStreamTest, RoundTripsAroundTheBlockLimits)
{
    // Lengths on both sides of 16, the shortest run, and of one, two and three blocks, where an
    // off-by-one in the splitting would show.
    const std::size_t sizes[] = {1, 2, 15, 16, 17, kBlockSize - 1, kBlockSize, kBlockSize + 1,
                                 2 * kBlockSize - 1, 2 * kBlockSize, 2 * kBlockSize + 1, 3 * kBlockSize + 17};
    for (const std::size_t size : sizes) {
        for (int kind = 0; kind < 3; ++kind) {
            // Differs for each size and kind, and is in the trace, so a failure can be repeated
            // alone: size 16, kind 1 gives 49.
            const unsigned seed = unsigned(size * 3 + kind);
            SCOPED_TRACE("size " + std::to_string(size) + ", kind " + std::to_string(kind) + ", seed " +
                         std::to_string(seed));
            std::mt19937 rng(seed);
            Bytes data(size);
            // Kind 0 is noise, kind 1 draws from three letters, and kind 2 is zeros with about one
            // random byte in 64.
            for (auto& b : data)
                b = std::uint8_t(kind == 0 ? rng() : kind == 1 ? 'a' + rng() % 3 : (rng() % 64 == 0 ? rng() : 0));
            ASSERT_EQ(expandStream(compressStream(data)), data);
        }
    }
}

// The coder's output is a fixed format, and other implementations expand it: any change to the
// coder must keep writing the very bytes it wrote when these lengths and FNV-1a hashes were
// recorded.
TEST(CompressStreamTest, WritesTheRecordedStreams)
{
    // The length covers the whole stream. For 32784 bytes of noise it is 10 for the header, 4 +
    // 32784 for a full stored block and 4 + 2 for the one byte left: 32804.
    struct Case {
        const char* kind;
        std::size_t size;
        std::size_t streamLength;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {"noise", 5, 20, 0x73EE30212A27C90Aull},
        {"noise", 40, 55, 0xF0C35B03176988F2ull},
        {"noise", 1000, 1015, 0x36103F4A4ECBF04Full},
        {"noise", 32783, 32798, 0xF05036F9A2BDAB98ull},
        {"noise", 32784, 32804, 0xEEE1948E46FF7885ull},
        {"noise", 100000, 100030, 0xD89D10055B7A0807ull},
        {"prose", 5, 20, 0xD430412948536903ull},
        {"prose", 40, 53, 0x8AD5AB780A8D2FFCull},
        {"prose", 1000, 411, 0x2814B9537E352743ull},
        {"prose", 32783, 11123, 0x5012AF548E95344Cull},
        {"prose", 32784, 11115, 0x4C5794580C1463AEull},
        {"prose", 100000, 34008, 0x30D0AEB19F3BE47Bull},
        {"records", 5, 20, 0x33D6B5840059A099ull},
        {"records", 40, 39, 0x20CB43A10CA98B5Eull},
        {"records", 1000, 644, 0x307D840BEF2CD666ull},
        {"records", 32783, 17628, 0x3B73B900F912148Eull},
        {"records", 32784, 17355, 0xB58E4D4B8D96DC26ull},
        {"records", 100000, 53599, 0x9464B8E0A34A00F2ull},
        {"picture", 5, 20, 0x2F7BA0D8EC7C852Full},
        {"picture", 40, 27, 0xF90F663E55B806D2ull},
        {"picture", 1000, 201, 0xAA63A7FF598F3155ull},
        {"picture", 32783, 6009, 0xD91FD3F7B1E17AE5ull},
        {"picture", 32784, 6017, 0x25BE2F7C3C4BEDE7ull},
        {"picture", 100000, 18345, 0xE27D1B78C20885C2ull},
        {"runs", 5, 20, 0x77FB31F02572DB18ull},
        {"runs", 40, 24, 0xF75AFBC7060826E5ull},
        {"runs", 1000, 21, 0x8E25903508D29132ull},
        {"runs", 32783, 105, 0xEF307E8FE7C501E4ull},
        {"runs", 32784, 105, 0xB43FD0122BBC5F02ull},
        {"runs", 100000, 386, 0xC0F740360C2E604Full},
        {"echoes", 5, 20, 0x0F721C5042391DD0ull},
        {"echoes", 40, 55, 0x4BAA731CB05DAEC7ull},
        {"echoes", 1000, 648, 0x84C63FF6B2918C7Cull},
        {"echoes", 32783, 17725, 0x6A55A7C2EEBDD4ABull},
        {"echoes", 32784, 17138, 0x2B574DE5A1A2934Dull},
        {"echoes", 100000, 55501, 0xE201289376DB7351ull},
    };
    for (const Case& c : cases) {
        // Fixed by size and kind name, so the input is the same on each run: "prose" at 1000 gives
        // 131000 + 5. Changing this formula would invalidate the recorded hashes.
        const std::uint64_t seed = c.size * 131 + std::string(c.kind).size();
        const Bytes data = generatedInput(c.kind, c.size, seed);
        const Bytes stream = compressStream(data);
        char line[128];
        // Formats the actual result as a row of the table above, so that a failure prints it next
        // to the expected values.
        std::snprintf(line, sizeof line, "{\"%s\", %zu, %zu, 0x%016llXull},", c.kind, c.size, stream.size(),
                      static_cast<unsigned long long>(fnv1a(stream)));
        EXPECT_EQ(stream.size(), c.streamLength) << line;
        EXPECT_EQ(fnv1a(stream), c.hash) << line;
        EXPECT_EQ(expandStream(stream), data) << line;
    }
}

// The fuzz target's saved streams were written by the coder too: expanded and compressed
// again, each gives its own bytes back.
TEST(CompressStreamTest, RewritesTheSavedStreams)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(BRIKX_PMCS_SEEDS)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes saved{std::istreambuf_iterator<char>(in), {}};
        // Comparing packed bytes, not expanded ones, also catches a coder that still round-trips
        // but chooses other items.
        EXPECT_EQ(compressStream(expandStream(saved)), saved);
        ++count;
    }
    // Without this an empty directory would pass with nothing checked.
    EXPECT_GT(count, 0) << "no saved streams in " << BRIKX_PMCS_SEEDS;
}

// A source that lends none of its bytes, the way a file does.
class LendingNothing : public io::ViewStream {
public:
    using io::ViewStream::ViewStream;
    // Null sends both the writer and the reader down their copying branch; read and position stay
    // those of ViewStream.
    const std::uint8_t* readInPlace(std::size_t) override { return nullptr; }
};

// Streams whose bytes lie in memory are coded in place; others through the coder's own
// buffers. Both ways write and read the same streams.
TEST(CompressStreamTest, SourcesThatLendNothingGiveTheSameStreams)
{
    // Noise brings in stored blocks, which the reader writes out without expanding, while prose
    // and runs go through the expander. The 100 bytes past two blocks make the last read a short
    // one.
    for (const char* kind : {"prose", "noise", "runs"}) {
        SCOPED_TRACE(kind);
        const Bytes data = generatedInput(kind, 2 * kBlockSize + 100, 5);
        const Bytes stream = compressStream(data);
        LendingNothing source(data);
        io::MemoryStream written;
        TCompressStream().WriteCompressed(source, written, static_cast<std::int64_t>(data.size()));
        EXPECT_EQ(written.data(), stream);
        LendingNothing packed(stream);
        io::MemoryStream expanded;
        TCompressStream().ReadCompressed(packed, expanded);
        EXPECT_EQ(expanded.data(), data);
        EXPECT_EQ(packed.position(), static_cast<std::int64_t>(stream.size()));
    }
}

// Here count ends the loop, not the source: 60 bytes stay unread, and the position shows that they
// were not consumed.
TEST(CompressStreamTest, WritesOnlyCountBytesOfTheSource)
{
    const Bytes data(100, 'q');
    io::ViewStream source(data);
    io::MemoryStream destination;
    TCompressStream().WriteCompressed(source, destination, 40);
    EXPECT_EQ(source.position(), 40);
    EXPECT_EQ(expandStream(destination.data()), Bytes(40, 'q'));
}

// With 4 bytes in front, the total lies at 10 instead of 6. A writer that patched at a fixed
// offset would damage the stream, and one that did not seek back to the end would leave the
// position short of 4 + 21.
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
    // Where the second block's length field starts: 10 bytes of header, 4 of length, then the
    // first block. The block's own bytes begin 4 further on.
    const std::size_t second = 14 + std::size_t(firstLength);

    // The message is only a part of the expected text, so a case can name the block and fault
    // without the figures that follow.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* message;
    };
    // The totals fail at different points. One short passes block 1 and leaves block 2 one byte
    // too few; 5 is too small for block 1 at once; 4 too many survives both blocks, and the reader
    // then looks for a length past the end.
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
        // Each case damages its own copy, so no change carries over into the next.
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
        // Compared as a std::string, since == on two char pointers would compare addresses.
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
    // Takes in cuts within the signature, the total, a length and a block. A cut exactly between
    // the two blocks is caught too, because the total still announces the second.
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
    // A short read becomes an I/O error with code 29, where the base class would just return fewer
    // bytes.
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
    // One byte less than the only block needs, so the header and the length still read well and
    // the failure comes inside the block.
    const Bytes cut(good.begin(), good.end() - 1);
    io::MemoryStream destination;
    try {
        io::ViewStream source(cut);
        TCompressStream().ReadCompressed(source, destination);
        ADD_FAILURE() << "no error";
    } catch (const io::EReadError& e) {
        // The longer message must keep the stream layer's own code and opening words.
        EXPECT_EQ(e.errorCode(), 100);
        EXPECT_TRUE(e.message().starts_with("Read beyond end of file: the compressed stream ends before its total ("))
            << e.message();
    }
    // The same cut bytes again, so only the kind of failure differs.
    try {
        FailingSource source(cut);
        TCompressStream().ReadCompressed(source, destination);
        ADD_FAILURE() << "no error";
    } catch (const io::EReadError& e) {
        EXPECT_EQ(e.errorCode(), 29);
        // Compared whole, so even an explanation added at the end would fail.
        EXPECT_EQ(e.message(), "Cannot read \"disk\": I/O error 29");
    }
}

}  // namespace
}  // namespace brikx
