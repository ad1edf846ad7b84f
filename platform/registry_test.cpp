/*
 * Tests the registry accessor against real SQLite hive files, through its public calls and, where
 * the file itself matters, through its raw bytes, a separate SQLite connection or other processes.
 * Each test gets its own fixture and so its own prefix, and the tests count on finding no hive
 * there at the start. The usual path is to select a root, open or create a key, write, then read
 * back through the same accessor or a new one. Tests that alter a hive's bytes first let the
 * accessor that wrote it go out of scope. Expected failures are compared by message text, which
 * registryError() turns from an exception into a string.
 */
#include "platform/registry.h"

#include "platform/exception.h"
#include "platform/prefix.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <thread>

namespace fs = std::filesystem;

using brikx::ERegistryException;
using brikx::RegDataType;
using brikx::Registry;
using brikx::RegValue;
using brikx::RootKey;

namespace {

// Three levels deep, so creating it in an empty hive also exercises the making of two parent keys.
constexpr const char* kKey = "SOFTWARE\\Orvel\\Brikx";

// The whole file, unconverted. A file that cannot be opened gives an empty string rather than an
// error, so tests that go on to index into the bytes first assert a minimum size.
std::string fileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The message of the ERegistryException that ACTION raises, or "" when it raises none.
std::string registryError(const std::function<void()>& action)
{
    // Only ERegistryException is turned into text. An exception of another type passes through and
    // fails the test, so it cannot be mistaken for "no error".
    try {
        action();
    } catch (const ERegistryException& e) {
        return e.message();
    }
    return std::string();
}

// Runs BODY in a child process; the child's exit status is 0 when BODY returned normally.
pid_t forkChild(const std::function<void()>& body)
{
    pid_t pid = fork();
    if (pid == 0) {
        // A failed gtest assertion in the child would be recorded only in the child's copy of the
        // test state. Bodies therefore report failure by throwing, which becomes exit status 1 for
        // the parent to check with exitStatus().
        int status = 0;
        try {
            body();
        } catch (const std::exception& e) {
            fprintf(stderr, "child %d: %s\n", int(getpid()), e.what());
            status = 1;
        }
        // _exit() skips the exit handlers, static destructors and stdio flushing that the child
        // inherited from the test runner; with exit(), buffered output of the parent could appear
        // twice.
        _exit(status);
    }
    return pid;
}

// Waits for the child and reaps it. A child ended by a signal has no exit status and gives -1, so
// a crash differs from both success (0) and a thrown exception (1).
int exitStatus(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// gtest builds a new fixture object for every test, so m_prefix is not shared and no hive carries
// over from one test to the next. The ASSERT in writeSettings() leaves only that helper, not the
// test that called it.
class RegistryTest : public ::testing::Test {
protected:
    brikx::test::TempPrefix m_prefix;

    // Writes the settings key with one value, the way the installer does, and lets go of the hive.
    void writeSettings()
    {
        Registry reg;
        reg.setRootKey(RootKey::LocalMachine);
        ASSERT_TRUE(reg.openKey(kKey, true));
        reg.writeString("drive", "C:");
    }
};

// A second spelling finds the existing entry and replaces its data, but not its name: after
// "Drive" and "DRIVE" are written there is one value, listed as "Drive" and holding "D:".
TEST_F(RegistryTest, NamesAreCaseInsensitiveAndKeepTheirFirstSpelling)
{
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.writeString("Drive", "C:");
    reg.writeString("DRIVE", "D:");
    EXPECT_EQ(reg.readString("drive"), "D:");
    EXPECT_EQ(reg.valueNames(), std::vector<std::string>{"Drive"});

    // Only the last part is new here. The parents are matched without regard to case and keep
    // their stored spelling, which is why currentPath() differs from the text passed in.
    ASSERT_TRUE(reg.openKey("software\\ORVEL\\x", true));
    EXPECT_EQ(reg.currentPath(), "SOFTWARE\\Orvel\\x");
    ASSERT_TRUE(reg.openKey("\\Software\\orvel", false));
    EXPECT_EQ(reg.keyNames(), (std::vector<std::string>{"Brikx", "x"}));
    EXPECT_TRUE(reg.keyExists("BRIKX"));
    // keyExists() looks below the open key, SOFTWARE\Orvel. There x is a sibling of Brikx and not
    // its child, so "Brikx\x" is not found.
    EXPECT_FALSE(reg.keyExists("Brikx\\x"));
}

// Each row gives two spellings and whether they must name the same key and value. The rows that
// must stay apart matter as much as the matching ones: a fold that turned ß into SS, or that
// reached beyond U+FFFF, would merge names that are distinct in a Windows registry.
TEST_F(RegistryTest, LetterCaseIsFoldedForTheWholeOfUnicodeAsWindowsFoldsIt)
{
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    const struct {
        const char* first;
        const char* second;
        bool same;
    } cases[] = {
        {"\u00C9bc", "\u00E9BC", true},            // É, é
        {"\u0394\u03B5\u03BB\u03C4\u03B1", "\u03B4\u0395\u039B\u03A4\u0391", true},  // Greek
        {"\u0416\u0443\u043A", "\u0436\u0423\u041A", true},  // Cyrillic
        {"\u01C4", "\u01C6", true},                // DŽ, dž
        {"stra\u00DFe", "STRASSE", false},          // ß has no one-letter uppercase
        {"\U00010400", "\U00010428", false},       // beyond the plane, as Windows leaves it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const std::string first = std::string("SOFTWARE\\Case\\") + c.first;
        ASSERT_TRUE(reg.openKey(first, true));
        ASSERT_TRUE(reg.openKey(std::string("SOFTWARE\\Case\\") + c.second, true));
        // When the names fold together, creating the second spelling opens the first key, and the
        // path keeps the first spelling. Otherwise a second key has been made, whose path differs.
        EXPECT_EQ(reg.currentPath() == first, c.same);
        ASSERT_TRUE(reg.openKey(first, false));
        reg.writeString(c.first, "1");
        reg.writeString(c.second, "2");
        // The same pair is then tried as value names. Folded together, the second write replaces
        // the first, leaving one value that reads "2"; kept apart, there are two and the first
        // still reads "1". Deleting the first must then remove the second only in the folded case.
        EXPECT_EQ(reg.valueNames().size(), c.same ? 1u : 2u);
        EXPECT_EQ(reg.readString(c.first), c.same ? "2" : "1");
        EXPECT_TRUE(reg.deleteValue(c.first));
        EXPECT_EQ(reg.valueExists(c.second), !c.same);
    }
}

TEST_F(RegistryTest, KeyNamesWindowsRefusesAreNeverMade)
{
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    // Three names that must be refused: one with a line feed, one with the control character 0x7F,
    // and one a single character over the limit of 255.
    for (const std::string& key : {std::string("SOFTWARE\\a\n]b"), std::string("SOFTWARE\\del\x7F"),
                                   "SOFTWARE\\" + std::string(256, 'k')}) {
        EXPECT_FALSE(reg.openKey(key, true)) << key;
        EXPECT_FALSE(Registry::keyNameProblem(key).empty()) << key;
    }
    EXPECT_TRUE(reg.openKey("SOFTWARE\\" + std::string(255, 'k'), true));
    // é takes two bytes in UTF-8, so this name is 255 characters but 256 bytes long. A limit
    // counted in bytes would refuse it.
    EXPECT_TRUE(reg.openKey("SOFTWARE\\\u00E9" + std::string(254, 'k'), true)) << "characters, not bytes";
    reg.setRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKey("SOFTWARE", false));
    // Just the two names of 255 characters are there, so the refused attempts left no key behind.
    EXPECT_EQ(reg.keyNames().size(), 2u);
}

TEST_F(RegistryTest, AWriteKeptWaitingByAnotherProgramsLockSaysSo)
{
    {
        Registry reg;
        reg.setRootKey(RootKey::LocalMachine);
        ASSERT_TRUE(reg.openKey(kKey, true));
        reg.writeString("drive", "C:");
    }
    // Another program holds the write lock for longer than a writer waits (10 s).
    const std::string command = "sqlite3 '" + brikx::prefix::localMachineHive().string()
        + "' 'BEGIN IMMEDIATE;' 'SELECT 1;' '.shell sleep 14' 'ROLLBACK;' >/dev/null 2>&1 & echo $!";
    // The shell starts sqlite3 in the background and prints its process id, the only thing to
    // reach the pipe: the output of SELECT 1 goes to /dev/null, or its "1" could be read as the
    // id. pclose() returns soon because the shell does not wait for its background job.
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int holder = 0;
    ASSERT_EQ(fscanf(pipe, "%d", &holder), 1);
    pclose(pipe);
    // Wait until the lock is taken: a write that cannot take it at once fails.
    std::this_thread::sleep_for(std::chrono::seconds(2));

    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKey(kKey, false));
    // The timing has to fit: about 2 s have passed since the lock was taken and the writer gives
    // up after 10 s, so the refusal comes near second 12, while the holder sleeps until second 14.
    // A change to the writer's wait needs the sleep changed with it.
    EXPECT_THROW(reg.writeString("drive", "D:"), ERegistryException);
    EXPECT_EQ(reg.lastWriteRefusal(), "another program held the registry's lock for 10 s");
    kill(holder, SIGTERM);
}

// The key is created under one root and looked for under the other. Changing the root also closes
// the open key, and the failed look-up must not leave an empty hive file for the current user.
TEST_F(RegistryTest, EachRootIsAHiveOfItsOwn)
{
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.setRootKey(RootKey::CurrentUser);
    EXPECT_FALSE(reg.hasCurrentKey());
    EXPECT_FALSE(reg.openKey(kKey, false));
    EXPECT_TRUE(fs::exists(brikx::prefix::localMachineHive()));
    EXPECT_FALSE(fs::exists(brikx::prefix::currentUserHive()));
}

// The calls before the first openKey(..., true) run with no hive on disk, and the check that none
// was made has to come before that call, which creates it. Afterwards the same reads are repeated
// on an open but empty key: text and binary come back empty, while readInteger() throws.
TEST_F(RegistryTest, MissingValuesAndKeysReadAsEmptyTextAndMakeNoHive)
{
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    EXPECT_FALSE(reg.openKey(kKey, false));
    EXPECT_EQ(reg.readString("drive"), "");
    EXPECT_FALSE(reg.deleteKey(kKey));
    EXPECT_FALSE(fs::exists(brikx::prefix::localMachineHive()));

    ASSERT_TRUE(reg.openKey(kKey, true));
    EXPECT_EQ(reg.readString("drive"), "");
    EXPECT_FALSE(reg.valueExists("drive"));
    EXPECT_EQ(reg.dataType("drive"), RegDataType::None);
    EXPECT_EQ(reg.readBinary("blob"), std::vector<unsigned char>{});
    EXPECT_EQ(registryError([&] { reg.readInteger("count"); }), "Invalid data type for 'count'");
}

TEST_F(RegistryTest, StringsAreStoredWithoutZeroAndReadUpToTheFirstZero)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.writeString("init", "ATZ");
    EXPECT_EQ(reg.readValue("init")->data, (std::vector<unsigned char>{'A', 'T', 'Z'}));

    reg.writeValue("init", RegValue{RegDataType::String, {'A', 'T', 0, 'Z'}});
    EXPECT_EQ(reg.readString("init"), "AT");
    // readString() accepts both text types and returns an ExpandString as stored, with %T% left
    // unexpanded.
    reg.writeValue("path", RegValue{RegDataType::ExpandString, {'%', 'T', '%', 0}});
    EXPECT_EQ(reg.readString("path"), "%T%");
    // Reading gives "" for an empty value and for a missing one alike; only valueExists() tells
    // them apart.
    reg.writeValue("empty", RegValue{RegDataType::String, {}});
    EXPECT_TRUE(reg.valueExists("empty"));
    EXPECT_EQ(reg.readString("empty"), "");
}

// A value's size is known without its data: what decides whether a large value is worth
// reading at all.
TEST_F(RegistryTest, AValuesSizeIsKnownWithoutReadingIt)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.writeBinary("blob", std::vector<unsigned char>(300000, 7));
    reg.writeString("text", "ATZ");
    reg.writeValue("empty", RegValue{RegDataType::Binary, {}});
    EXPECT_EQ(reg.valueSize("blob"), 300000u);
    EXPECT_EQ(reg.valueSize("TEXT"), 3u);
    EXPECT_EQ(reg.valueSize("empty"), 0u);
    EXPECT_EQ(reg.valueSize("missing"), std::nullopt);
    reg.closeKey();
    EXPECT_EQ(reg.valueSize("blob"), std::nullopt) << "no key open";
}

// SQLite's own count of the memory it holds at most: a value loaded, even only to be compared,
// lifts it by the value's size.
struct SqliteMemoryPeak {
    sqlite3_int64 start = 0;
    SqliteMemoryPeak()
    {
        sqlite3_int64 peak = 0;
        // The last argument, 1, resets the high-water mark to the present use, so whatever earlier
        // work in this process peaked at no longer counts. The counters belong to the whole
        // process, not to one connection.
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &start, &peak, 1);
    }
    sqlite3_int64 rise() const
    {
        sqlite3_int64 now = 0, peak = 0;
        // Passing 0 leaves the mark in place, so rise() can be called repeatedly and always
        // measures from construction.
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &peak, 0);
        return peak - start;
    }
};

// Look-ups in a key that holds a large value never load it: only reading that value does.
TEST_F(RegistryTest, LookUpsBesideALargeValueLeaveItUnread)
{
    // 16 MiB, large enough to stand out clearly from SQLite's ordinary caches.
    constexpr std::size_t kLarge = 16u << 20;
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(kKey, true));
        reg.writeString("a", "first");
        reg.writeBinary("M large", std::vector<unsigned char>(kLarge, 0x5A));
        reg.writeString("z", "last");
    }
    Registry reg;
    // Started after the writing accessor is gone, so the cost of storing the large value is not
    // counted, and before openKey(), so every look-up below is.
    const SqliteMemoryPeak memory;
    ASSERT_TRUE(reg.openKey(kKey, false));
    EXPECT_EQ(reg.readString("A"), "first");
    EXPECT_EQ(reg.readString("Z"), "last");
    EXPECT_EQ(reg.valueSize("m LARGE"), kLarge);
    EXPECT_TRUE(reg.valueExists("m large"));
    EXPECT_EQ(reg.dataType("M LARGE"), RegDataType::Binary);
    EXPECT_EQ(registryError([&] { reg.readInteger("M large"); }), "Invalid data type for 'M large'");
    // Sorted without regard to case; by byte value "M large" would come before "a".
    EXPECT_EQ(reg.valueNames(), (std::vector<std::string>{"a", "M large", "z"}));
    reg.writeString("n", "beside");
    EXPECT_TRUE(reg.deleteValue("N"));
    // The bound is 4 MiB, a quarter of the value: room for pages and small values, but broken by a
    // single load of the large one, even one made only to compare names or check a type.
    EXPECT_LT(memory.rise(), sqlite3_int64(kLarge / 4));
    EXPECT_EQ(reg.readBinary("M large").size(), kLarge);
    // The counter-check: if reading the value did not lift the peak by its full 16 MiB, the bound
    // above would prove nothing.
    EXPECT_GE(memory.rise(), sqlite3_int64(kLarge)) << "the measure sees a value read";
}

// A value is read back only by the reader of its own type, with no conversion. The integer
// 0x01020304 is stored low byte first, as 4, 3, 2, 1, so hives do not depend on the byte order of
// the machine.
TEST_F(RegistryTest, ValuesOfAnotherTypeAreInvalidForTheirReader)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.writeInteger("count", 0x01020304);
    reg.writeBinary("blob", {1, 2, 0, 255});
    reg.writeString("text", "on");

    EXPECT_EQ(reg.readInteger("count"), 0x01020304u);
    EXPECT_EQ(reg.readValue("count")->data, (std::vector<unsigned char>{4, 3, 2, 1}));
    EXPECT_EQ(reg.readBinary("blob"), (std::vector<unsigned char>{1, 2, 0, 255}));
    EXPECT_EQ(reg.dataType("blob"), RegDataType::Binary);

    const std::vector<std::pair<std::string, std::function<void()>>> wrongReads = {
        {"count", [&] { reg.readString("count"); }},
        {"blob", [&] { reg.readString("blob"); }},
        {"text", [&] { reg.readInteger("text"); }},
        {"text", [&] { reg.readBinary("text"); }},
        {"blob", [&] { reg.readInteger("blob"); }},
    };
    for (const auto& [name, read] : wrongReads)
        EXPECT_EQ(registryError(read), "Invalid data type for '" + name + "'");
}

// Covers the three ways to have no open key: none opened yet, a failed open, and a closed one.
// Writes throw in each case, whereas deleteValue() just returns false.
TEST_F(RegistryTest, WritesWithoutAnOpenKeyFail)
{
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    EXPECT_EQ(registryError([&] { reg.writeString("drive", "C:"); }), "Failed to set data for 'drive'");
    // The game's save when the key is missing: the open fails unnoticed, the write does not.
    EXPECT_FALSE(reg.openKey(kKey, false));
    EXPECT_EQ(registryError([&] { reg.writeString("drive", "C:"); }), "Failed to set data for 'drive'");
    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.closeKey();
    EXPECT_EQ(registryError([&] { reg.writeInteger("count", 1); }), "Failed to set data for 'count'");
    EXPECT_FALSE(reg.deleteValue("count"));
}

// B2 is there because its name begins with B: a deletion that matched paths by their leading text
// would take it along with A\B.
TEST_F(RegistryTest, DeleteKeyTakesItsSubkeysAndValues)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("A\\B\\C", true));
    reg.writeString("deep", "1");
    ASSERT_TRUE(reg.openKey("A\\B", true));
    reg.writeString("mid", "1");
    ASSERT_TRUE(reg.openKey("A\\B2", true));
    reg.writeString("kept", "1");
    // With a key open, the paths given to deleteKey() and keyExists() would be looked up below
    // A\B2 instead of the root.
    reg.closeKey();

    EXPECT_TRUE(reg.deleteKey("a\\b"));
    EXPECT_FALSE(reg.keyExists("A\\B"));
    EXPECT_FALSE(reg.deleteKey("A\\B"));
    // C has to be created again, and empty. If the old subkey or its value "deep" had only been
    // cut off from its parent, it could show up here.
    EXPECT_TRUE(reg.openKey("A\\B\\C", true));
    EXPECT_TRUE(reg.valueNames().empty());
    ASSERT_TRUE(reg.openKey("A\\B2", false));
    EXPECT_EQ(reg.readString("kept"), "1");

    // Relative to the open key; the open key itself cannot be deleted through an empty path.
    ASSERT_TRUE(reg.openKey("A", false));
    EXPECT_FALSE(reg.deleteKey(""));
    EXPECT_TRUE(reg.deleteKey("B"));
    EXPECT_EQ(reg.keyNames(), std::vector<std::string>{"B2"});
}

// The writer still holds its key open when another accessor deletes it. Its next write must fail;
// it must neither bring the key back nor store a value that belongs to no key.
TEST_F(RegistryTest, WritesToAKeyDeletedByAnotherAccessorFail)
{
    Registry writer;
    ASSERT_TRUE(writer.openKey(kKey, true));
    Registry other;
    ASSERT_TRUE(other.deleteKey(kKey));
    EXPECT_EQ(registryError([&] { writer.writeString("drive", "C:"); }), "Failed to set data for 'drive'");
    EXPECT_FALSE(other.keyExists(kKey));
}

// Opening to create, opening to read and deleting must each stop with the same message. The file
// must stay byte for byte as it was, and no side file may appear next to it, since it may be
// something the user wants to keep.
TEST_F(RegistryTest, HiveThatIsNotADatabaseIsNamedAndKeepsItsBytes)
{
    const fs::path hive = brikx::prefix::localMachineHive();
    const std::string garbage = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n" + std::string(5000, 'x');
    std::ofstream(hive, std::ios::binary) << garbage;
    const std::string expected = "The registry hive '" + hive.string() + "' is not a registry database";

    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    EXPECT_EQ(registryError([&] { reg.openKey(kKey, true); }), expected);
    EXPECT_EQ(registryError([&] { reg.openKey(kKey, false); }), expected);
    EXPECT_EQ(registryError([&] { reg.deleteKey(kKey); }), expected);
    EXPECT_EQ(fileBytes(hive), garbage);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_prefix.root()), fs::directory_iterator()), 1) << "only the hive is there";
}

TEST_F(RegistryTest, DamagedHiveIsNamedByReadsAndWrites)
{
    {
        Registry reg;
        reg.setRootKey(RootKey::LocalMachine);
        // Fifty values of 300 bytes come to 15,000 bytes, more than three pages of 4096 (12,288),
        // so there are pages beyond the first two to damage.
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(reg.openKey("SOFTWARE\\K" + std::to_string(i), true));
            reg.writeString("v", std::string(300, 'x'));
        }
    }
    const fs::path hive = brikx::prefix::localMachineHive();
    std::string bytes = fileBytes(hive);
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // The first two pages stay whole, so the file still has a valid database header and is
    // reported as damaged, not as something other than a registry database.
    for (std::size_t i = 2 * 4096; i < bytes.size(); i += 7)
        bytes[i] = 0x5a;  // every page after the first two: the tables' b-tree pages
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << bytes;

    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    const std::string damaged = "The registry hive '" + hive.string() + "' is damaged";
    EXPECT_EQ(registryError([&] { reg.openKey("SOFTWARE\\K3", false); }), damaged);
    EXPECT_EQ(registryError([&] { reg.openKey("SOFTWARE\\New", true); }), damaged);
    EXPECT_EQ(registryError([&] { reg.deleteKey("SOFTWARE\\K3"); }), damaged);
}

TEST_F(RegistryTest, HiveOfANewerFormatIsRefused)
{
    writeSettings();
    const fs::path hive = brikx::prefix::localMachineHive();
    std::string bytes = fileBytes(hive);
    ASSERT_GT(bytes.size(), 64u);
    // The current format is 2, so the four bytes 0 0 0 2 become 0 0 0 9. The hive must be refused
    // on that number alone and left unchanged.
    bytes[63] = 9;  // the low byte of the big-endian user version at offset 60 of the database header
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << bytes;

    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    EXPECT_NE(registryError([&] { reg.openKey(kKey, false); }).find("'" + hive.string() + "' was written by a newer"),
              std::string::npos);
    EXPECT_EQ(fileBytes(hive), bytes);
}

namespace {

// Looks at the hive through a connection of its own, opened read-only so that the check cannot
// change what it examines. If the query cannot be prepared or gives no row, the result is -1,
// which none of the expected values equals.
std::int64_t sqlInteger(const fs::path& file, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    const std::int64_t result = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return result;
}

}  // namespace

// A hive of the first format, which kept each whole value in its index, reads as it is and
// moves to the current one at the first write, keeping every key and value.
TEST_F(RegistryTest, HiveOfTheFirstFormatIsReadAndMovedOnByTheFirstWrite)
{
    const fs::path hive = brikx::prefix::currentUserHive();
    fs::create_directories(hive.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(hive.c_str(), &db), SQLITE_OK);
    // Builds the old layout by hand: Software (1) holds Brikx (2), which holds Scores (3), with
    // four values among them. NOCASE folds only ASCII letters, so the value Ärger, later read as
    // "ärger", shows that old hives too are searched with the accessor's wider folding. The bytes
    // 07 00 00 00 are the DWord 7.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL;"
                           "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
                           "  name TEXT NOT NULL COLLATE NOCASE, UNIQUE(parent, name));"
                           "CREATE TABLE vals(key INTEGER NOT NULL, name TEXT NOT NULL COLLATE NOCASE,"
                           "  type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, name)) WITHOUT ROWID;"
                           "INSERT INTO keys VALUES(1, 0, 'Software'), (2, 1, 'Brikx'), (3, 2, 'Scores');"
                           "INSERT INTO vals VALUES(2, 'Drive', 1, CAST('C:' AS BLOB)), (2, 'Level', 4, x'07000000'),"
                           "  (3, 'Ann', 3, zeroblob(100000)), (1, '\xc3\x84rger', 1, CAST('x' AS BLOB));"
                           "PRAGMA user_version = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // Run before and after the move with the same expectations. It opens a new accessor each time,
    // so nothing remembered from the old layout can help it.
    const auto expectAllThere = [](const std::string& when) {
        Registry reg;
        ASSERT_TRUE(reg.openKey("software\\BRIKX", false)) << when;
        EXPECT_EQ(reg.currentPath(), "Software\\Brikx") << when;
        EXPECT_EQ(reg.readString("drive"), "C:") << when;
        EXPECT_EQ(reg.readInteger("LEVEL"), 7u) << when;
        EXPECT_EQ(reg.keyNames(), std::vector<std::string>{"Scores"}) << when;
        ASSERT_TRUE(reg.openKey("Software\\Brikx\\Scores", false)) << when;
        EXPECT_EQ(reg.valueSize("ann"), 100000u) << when;
        EXPECT_EQ(reg.readBinary("ANN"), std::vector<unsigned char>(100000, 0)) << when;
        ASSERT_TRUE(reg.openKey("Software", false)) << when;
        EXPECT_EQ(reg.readString("\xc3\xa4RGER"), "x") << when;
    };
    expectAllThere("before any write");
    EXPECT_EQ(sqlInteger(hive, "PRAGMA user_version"), 1) << "reading leaves the hive as it lies";

    // One accessor knew the hive before another moved it: its write finds the move done.
    Registry late;
    // Reading here makes late work with the old layout before the other accessor changes it. Its
    // later write must notice that the tables are different now and not move the hive a second
    // time.
    ASSERT_TRUE(late.openKey("Software\\Brikx", false));
    EXPECT_EQ(late.readString("Drive"), "C:");
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey("Software\\Brikx", false));
        reg.writeString("DRIVE", "D:");
    }
    EXPECT_EQ(sqlInteger(hive, "PRAGMA user_version"), 2);
    EXPECT_EQ(sqlInteger(hive, "SELECT count(*) FROM vals WHERE id IS NOT NULL"), 4) << "values in their own table";
    late.writeString("Added", "later");
    EXPECT_EQ(sqlInteger(hive, "PRAGMA user_version"), 2);

    ASSERT_TRUE(late.openKey("Software\\Brikx", false));
    EXPECT_EQ(late.readString("drive"), "D:");
    EXPECT_EQ(late.valueNames(), (std::vector<std::string>{"Added", "Drive", "Level"})) << "first spelling kept";
    // Puts back the "C:" that the other accessor replaced with "D:", because expectAllThere()
    // expects the original data.
    EXPECT_EQ(registryError([&] { late.writeString("Drive", "C:"); }), "");
    expectAllThere("after the move");
}

TEST_F(RegistryTest, ReadOnlyHiveIsReadButRefusesWrites)
{
    writeSettings();
    const fs::path hive = brikx::prefix::localMachineHive();
    fs::permissions(hive, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = fileBytes(hive);

    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    // canCreate is true, yet the open succeeds because the key exists and nothing has to be
    // written. Further down, a missing key in the same hive gives false.
    ASSERT_TRUE(reg.openKey(kKey, true));
    EXPECT_EQ(reg.readString("drive"), "C:");
    EXPECT_EQ(registryError([&] { reg.writeString("drive", "D:"); }), "Failed to set data for 'drive'");
    EXPECT_FALSE(reg.deleteValue("drive"));
    EXPECT_FALSE(reg.openKey("SOFTWARE\\Orvel\\Other", true));
    EXPECT_FALSE(reg.deleteKey(kKey));
    EXPECT_TRUE(reg.keyExists(kKey));
    EXPECT_EQ(fileBytes(hive), before);
}

TEST_F(RegistryTest, HiveInAFolderWeMayNotWriteIsReadButRefusesWrites)
{
    writeSettings();
    // Root writes every folder, so the reader becomes "nobody", for whom the prefix's folder
    // (root's, mode 755) is read-only while the hive itself (644) stays readable.
    fs::permissions(m_prefix.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    // Without root the child keeps the owner's user id, so the owner's write permission has to go
    // too: 755 becomes 555.
    if (getuid() != 0)
        fs::permissions(m_prefix.root(), fs::perms::owner_write, fs::perm_options::remove);
    pid_t child = forkChild([] {
        // The group is changed first, since after setuid() the process would no longer have the
        // right to change it.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            throw std::runtime_error("cannot become nobody");
        Registry reg;
        reg.setRootKey(RootKey::LocalMachine);
        if (!reg.openKey(kKey, false) || reg.readString("drive") != "C:")
            throw std::runtime_error("the hive was not read");
        if (registryError([&] { reg.writeString("drive", "D:"); }) != "Failed to set data for 'drive'")
            throw std::runtime_error("the write was not refused");
    });
    EXPECT_EQ(exitStatus(child), 0);
    // Neither reading nor the refused write may leave a second file beside the hive.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_prefix.root()), fs::directory_iterator()), 1);
}

TEST_F(RegistryTest, TwoProcessesWritingOneKeyLoseNothing)
{
    constexpr int kWrites = 1000;
    // Both start on a prefix without hives, so they also race to make the hive and the key.
    std::vector<pid_t> children;
    for (const char* tag : {"a", "b"}) {
        // Each child makes its Registry after the fork, because an SQLite connection must not be
        // carried across one. The tags keep the names apart (a0 to a999, b0 to b999), so all 2000
        // values must be there at the end.
        children.push_back(forkChild([tag] {
            Registry reg;
            reg.setRootKey(RootKey::LocalMachine);
            if (!reg.openKey(kKey, true))
                throw std::runtime_error("no key");
            for (int i = 0; i < kWrites; ++i)
                reg.writeString(tag + std::to_string(i), std::to_string(i));
        }));
    }
    for (pid_t child : children)
        EXPECT_EQ(exitStatus(child), 0);

    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKey(kKey, false));
    EXPECT_EQ(reg.valueNames().size(), 2u * kWrites);
    for (const char* tag : {"a", "b"})
        for (int i = 0; i < kWrites; ++i)
            ASSERT_EQ(reg.readString(tag + std::to_string(i)), std::to_string(i)) << tag << i;
}

TEST_F(RegistryTest, WriterKilledMidwayLeavesEveryCommittedValue)
{
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    pid_t child = forkChild([&] {
        close(progress[0]);
        Registry reg;
        reg.setRootKey(RootKey::LocalMachine);
        reg.openKey(kKey, true);
        for (int i = 0;; ++i) {
            // The number goes into the pipe only after writeString() has returned, so each number
            // the parent reads stands for a value that must survive the kill.
            reg.writeString("v" + std::to_string(i), std::string(100, char('a' + i % 26)));
            if (write(progress[1], &i, sizeof i) != sizeof i)
                return;
        }
    });
    // The parent has to close its copy of the write end, or the draining loop below would never
    // see the end of the pipe and would block for good.
    close(progress[1]);
    int committed = -1;
    int i = 0;
    while (committed < 300 && read(progress[0], &i, sizeof i) == sizeof i)
        committed = i;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The child may have run ahead of the reader. The numbers still in the pipe also stand for
    // finished writes, and with the child already reaped no more can arrive.
    while (read(progress[0], &i, sizeof i) == sizeof i)
        committed = i;
    close(progress[0]);
    ASSERT_GE(committed, 300);

    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKey(kKey, false));
    for (int n = 0; n <= committed; ++n)
        ASSERT_EQ(reg.readString("v" + std::to_string(n)), std::string(100, char('a' + n % 26))) << n;
    // The killed writer must not leave behind a lock or half-done write that blocks later ones.
    reg.writeString("after", "still writable");
    EXPECT_EQ(reg.readString("after"), "still writable");
}

}  // namespace
