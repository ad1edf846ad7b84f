#include "filesource/lzrw1kh.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace brikx {

using namespace lzrw1kh;

namespace {

std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void copy8(std::uint8_t* dst, const std::uint8_t* src)
{
    std::memcpy(dst, src, 8);
}

// The table slot of the 3 bytes b0 b1 b2. The key packs them with overlapping nibbles; the
// product is an unsigned 32-bit number.
unsigned hashOf(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2)
{
    const std::uint32_t key = ((((std::uint32_t{b0} << 4) ^ b1) << 4) ^ b2);
    return ((key * 40543u) >> 4) & (kHashEntries - 1);
}

// How many bytes a and b have in common from their start, at most limit (which is at most 18).
std::size_t commonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (limit == kMaxMatch) {
            std::uint64_t d = load64(a) ^ load64(b);
            if (d != 0)
                return static_cast<std::size_t>(std::countr_zero(d)) >> 3;
            d = load64(a + 8) ^ load64(b + 8);
            if (d != 0)
                return 8 + (static_cast<std::size_t>(std::countr_zero(d)) >> 3);
            if (a[16] != b[16])
                return 16;
            return a[17] == b[17] ? 18 : 17;
        }
    }
    std::size_t k = 0;
    while (k < limit && a[k] == b[k])
        ++k;
    return k;
}

[[noreturn]] void damaged(const std::string& what)
{
    throw ELzrw1KHCompressor("Damaged compressed block: " + what);
}

std::string at(std::size_t x)
{
    return " at block byte " + std::to_string(x);
}

}  // namespace

BlockCoder::BlockCoder()
{
    HashTable.fill(-1);
}

bool BlockCoder::FindMatch(const std::uint8_t* input, std::size_t x, std::size_t length, std::size_t& source,
                           std::size_t& matchLength)
{
    const std::uint8_t b1 = x + 1 < length ? input[x + 1] : 0;
    const std::uint8_t b2 = x + 2 < length ? input[x + 2] : 0;
    const unsigned slot = hashOf(input[x], b1, b2);
    const int candidate = HashTable[slot];
    HashTable[slot] = static_cast<std::int16_t>(static_cast<std::uint16_t>(x));
    // A negative entry is empty or a position of 32768 and more; neither can be a candidate.
    if (candidate < 0 || static_cast<std::size_t>(candidate) >= x || x - candidate > kMaxDistance)
        return false;
    const std::size_t found = commonLength(input + x, input + candidate, std::min(kMaxMatch, length - x));
    if (found < kMinMatch)
        return false;
    source = static_cast<std::size_t>(candidate);
    matchLength = found;
    return true;
}

std::uint16_t BlockCoder::CompressBlock(const std::uint8_t* input, std::size_t length, std::uint8_t* output)
{
    if (length > kBlockSize)
        throw ELzrw1KHCompressor("A block holds at most 32783 bytes, not " + std::to_string(length));
    std::int16_t* const table = HashTable.data();
    std::fill(table, table + kHashEntries, std::int16_t{-1});

    output[0] = kCompressedKind;
    std::size_t control = 1;  // where the current group's control word goes
    std::size_t y = 3;
    std::size_t x = 0;
    unsigned items = 0;
    unsigned word = 0;
    // Each pass writes at most 6 bytes from y <= length on, which the output area allows for.
    while (x < length && y <= length) {
        if (items == 16) {
            output[control] = static_cast<std::uint8_t>(word >> 8);
            output[control + 1] = static_cast<std::uint8_t>(word);
            control = y;
            y += 2;
            items = 0;
            word = 0;
        }
        ++items;
        word <<= 1;
        const std::uint8_t v = input[x];

        if (x + 1 < length && input[x + 1] == v) {
            const std::size_t limit = std::min(kMaxRun, length - x);
            std::size_t run = 2;
            while (run < limit && input[x + run] == v)
                ++run;
            if (run >= kMinRun) {
                output[y] = 0;
                output[y + 1] = static_cast<std::uint8_t>((run - kMinRun) >> 8);
                output[y + 2] = static_cast<std::uint8_t>(run - kMinRun);
                output[y + 3] = v;
                x += run;
                y += 4;
                word |= 1;
                continue;
            }
        }

        // The last two positions can hold no match of 3 bytes; their table entries would
        // never be read again, so they are not probed.
        if (x + 2 < length) {
            const unsigned slot = hashOf(v, input[x + 1], input[x + 2]);
            const int candidate = table[slot];
            table[slot] = static_cast<std::int16_t>(static_cast<std::uint16_t>(x));
            if (candidate >= 0 && x - static_cast<std::size_t>(candidate) <= kMaxDistance) {
                const std::size_t found =
                    commonLength(input + x, input + candidate, std::min(kMaxMatch, length - x));
                if (found >= kMinMatch) {
                    const unsigned value = static_cast<unsigned>((x - candidate) * 16 + (found - kMinMatch));
                    output[y] = static_cast<std::uint8_t>(value >> 8);
                    output[y + 1] = static_cast<std::uint8_t>(value);
                    x += found;
                    y += 2;
                    word |= 1;
                    continue;
                }
            }
        }

        output[y++] = v;
        ++x;
    }
    word <<= 16 - items;
    output[control] = static_cast<std::uint8_t>(word >> 8);
    output[control + 1] = static_cast<std::uint8_t>(word);

    if (y > length) {
        output[0] = kStoredKind;
        std::memcpy(output + 1, input, length);
        return static_cast<std::uint16_t>(length + 1);
    }
    return static_cast<std::uint16_t>(y);
}

std::size_t ExpandBlock(const std::uint8_t* block, std::size_t length, std::uint8_t* output)
{
    if (length == 0)
        damaged("the block is empty");
    if (length > kMaxEncodedSize)
        damaged("the block is " + std::to_string(length) + " bytes long, more than 32784");
    if (block[0] == kStoredKind) {
        std::memcpy(output, block + 1, length - 1);
        return length - 1;
    }
    if (length < 3)
        damaged("the control word at block byte 1 is cut off by the block's end");

    unsigned word = (unsigned{block[1]} << 8) | block[2];
    int bits = 16;
    std::size_t x = 3;
    std::size_t y = 0;
    while (x < length) {
        if (bits == 0) {
            if (length - x < 2)
                damaged("the control word" + at(x) + " is cut off by the block's end");
            word = (unsigned{block[x]} << 8) | block[x + 1];
            x += 2;
            bits = 16;
            continue;  // a control word may end the block; the loop test sees it
        }

        if ((word & 0x8000) == 0) {
            // A stretch of literals: up to 8 at once while the buffers have room for them all.
            if ((word & 0xFF00) == 0 && bits >= 8 && length - x >= 8 && kBlockSize - y >= 8) {
                copy8(output + y, block + x);
                x += 8;
                y += 8;
                word <<= 8;
                bits -= 8;
                continue;
            }
            if (y >= kBlockSize)
                damaged("the literal" + at(x) + " expands the block past 32783 bytes");
            output[y++] = block[x++];
        } else {
            if (length - x < 2)
                damaged("the item" + at(x) + " is cut off by the block's end");
            const std::size_t distance = std::size_t{block[x]} * 16 + (block[x + 1] >> 4);
            if (distance == 0) {
                if (length - x < 4)
                    damaged("the run" + at(x) + " is cut off by the block's end");
                const std::size_t count = ((std::size_t{block[x + 1]} << 8) | block[x + 2]) + kMinRun;
                if (count > kBlockSize - y)
                    damaged("the run" + at(x) + " expands the block past 32783 bytes");
                std::memset(output + y, block[x + 3], count);
                y += count;
                x += 4;
            } else {
                const std::size_t count = (block[x + 1] & 15u) + kMinMatch;
                if (distance > y)
                    damaged("the copy" + at(x) + " reaches " + std::to_string(distance) +
                            " bytes back, before the block's start (" + std::to_string(y) + " bytes out)");
                if (count > kBlockSize - y)
                    damaged("the copy" + at(x) + " expands the block past 32783 bytes");
                std::uint8_t* dst = output + y;
                const std::uint8_t* src = dst - distance;
                if (distance >= 8 && kBlockSize - y >= 24) {
                    // Whole words: each reads only bytes that earlier words have written. The
                    // bytes past count are scratch inside the output area.
                    copy8(dst, src);
                    copy8(dst + 8, src + 8);
                    if (count > 16)
                        copy8(dst + 16, src + 16);
                } else if (distance == 1) {
                    std::memset(dst, src[0], count);
                } else {
                    for (std::size_t k = 0; k < count; ++k)
                        dst[k] = src[k];
                }
                y += count;
                x += 2;
            }
        }
        word <<= 1;
        --bits;
    }
    return y;
}

}  // namespace brikx
