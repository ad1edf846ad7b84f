// Tunes the computer player's feature weights by the cross-entropy method: each generation
// draws candidate weights from a normal distribution around the mean, lets each play the same
// seeded headless games, and moves the mean and spread to the best quarter of them. The games
// are hard ones on purpose, so that they end soon and tell the weights apart: a little slower than
// Hard (20 moves a second, 100 ms to react), looking at the current piece only, from a high
// starting level with rubble to dig through (with Hard's own pace nearly every candidate plays
// to the cap). A run is short enough for a shared machine; the result is printed as the
// constants for game/rules/opponentweights.h, with the command line that made it.
//
//   opponenttuner [--seed N] [--generations G] [--candidates C] [--games K] [--cap LINES]
//                 [--level L] [--rubble ROWS]
// Defaults: seed 26, 5 generations, 12 candidates, 3 games each, a cap of 1000 lines, level 14,
// 8 rows of rubble.
#include "game/rules/headless.h"
#include "game/rules/opponent.h"
#include "game/rules/opponentweights.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace brikx::engine;

struct Options {
    std::uint64_t seed = 26;
    int generations = 5;
    int candidates = 12;
    int games = 3;
    std::int64_t cap = 1000;
    int level = 14;
    int rubble = 8;
};

// A standard normal draw from two uniform ones (Box and Muller), the same on every library.
double normal(std::mt19937_64& rng)
{
    const double u1 = (double(rng() >> 11) + 1.0) / 9007199254740993.0;
    const double u2 = double(rng() >> 11) / 9007199254740992.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
}

// Mean lines of Hard with WEIGHTS over the generation's games.
double fitness(const Weights& weights, const Options& o, int generation)
{
    double lines = 0;
    for (int g = 0; g < o.games; ++g) {
        HeadlessSetup setup;
        setup.seed = o.seed * 1000 + std::uint64_t(generation) * 100 + std::uint64_t(g);
        setup.player1 = playStyle(Strength::Hard);
        setup.player1.weights = weights;
        setup.player1.lookahead = false;
        setup.player1.pace = {50, 100};
        setup.handicap = Handicap{o.level, o.rubble};
        setup.lineCap = o.cap;
        lines += double(playHeadless(setup).lines[0]);
    }
    return lines / o.games;
}

bool option(int& i, int argc, char** argv, const char* name, long long& value)
{
    if (std::strcmp(argv[i], name) != 0 || i + 1 >= argc)
        return false;
    value = std::atoll(argv[++i]);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        long long v = 0;
        if (option(i, argc, argv, "--seed", v))
            o.seed = std::uint64_t(v);
        else if (option(i, argc, argv, "--generations", v))
            o.generations = int(v);
        else if (option(i, argc, argv, "--candidates", v))
            o.candidates = int(v);
        else if (option(i, argc, argv, "--games", v))
            o.games = int(v);
        else if (option(i, argc, argv, "--cap", v))
            o.cap = v;
        else if (option(i, argc, argv, "--level", v))
            o.level = int(v);
        else if (option(i, argc, argv, "--rubble", v))
            o.rubble = int(v);
        else {
            std::fprintf(stderr, "usage: opponenttuner [--seed N] [--generations G] [--candidates C] [--games K] [--cap LINES] [--level L] [--rubble ROWS]\n");
            return 2;
        }
    }
    if (o.generations < 1 || o.candidates < 4 || o.games < 1 || o.cap < 1 || o.level < 1 || o.level > 14 ||
        o.rubble < 0 || o.rubble > 19) {
        std::fprintf(stderr, "opponenttuner: a value is out of range\n");
        return 2;
    }

    std::mt19937_64 rng(o.seed);
    Weights mean = kOpponentWeights;
    Weights spread{};
    for (int k = 0; k < Features::kCount; ++k)
        spread[k] = std::abs(mean[k]) / 2 + 1;
    const int elite = std::max(2, o.candidates / 4);

    for (int gen = 0; gen < o.generations; ++gen) {
        std::vector<std::pair<double, Weights>> scored;
        // The mean itself competes, so a generation never loses what it had.
        scored.emplace_back(fitness(mean, o, gen), mean);
        for (int c = 1; c < o.candidates; ++c) {
            Weights w;
            for (int k = 0; k < Features::kCount; ++k)
                w[k] = mean[k] + spread[k] * normal(rng);
            scored.emplace_back(fitness(w, o, gen), w);
        }
        std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (int k = 0; k < Features::kCount; ++k) {
            double m = 0, v = 0;
            for (int e = 0; e < elite; ++e)
                m += scored[e].second[k];
            m /= elite;
            for (int e = 0; e < elite; ++e)
                v += (scored[e].second[k] - m) * (scored[e].second[k] - m);
            mean[k] = m;
            // A little noise keeps the spread from closing too soon (it shrinks each generation).
            spread[k] = std::sqrt(v / elite) + 4.0 / (gen + 1);
        }
        std::fprintf(stderr, "generation %d: best %.1f, mean of the mean's games %.1f, elite from %.1f\n", gen + 1,
                     scored.front().first, fitness(mean, o, gen), scored[elite - 1].first);
    }

    std::printf("// Tuned by: opponenttuner --seed %llu --generations %d --candidates %d --games %d --cap %lld --level %d --rubble %d\n",
                (unsigned long long)o.seed, o.generations, o.candidates, o.games, (long long)o.cap, o.level, o.rubble);
    std::printf("inline constexpr Weights kOpponentWeights = {");
    for (int k = 0; k < Features::kCount; ++k)
        std::printf("%s%.2f", k ? ", " : "", mean[k]);
    std::printf("};\n");
    return 0;
}
