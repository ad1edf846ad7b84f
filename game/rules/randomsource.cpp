#include "game/rules/randomsource.h"

namespace brikx::engine {

void GameRandom::reseed(std::uint64_t seed)
{
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
    m_engine.seed(sequence);
    m_seed = seed;
    m_draws = 0;
}

void GameRandom::reseedAt(std::uint64_t seed, std::uint64_t draws)
{
    reseed(seed);
    m_engine.discard(draws);
    m_draws = draws;
}

int GameRandom::uniform(int count)
{
    if (count <= 1)
        return 0;
    const auto range = static_cast<std::uint64_t>(count);
    // The engine gives 2^32 equally likely values; drop the top slice that does not fill a
    // whole multiple of count, so that every result keeps the same chance.
    const std::uint64_t limit = (std::uint64_t{1} << 32) / range * range;
    std::uint64_t value;
    do {
        value = m_engine();
        ++m_draws;
    } while (value >= limit);
    return static_cast<int>(value % range);
}

}  // namespace brikx::engine
