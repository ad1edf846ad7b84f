/*
 * Checks the settings record on its way to and from the registry key, then the integer parser and
 * the naming of block sets. The store tests share a fixture that leaves the settings key unseeded,
 * so each test decides whether it starts from an installed game or from a missing key. errorOf()
 * turns a thrown Exception into its message, which lets a test compare the exact text, including
 * the value name in it. The last two tests work on plain values and need no fixture.
 */
#include "game/store/settings.h"
#include "game/store/settings_testsupport.h"

#include "game/store/blocksets.h"
#include "game/store/convert.h"
#include "platform/exception.h"
#include "platform/prefix.h"
#include "platform/registry.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brikx;
using namespace brikx::test;

namespace {

std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.message();
    }
    // A text no expected message equals, so an action that fails to throw shows up as a mismatch.
    // Exceptions of other types pass through to the test framework.
    return "(no error)";
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { prefix::ensure(); }
    TempPrefix m_prefix;
};

}  // namespace

TEST_F(SettingsStoreTest, FreshInstallationLoadsTheInstallersDefaults)
{
    seedInstalledKey("C:\\Games\\Brikx");
    TSettings s;
    LoadSettings(s);
    // Designated initializers must follow the order of declaration in TSettings, which is not the
    // key's order: directory is near the end here but second in the key.
    const TSettings expected{.drive = "C:",
                             .com = "1",
                             .irq = "0",
                             .baud = "2",
                             .tone = "on",
                             .music = "on",
                             .sound = "on",
                             .bloc = "0",
                             .init = "ATZ",
                             .directory = "\\Games\\Brikx",
                             .track = "C:\\Games\\Brikx\\midi\\orvel1.mid"};
    EXPECT_EQ(s, expected);
    EXPECT_EQ(InstallPath(s.drive, s.directory), "C:\\Games\\Brikx");
}

TEST_F(SettingsStoreTest, LongTextsAreCutToTheirFieldsCapacity)
{
    seedInstalledKey("C:\\Brikx");
    // 300 characters, of which 255 are kept.
    const std::string track = "C:\\" + std::string(297, 't');
    setValue("track", track);
    setValue("init", std::string(40, 'i'));
    // The backslash and 254 letters use up the 255 characters, so the text ends right before the é
    // and neither of its two bytes is kept.
    setValue("directory", "\\" + std::string(254, 'd') + "\xc3\xa9xyz");  // an é across the cut
    TSettings s;
    LoadSettings(s);
    EXPECT_EQ(s.track, track.substr(0, 255));
    EXPECT_EQ(s.init, std::string(25, 'i'));
    EXPECT_EQ(s.directory, "\\" + std::string(254, 'd')) << "the cut keeps whole characters";
}

TEST_F(SettingsStoreTest, SaveWritesEveryFieldAsAStringAndLeavesTheRestAlone)
{
    seedInstalledKey("C:\\Brikx");
    TSettings s;
    LoadSettings(s);
    s.music = "off";
    s.bloc = "2";
    s.drive = "D:";
    SaveSettings(s);
    // Loaded into a fresh record, so that equality shows what the key holds and not what was left
    // in memory.
    TSettings again;
    LoadSettings(again);
    EXPECT_EQ(again, s);
    Registry registry;
    settingsKey(registry, false);
    EXPECT_EQ(registry.dataType("bloc"), RegDataType::String);
    EXPECT_EQ(registry.readString("setnumber"), "4") << "not part of the record";
    EXPECT_EQ(registry.readString("joystick"), "on") << "not part of the record";
}

TEST_F(SettingsStoreTest, MissingKeyReadsEmptyAndRefusesTheFirstWrite)
{
    TSettings s;
    // Loading assigns every field, so a missing key must clear this text and not leave it
    // standing.
    s.music = "left over";
    LoadSettings(s);
    EXPECT_EQ(s, TSettings{});
    EXPECT_EQ(readSetting("setnumber"), "");
    // "drive" is the first field written, so it is the one named.
    EXPECT_EQ(errorOf([&] { SaveSettings(s); }), "Failed to set data for 'drive'");
    Registry registry;
    registry.setRootKey(RootKey::LocalMachine);
    EXPECT_FALSE(registry.openKey(names::kSettingsKey, false)) << "the game never creates the key";
}

TEST_F(SettingsStoreTest, ValueOfAnotherTypeFailsTheLoadThere)
{
    seedInstalledKey("C:\\Brikx");
    {
        Registry registry;
        // Replaces the string seeded under the same name with an integer.
        settingsKey(registry).writeInteger("sound", 1);
    }
    TSettings s;
    EXPECT_EQ(errorOf([&] { LoadSettings(s); }), "Invalid data type for 'sound'");
    EXPECT_EQ(s.music, "on") << "values before it are read";
    // The seeded "bloc" is "0"; the empty text shows that the load stopped at "sound", before
    // reaching it.
    EXPECT_EQ(s.bloc, "") << "values after it are not";
}

TEST(StrToInt, DecimalIntegersOnly)
{
    // The smallest int is written as a subtraction because 2147483648 does not fit int, and the
    // minus sign would apply to that literal.
    const struct {
        const char* text;
        int value;
    } good[] = {{"0", 0}, {"4", 4}, {"-1", -1}, {"+7", 7}, {" 12", 12}, {"2147483647", 2147483647},
                {"-2147483648", -2147483647 - 1}};
    for (const auto& c : good)
        EXPECT_EQ(strToInt(c.text), c.value) << c.text;
    // A blank is accepted in front, as in " 12" above, but not behind. 2147483648 is one past the
    // largest int.
    for (const char* bad : {"", " ", "-", "4x", "x4", "1.5", "12 ", "2147483648", "99999999999999999999"})
        EXPECT_EQ(errorOf([&] { strToInt(bad); }), std::string("'") + bad + "' is not a valid integer value") << bad;
}

TEST(BlockSets, NamingAndListing)
{
    EXPECT_EQ(blocksets::listItems(4), (std::vector<std::string>{"Set 1", "Set 2", "Set 3", "Set 4"}));
    EXPECT_TRUE(blocksets::listItems(0).empty());
    EXPECT_TRUE(blocksets::listItems(-3).empty());
    EXPECT_EQ(blocksets::listItems(11).back(), "Set 11");

    EXPECT_EQ(blocksets::imagePath("C:\\Brikx", "0", 'a', 1), "C:\\Brikx\\blocs\\0a1.bmp");
    EXPECT_EQ(blocksets::imagePath("C:", "3", 'g', 4), "C:\\blocs\\3g4.bmp") << "install in a drive's root";
    EXPECT_EQ(blocksets::previewPath("C:", "\\Brikx", 10, 'a'), "C:\\Brikx\\blocs\\10a1.bmp");
    // A negative set number goes into the name as it is.
    EXPECT_EQ(blocksets::previewPath("C:", "\\Brikx", -1, 'c'), "C:\\Brikx\\blocs\\-1c1.bmp");

    // The directory part is cut at 255 characters before the file name is appended.
    const std::string directory = "\\" + std::string(250, 'd');
    // Drive and directory take 2 + 251 = 253 characters, so of "\blocs\" only "\b" fits below 255;
    // the file name follows uncut, and the path ends in "\b2b1.bmp".
    EXPECT_EQ(blocksets::previewPath("C:", directory, 2, 'b'),
              ("C:" + directory + "\\blocs\\").substr(0, 255) + "2b1.bmp");
}
