#include "filesource/lzrw1kh.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#endif

namespace brikx {

using namespace lzrw1kh;

namespace {

std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void copy8(std::uint8_t* dst, const std::uint8_t* src)
{
    std::memcpy(dst, src, 8);
}

void copy16(std::uint8_t* dst, const std::uint8_t* src)
{
    std::memcpy(dst, src, 16);
}

void store16BigEndian(std::uint8_t* dst, std::uint16_t value)
{
    if constexpr (std::endian::native == std::endian::little)
        value = static_cast<std::uint16_t>((value << 8) | (value >> 8));
    std::memcpy(dst, &value, 2);
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// An empty slot. The classic coder marks it -1; any negative value has the same effect, as a
// negative entry never qualifies as a candidate. This one is what the fast path's empty entry
// leaves when the careful path takes over.
constexpr std::int16_t kEmptySlot = -32768;

// An empty slot of the fast path's table: tag 0 and position 32768, past every position the
// fast path sees, whose difference from any entry of a position below 32768 is never 1 to
// 4095. Its low 16 bits are the classic table's empty slot.
constexpr std::uint32_t kTaggedEmpty = 0x8000;
static_assert(static_cast<std::int16_t>(kTaggedEmpty) == kEmptySlot);

// The encoder's fast path runs while more than this many input bytes are left: enough for the
// slots of 16 positions (33 bytes) and its word-wide reads (the longest match, 18 bytes).
constexpr std::size_t kEncodeMargin = 33;

// How long the run of v starting at p is, at most limit; p[0] and p[1] are v already.
[[gnu::always_inline]] inline std::size_t runLength(const std::uint8_t* p, std::uint8_t v, std::size_t limit)
{
    std::size_t run = 2;
    const std::uint64_t pattern = 0x0101010101010101ull * v;
    while (run + 8 <= limit) {
        const std::uint64_t d = load64(p + run) ^ pattern;
        if (d != 0)
            return run + (static_cast<std::size_t>(std::countr_zero(d)) >> 3);
        run += 8;
    }
    while (run < limit && p[run] == v)
        ++run;
    return run;
}

// How many bytes a and b have in common from their start, at most 18; the 18 bytes after each
// must be readable. Little-endian words only.
// Jumps rather than a count without them: the next position waits on the count, and a
// predicted short match lets the scan go on before the words are compared (the count without
// jumps measured 7% slower over the whole encoder).
[[gnu::always_inline]] inline std::size_t matchLength18(const std::uint8_t* a, const std::uint8_t* b)
{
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

// The table slot of the 3 bytes b0 b1 b2. The key packs them with overlapping nibbles; the
// product is an unsigned 32-bit number.
unsigned hashOf(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2)
{
    const std::uint32_t key = ((((std::uint32_t{b0} << 4) ^ b1) << 4) ^ b2);
    return ((key * 40543u) >> 4) & (kHashEntries - 1);
}

// The slots of positions p[0] to p[count - 1], and a bit in runs for each position where 16
// equal bytes start, 16 positions at a time: reads p[0] to p[count rounded up to 16, + 16].
// Only the low 16 bits of a key reach its slot, so 16-bit lanes give the very slots of hashOf.
void chunkSlots(const std::uint8_t* p, std::size_t count, std::uint16_t* slot, std::uint64_t* runs)
{
    std::fill(runs, runs + (count + 63) / 64, 0);
    for (std::size_t at = 0; at < count; at += 16, p += 16, slot += 16) {
#if defined(__SSE2__)
        // A 16-bit lane of the bytes from p holds the first two bytes of an even position,
        // one from p + 1 those of an odd position: the key is the lane's low byte moved up 8,
        // its high byte moved up 4, and the low byte of the lane two bytes on.
        const auto load = [p](int offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset)); };
        const __m128i multiplier = _mm_set1_epi16(static_cast<short>(40543));
        const __m128i highByte = _mm_set1_epi16(0x0FF0);
        const __m128i lowByte = _mm_set1_epi16(0x00FF);
        const auto slots8 = [&](__m128i pair, __m128i next) {
            const __m128i key = _mm_xor_si128(_mm_xor_si128(_mm_slli_epi16(pair, 8), _mm_and_si128(_mm_srli_epi16(pair, 4), highByte)),
                                              _mm_and_si128(next, lowByte));
            return _mm_srli_epi16(_mm_mullo_epi16(key, multiplier), 4);
        };
        const __m128i b0 = load(0);
        const __m128i b1 = load(1);
        const __m128i even = slots8(b0, load(2));
        const __m128i odd = slots8(b1, load(3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(slot), _mm_unpacklo_epi16(even, odd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(slot + 8), _mm_unpackhi_epi16(even, odd));
        // Bit i: p[i] equals p[i + 1]. A run of 16 that starts here has p[14] equal to p[15]
        // or p[15] equal to p[16]; only then are the next 16 bytes looked at.
        std::uint32_t run = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b0, b1)));
        if ((run & 0xC000) == 0) [[likely]]
            continue;
        run |= static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(16), load(17)))) << 16;
#else
        for (unsigned i = 0; i < 16; ++i)
            slot[i] = static_cast<std::uint16_t>(hashOf(p[i], p[i + 1], p[i + 2]));
        std::uint32_t run = 0;
        for (unsigned i = 0; i < 32; ++i)
            run |= std::uint32_t{p[i] == p[i + 1]} << i;
#endif
        // Bit i: p[i] to p[i + 15] are equal, that is 15 neighbours in a row from i on.
        run &= run >> 1;
        run &= run >> 2;
        run &= run >> 4;
        run &= run >> 7;
        runs[at / 64] |= std::uint64_t{run & 0xFFFF} << (at % 64);
    }
}

// The first position from `from` on whose bit is set in runs (positions below end), or end.
std::size_t nextRunStart(const std::uint64_t* runs, std::size_t from, std::size_t end)
{
    for (std::size_t word = from / 64; word * 64 < end; ++word) {
        std::uint64_t bits = runs[word];
        if (word == from / 64)
            bits &= ~std::uint64_t{0} << (from % 64);
        if (bits != 0)
            return std::min(end, word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    }
    return end;
}

// How many bytes a and b have in common from their start, at most limit (which is at most 18).
std::size_t commonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit)
{
    if (kLittleEndian && limit == kMaxMatch)
        return matchLength18(a, b);
    std::size_t k = 0;
    while (k < limit && a[k] == b[k])
        ++k;
    return k;
}

// Writes 24 bytes at op that repeat the distance (1 to 7) bytes before it, built in a
// register: reading back bytes just written would wait for the stores.
[[gnu::always_inline]] inline void repeatPattern(std::uint8_t* op, std::size_t distance)
{
    // The pattern's bytes, doubled until they fill a word: by 8 × distance bits, then by
    // these (0 where the word is full already).
    static constexpr std::uint64_t kPattern[8] = {0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF,
                                           0xFFFFFFFFFFFFFF};
    static constexpr std::uint8_t kSecond[8] = {0, 16, 32, 48, 0, 0, 0, 0};
    static constexpr std::uint8_t kThird[8] = {0, 32, 0, 0, 0, 0, 0, 0};
    // The next word starts r = 8 mod distance bytes further into the pattern: its bytes are
    // the word's from r on, then the word's from 2r - 8 on (the same bytes where both reach).
    static constexpr std::uint8_t kDown[8] = {0, 0, 0, 16, 0, 24, 16, 8};   // 8r
    static constexpr std::uint8_t kUp[8] = {0, 0, 0, 32, 0, 16, 32, 48};    // 64 - 16r, 0 for r = 0
    std::uint64_t word = load64(op - distance) & kPattern[distance];
    word |= word << (8 * distance);
    word |= word << kSecond[distance];
    word |= word << kThird[distance];
    std::memcpy(op, &word, 8);
    word = (word >> kDown[distance]) | (word << kUp[distance]);
    std::memcpy(op + 8, &word, 8);
    word = (word >> kDown[distance]) | (word << kUp[distance]);
    std::memcpy(op + 16, &word, 8);
}

[[noreturn]] void damaged(const std::string& what)
{
    throw ELzrw1KHCompressor::damagedBlock(what);
}

std::string at(std::size_t x)
{
    return " at block byte " + std::to_string(x);
}

// The expander's fast path from ip and op on, one group at a time while both buffers have
// room for a whole group: its control word, 16 items of up to 4 bytes and the overrun of a
// 16-byte literal copy on the input side; 16 copies of 18 bytes and the overrun of the last on
// the output side. A run can fill more: it is checked on its own, and the group goes on by
// the careful path when the room is gone, with `word` set for it. Literals up to the next copy
// or run go in one 16-byte copy; copies write whole words. The bytes written past an item are
// scratch that later items overwrite. The control word sits in the top 16 bits: its count of
// leading zeros is the number of literals before the next copy or run.
struct ExpandRoom {
    const std::uint8_t* block;
    std::uint8_t* output;
    const std::uint8_t* ipLast;  // where a group may start
    std::uint8_t* opLast;
};

// Runs groups while op is at most opEnd; false when a run left too little room and the
// careful path is to take the group's remaining items. Copies are tested for reaching before
// the block's start only while one can (kChecked).
//
// The jump out of a group's loop is mispredicted at most groups' ends (the number of copies in
// a group is as good as random): groups of varying counts expand about a fifth slower than
// groups of one fixed count. Two flat loops without that jump were measured on AMD Zen 5 and
// dropped: one event a copy or a group's end, the end's effects masked off and the next
// control word read ahead (8% slower), and one over a window of three groups' words (12%
// slower). The choice between the next word and the rest of the current one, made at every
// item, lengthens the step from item to item by more than the mispredictions cost.
template <bool kChecked>
[[gnu::always_inline]] inline bool expandGroups(const ExpandRoom& room, std::uint8_t* opEnd, const std::uint8_t*& ipAt,
                                                std::uint8_t*& opAt, std::uint32_t& word)
{
    // Kept in locals: the stores through op could otherwise be the references themselves.
    const std::uint8_t* ip = ipAt;
    std::uint8_t* op = opAt;
    const std::uint8_t* const block = room.block;
    std::uint8_t* const output = room.output;
    const std::uint8_t* const ipLast = room.ipLast;
    std::uint8_t* const opLast = room.opLast;
    while (ip <= ipLast && op <= opEnd) {
        const unsigned control = (unsigned{ip[0]} << 8) | ip[1];
        // Read as it lies, with no table to turn it around: a new group, which mostly follows
        // a mispredicted jump out of the last one, waits for one load less.
        unsigned bits = control << 16;
        ip += 2;
        unsigned used = 0;  // items of the group done
        while (bits != 0) {
            // The literals before the next copy or run; the shift drops them and the item.
            const auto literals = static_cast<unsigned>(__builtin_clz(bits));
            bits = (bits << literals) << 1;
            used += literals + 1;
            copy16(op, ip);
            ip += literals;
            op += literals;

            std::uint16_t raw;
            std::memcpy(&raw, ip, 2);
            const unsigned item16 = ((raw & 0xFFu) << 8) | (raw >> 8);  // high byte first
            const std::size_t distance = item16 >> 4;
            if (distance == 0) [[unlikely]] {
                const std::size_t count = ((std::size_t{ip[1]} << 8) | ip[2]) + kMinRun;
                if (count > static_cast<std::size_t>(output + kBlockSize - op))
                    damaged("the run" + at(static_cast<std::size_t>(ip - block)) +
                            " expands the block past 32783 bytes");
                std::memset(op, ip[3], count);
                op += count;
                ip += 4;
                if (op > opLast) {
                    // The careful path takes the group's remaining items.
                    word = static_cast<std::uint32_t>((std::uint64_t{control} << (16 + used)) |
                                                      (std::uint64_t{0x8000} << used));
                    ipAt = ip;
                    opAt = op;
                    return false;
                }
                continue;
            }
            const std::uint8_t* src = op - distance;
            if (kChecked && src < output) [[unlikely]]
                damaged("the copy" + at(static_cast<std::size_t>(ip - block)) + " reaches " +
                        std::to_string(distance) + " bytes back, before the block's start (" +
                        std::to_string(op - output) + " bytes out)");
            if (distance >= 8) [[likely]] {
                // Each word reads only bytes that the words before it have written. Words, not
                // one 16-byte piece: the bytes behind op were stored a few items ago in pieces
                // that a wide read straddles, and such a read waits until those stores are
                // done (on AMD Zen 5 a good deal longer than on the processors this was first
                // tuned on); a word falls inside one of them more often.
                copy8(op, src);
                copy8(op + 8, src + 8);
                copy8(op + 16, src + 16);
            } else {
                repeatPattern(op, distance);
            }
            op += (item16 & 15u) + kMinMatch;
            ip += 2;
        }
        copy16(op, ip);
        ip += 16 - used;
        op += 16 - used;
    }
    ipAt = ip;
    opAt = op;
    return true;
}

[[gnu::always_inline]] inline void expandFast(const ExpandRoom& room, const std::uint8_t*& ip, std::uint8_t*& op,
                                              std::uint32_t& word)
{
    // From 4095 bytes out on, no copy can reach before the block's start.
    if (expandGroups<true>(room, std::min(room.opLast, room.output + kMaxDistance), ip, op, word))
        expandGroups<false>(room, room.opLast, ip, op, word);
}

using ExpandFast = void (*)(const ExpandRoom&, const std::uint8_t*&, std::uint8_t*&, std::uint32_t&);

void expandFastBaseline(const ExpandRoom& room, const std::uint8_t*& ip, std::uint8_t*& op, std::uint32_t& word)
{
    expandFast(room, ip, op, word);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same for processors with BMI1, BMI2 and LZCNT (from 2013 on), whose one-instruction bit
// operations take the step from item to item a good deal faster.
[[gnu::target("bmi,bmi2,lzcnt")]] void expandFastBmi(const ExpandRoom& room, const std::uint8_t*& ip, std::uint8_t*& op,
                                               std::uint32_t& word)
{
    expandFast(room, ip, op, word);
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
constexpr bool kHasBmiBuild = true;
#else
constexpr bool kHasBmiBuild = false;
#endif

bool processorHasBmi()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    // LZCNT has no name that both compilers' feature test knows: it is bit 5 of ECX in the
    // extended feature leaf.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    const bool lzcnt = __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) != 0 && (ecx & (1u << 5)) != 0;
    return __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && lzcnt;
#else
    return false;
#endif
}

ExpandFast expandFastFor(ExpanderBuild build)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (build == ExpanderBuild::Bmi)
        return expandFastBmi;
#endif
    (void)build;
    return expandFastBaseline;
}

std::size_t expandBlock(ExpandFast fast, const std::uint8_t* block, std::size_t length, std::uint8_t* output);

}  // namespace

BlockCoder::BlockCoder()
{
    HashTable.fill(kEmptySlot);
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
    const bool fast = kLittleEndian && length > kEncodeMargin;
    const std::size_t fastEnd = fast ? length - kEncodeMargin : 0;
    if (fast)
        m_tagged.fill(kTaggedEmpty);
    else
        HashTable.fill(kEmptySlot);

    output[0] = kCompressedKind;
    std::size_t control = 1;  // where the current group's control word goes
    std::size_t y = 3;
    std::size_t x = 0;
    unsigned items = 0;
    unsigned word = 0;
    // Each pass writes at most 6 bytes from y <= length on, which the output area allows for.

    // Fast path while the input has room for its word-wide reads and the slots of whole
    // stretches of positions, and the output for a whole group: the same decisions as the
    // careful path below. The slots come from chunkSlots a stretch at a time; a stretch of
    // literals is scanned in a tight loop and copied in one go when the next copy, run or the
    // group's end comes. The output is looked at once a group: an encoding that outgrows the
    // input inside a group is stored in the end all the same, and the group's bytes still fit.
    constexpr std::size_t kGroupBytes = 2 + 16 * 4 + 16;  // and the scratch of a literal copy
    // The fast path sets the bit of each copy or run in its place in the control word, so
    // that literals leave the word alone.
    if (fast) {
        const std::uint8_t* __restrict in = input;
        std::uint8_t* __restrict out = output;
        std::uint32_t* __restrict slots = m_tagged.data();
        const std::uint16_t* known = m_chunk.data();  // known[x - chunkStart], x below chunkEnd
        std::size_t chunkStart = 0;
        std::size_t chunkEnd = 0;
        std::size_t runAt = 0;  // the next run's start, or chunkEnd when the chunk has none left
        while (x < fastEnd) {
            if (items == 16) {
                if (y > length || kEncodeAreaSize - y < kGroupBytes)
                    break;
                out[control] = static_cast<std::uint8_t>(word >> 8);
                out[control + 1] = static_cast<std::uint8_t>(word);
                control = y;
                y += 2;
                items = 0;
                word = 0;
            }
            if (x >= chunkEnd) {
                const std::size_t count = std::min(kChunk, fastEnd - x);
                chunkSlots(in + x, count, m_chunk.data(), m_runs.data());
                chunkStart = x;
                chunkEnd = x + count;
                runAt = chunkStart + nextRunStart(m_runs.data(), 0, count);
            } else if (x > runAt) [[unlikely]] {
                // A copy or a run went past it.
                runAt = chunkStart + nextRunStart(m_runs.data(), x - chunkStart, chunkEnd - chunkStart);
            }

            // Literals up to the group's end, the chunk's or the next run, or a copy that
            // stops them.
            const std::size_t first = x;
            const std::size_t stop = std::min<std::size_t>(x + (16 - items), runAt);
            std::size_t candidate = 0;
            // Not unrolled: an unrolled loop starts with a jump on whether the stretch is odd,
            // which is as good as random and is met after every copy.
            for (; x < stop; ++x) {
                const unsigned slot = known[x - chunkStart];
                const std::uint32_t entry = (load32(in + x + 1) << 16) | static_cast<std::uint32_t>(x);
                const std::uint32_t before = slots[slot];
                slots[slot] = entry;
                // Equal tags in one slot mean equal bytes: the difference of the entries is
                // then the distance, and any other difference is 61441 or more.
                if (entry - before - 1 < kMaxDistance) {
                    candidate = before & 0xFFFF;
                    break;
                }
            }
            const auto literals = static_cast<unsigned>(x - first);
            copy16(out + y, in + first);
            y += literals;
            items += literals;
            if (x < stop) {
                const std::size_t back = x - candidate;
                const std::size_t matched = matchLength18(in + x, in + candidate);
                const auto value = static_cast<std::uint16_t>(back * 16 + (matched - kMinMatch));
                store16BigEndian(out + y, value);
                x += matched;
                y += 2;
                word |= 0x8000u >> items++;
            } else if (x == runAt && x < chunkEnd && items < 16) {
                const std::uint8_t v = in[x];
                const std::size_t run = runLength(in + x, v, std::min(kMaxRun, length - x));
                out[y] = 0;
                out[y + 1] = static_cast<std::uint8_t>((run - kMinRun) >> 8);
                out[y + 2] = static_cast<std::uint8_t>(run - kMinRun);
                out[y + 3] = v;
                x += run;
                y += 4;
                word |= 0x8000u >> items++;
            }
        }
        // The careful path goes on with the items' bits shifted in one at a time, and with
        // the positions alone.
        word >>= 16 - items;
        for (int slot = 0; slot < kHashEntries; ++slot)
            HashTable[slot] = static_cast<std::int16_t>(m_tagged[slot]);
    }

    // The careful path for the last bytes of the block.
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
        std::size_t source = 0;
        std::size_t found = 0;
        if (x + 2 < length && FindMatch(input, x, length, source, found)) {
            const unsigned value = static_cast<unsigned>((x - source) * 16 + (found - kMinMatch));
            output[y] = static_cast<std::uint8_t>(value >> 8);
            output[y + 1] = static_cast<std::uint8_t>(value);
            x += found;
            y += 2;
            word |= 1;
            continue;
        }

        output[y++] = v;
        ++x;
    }
    word <<= 16 - items;
    output[control] = static_cast<std::uint8_t>(word >> 8);
    output[control + 1] = static_cast<std::uint8_t>(word);

    if (y > length) {
        output[0] = kStoredKind;
        if (length > 0)
            std::memcpy(output + 1, input, length);
        return static_cast<std::uint16_t>(length + 1);
    }
    return static_cast<std::uint16_t>(y);
}

bool lzrw1kh::canRun(ExpanderBuild build)
{
    static const bool hasBmi = kHasBmiBuild && processorHasBmi();
    return build == ExpanderBuild::Portable || hasBmi;
}

std::size_t ExpandBlockWith(ExpanderBuild build, const std::uint8_t* block, std::size_t length, std::uint8_t* output)
{
    if (!canRun(build))
        throw ELzrw1KHCompressor("This processor cannot run the expander's build for BMI1, BMI2 and LZCNT");
    return expandBlock(expandFastFor(build), block, length, output);
}

std::size_t ExpandBlock(const std::uint8_t* block, std::size_t length, std::uint8_t* output)
{
    static const ExpandFast fastest = expandFastFor(canRun(ExpanderBuild::Bmi) ? ExpanderBuild::Bmi : ExpanderBuild::Portable);
    return expandBlock(fastest, block, length, output);
}

namespace {

std::size_t expandBlock(ExpandFast fast, const std::uint8_t* block, std::size_t length, std::uint8_t* output)
{
    if (length == 0)
        damaged("the block is empty");
    if (length > kMaxEncodedSize)
        damaged("the block is " + std::to_string(length) + " bytes long, more than 32784");
    if (block[0] == kStoredKind) {
        std::memcpy(output, block + 1, length - 1);
        return length - 1;
    }

    // The control word sits in the top 16 bits, bit 31 describing the next item, with a
    // marker bit after it: when only the marker is left, the group is done.
    constexpr std::uint32_t kGroupDone = 0x80000000u;
    auto controlWord = [block](std::size_t at) {
        return (std::uint32_t{block[at]} << 24) | (std::uint32_t{block[at + 1]} << 16) | 0x8000u;
    };
    std::uint32_t word = kGroupDone;  // the first control word is read like any other
    std::size_t x = 1;
    std::size_t y = 0;

    // Fast path while both buffers have room for a whole group (see expandFast).
    constexpr std::size_t kGroupInput = 2 + 16 * 4 + 16;
    constexpr std::size_t kGroupOutput = 16 * kMaxMatch + 24;
    if (kLittleEndian && length - x >= kGroupInput && kBlockSize - y >= kGroupOutput) {
        const ExpandRoom room{block, output, block + length - kGroupInput, output + kBlockSize - kGroupOutput};
        const std::uint8_t* ip = block + x;
        std::uint8_t* op = output + y;
        fast(room, ip, op, word);
        x = static_cast<std::size_t>(ip - block);
        y = static_cast<std::size_t>(op - output);
    }

    // The careful path for the end of the block: every length is checked before it is used.
    while (x < length) {
        if (word == kGroupDone) {
            if (length - x < 2)
                damaged("the control word" + at(x) + " is cut off by the block's end");
            word = controlWord(x);
            x += 2;
            continue;  // a control word may end the block; the loop test sees it
        }

        if ((word & 0x80000000u) == 0) {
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
                for (std::size_t k = 0; k < count; ++k)
                    output[y + k] = output[y + k - distance];
                y += count;
                x += 2;
            }
        }
        word <<= 1;
    }
    return y;
}

}  // namespace

}  // namespace brikx
