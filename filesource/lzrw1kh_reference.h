// The block encoder written the plain way, one rule at a time with no shortcut, for the tests
// and the fuzz targets: the optimised coder must write exactly its bytes for every input.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace brikx::lzrw1kh {

// Encodes one block greedily: each position is tried as a run, then as a copy found through a hash
// table, else it becomes a literal. Each item appends its bytes at y and one bit to word, which is
// later written into two bytes reserved at control. Output longer than the input is dropped for a
// stored block.
inline std::vector<std::uint8_t> referenceCompress(const std::vector<std::uint8_t>& in)
{
    const std::size_t n = in.size();
    std::vector<std::int16_t> table(4096, -1);
    std::vector<std::uint8_t> out(n + 7, 0);
    auto at = [&](std::size_t i) -> std::uint8_t { return i < n ? in[i] : 0; };
    out[0] = 64;
    std::size_t control = 1, y = 3, x = 0;
    unsigned items = 0, word = 0;
    while (x < n && y <= n) {
        // Flushed only when another item follows, so exactly 16 items leave no empty group behind.
        if (items == 16) {
            out[control] = std::uint8_t(word >> 8), out[control + 1] = std::uint8_t(word);
            control = y, y += 2, items = 0, word = 0;
        }
        std::size_t r = 1;
        while (at(x + r) == in[x] && r < 4095 && x + r < n)
            ++r;
        if (r >= 16) {
            out[y] = 0, out[y + 1] = std::uint8_t((r - 16) >> 8), out[y + 2] = std::uint8_t(r - 16), out[y + 3] = in[x];
            x += r, y += 4, word = (word << 1) | 1;
        } else {
            const std::uint32_t key = (((std::uint32_t(in[x]) * 16) ^ at(x + 1)) * 16) ^ at(x + 2);
            const std::uint32_t hash = ((key * 40543u) >> 4) & 4095;
            const int c = table[hash];
            std::size_t len = 0;
            // Position 32768 reads back as -32768, so its distance exceeds 4095 and fails; -1
            // needs its own test because at x = 0 it would give distance 1.
            if (c != -1 && int(x) - c < 4096)
                while (len < 18 && x + len < n && in[x + len] == in[c + len])
                    ++len;
            // Only positions where a copy or literal starts are entered, not those inside items or
            // at runs.
            table[hash] = std::int16_t(std::uint16_t(x));
            if (len >= 3) {
                const unsigned v = unsigned(x - c) * 16 + unsigned(len - 3);
                out[y] = std::uint8_t(v >> 8), out[y + 1] = std::uint8_t(v);
                x += len, y += 2, word = (word << 1) | 1;
            } else {
                out[y++] = in[x++], word <<= 1;
            }
        }
        ++items;
    }
    word <<= 16 - items;
    out[control] = std::uint8_t(word >> 8), out[control + 1] = std::uint8_t(word);
    // Here y may exceed n with input left over; y equal to n stays compressed, one byte shorter
    // than stored.
    if (y > n) {
        out[0] = 128;
        std::copy(in.begin(), in.end(), out.begin() + 1);
        y = n + 1;
    }
    out.resize(y);
    return out;
}

}  // namespace brikx::lzrw1kh
