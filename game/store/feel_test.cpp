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

// GoogleTest builds a new fixture for each test, so what one test stores in its TempPrefix is not
// meant to reach the next. The settings key is not seeded here: the tests that write do it
// themselves, and the first test loads without one.
class FeelStoreTest : public ::testing::Test {
protected:
    void SetUp() override { prefix::ensure(); }
    TempPrefix m_prefix;
};

TEST_F(FeelStoreTest, NothingStoredPlaysAsAlwaysButPausesOnFocusLoss)
{
    // No key is seeded before this load, so it must return plain defaults and not throw.
    const FeelChoices c = feel::load();
    EXPECT_EQ(c, FeelChoices{});
    EXPECT_FALSE(c.ownRepeat || c.hardDrop || c.turnBack || c.shadow || c.holdingPause || c.resizable
                 || c.fullScreen);
    EXPECT_TRUE(c.focusPause);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces. Key 0 with a character set means the binding is matched by what is typed.
    EXPECT_EQ(c.controls.keys[1][kTurnAction], (KeyBinding{0, U's'})) << "player 2's keys stay characters";
    EXPECT_EQ(c.controls.buttons[0][kTurnAction], 1);
}

TEST_F(FeelStoreTest, EveryChoiceAndBindingComesBackAsSaved)
{
    // save() throws when the settings key is missing, so the key has to be there first.
    seedInstalledKey("C:\\Brikx");
    FeelChoices c;
    c.ownRepeat = c.hardDrop = c.turnBack = c.shadow = c.holdingPause = c.resizable = c.fullScreen = true;
    c.focusPause = false;
    // Both timings must lie inside the limits (50 to 1000 ms and 10 to 500 ms), or load() would
    // put the defaults back and the comparison would fail.
    c.repeatDelayMs = 250;
    c.repeatRateMs = 33;
    c.controls.keys[0][kLeftAction] = KeyBinding{'J'};
    // Player 2's default here is a character; a key code in its place checks that either kind of
    // binding survives for either player.
    c.controls.keys[1][kTurnAction] = KeyBinding{0x01000016};
    // An unbound action must come back unbound and not be filled with its default.
    c.controls.keys[1][kHardDropAction] = KeyBinding{};
    // Buttons 1 to 4 appear once each, because a repeated one would be refused on load; 0 means
    // none and may repeat.
    c.controls.buttons[1] = {2, 0, 0, 4, 3, 1};
    feel::save(c);
    EXPECT_EQ(feel::load(), c);
}

TEST_F(FeelStoreTest, StoredTextsThatDoNotReadKeepTheirDefaults)
{
    seedInstalledKey("C:\\Brikx");
    const FeelChoices defaults;
    // Each text breaks one rule: "On" has a capital, "0" is below the shortest delay, "50ms" has a
    // tail, "k41,k42" and "12" give two actions out of six, "k41,,-" has an empty item, "z1"
    // starts with an unknown letter, c110000 is one past the last Unicode code point 10FFFF, and
    // button 5 is above 4.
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
        // The whole value is compared, so one damaged text must not disturb any other choice
        // either.
        EXPECT_EQ(feel::load(), defaults);
        extras::write(d.name, "");  // an empty text reads as nothing stored
    }
}

// Stored values that read but that the Controls window would never have let through: only the
// binding or the timing at fault goes back to its default, everything else stays as stored.
TEST_F(FeelStoreTest, StoredBindingsOutsideTheLimitsFallBackOneByOne)
{
    seedInstalledKey("C:\\Brikx");
    const Controls defaults = defaultControls();
    struct Case {
        const char* what;
        const char* name;
        const char* text;
        int delayMs, rateMs;  // as loaded
        std::array<KeyBinding, kBoundActions> keys1;
        std::array<int, kBoundActions> buttons2;
    };
    auto keys = [&](int action, KeyBinding b) {
        auto k = defaults.keys[0];
        k[std::size_t(action)] = b;
        return k;
    };
    const std::array<int, kBoundActions> buttons = defaults.buttons[1];
    // Texts list the actions in the order turn, right, left, down, turn back, drop. A rate of 1 is
    // below 10 and falls back to 50, while 10 itself is kept, so the limits are inclusive. In
    // "1-1---" the third action, left, repeats turn's button 1; left's default is no button, which
    // gives {1, 0, 0, 0, 0, 0}.
    const Case cases[] = {
        {"a repeat every millisecond", "repeatrate", "1", 170, 50, defaults.keys[0], buttons},
        {"a repeat rate at its limit", "repeatrate", "10", 170, 10, defaults.keys[0], buttons},
        {"a first repeat after 2 s", "repeatdelay", "2000", 170, 50, defaults.keys[0], buttons},
        {"turn on F2", "keys1", "k1000031,k1000014,k1000012,k1000015,k1000011,k20", 170, 50, defaults.keys[0], buttons},
        {"drop on F11", "keys1", "k1000013,k1000014,k1000012,k1000015,k1000011,k100003a", 170, 50, defaults.keys[0],
         buttons},
        {"left on F1, down on Tab", "keys1", "k1000013,k1000014,k1000030,k1000001,k1000011,k20", 170, 50,
         defaults.keys[0], buttons},
        {"turn back on F10", "keys1", "k1000013,k1000014,k1000012,k1000015,k1000039,k20", 170, 50, defaults.keys[0],
         buttons},
        {"one key bound twice: the second goes back", "keys1", "k1000013,k1000014,k1000012,k1000015,k1000013,k20", 170,
         50, defaults.keys[0], buttons},
        {"a key twice whose default is taken too", "keys1", "k1000014,k1000014,k1000012,k1000015,k1000011,k20", 170,
         50, [&] {
             // Turn comes first and keeps 0x01000014. Right asks for the same key, and its own
             // default is that very key, so nothing is left to fall back to and it ends unbound.
             auto k = keys(kRightAction, KeyBinding{});
             k[kTurnAction] = KeyBinding{0x01000014};
             return k;
         }(),
         buttons},
        {"player 2's key taken by player 1", "keys1", "k1000013,k1000014,k1000012,k53,k1000011,k20", 170, 50,
         keys(kDownAction, KeyBinding{0x53}), buttons},
        {"a stick's button on two actions", "buttons2", "1-1---", 170, 50, defaults.keys[0], {1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        extras::write(c.name, c.text);
        const FeelChoices loaded = feel::load();
        EXPECT_EQ(loaded.repeatDelayMs, c.delayMs);
        EXPECT_EQ(loaded.repeatRateMs, c.rateMs);
        EXPECT_EQ(loaded.controls.keys[0], c.keys1);
        EXPECT_EQ(loaded.controls.buttons[1], c.buttons2);
        // Without this a value would leak into the next case: a stored rate of 10 would still be
        // loaded by the 2 s delay case, which expects 50.
        extras::write(c.name, "");
    }
}

}  // namespace
