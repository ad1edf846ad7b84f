// The game window's one source of chance. Every letter draw and every rubble draw takes its
// next values from the same generator, so a seeded generator replays a whole game.
#pragma once

#include <cstdint>
#include <random>

namespace brikx::engine {

// What the rules ask of a random generator: a uniform whole number below a bound.
// The rules never seed or create one; the owner of the game does (from the clock in the
// game window, from a fixed number in tests).
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // A uniformly drawn integer from 0 to count - 1. count is at least 1.
    virtual int uniform(int count) = 0;
};

// The generator the game window owns: a Mersenne twister, seeded once by its owner.
// Draws are unbiased (rejection of the incomplete last range), and the same seed gives the
// same draws on every platform, because no library distribution is involved.
class GameRandom : public RandomSource {
public:
    explicit GameRandom(std::uint64_t seed = 0) { reseed(seed); }

    void reseed(std::uint64_t seed);
    int uniform(int count) override;

    // Where the generator stands: the seed it was given last and the engine's draws since, so a
    // replay can put a generator in the very same place (reseedAt).
    std::uint64_t seed() const { return m_seed; }
    std::uint64_t draws() const { return m_draws; }
    void reseedAt(std::uint64_t seed, std::uint64_t draws);

private:
    std::mt19937 m_engine;
    std::uint64_t m_seed = 0;
    std::uint64_t m_draws = 0;
};

}  // namespace brikx::engine
