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

TEST(ReplayFile, WritesTheDocumentedBytes)
{
    const std::vector<unsigned char> bytes = writeReplay(sample());
    ASSERT_EQ(bytes.size(), kReplayHeaderSize + 2 * 5 + 4);
    const std::vector<unsigned char> head(bytes.begin(), bytes.begin() + 58);
    const std::vector<unsigned char> expected = {
        'B', 'R', 'I', 'K', 'X', 'R', 'P', 'L',  // magic
        1, 0,                                    // version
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
        r.steps = random() % 5000;
        r.score[0] = random();
        r.score[1] = -std::int64_t(random());
        std::int64_t step = 0;
        for (int i = int(random() % 200); i > 0; --i) {
            step = std::min<std::int64_t>(r.steps, step + random() % 5);
            r.actions.push_back({step, {random() & 1 ? PlayerId::Two : PlayerId::One, KeyAction(random() % 6)}});
        }
        std::string error;
        const auto back = readReplay(writeReplay(r), error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, r);
    }
}

TEST(ReplayFile, RefusesWhatIsNotAWholeReplayNamingTheFault)
{
    const std::vector<unsigned char> good = writeReplay(sample());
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
    auto patched = [](std::size_t at, std::vector<unsigned char> value) {
        std::vector<unsigned char> bytes = writeReplay(sample());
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
        {"version", 8, {2, 0}, "This replay was made by another version of Brikx (replay version 2)."},
        {"flags", 10, {7}, "The replay is damaged: unknown flags."},
        {"players", 11, {4}, "The replay is damaged: unknown players."},
        {"draws", 20, {0, 0, 0, 0, 0, 0, 0, 1}, "The replay is damaged: its generator position is out of range."},
        {"level", 28, {15}, "The replay is damaged: its handicap is out of range."},
        {"rubble", 29, {20}, "The replay is damaged: its handicap is out of range."},
        {"steps", 30, {0, 0, 0, 0, 0, 0, 0, 0x80}, "The replay is damaged: its step count is out of range."},
        {"action count", 54, {0xff, 0xff, 0xff, 0xff}, "The replay is damaged: it says it holds more actions than any game has."},
        {"action count", 54, {3, 0, 0, 0}, "The replay is damaged: it ends before its last action."},
        {"an action's step", 63, {10}, "The replay is damaged: an action's step is out of order."},
        {"an action", 67, {0x06}, "The replay is damaged: an unknown action."},
        {"an action", 67, {0x08}, "The replay is damaged: an unknown action."},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(readReplay(patched(c.at, c.value), error)) << c.field;
        EXPECT_EQ(error, c.error) << c.field;
    }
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
