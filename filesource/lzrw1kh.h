// The LZRW1/KH block coder. A block of at most 32783 bytes is encoded on its own: either
// compressed into literals, copies and runs, or stored when that would not be shorter. The
// encoded bytes are a fixed format: any coder that follows the rules below writes the same
// bytes for the same input, so blocks written here expand elsewhere and the other way round.
//
// Encoded block (byte 0 is the kind):
//   kind 0x80, stored:     the input bytes unchanged follow.
//   kind 0x40, compressed: groups follow, each a 16-bit control word (high byte first) and up
//                          to 16 items; bit 15 describes the group's first item, 0 a literal,
//                          1 a copy or a run. Bits after the last item of the last group are 0.
//   literal: 1 byte.
//   copy:    2 bytes, distance * 16 + (length - 3), high byte first; distance 1..4095,
//            length 3..18, counted back from the current output position.
//   run:     4 bytes: 0, then (count - 16) high byte first (so the second byte is at most 15),
//            then the byte to repeat; count 16..4095 when written here. The first 12 bits are 0,
//            which no copy has.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/exception.h"

namespace brikx {

// Damaged compressed data, or a coder that cannot be had.
class ELzrw1KHCompressor : public Exception {
public:
    using Exception::Exception;

    // A block that cannot expand: "Damaged compressed block: " and the fault. The fault is also
    // kept alone, for a reader of many blocks that names the block its own way.
    static ELzrw1KHCompressor damagedBlock(const std::string& fault)
    {
        ELzrw1KHCompressor error("Damaged compressed block: " + fault);
        error.m_fault = fault;
        return error;
    }
    // The fault of a damaged block; empty for every other error.
    const std::string& fault() const noexcept { return m_fault; }

private:
    std::string m_fault;
};

namespace lzrw1kh {

// The input of one block: the stream writer reads its source in pieces of this size.
inline constexpr std::size_t kBlockSize = 32783;
// The longest encoded block: a stored block of kBlockSize bytes and its kind byte.
inline constexpr std::size_t kMaxEncodedSize = kBlockSize + 1;
// The encoder may write up to 6 bytes past the input's length before it notices that the
// encoding has grown longer than the input.
inline constexpr std::size_t kEncoderSlack = 6;
inline constexpr std::size_t kEncodeAreaSize = kBlockSize + kEncoderSlack;

inline constexpr std::uint8_t kCompressedKind = 0x40;
inline constexpr std::uint8_t kStoredKind = 0x80;

inline constexpr int kHashEntries = 4096;
inline constexpr std::size_t kMaxDistance = 4095;
inline constexpr std::size_t kMinMatch = 3;
inline constexpr std::size_t kMaxMatch = 18;
inline constexpr std::size_t kMinRun = 16;
inline constexpr std::size_t kMaxRun = 4095;

}  // namespace lzrw1kh

// The encoder with its hash table. One coder compresses one block at a time; its table is
// reset at the start of every block, so blocks never refer to each other.
class BlockCoder {
public:
    BlockCoder();

    // Encodes input[0, length), length at most kBlockSize, into output, which must hold
    // kEncodeAreaSize bytes. Returns the encoded length, at most length + 1. Writes nothing
    // outside output[0, kEncodeAreaSize). Throws ELzrw1KHCompressor when length is too large.
    std::uint16_t CompressBlock(const std::uint8_t* input, std::size_t length, std::uint8_t* output);

    // Probes the table for a match at position x of input[0, length) and enters x in it.
    // Returns true for a match of 3 bytes or more, with its source and length (at most 18,
    // never reaching past length). Bytes beyond length only choose the slot: they are read as
    // 0 here, so x may be any position below length.
    bool FindMatch(const std::uint8_t* input, std::size_t x, std::size_t length, std::size_t& source,
                   std::size_t& matchLength);

private:
    // Positions of the current block by hash of their first 3 bytes; a negative entry is
    // empty. Positions of 32768 and more are kept as their 16-bit pattern and read back
    // negative, so they never qualify as candidates.
    std::array<std::int16_t, lzrw1kh::kHashEntries> HashTable;

    // The fast path's table: for each slot, its position (low 16 bits) and the second and
    // third bytes at the position (high 16 bits). Two positions of one slot whose second and
    // third bytes agree agree in the first as well: the slot and the low 4 bits of the third
    // byte give the hash key, and the key with those two bytes gives the first. So comparing
    // entries compares the 3 bytes, and the table alone tells a match without reading the
    // input at the candidate.
    std::array<std::uint32_t, lzrw1kh::kHashEntries> m_tagged;

    // The slots of a stretch of positions, worked out ahead of the encoder a few hundred at a
    // time, and a bit for each of them where a run of 16 starts.
    static constexpr std::size_t kChunk = 512;
    std::array<std::uint16_t, kChunk + 16> m_chunk;
    std::array<std::uint64_t, kChunk / 64> m_runs;
};

namespace lzrw1kh {

// The expander's fast path is built for more than one kind of processor; ExpandBlock takes
// the fastest this processor runs. The tests run each build it can.
enum class ExpanderBuild {
    Portable,  // any processor
    Bmi,       // x86-64 with BMI1, BMI2 and LZCNT
};
bool canRun(ExpanderBuild build);

}  // namespace lzrw1kh

// ExpandBlock through the given build of the fast path; throws ELzrw1KHCompressor, as for
// damage, for a build this processor cannot run.
std::size_t ExpandBlockWith(lzrw1kh::ExpanderBuild build, const std::uint8_t* block, std::size_t length,
                            std::uint8_t* output);

// Expands the encoded block block[0, length) into output, which must hold kBlockSize bytes,
// and returns the number of bytes produced. Any kind other than 0x80 is decoded as compressed.
// Checks every length before it copies: throws ELzrw1KHCompressor, naming the fault and its
// byte, for an empty or oversized block, an item or control word cut off by the block's end,
// a copy reaching before the block's start, or an expansion past kBlockSize bytes. Never reads
// or writes outside the two buffers.
std::size_t ExpandBlock(const std::uint8_t* block, std::size_t length, std::uint8_t* output);

}  // namespace brikx
