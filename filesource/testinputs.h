// Generated inputs for the coder's tests: the same bytes with every standard library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brikx::test {

// A generator of its own (splitmix64), so that the inputs below are the same bytes with every
// standard library.
class Generated {
public:
    explicit Generated(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    std::uint8_t byte() { return static_cast<std::uint8_t>(next()); }

private:
    std::uint64_t m_state;
};

// Inputs of the kinds the coder meets: noise, prose, binary records, a picture, runs, and
// echoes at the distances where the format's limits lie.
inline std::vector<std::uint8_t> generatedInput(const std::string& kind, std::size_t size, std::uint64_t seed)
{
    Generated g(seed);
    std::vector<std::uint8_t> data;
    data.reserve(size + 5000);
    if (kind == "noise") {
        while (data.size() < size)
            data.push_back(g.byte());
    } else if (kind == "prose") {
        static const char* words[] = {"the ", "a ", "piece ", "falls ", "into ", "the well ", "and ", "rows ",
                                      "vanish", ", ", ". ", "\r\n", "Brikx ", "level ", "score ", "of "};
        while (data.size() < size) {
            const std::string w = words[g.below(4) == 0 ? g.below(16) : g.below(6)];
            data.insert(data.end(), w.begin(), w.end());
        }
    } else if (kind == "records") {
        for (std::uint32_t i = 0; data.size() < size; ++i) {
            const std::uint32_t fields[] = {i * 7 % 1000, i % 37, g.below(8) == 0 ? std::uint32_t(g.next()) : 0};
            for (const std::uint32_t f : fields)
                for (int k = 0; k < 4; ++k)
                    data.push_back(std::uint8_t(f >> (8 * k)));
        }
    } else if (kind == "picture") {
        for (std::size_t i = 0; data.size() < size; ++i) {
            const std::size_t x = i % 300, y = i / 300;
            const bool block = (x / 16 + y / 16) % 3 == 0;
            data.push_back(block ? 200 : std::uint8_t(40 + y / 4));
            data.push_back(block ? 60 : std::uint8_t(20 + y / 8));
            data.push_back(g.below(23) == 0 ? g.byte() : block ? 30 : 10);
        }
    } else if (kind == "runs") {
        static const std::size_t lengths[] = {1, 2, 3, 14, 15, 16, 17, 18, 19, 4094, 4095, 4096, 4111, 4112};
        while (data.size() < size) {
            // In this order, as the recorded streams were made: a call's arguments are taken in
            // an order each compiler chooses.
            const std::uint8_t value = g.byte();
            const std::size_t length = g.below(8) == 0 ? g.below(5000) + 1 : lengths[g.below(14)];
            data.insert(data.end(), length, value);
        }
    } else if (kind == "echoes") {
        static const std::size_t distances[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 18, 19, 4094, 4095, 4096, 4097};
        while (data.size() < size) {
            const std::size_t choice = g.below(10);
            if (choice < 3 || data.size() < 20) {
                for (std::size_t k = g.below(40) + 1; k > 0; --k)
                    data.push_back(g.byte());
            } else {
                const std::size_t distance = choice < 8 ? distances[g.below(17)] : g.below(5000) + 1;
                if (distance > data.size())
                    continue;
                for (std::size_t k = g.below(40) + 1; k > 0; --k)
                    data.push_back(data[data.size() - distance]);
            }
        }
    }
    data.resize(size);
    return data;
}

inline std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const std::uint8_t b : bytes)
        h = (h ^ b) * 0x100000001B3ull;
    return h;
}

}  // namespace brikx::test
