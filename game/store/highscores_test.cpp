/*
 * Checks the high-score table through the registry it is stored in: round trip, order, damaged
 * values, names and a missing settings key. The fixture seeds the settings key before each test,
 * because save() and setLastName() refuse to work without it. Its store() helpers write raw values
 * past format(), so load() can meet texts that save() would not produce, and entry() makes records
 * that differ only in name and score.
 */
#include "game/store/highscores.h"

#include "common/names.h"
#include "game/store/settings_testsupport.h"
#include "platform/exception.h"
#include "platform/prefix.h"
#include "platform/registry.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

using namespace brikx;
using highscores::Entry;

namespace {

class HighScoresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefix::ensure();
        test::seedInstalledKey("C:\\Brikx");
    }

    // Writes any value type under any name, creating the scores' subkey if needed.
    static void store(const std::string& name, const RegValue& value)
    {
        Registry reg;
        reg.setRootKey(RootKey::LocalMachine);
        reg.openKey(names::kScoresKey, true);
        reg.writeValue(name, value);
    }
    static void store(const std::string& name, const std::string& text)
    {
        // The bytes are those of the text alone, with no terminating zero added.
        store(name, RegValue{RegDataType::String, std::vector<unsigned char>(text.begin(), text.end())});
    }

    static Entry entry(const std::string& name, std::int64_t score)
    {
        return Entry{name, score, 2, 12, "2026-12-15"};
    }

    // A member, so it exists before SetUp() seeds the key, and each test gets a new one with its
    // own fixture object.
    test::TempPrefix m_prefix;
};

}  // namespace

TEST_F(HighScoresTest, ATableSavedIsTheTableLoadedAndLivesInTheSettingsKey)
{
    std::vector<Entry> table;
    // Scores rise from 100 to 1200, so each game enters at the top; the eleventh and twelfth push
    // out 100 and 200, leaving 1200 down to 300.
    for (int i = 1; i <= 12; ++i)
        highscores::insert(table, entry("Player " + std::to_string(i), 100 * i));
    ASSERT_EQ(table.size(), highscores::kTableSize);
    highscores::save(table);
    highscores::setLastName("Player 12");

    EXPECT_EQ(highscores::load(), table);
    EXPECT_EQ(highscores::load().front().score, 1200);
    EXPECT_EQ(highscores::load().back().score, 300);
    EXPECT_EQ(highscores::lastName(), "Player 12");

    // The uninstaller deletes the settings key with its subkeys: the scores go with it.
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(reg.deleteKey(names::kSettingsKey));
    EXPECT_TRUE(highscores::load().empty());
    EXPECT_EQ(highscores::lastName(), "");
}

TEST_F(HighScoresTest, PlacesFollowTheScoreAndAnEqualScoreRanksBelowTheOlderOne)
{
    std::vector<Entry> table;
    EXPECT_EQ(highscores::insert(table, entry("A", 500)), 0);
    EXPECT_EQ(highscores::insert(table, entry("B", 900)), 0);
    EXPECT_EQ(highscores::insert(table, entry("C", 500)), 2) << "below the earlier 500";
    EXPECT_EQ(highscores::insert(table, entry("D", 0)), -1) << "nothing scored, nothing ranked";
    // B, A and C are in the table, D is not; seven more fill it to exactly ten without pushing
    // anyone out. C, the later 500, is last.
    for (int i = 0; i < 7; ++i)
        highscores::insert(table, entry("E", 1000));
    ASSERT_EQ(table.size(), highscores::kTableSize);
    EXPECT_EQ(table.back().name, "C");

    // The score to beat is now C's 500: an equal score fails and 501 is the first to pass.
    const struct {
        std::int64_t score;
        bool qualifies;
    } cases[] = {{499, false}, {500, false}, {501, true}, {5000, true}, {0, false}, {-3, false}};
    for (const auto& c : cases)
        EXPECT_EQ(highscores::qualifies(table, c.score), c.qualifies) << c.score;
    EXPECT_TRUE(highscores::qualifies({}, 1));
}

TEST_F(HighScoresTest, DamagedEntriesAreSkippedAndTheRestStillLoads)
{
    store("1", "800\t3\t25\t2026-12-14\tGood one");
    // Rows "2" to "9" have a fault in the text. Row "x" holds a well-formed entry, so only its
    // value name keeps it out.
    const struct {
        const char* value;
        const char* text;
    } damaged[] = {
        {"2", "not a score"},
        {"3", "700\t3\t25\t2026-12-14"},                // a field short
        {"4", "700\t3\t25\t2026-12-14\tX\textra"},      // a field too many
        {"5", "-700\t3\t25\t2026-12-14\tNegative"},
        {"6", "700\t0\t25\t2026-12-14\tLevel zero"},
        {"7", "700\t3\t25\t14.12.2026\tOther date"},
        {"8", "99999999999999999999\t3\t25\t2026-12-14\tOverflow"},
        {"9", ""},
        {"x", "600\t2\t12\t2026-12-14\tNot a rank"},
    };
    for (const auto& d : damaged)
        store(d.value, d.text);
    // Reading this as a string throws inside load(), which must lose this one entry and not the
    // table.
    store("10", RegValue{RegDataType::DWord, {1, 0, 0, 0}});
    // Rank 11 lies beyond the table's size but is still read, and the skipped entries leave room
    // for it. The escape \x01 ends before the g, which is no hexadecimal digit.
    store("11", "500\t2\t12\t2026-12-13\tSecond\x01good");

    const std::vector<Entry> table = highscores::load();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], (Entry{"Good one", 800, 3, 25, "2026-12-14"}));
    EXPECT_EQ(table[1].name, "Second good") << "a control character becomes a blank";

    // Saving writes the good entries back in place of the damaged ones.
    highscores::save(table);
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    reg.openKeyReadOnly(names::kScoresKey);
    // The entry read from "11" is now "2"; the old "3" to "11" and "x" are deleted.
    EXPECT_EQ(reg.valueNames(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(HighScoresTest, NamesAreKeptCleanAndShort)
{
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"Ann", "Ann"},
        {"  Ann  ", "Ann"},
        {"A\tB\nC", "A B C"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"},
        {"   ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(highscores::cleanName(c.given), c.kept) << c.given;
    std::string accents;
    // Each é takes two bytes, so 21 of them make 42 bytes and the 20 that are kept make 40.
    for (int i = 0; i < 21; ++i)
        accents += "\xc3\xa9";
    EXPECT_EQ(highscores::cleanName(accents), accents.substr(0, 40)) << "cut after 20 characters, never inside one";

    Entry e = entry("Tab\there", 10);
    Entry back;
    ASSERT_TRUE(highscores::parse(highscores::format(e), back));
    EXPECT_EQ(back.name, "Tab here") << "a tab in a name cannot split the stored fields";
}

TEST_F(HighScoresTest, WithoutTheSettingsKeyNothingIsCreatedAndTheWriteFails)
{
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    // SetUp() has seeded the key, so it has to be removed first.
    ASSERT_TRUE(reg.deleteKey(names::kSettingsKey));

    EXPECT_THROW(highscores::save({entry("A", 10)}), ERegistryException);
    EXPECT_THROW(highscores::setLastName("A"), ERegistryException);
    // Asked after both failed writes, so that a key made by either would show.
    EXPECT_FALSE(reg.keyExists(names::kSettingsKey)) << "the game never creates its settings key";
}
