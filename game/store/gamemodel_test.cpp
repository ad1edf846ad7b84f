// The model owns every saved choice, typed, and the store keeps each under the name and in the
// format it always had: what is stored reads into the model, what the model keeps reads back
// the same, and what does not read keeps its default.
#include "common/names.h"
#include "game/store/extras.h"
#include "game/store/gamemodel.h"
#include "game/store/scorereplays.h"
#include "game/store/settings_testsupport.h"

#include "platform/prefix.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

using namespace brikx;
using namespace brikx::test;

namespace {

// Every test here writes to the store, and keepJoysticks() and keepFeel() throw without the
// settings key, so SetUp seeds it for all of them. The model is built before SetUp runs, which
// works because its constructor does not touch the store.
class GameModelStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefix::ensure();
        seedInstalledKey("C:\\Brikx");
    }
    TempPrefix m_prefix;
    GameModel m_model;
};

TEST_F(GameModelStoreTest, StoredChoicesReadIntoTheModelTyped)
{
    struct Case {
        const char* opponent;
        const char* speed;
        const char* port;
        const char* joystick;
        engine::Strength strength;
        int replaySpeed;
        std::optional<std::uint16_t> netPort;
        bool joysticksOn;
    };
    // The later rows hold near misses: 70000 has five digits but exceeds 65535, "000080" is a
    // valid number one character too long, "24680 " ends in a space, and "4x" is not exactly "4".
    // The second row has "On" with a capital, which the joystick switch accepts.
    const Case cases[] = {
        {"hard", "4", "24690", "on", engine::Strength::Hard, 4, 24690, true},
        {"easy", "2", "1", "On", engine::Strength::Easy, 2, 1, true},
        {"unbeatable", "3", "0", "yes", engine::Strength::Normal, 1, std::nullopt, false},
        {"", "", "70000", "off", engine::Strength::Normal, 1, std::nullopt, false},
        {"hard", "1", "000080", "off", engine::Strength::Hard, 1, std::nullopt, false},
        {"Normal", "4x", "24680 ", "", engine::Strength::Normal, 1, std::nullopt, false},
    };
    // One model serves all rows, so a row of unreadable texts also shows that loading replaces old
    // values: the third must go from Easy, 2 and port 1 back to Normal, 1 and no port.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.opponent << " " << c.speed << " " << c.port << " " << c.joystick);
        extras::write(names::kOpponent, c.opponent);
        extras::write("replayspeed", c.speed);
        extras::write(names::kNetPort, c.port);
        extras::write(names::kNetJoin, "desk:24690");
        // The joystick switch lives in the settings key itself, not in the Extras subkey, so it is
        // written by another helper.
        setValue(names::kJoystick, c.joystick);
        m_model.loadChoices();
        EXPECT_EQ(m_model.opponentStrength(), c.strength);
        EXPECT_EQ(m_model.replaySpeed(), c.replaySpeed);
        EXPECT_EQ(m_model.netPort(), c.netPort);
        EXPECT_EQ(m_model.joinAddress(), "desk:24690");
        EXPECT_EQ(m_model.joysticksOn(), c.joysticksOn);
    }
}

TEST_F(GameModelStoreTest, WhatTheModelKeepsIsStoredUnderItsOldNamesAndFormats)
{
    m_model.setOpponentStrength(engine::Strength::Easy);
    m_model.setReplaySpeed(4);
    m_model.keepNetPort(30001);
    m_model.keepJoinAddress("192.168.1.5:24680");
    m_model.keepReplayFolder("C:\\Replays");
    m_model.setJoysticksOn(true);
    // setJoysticksOn() changes only the memory; this call does the writing. The setters used above
    // it write at once.
    m_model.keepJoysticks();
    FeelChoices feel;
    feel.hardDrop = true;
    m_model.keepFeel(feel);
    EXPECT_EQ(extras::read(names::kOpponent), "easy");
    EXPECT_EQ(extras::read("replayspeed"), "4");
    EXPECT_EQ(extras::read(names::kNetPort), "30001");
    EXPECT_EQ(extras::read(names::kNetJoin), "192.168.1.5:24680");
    EXPECT_EQ(extras::read("replayfolder"), "C:\\Replays");
    EXPECT_EQ(value(names::kJoystick), "on");
    // Read by its stored name, because a round trip through the model alone would not notice if
    // the name changed.
    EXPECT_EQ(extras::read("harddrop"), "on");

    // A second model starts from its defaults, so what it reports after loading can only have come
    // from the store.
    GameModel again;
    again.loadChoices();
    EXPECT_EQ(again.opponentStrength(), engine::Strength::Easy);
    EXPECT_EQ(again.replaySpeed(), 4);
    EXPECT_EQ(again.netPort(), 30001);
    EXPECT_EQ(again.joinAddress(), "192.168.1.5:24680");
    EXPECT_EQ(again.replayFolder(), "C:\\Replays");
    EXPECT_TRUE(again.joysticksOn());
    EXPECT_EQ(again.feel(), feel);
}

TEST_F(GameModelStoreTest, ARankedGameKeepsItsNameAndReplayWithTheTable)
{
    const highscores::Entry entry{"Ada", 1234, 3, 25, "2026-12-18"};
    const std::vector<unsigned char> replay = {1, 2, 3};
    // Rows count from 0, so the first entry lands at the top.
    EXPECT_EQ(m_model.rankScore(entry, &replay), 0);
    EXPECT_EQ(m_model.highScores().front().name, "Ada");
    EXPECT_EQ(m_model.lastName(), "Ada");
    // An optional equals a plain vector only when it holds one, so this also checks that a replay
    // was found.
    EXPECT_EQ(m_model.scoreReplay(entry), replay);
    const highscores::Entry second{"Bo", 99, 1, 2, "2026-12-18"};
    // 99 ranks below 1234, hence row 1. The null pointer means the game has no replay to keep.
    EXPECT_EQ(m_model.rankScore(second, nullptr), 1);
    // Nothing was kept for this entry, and the lookup must not hand back the other entry's replay
    // in its place.
    EXPECT_FALSE(m_model.scoreReplay(second));
    EXPECT_EQ(m_model.scoreReplay(entry), replay) << "the other entries keep theirs";
}

}  // namespace
