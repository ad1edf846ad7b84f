// The feel choices and the controls in the Extras subkey: defaults while nothing is stored, a
// round trip of everything, and stored texts that do not read keeping the defaults.
#include "game/store/feel.h"
#include "game/store/extras.h"
#include "game/store/settings_testsupport.h"

#include "platform/prefix.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

using namespace brikx;
using namespace brikx::test;

namespace {

class FeelStoreTest : public ::testing::Test {
protected:
    void SetUp() override { prefix::ensure(); }
    TempPrefix m_prefix;
};

TEST_F(FeelStoreTest, NothingStoredPlaysAsAlwaysButPausesOnFocusLoss)
{
    const FeelChoices c = feel::load();
    EXPECT_EQ(c, FeelChoices{});
    EXPECT_FALSE(c.ownRepeat || c.hardDrop || c.turnBack || c.shadow || c.holdingPause || c.resizable
                 || c.fullScreen);
    EXPECT_TRUE(c.focusPause);
    EXPECT_EQ(c.controls.keys[1][kTurnAction], (KeyBinding{0, U's'})) << "player 2's keys stay characters";
    EXPECT_EQ(c.controls.buttons[0][kTurnAction], 1);
}

TEST_F(FeelStoreTest, EveryChoiceAndBindingComesBackAsSaved)
{
    seedInstalledKey("C:\\Brikx");
    FeelChoices c;
    c.ownRepeat = c.hardDrop = c.turnBack = c.shadow = c.holdingPause = c.resizable = c.fullScreen = true;
    c.focusPause = false;
    c.repeatDelayMs = 250;
    c.repeatRateMs = 33;
    c.controls.keys[0][kLeftAction] = KeyBinding{'J'};
    c.controls.keys[1][kTurnAction] = KeyBinding{0x01000016};
    c.controls.keys[1][kHardDropAction] = KeyBinding{};
    c.controls.buttons[1] = {2, 0, 0, 4, 3, 1};
    feel::save(c);
    EXPECT_EQ(feel::load(), c);
}

TEST_F(FeelStoreTest, StoredTextsThatDoNotReadKeepTheirDefaults)
{
    seedInstalledKey("C:\\Brikx");
    const FeelChoices defaults;
    const struct {
        const char* name;
        const char* text;
    } damaged[] = {
        {"shadow", "On"},          {"repeatdelay", "0"},      {"repeatrate", "50ms"},
        {"keys1", "k41,k42"},      {"keys1", "k41,,-,-,-,-"}, {"keys2", "z1,-,-,-,-,-"},
        {"keys2", "c110000,-,-,-,-,-"}, {"buttons1", "12"},   {"buttons2", "5-----"},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(std::string(d.name) + "=" + d.text);
        extras::write(d.name, d.text);
        EXPECT_EQ(feel::load(), defaults);
        extras::write(d.name, "");  // an empty text reads as nothing stored
    }
}

}  // namespace
