#include "filesource/lzrw1kh.h"
#include "filesource/lzrw1kh_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace brikx {
namespace {

using namespace lzrw1kh;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kGuard = 32;
constexpr std::uint8_t kGuardByte = 0xA5;

// Encodes through the coder into an area with guard bytes behind it; fails the test when a
// guard byte changed.
Bytes compress(BlockCoder& coder, const Bytes& input)
{
    Bytes area(kEncodeAreaSize + kGuard, kGuardByte);
    const std::size_t length = coder.CompressBlock(input.data(), input.size(), area.data());
    EXPECT_TRUE(std::all_of(area.begin() + kEncodeAreaSize, area.end(), [](auto b) { return b == kGuardByte; }))
        << "the encoder wrote past its output area";
    area.resize(length);
    return area;
}

Bytes compress(const Bytes& input)
{
    BlockCoder coder;
    return compress(coder, input);
}

// Expands through every build of the expander this processor runs, which must agree on the
// bytes or on the error; returns the bytes or throws the error. Each output area has guard
// bytes behind it; a changed guard byte fails the test.
Bytes expand(const Bytes& block)
{
    std::optional<Bytes> expanded;
    std::string failure;
    std::exception_ptr error;
    bool first = true;
    for (const ExpanderBuild build : {ExpanderBuild::Portable, ExpanderBuild::Bmi}) {
        if (!canRun(build))
            continue;
        SCOPED_TRACE(build == ExpanderBuild::Portable ? "portable build" : "BMI build");
        Bytes area(kBlockSize + kGuard, kGuardByte);
        std::optional<Bytes> result;
        std::string message;
        try {
            const std::size_t length = ExpandBlockWith(build, block.data(), block.size(), area.data());
            result = Bytes(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(length));
        } catch (const ELzrw1KHCompressor& e) {
            message = e.message();
            if (first)
                error = std::current_exception();
        }
        EXPECT_TRUE(std::all_of(area.begin() + kBlockSize, area.end(), [](auto b) { return b == kGuardByte; }))
            << "the expander wrote past its output area";
        if (first) {
            expanded = result;
            failure = message;
        } else {
            EXPECT_EQ(result, expanded) << "the builds disagree";
            EXPECT_EQ(message, failure) << "the builds disagree";
        }
        first = false;
    }
    if (error)
        std::rethrow_exception(error);
    return *expanded;
}

// Inputs of several kinds: noise, a few letters, words with repeats, and runs of all lengths.
Bytes makeInput(std::mt19937& rng, std::size_t size, int kind)
{
    Bytes data(size);
    std::uniform_int_distribution<int> byte(0, 255);
    switch (kind) {
    case 0:
        for (auto& b : data)
            b = std::uint8_t(byte(rng));
        break;
    case 1:
        for (auto& b : data)
            b = std::uint8_t('a' + byte(rng) % 4);
        break;
    case 2: {
        static const char* words[] = {"block ", "brikx ", "piece ", "row ", "level ", "\r\n", "score "};
        std::size_t i = 0;
        while (i < size) {
            const std::string w = words[byte(rng) % 7];
            for (char ch : w)
                if (i < size)
                    data[i++] = std::uint8_t(ch);
        }
        break;
    }
    default: {
        std::size_t i = 0;
        while (i < size) {
            const std::size_t run = std::size_t(byte(rng)) * (byte(rng) % 20 + 1);
            const auto v = std::uint8_t(byte(rng));
            for (std::size_t k = 0; k <= run && i < size; ++k)
                data[i++] = v;
        }
    }
    }
    return data;
}

TEST(BlockCoderTest, KnownAnswers)
{
    // Each expected block is worked out by hand from the format's rules.
    struct Case {
        const char* what;
        Bytes input;
        Bytes block;
    };
    const std::uint8_t v = 0x5C;
    const Case cases[] = {
        {"five different letters are stored", {'a', 'b', 'c', 'd', 'e'}, {128, 'a', 'b', 'c', 'd', 'e'}},
        {"sixteen equal bytes are one run of count-16 = 0, control 8000", Bytes(16, v), {64, 0x80, 0, 0, 0, 0, v}},
        {"fifteen equal bytes are a literal and a copy of distance 1, length 14", Bytes(15, v),
         {64, 0x40, 0x00, v, 0x00, 27}},
        {"5000 equal bytes are runs of 4095 (4079 = 0FEF) and 905 (889 = 0379)", Bytes(5000, v),
         {64, 0xC0, 0x00, 0, 0x0F, 0xEF, v, 0, 0x03, 0x79, v}},
        {"no input is a stored block of its kind byte alone", {}, {128}},
        {"one byte is stored", {7}, {128, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes block = compress(c.input);
        EXPECT_EQ(block, c.block);
        EXPECT_EQ(expand(block), c.input);
    }
}

TEST(BlockCoderTest, BlockOfExactlySixteenItemsNeedsNoFurtherControlWord)
{
    // Sixteen runs of 16 bytes: 16 run items under control word FFFF, nothing after them.
    Bytes input;
    for (int i = 0; i < 16; ++i)
        input.insert(input.end(), 16, std::uint8_t(i + 1));
    Bytes expected = {64, 0xFF, 0xFF};
    for (int i = 0; i < 16; ++i)
        expected.insert(expected.end(), {0, 0, 0, std::uint8_t(i + 1)});
    EXPECT_EQ(compress(input), expected);
    EXPECT_EQ(expand(expected), input);

    // A seventeenth run opens a second group: control word 8000 at byte 67.
    input.insert(input.end(), 16, std::uint8_t(99));
    expected.insert(expected.end(), {0x80, 0x00, 0, 0, 0, 99});
    EXPECT_EQ(compress(input), expected);
    EXPECT_EQ(expand(expected), input);
}

TEST(BlockCoderTest, FindMatchEntersEveryProbedPosition)
{
    BlockCoder coder;
    const Bytes in = {'x', 'y', 'z', 'x', 'y', 'z', 'x', 'y', 'q'};
    std::size_t source = 0, length = 0;
    EXPECT_FALSE(coder.FindMatch(in.data(), 0, in.size(), source, length));
    ASSERT_TRUE(coder.FindMatch(in.data(), 3, in.size(), source, length));
    EXPECT_EQ(source, 0u);
    EXPECT_EQ(length, 5u);  // "xyzxy", overlapping position 3; 'q' differs from 'z'
    BlockCoder fresh;
    EXPECT_FALSE(fresh.FindMatch(in.data(), 3, in.size(), source, length)) << "an empty table has no candidate";
    // The last two positions may be probed; they never match.
    EXPECT_FALSE(coder.FindMatch(in.data(), 7, in.size(), source, length));
    EXPECT_FALSE(coder.FindMatch(in.data(), 8, in.size(), source, length));
}

TEST(BlockCoderTest, WritesTheReferenceBytesAndExpandsThem)
{
    const std::size_t sizes[] = {0, 1, 2, 3, 4, 15, 16, 17, 18, 19, 20, 33, 100, 4095, 4096, 4097,
                                 4111, 8000, 32767, 32768, 32769, 32782, 32783};
    BlockCoder coder;  // one coder for all: every block starts from a fresh table
    for (const int kind : {0, 1, 2, 3}) {
        for (const std::size_t size : sizes) {
            const unsigned seed = unsigned(size * 7 + kind);
            SCOPED_TRACE("kind " + std::to_string(kind) + ", size " + std::to_string(size) + ", seed " +
                         std::to_string(seed));
            std::mt19937 rng(seed);
            const Bytes input = makeInput(rng, size, kind);
            const Bytes block = compress(coder, input);
            ASSERT_EQ(block, lzrw1kh::referenceCompress(input));
            ASSERT_LE(block.size(), size + 1);
            ASSERT_EQ(expand(block), input);
        }
    }
}

TEST(BlockCoderTest, GroupGoesOnAfterRunsFillAlmostTheWholeBlock)
{
    // Eight run items bring the output to 200 bytes short of the block's end inside the first
    // group; its other eight items, words that repeat, must still come out.
    std::mt19937 rng(77);
    Bytes input(kBlockSize - 200, 0x11);
    const Bytes tail = makeInput(rng, 200, 2);
    input.insert(input.end(), tail.begin(), tail.end());
    const Bytes block = compress(input);
    ASSERT_EQ(block, lzrw1kh::referenceCompress(input));
    EXPECT_EQ(expand(block), input);
}

// The encoder looks for runs 16 positions and chunks of 512 at a time, and for a run only
// where two equal neighbours end a stretch of 16: runs of 15 to 25 bytes starting at every
// place in a stretch and around a chunk's end, after noise or behind an echo of their first
// bytes (so that a copy covers the run's start and ends 8 bytes into it), must be found exactly
// where the plain encoder finds them, up to the last bytes of a block.
TEST(BlockCoderTest, FindsRunsAtEveryAlignment)
{
    std::mt19937 rng(16);
    std::uniform_int_distribution<int> byte(0, 255);
    BlockCoder coder;
    const std::size_t starts[] = {0, 1, 2, 7, 13, 14, 15, 16, 17, 31, 32, 33, 495, 496, 497, 504, 510, 511, 512, 513, 1023};
    for (const std::size_t start : starts) {
        for (const std::size_t length : {15, 16, 17, 24, 25}) {
            for (const bool echoed : {false, true}) {
                if (echoed && start < 12)
                    continue;
                Bytes input(start + length + 40);
                for (auto& b : input)
                    b = std::uint8_t(byte(rng));
                const auto at = [&](std::size_t k) { return input.begin() + std::ptrdiff_t(k); };
                std::fill_n(at(start), length, std::uint8_t(0x77));
                if (echoed) {  // "AB" and 8 run bytes, then 2 bytes, then "AB" and the run: a copy of 10
                    std::copy_n("AB", 2, at(start - 12));
                    std::fill_n(at(start - 10), 8, std::uint8_t(0x77));
                    std::copy_n("AB", 2, at(start - 2));
                }
                for (const std::size_t cut : {input.size(), start + length, start + length + 33, start + length + 34}) {
                    if (cut > input.size())
                        continue;
                    SCOPED_TRACE("run of " + std::to_string(length) + " at " + std::to_string(start) + ", block of " +
                                 std::to_string(cut) + (echoed ? ", after an echo" : ""));
                    const Bytes piece(input.begin(), input.begin() + std::ptrdiff_t(cut));
                    const Bytes block = compress(coder, piece);
                    ASSERT_EQ(block, lzrw1kh::referenceCompress(piece));
                    ASSERT_EQ(expand(block), piece);
                }
            }
        }
    }
}

TEST(BlockCoderTest, RefusesBlocksOverTheLimit)
{
    BlockCoder coder;
    Bytes input(kBlockSize + 1), out(kEncodeAreaSize + 1);
    EXPECT_THROW(coder.CompressBlock(input.data(), input.size(), out.data()), ELzrw1KHCompressor);
}

// A block that expands to exactly 32783 bytes: seven runs of 4111 (the longest a run item can
// say) and one of 4006 under control word FF00.
Bytes fullBlock()
{
    Bytes block = {64, 0xFF, 0x00};
    for (int i = 0; i < 7; ++i)
        block.insert(block.end(), {0, 0x0F, 0xFF, 0x11});
    block.insert(block.end(), {0, 0x0F, 0x96, 0x11});
    return block;
}

TEST(BlockCoderTest, ExpandAcceptsTheFullBlockSize)
{
    EXPECT_EQ(expand(fullBlock()), Bytes(kBlockSize, 0x11));
    Bytes stored(kMaxEncodedSize, 0x22);
    stored[0] = 128;
    EXPECT_EQ(expand(stored), Bytes(kBlockSize, 0x22));
}

// Expanding a damaged block stops with an error that names the fault and its byte.
TEST(BlockCoderTest, ExpandRejectsDamage)
{
    const std::uint8_t v = 0x5C;
    Bytes nineRuns = {64, 0xFF, 0x80};  // nine runs of 4095 bytes: 36855 > 32783
    for (int i = 0; i < 9; ++i)
        nineRuns.insert(nineRuns.end(), {0, 0x0F, 0xEF, v});
    Bytes longStored(kMaxEncodedSize + 1, 1);
    longStored[0] = 128;
    Bytes fullAndLiteral = fullBlock();
    fullAndLiteral.push_back(v);
    Bytes fullAndCopy = fullBlock();
    fullAndCopy[2] = 0x80;
    fullAndCopy.insert(fullAndCopy.end(), {0x00, 0x10});
    Bytes secondWordCut(3 + 16, 'a');  // sixteen literals, then one byte of a control word
    secondWordCut[0] = 64, secondWordCut[1] = 0, secondWordCut[2] = 0;
    secondWordCut.push_back(0x80);
    struct Case {
        const char* what;
        Bytes block;
        const char* message;
    };
    const Case cases[] = {
        {"an empty block", {}, "the block is empty"},
        {"a block over 32784 bytes", longStored, "32785 bytes long, more than 32784"},
        {"byte 1 alone holds no control word", {64, 0x80}, "control word at block byte 1 is cut off"},
        {"second control word at byte 19 cut off", secondWordCut, "control word at block byte 19 is cut off"},
        {"15 bytes: copy at byte 4 changed to distance 2 from 1 byte out", {64, 0x40, 0x00, v, 0x00, 43},
         "the copy at block byte 4 reaches 2 bytes back, before the block's start (1 bytes out)"},
        {"a copy as the first item", {64, 0x80, 0x00, 0x00, 0x10}, "the copy at block byte 3 reaches 1 bytes back"},
        {"16 bytes: the run at byte 3 lost its last byte", {64, 0x80, 0, 0, 0, 0}, "the run at block byte 3 is cut off"},
        {"15 bytes: the copy at byte 4 lost its second byte", {64, 0x40, 0x00, v, 0x00},
         "the item at block byte 4 is cut off"},
        {"nine runs of 4095 bytes", nineRuns, "the run at block byte 35 expands the block past 32783 bytes"},
        {"a full block and a literal", fullAndLiteral, "the literal at block byte 35 expands the block past 32783"},
        {"a full block and a copy", fullAndCopy, "the copy at block byte 35 expands the block past 32783"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            expand(c.block);
            ADD_FAILURE() << "no error";
        } catch (const ELzrw1KHCompressor& e) {
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
        }
    }
}

// The same test deep inside a long block, where the expander works a group at a time: the
// first copy of a block of words, made to reach 4095 bytes back.
TEST(BlockCoderTest, ExpandRejectsAnEarlyCopyOfALongBlock)
{
    std::mt19937 rng(3);
    Bytes block = compress(makeInput(rng, kBlockSize, 2));
    ASSERT_EQ(block[0], kCompressedKind);
    // Walk the literals up to the first copy.
    std::size_t at = 1, out = 0;
    unsigned word = 0;
    for (int item = 0;; ++item, word <<= 1, ++at, ++out) {
        if (item % 16 == 0)
            word = (unsigned{block[at]} << 8) | block[at + 1], at += 2;
        if (word & 0x8000)
            break;
    }
    ASSERT_NE((block[at] << 4) | (block[at + 1] >> 4), 0) << "a copy, not a run";
    ASSERT_LT(out, 4095u);
    block[at] = 0xFF;
    block[at + 1] |= 0xF0;
    try {
        expand(block);
        ADD_FAILURE() << "no error";
    } catch (const ELzrw1KHCompressor& e) {
        EXPECT_NE(e.message().find("the copy at block byte " + std::to_string(at) + " reaches 4095 bytes back"),
                  std::string::npos)
            << e.message();
        EXPECT_NE(e.message().find("(" + std::to_string(out) + " bytes out)"), std::string::npos) << e.message();
    }
}

// Copies of every short distance and length, long enough for the expander's group-at-a-time
// path: d literals, then copies from d bytes back, which repeat the d bytes over and over.
// The distances reach past 16 and 18, where a copy stops reading the bytes it writes itself.
TEST(BlockCoderTest, ExpandRepeatsShortPatterns)
{
    for (unsigned distance = 1; distance <= 19; ++distance) {
        SCOPED_TRACE("distance " + std::to_string(distance));
        Bytes block = {64};
        Bytes expected;
        unsigned items = 0;
        std::size_t control = 0;
        auto item = [&](bool copy, std::initializer_list<std::uint8_t> bytes) {
            if (items % 16 == 0) {
                control = block.size();
                block.insert(block.end(), {0, 0});
            }
            if (copy)
                block[control + (items % 16) / 8] |= std::uint8_t(0x80 >> (items % 8));
            block.insert(block.end(), bytes);
            ++items;
        };
        for (unsigned k = 0; k < distance; ++k) {
            item(false, {std::uint8_t(0x30 + k)});
            expected.push_back(std::uint8_t(0x30 + k));
        }
        for (unsigned round = 0; round < 40; ++round) {
            for (unsigned length = 3; length <= 18; ++length) {
                const unsigned value = distance * 16 + (length - 3);
                item(true, {std::uint8_t(value >> 8), std::uint8_t(value)});
                for (unsigned k = 0; k < length; ++k)
                    expected.push_back(expected[expected.size() - distance]);
            }
        }
        ASSERT_LE(expected.size(), kBlockSize);
        EXPECT_EQ(expand(block), expected);
    }
}

TEST(BlockCoderTest, ExpandNeverCrashesOnRandomBlocks)
{
    // Random bytes behind a compressed kind byte: each expands or fails cleanly, inside its
    // buffers (the guard bytes are checked by expand()).
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 2000; ++i) {
        Bytes block(std::size_t(byte(rng)) * 8 + 3);
        for (auto& b : block)
            b = std::uint8_t(byte(rng));
        block[0] = 64;
        try {
            expand(block);
        } catch (const ELzrw1KHCompressor&) {
        }
    }
}

}  // namespace
}  // namespace brikx
