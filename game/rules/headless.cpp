/*
 * Plays one game or match to its game over or a cap in simulated time, which grows by the current
 * interval at each step. Each round asks the players for their action slots, plays these in time
 * order, steps the game and then lets each player take in the new state. The hooks are called
 * along the way, and the totals and a hash of the wells are read at the end.
 */
#include "game/rules/headless.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "game/rules/randomsource.h"

namespace brikx::engine {

namespace {

std::uint64_t hashWells(const Game& game)
{
    // The multiplication after each xor makes the hash depend on the order of the cells; unsigned
    // overflow simply wraps.
    std::uint64_t h = 1469598103934665603ull;
    for (PlayerId who : {PlayerId::One, PlayerId::Two}) {
        const Playfield& field = game.player(who).playfield;
        for (int y = 0; y <= Playfield::kLastRow; ++y)
            for (int x = Playfield::kFirstColumn; x <= Playfield::kLastColumn; ++x)
                h = (h ^ field.cell(x, y)) * 1099511628211ull;
    }
    return h;
}

struct Slot {
    int offset;
    // Also the index into players, which the slot loop uses to find who acts.
    int order;  // player 1's slot before player 2's at the same time
    int index;
};

}  // namespace

HeadlessResult playHeadless(const HeadlessSetup& setup)
{
    GameRandom random(setup.seed);
    Game game(random);
    std::vector<std::unique_ptr<ComputerPlayer>> players;
    // The computers' own generators are seeded apart from the game's and from each other.
    players.push_back(std::make_unique<ComputerPlayer>(setup.player1, PlayerId::One, setup.seed * 2 + 1));
    if (setup.player2) {
        // One seed is odd and the other even, so the two players never share one: seed 5 gives 11
        // and 12.
        players.push_back(std::make_unique<ComputerPlayer>(*setup.player2, PlayerId::Two, setup.seed * 2 + 2));
        game.startTwoPlayers(setup.handicap);
    } else {
        game.startOnePlayer(setup.handicap);
    }
    std::int64_t now = 0;
    // onEntry comes before onDecision(true), so its own cost stays out of the timed plan.
    auto decide = [&](ComputerPlayer& c, bool startOfGame) {
        if (setup.onEntry)
            setup.onEntry(now, c.player());
        if (setup.onDecision)
            setup.onDecision(true);
        if (startOfGame)
            c.start(game);
        else
            c.afterStep(game);
        if (setup.onDecision)
            setup.onDecision(false);
    };
    for (auto& c : players)
        decide(*c, true);

    HeadlessResult result;
    std::vector<Slot> slots;
    while (game.running()) {
        // Read before the step, which may raise the level: the time added below must be that of
        // the interval just played.
        const int interval = game.interval();
        slots.clear();
        for (std::size_t p = 0; p < players.size(); ++p) {
            const int n = players[p]->slotCount(interval);
            if (n >= Schedule::kUnlimited) {
                // No pace: the whole plan of this interval at once.
                for (int i = 0; i < n; ++i) {
                    // Here the first empty answer ends the plan, while in the paced loop below an
                    // empty slot is skipped and later ones are still asked.
                    const auto key = players[p]->act(game, i);
                    if (!key)
                        break;
                    game.act(players[p]->player(), *key);
                    if (setup.onAction)
                        setup.onAction(result.ms, players[p]->player(), *key);
                }
                continue;
            }
            for (int i = 0; i < n; ++i)
                slots.push_back({players[p]->slotOffset(interval, i), int(p), i});
        }
        // Merges both players' slots: offsets 0 and 500 of one and 250 of the other play as 0,
        // 250, 500.
        std::sort(slots.begin(), slots.end(),
                  [](const Slot& a, const Slot& b) { return a.offset != b.offset ? a.offset < b.offset : a.order < b.order; });
        for (const Slot& s : slots) {
            ComputerPlayer& c = *players[s.order];
            if (const auto key = c.act(game, s.index)) {
                game.act(c.player(), *key);
                if (setup.onAction)
                    setup.onAction(result.ms + s.offset, c.player(), *key);
            }
        }

        const StepResult step = game.step();
        ++result.steps;
        result.ms += interval;
        // decide reads now by reference, so it must be moved on before the loop below.
        now = result.ms;
        for (auto& c : players) {
            // afterStep runs either way; a piece in row 0 only adds the hooks around it.
            const bool entered = game.running() && game.player(c->player()).piece.y == 0;
            if (entered)
                decide(*c, false);
            else
                c->afterStep(game);
        }
        if (step.gameOver) {
            result.ended = true;
            result.winner = step.winner;
        }
        // Tested after a whole step, so the cap can be passed: 99 rows and a clear of four stop a
        // cap of 100 at 103.
        const std::int64_t most = std::max(game.player(PlayerId::One).lines, game.player(PlayerId::Two).lines);
        if ((setup.lineCap > 0 && most >= setup.lineCap) || (setup.stepCap > 0 && result.steps >= setup.stepCap))
            break;
    }
    for (int i = 0; i < 2; ++i) {
        result.lines[i] = game.player(PlayerId(i)).lines;
        result.score[i] = game.player(PlayerId(i)).score;
    }
    result.level = game.player(PlayerId::One).level;
    result.boardHash = hashWells(game);
    return result;
}

}  // namespace brikx::engine
