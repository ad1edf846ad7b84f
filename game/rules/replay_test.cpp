// The replay file: its bytes as the header documents them, a round trip, and the reader's
// refusals of short, damaged and hostile files, each with a message for the player. Playing a
// replay back to the same end is shown with the game window (replay_window_test.cpp).
#include "game/rules/replay.h"
#include "game/rules/randomsource.h"

#include <gtest/gtest.h>

#include <random>

namespace brikx::engine {
namespace {

Replay sample()
{
    Replay r;
    r.seed = 0x0102030405060708ull;
    r.drawsBefore = 300;
    r.twoPlayers = true;
    r.players = ReplayPlayers::AgainstComputer;
    r.handicap = Handicap{4, 2};
    r.steps = 9;
    r.score[0] = 41;
    r.score[1] = -1;  // any signed number is carried
    r.actions = {{0, {PlayerId::One, KeyAction::Left}}, {9, {PlayerId::Two, KeyAction::HardDrop}}};
    return r;
}

// A network match seen from the joiner: frames between and after its actions.
Replay networkSample()
{
    Replay r = sample();
    r.players = ReplayPlayers::Network;
    r.actions[1].action.player = PlayerId::One;
    r.side = 1;
    r.frames.push(0, 0, {0x15});
    r.frames.push(9, 1, {0x13, 3});
    return r;
}

TEST(ReplayFile, WritesTheDocumentedBytes)
{
    const std::vector<unsigned char> bytes = writeReplay(sample());
    ASSERT_EQ(bytes.size(), kReplayHeaderSize + 2 * 5 + 5 + 4);
    const std::vector<unsigned char> head(bytes.begin(), bytes.begin() + 58);
    const std::vector<unsigned char> expected = {
        'B', 'R', 'I', 'K', 'X', 'R', 'P', 'L',  // magic
        2, 0,                                    // version
        3,                                       // two players, handicap
        1,                                       // against the computer
        8, 7, 6, 5, 4, 3, 2, 1,                  // seed
        0x2c, 1, 0, 0, 0, 0, 0, 0,               // 300 draws
        4, 2,                                    // level, rubble rows
        9, 0, 0, 0, 0, 0, 0, 0,                  // steps
        41, 0, 0, 0, 0, 0, 0, 0,                 // player 1's score
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,  // player 2's
        2, 0, 0, 0,                              // actions
    };
    EXPECT_EQ(head, expected);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 58, bytes.begin() + 68),
              (std::vector<unsigned char>{0, 0, 0, 0, 2, 9, 0, 0, 0, 0x85}));
    // No network section but its side and an empty count.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 68, bytes.begin() + 73),
              (std::vector<unsigned char>{0, 0, 0, 0, 0}));

    Replay match = networkSample();
    const std::vector<unsigned char> net = writeReplay(match);
    ASSERT_EQ(net.size(), kReplayHeaderSize + 2 * 5 + 5 + (9 + 1) + (9 + 2) + 4);
    EXPECT_EQ(std::vector<unsigned char>(net.begin() + 68, net.end() - 4),
              (std::vector<unsigned char>{1, 2, 0, 0, 0,                   // joiner, two frames
                                          0, 0, 0, 0, 0, 0, 0, 0, 1, 0x15,  // step 0, no action before
                                          9, 0, 0, 0, 1, 0, 0, 0, 2, 0x13, 3}));
    // The check sum is zlib's CRC-32 of the rest: "123456789" gives cbf43926.
    const std::string check = "123456789";
    EXPECT_EQ(crc32({reinterpret_cast<const unsigned char*>(check.data()), check.size()}), 0xCBF43926u);
}

TEST(ReplayFile, ComesBackAsWrittenFromSeededRandomReplays)
{
    const std::uint32_t seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    for (int round = 0; round < 50; ++round) {
        Replay r;
        r.seed = random();
        r.drawsBefore = random() % 1000;
        r.twoPlayers = random() & 1;
        r.players = ReplayPlayers(random() % 4);
        if (random() & 1)
            r.handicap = Handicap{int(random() % 14) + 1, int(random() % 20)};
        r.steps = 1000 + random() % 5000;  // past the last action: never more than a step takes in one
        r.score[0] = random();
        r.score[1] = -std::int64_t(random());
        std::int64_t step = 0;
        for (int i = int(random() % 200); i > 0; --i) {
            step = std::min<std::int64_t>(r.steps, step + random() % 5);
            r.actions.push_back({step, {random() & 1 ? PlayerId::Two : PlayerId::One, KeyAction(random() % 6)}});
        }
        if (r.players == ReplayPlayers::Network) {
            r.side = random() & 1;
            // Frames fall between the actions as they would arrive: after all actions of earlier steps.
            std::int64_t at = 0;
            for (int i = int(random() % 100); i > 0; --i) {
                at = std::min<std::int64_t>(r.steps, at + random() % 60);
                std::uint32_t before = 0;
                while (before < r.actions.size() && r.actions[before].step < at)
                    ++before;
                if (!r.frames.empty())
                    before = std::max(before, r.frames.back().actionsBefore);
                std::vector<unsigned char> bytes(1 + random() % 64);
                for (unsigned char& b : bytes)
                    b = static_cast<unsigned char>(random());
                r.frames.push(at, before, bytes);
            }
        }
        std::string error;
        const auto back = readReplay(writeReplay(r), error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, r);
    }
}

TEST(ReplayFile, RefusesWhatIsNotAWholeReplayNamingTheFault)
{
    const std::vector<unsigned char> good = writeReplay(networkSample());
    std::string error;
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        EXPECT_FALSE(readReplay(std::span(good).first(cut), error)) << cut;
        EXPECT_FALSE(error.empty());
    }
    std::vector<unsigned char> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(readReplay(longer, error));
    EXPECT_EQ(error, "The replay is damaged: something follows its end.");

    EXPECT_FALSE(readReplay(std::vector<unsigned char>{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, error));
    EXPECT_EQ(error, "This is not a Brikx replay.");

    // One damaged byte, anywhere, is caught by the check sum at least.
    for (std::size_t at = 8; at < good.size(); ++at) {
        std::vector<unsigned char> bad = good;
        bad[at] ^= 0x10;
        EXPECT_FALSE(readReplay(bad, error)) << at;
    }
}

// Files whose check sum is right (as a hostile one's would be) but whose fields are not.
TEST(ReplayFile, RefusesHostileFieldsEvenWithARightCheckSum)
{
    auto patched = [](const Replay& replay, std::size_t at, std::vector<unsigned char> value) {
        std::vector<unsigned char> bytes = writeReplay(replay);
        std::copy(value.begin(), value.end(), bytes.begin() + std::ptrdiff_t(at));
        const std::uint32_t sum = crc32(std::span(bytes).first(bytes.size() - 4));
        for (int i = 0; i < 4; ++i)
            bytes[bytes.size() - 4 + std::size_t(i)] = static_cast<unsigned char>(sum >> (8 * i));
        return bytes;
    };
    const struct {
        const char* field;
        std::size_t at;
        std::vector<unsigned char> value;
        const char* error;
    } cases[] = {
        {"version", 8, {3, 0}, "This replay was made by another version of Brikx (replay version 3)."},
        {"flags", 10, {7}, "The replay is damaged: unknown flags."},
        {"players", 11, {4}, "The replay is damaged: unknown players."},
        {"draws", 20, {0, 0, 0, 0, 0, 0, 0, 1}, "The replay is damaged: its generator position is out of range."},
        {"level", 28, {15}, "The replay is damaged: its handicap is out of range."},
        {"rubble", 29, {20}, "The replay is damaged: its handicap is out of range."},
        {"steps", 30, {0, 0, 0, 0, 0, 0, 0, 0x80}, "The replay is damaged: its step count is out of range."},
        {"action count", 54, {0xff, 0xff, 0xff, 0xff}, "The replay is damaged: it says it holds more actions than any game has."},
        {"action count", 54, {4, 0, 0, 0}, "The replay is damaged: it ends before its last action."},
        {"an action's step", 63, {10}, "The replay is damaged: an action's step is out of order."},
        {"an action", 67, {0x06}, "The replay is damaged: an unknown action."},
        {"an action", 67, {0x08}, "The replay is damaged: an unknown action."},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(readReplay(patched(sample(), c.at, c.value), error)) << c.field;
        EXPECT_EQ(error, c.error) << c.field;
    }
    // The network section of networkSample(): side at 68, count at 69, frames from 73 (the
    // second's step at 83, its actions before at 87, its length at 91).
    const struct {
        const char* field;
        bool network;
        std::size_t at;
        std::vector<unsigned char> value;
        const char* error;
    } netCases[] = {
        {"side", true, 68, {2}, "The replay is damaged: an unknown network side."},
        {"frame count", true, 69, {0xff, 0xff, 0xff, 0xff}, "The replay is damaged: it says it holds more network frames than any match has."},
        {"frame count", true, 69, {3, 0, 0, 0}, "The replay is damaged: it ends before its last network frame."},
        {"frame length", true, 91, {0}, "The replay is damaged: a network frame's length is out of range."},
        {"frame length", true, 91, {65}, "The replay is damaged: a network frame's length is out of range."},
        {"frame length", true, 91, {3}, "The replay is damaged: it ends before its last network frame."},
        {"frame step", true, 83, {10}, "The replay is damaged: a network frame's step is out of order."},
        {"frame step", true, 73, {1}, "The replay is damaged: a network frame's place among the actions is out of order."},
        {"actions before", true, 87, {3}, "The replay is damaged: a network frame's place among the actions is out of order."},
        {"actions before", true, 77, {2}, "The replay is damaged: a network frame's place among the actions is out of order."},
        {"players", false, 11, {1}, "The replay is damaged: network frames in a game that was not a network match."},
    };
    for (const auto& c : netCases) {
        std::string error;
        EXPECT_FALSE(readReplay(patched(networkSample(), c.at, c.value), error)) << c.field;
        EXPECT_EQ(error, c.error) << c.field;
    }
}

// Hostile files inside the format's caps: refused at once, or read into no more room than the
// file itself takes (16 bytes an action, the network section's own bytes).
TEST(ReplayFile, HostileFilesWithinTheCapsAreRefusedOrKeptWithinTheirSize)
{
    struct Case {
        const char* what;
        int steps;           // actions fall in steps 0 to steps - 1 ...
        int actionsPerStep;  // ... this many in each
        int pauseFrames;     // a network match with this many Pause frames at step 0
        const char* error;   // empty: read
    };
    const Case cases[] = {
        {"the most actions a step takes", 1, kMaxActionsPerStep, 0, ""},
        {"one action more than a step takes", 1, kMaxActionsPerStep + 1, 0,
         "The replay is damaged: it holds more actions in one step than any game takes."},
        {"100,000 turns at step 0", 1, 100'000, 0,
         "The replay is damaged: it holds more actions in one step than any game takes."},
        {"the most actions in each of 2,000 steps", 2000, kMaxActionsPerStep, 0, ""},
        {"100,000 pause frames", 1, 1, 100'000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Replay r;
        r.steps = c.steps;
        for (int step = 0; step < c.steps; ++step)
            for (int i = 0; i < c.actionsPerStep; ++i)
                r.actions.push_back({step, {PlayerId::One, KeyAction::Turn}});
        if (c.pauseFrames > 0) {
            r.players = ReplayPlayers::Network;
            for (int i = 0; i < c.pauseFrames; ++i)
                r.frames.push(0, 0, {0x20});
        }
        const std::vector<unsigned char> bytes = writeReplay(r);
        std::string error;
        const auto back = readReplay(bytes, error);
        EXPECT_EQ(error, c.error);
        if (*c.error != '\0') {
            EXPECT_FALSE(back);
            continue;
        }
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, r);
        EXPECT_LE(back->actions.capacity() * sizeof(ScriptedActions::Entry), 16 * (bytes.size() / 5));
        EXPECT_LE(back->frames.records().capacity(), bytes.size());
    }
}

TEST(ReplayFile, StillReadsTheFirstVersion)
{
    // sample() as the first version wrote it: no network section.
    std::vector<unsigned char> bytes = writeReplay(sample());
    bytes.erase(bytes.end() - 9, bytes.end());
    bytes[8] = 1;
    const std::uint32_t sum = crc32(bytes);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<unsigned char>(sum >> (8 * i)));
    std::string error;
    const auto back = readReplay(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, sample());

    bytes.insert(bytes.end() - 4, {0, 0, 0, 0, 0});  // a network section has no place in it
    EXPECT_FALSE(readReplay(bytes, error));
    EXPECT_EQ(error, "The replay is damaged: something follows its end.");
}

TEST(GameRandom, ReseededAtAPositionDrawsWhatFollowedThere)
{
    GameRandom a(99);
    for (int i = 0; i < 40; ++i)
        a.uniform(7);
    GameRandom b;
    b.reseedAt(a.seed(), a.draws());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.uniform(10), b.uniform(10)) << i;
    EXPECT_EQ(a.draws(), b.draws());
}

}  // namespace
}  // namespace brikx::engine
