#include "tools/brikxreg/regcommand.h"

#include "platform/prefix.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

using namespace brikx::regcommand;
using brikx::RootKey;

namespace {

TEST(BrikxregParsing, KeyPathsStartWithARootInAnyCase)
{
    const struct {
        const char* text;
        bool valid;
        RootKey root;
        const char* path;
    } cases[] = {
        {"HKLM\\SOFTWARE\\Orvel", true, RootKey::LocalMachine, "SOFTWARE\\Orvel"},
        {"hkey_local_machine\\a", true, RootKey::LocalMachine, "a"},
        {"HKCU", true, RootKey::CurrentUser, ""},
        {"Hkey_Current_User\\Software", true, RootKey::CurrentUser, "Software"},
        {"HKCR\\x", false, RootKey::LocalMachine, ""},
        {"SOFTWARE\\Orvel", false, RootKey::LocalMachine, ""},
        {"", false, RootKey::LocalMachine, ""},
    };
    for (const auto& c : cases) {
        std::optional<KeyPath> key = parseKeyPath(c.text);
        ASSERT_EQ(key.has_value(), c.valid) << c.text;
        if (key) {
            EXPECT_EQ(key->root, c.root) << c.text;
            EXPECT_EQ(key->path, c.path) << c.text;
        }
    }
}

TEST(BrikxregParsing, DwordsAreDecimalOrHexAndFitThirtyTwoBits)
{
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"0", 0u}, {"4", 4u}, {"4294967295", 0xffffffffu}, {"0x10", 16u}, {"0XfFfFfFfF", 0xffffffffu},
        {"4294967296", std::nullopt}, {"0x100000000", std::nullopt}, {"-1", std::nullopt},
        {"12x", std::nullopt}, {"0x", std::nullopt}, {"", std::nullopt}, {" 1", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseDword(text), expected) << text;
}

TEST(BrikxregParsing, BinaryIsHexBytesWithOrWithoutCommas)
{
    using Bytes = std::vector<unsigned char>;
    const std::pair<const char*, std::optional<Bytes>> cases[] = {
        {"01,02,ff", Bytes{1, 2, 255}}, {"0102FF", Bytes{1, 2, 255}}, {"1,a", Bytes{1, 10}}, {"", Bytes{}},
        {"012", std::nullopt}, {"01,,02", std::nullopt}, {"01,", std::nullopt}, {"0g", std::nullopt},
        {"001,02", std::nullopt}, {"01 02", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseBinary(text), expected) << text;
}

struct Outcome {
    int status;
    std::string output;  // standard output followed by standard error
};

// Runs the built tool with ARGS in the current prefix.
Outcome brikxreg(const std::vector<std::string>& args)
{
    // The tests run from build/tests, beside build/bin, when BRIKX_BIN is not given.
    const char* bin = std::getenv("BRIKX_BIN");
    const fs::path dir = bin && *bin ? fs::path(bin) : fs::read_symlink("/proc/self/exe").parent_path() / "../bin";
    std::string command = "'" + (dir / "brikxreg").string() + "'";
    for (const std::string& arg : args) {
        std::string quoted;
        for (char c : arg)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += " '" + quoted + "'";
    }
    command += " 2>&1";
    Outcome outcome{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return outcome;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        outcome.output.append(buffer, n);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

class BrikxregTool : public ::testing::Test {
protected:
    brikx::test::TempPrefix m_prefix;
};

TEST_F(BrikxregTool, RoundTripsStringDwordAndBinaryValues)
{
    const std::string key = "HKLM\\SOFTWARE\\Orvel\\Brikx";
    const std::vector<std::vector<std::string>> sets = {
        {"set", key, "drive", "C:"},
        {"set", "hklm\\software\\ORVEL\\brikx", "DRIVE", "D:"},
        {"set", key, "quote", "say \"hi\" \\"},
        {"set", key, "count", "0x10", "--type", "dword"},
        {"set", key, "blob", "01,02,ff", "--type=binary"},
        {"set", key, "", "default"},
    };
    for (const auto& args : sets)
        ASSERT_EQ(brikxreg(args).status, 0) << args[2];

    const std::pair<const char*, const char*> queries[] = {
        {"drive", "D:\n"}, {"quote", "say \"hi\" \\\n"}, {"count", "16\n"}, {"blob", "01,02,ff\n"}, {"", "default\n"},
    };
    for (const auto& [name, data] : queries) {
        const Outcome outcome = brikxreg({"query", key, name});
        EXPECT_EQ(outcome.status, 0) << name;
        EXPECT_EQ(outcome.output, data) << name;
    }

    const Outcome listing = brikxreg({"query", "HKLM\\software\\orvel"});
    EXPECT_EQ(listing.status, 0);
    EXPECT_EQ(listing.output, "HKLM\\SOFTWARE\\Orvel\n\nHKLM\\SOFTWARE\\Orvel\\Brikx\n");

    const Outcome exported = brikxreg({"export", "HKLM\\SOFTWARE\\Orvel"});
    EXPECT_EQ(exported.status, 0);
    EXPECT_EQ(exported.output,
              "REGEDIT4\n"
              "\n"
              "[HKLM\\SOFTWARE\\Orvel]\n"
              "\n"
              "[HKLM\\SOFTWARE\\Orvel\\Brikx]\n"
              "@=\"default\"\n"
              "\"blob\"=hex:01,02,ff\n"
              "\"count\"=dword:00000010\n"
              "\"drive\"=\"D:\"\n"
              "\"quote\"=\"say \\\"hi\\\" \\\\\"\n"
              "\n");

    const Outcome everything = brikxreg({"export"});
    EXPECT_EQ(everything.status, 0);
    EXPECT_EQ(everything.output.rfind("REGEDIT4\n\n[HKLM\\SOFTWARE]\n\n", 0), 0u);
    EXPECT_NE(everything.output.find("[HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\n"
                                     "\"Programs\"=\""),
              std::string::npos);

    EXPECT_EQ(brikxreg({"delete", key, "drive"}).status, 0);
    EXPECT_NE(brikxreg({"query", key, "drive"}).status, 0);
    EXPECT_EQ(brikxreg({"delete", "HKLM\\SOFTWARE\\Orvel"}).status, 0);
    EXPECT_NE(brikxreg({"query", key}).status, 0);
    EXPECT_EQ(brikxreg({"query", "HKLM\\SOFTWARE"}).status, 0);
}

TEST_F(BrikxregTool, FailuresSayWhyAndExitNonZero)
{
    ASSERT_EQ(brikxreg({"set", "HKCU\\Software\\Orvel", "name", "x"}).status, 0);
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "no command"},
        {{"frobnicate"}, "unknown command"},
        {{"query"}, "query takes"},
        {{"query", "HKXX\\Software"}, "does not start with HKLM or HKCU"},
        {{"query", "HKCU\\Software\\Missing"}, "'HKCU\\Software\\Missing' does not exist"},
        {{"query", "HKCU\\Software\\Orvel", "missing"}, "has no value 'missing'"},
        {{"set", "HKCU\\Software\\Orvel", "n"}, "set takes"},
        {{"set", "HKCU\\Software\\Orvel", "n", "12x", "--type", "dword"}, "not a 32-bit number"},
        {{"set", "HKCU\\Software\\Orvel", "n", "0g", "--type", "binary"}, "not a list of hex bytes"},
        {{"set", "HKCU\\Software\\Orvel", "n", "1", "--type", "qword"}, "unknown type 'qword'"},
        {{"set", "HKCU\\Software\\Orvel", "n", "1", "--type"}, "--type needs"},
        {{"delete", "HKCU"}, "a root key cannot be deleted"},
        {{"delete", "HKCU\\Software\\Missing"}, "does not exist"},
        {{"delete", "HKCU\\Software\\Orvel", "missing"}, "has no value 'missing'"},
        {{"export", "HKLM\\Missing"}, "does not exist"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = brikxreg(c.args);
        EXPECT_NE(outcome.status, 0) << c.message;
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
    }
}

TEST_F(BrikxregTool, RefusedWritesAndForeignHivesFail)
{
    ASSERT_EQ(brikxreg({"set", "HKLM\\SOFTWARE\\Orvel\\Brikx", "drive", "C:"}).status, 0);
    const fs::path system = brikx::prefix::localMachineHive();
    fs::permissions(system, fs::perms::owner_read);
    Outcome refused = brikxreg({"set", "HKLM\\SOFTWARE\\Orvel\\Brikx", "drive", "D:"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.output, "brikxreg: Failed to set data for 'drive'\n");
    EXPECT_EQ(brikxreg({"query", "HKLM\\SOFTWARE\\Orvel\\Brikx", "drive"}).output, "C:\n");
    EXPECT_EQ(brikxreg({"delete", "HKLM\\SOFTWARE\\Orvel"}).status, 1);

    fs::permissions(system, fs::perms::owner_all);
    std::ofstream(system, std::ios::binary | std::ios::trunc) << "not a database at all, but long enough to look";
    const Outcome foreign = brikxreg({"query", "HKLM\\SOFTWARE"});
    EXPECT_EQ(foreign.status, 1);
    EXPECT_EQ(foreign.output, "brikxreg: The registry hive '" + system.string() + "' is not a registry database\n");
}

}  // namespace
