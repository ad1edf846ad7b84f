/*
 * Checks the registry tool at two levels: the parsers are called directly, while the commands run
 * as the built program in a process of its own. The helper brikxreg quotes the arguments, runs the
 * tool through a shell and returns its status with the merged output. The fixture holds a
 * temporary prefix for the values. For exports, readExport turns the text back into values, which
 * are compared with those written through Registry.
 */
#include "tools/brikxreg/regcommand.h"

#include "platform/prefix.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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

// Covers both sides of the limit: 4294967295 and 0xFFFFFFFF still fit, while 4294967296 and
// 0x100000000 are one too many. A sign, a blank or a stray letter is refused as well.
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

// A single digit passes as a byte only in a list with commas, so 1,a is accepted. 012 fails for
// its odd length, "01," for the empty item after the comma and 001,02 for its three digits.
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
    // The exit status, or -1 when the pipe could not be opened or the command did not exit
    // normally.
    int status;
    std::string output;  // standard output followed by standard error
};

// Runs the built tool with ARGS in the current prefix.
Outcome brikxreg(const std::vector<std::string>& args)
{
    // The tests run from build/tests, beside build/bin, when BRIKX_BIN is not given.
    const char* bin = std::getenv("BRIKX_BIN");
    // An empty BRIKX_BIN counts as not given. The fallback starts from the test program's own
    // path, not from the working directory.
    const fs::path dir = bin && *bin ? fs::path(bin) : fs::read_symlink("/proc/self/exe").parent_path() / "../bin";
    std::string command = "'" + (dir / "brikxreg").string() + "'";
    for (const std::string& arg : args) {
        // popen hands the command to a shell, so each argument goes in single quotes, and a quote
        // inside it closes them, adds an escaped quote and opens them again: it's is passed as
        // 'it'\''s'.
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
    // Reads to the end of the output before pclose, which waits for the command and gives a wait
    // status that still has to be decoded.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        outcome.output.append(buffer, n);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// GoogleTest builds a new fixture object for each test, so each gets its own TempPrefix, which
// lasts until the test ends.
class BrikxregTool : public ::testing::Test {
protected:
    brikx::test::TempPrefix m_prefix;
};

TEST_F(BrikxregTool, RoundTripsStringDwordAndBinaryValues)
{
    const std::string key = "HKLM\\SOFTWARE\\Orvel\\Brikx";
    // The second entry writes the first one's value again under other capitals: the data becomes
    // D:, yet key and value keep the spelling of the first write.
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

    // Orvel holds no values itself, so the listing is its name and one subkey, in the stored
    // spelling although the query was in lower case.
    const Outcome listing = brikxreg({"query", "HKLM\\software\\orvel"});
    EXPECT_EQ(listing.status, 0);
    EXPECT_EQ(listing.output, "HKLM\\SOFTWARE\\Orvel\n\nHKLM\\SOFTWARE\\Orvel\\Brikx\n");

    // The values are expected in the order of their names, not of writing, with the default value
    // first.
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

    // The export starts at SOFTWARE because exportKey leaves out a root without values. This test
    // did not write the Shell Folders key, so it must come from the prefix's setup.
    const Outcome everything = brikxreg({"export"});
    EXPECT_EQ(everything.status, 0);
    EXPECT_EQ(everything.output.rfind("REGEDIT4\n\n[HKLM\\SOFTWARE]\n\n", 0), 0u);
    EXPECT_NE(everything.output.find("[HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\n"
                                     "\"Programs\"=\""),
              std::string::npos);

    EXPECT_EQ(brikxreg({"delete", key, "drive"}).status, 0);
    EXPECT_NE(brikxreg({"query", key, "drive"}).status, 0);
    // Deleting Orvel must take its subkey Brikx along and leave the parent SOFTWARE in place.
    EXPECT_EQ(brikxreg({"delete", "HKLM\\SOFTWARE\\Orvel"}).status, 0);
    EXPECT_NE(brikxreg({"query", key}).status, 0);
    EXPECT_EQ(brikxreg({"query", "HKLM\\SOFTWARE"}).status, 0);
}

TEST_F(BrikxregTool, FailuresSayWhyAndExitNonZero)
{
    // The key must exist, so that the cases with a missing value fail at the value and not already
    // at the key.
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
    // With the hive read-only, set and delete must fail with status 1, while query goes on giving
    // the data written before.
    fs::permissions(system, fs::perms::owner_read);
    Outcome refused = brikxreg({"set", "HKLM\\SOFTWARE\\Orvel\\Brikx", "drive", "D:"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.output, "brikxreg: Failed to set data for 'drive': the hive '" + system.string() + "' is read-only\n");
    EXPECT_EQ(brikxreg({"query", "HKLM\\SOFTWARE\\Orvel\\Brikx", "drive"}).output, "C:\n");
    EXPECT_EQ(brikxreg({"delete", "HKLM\\SOFTWARE\\Orvel"}).status, 1);

    // Write permission is needed again to overwrite the hive. The temporary stream closes at the
    // end of its statement, so the text is in the file before the tool starts.
    fs::permissions(system, fs::perms::owner_all);
    std::ofstream(system, std::ios::binary | std::ios::trunc) << "not a database at all, but long enough to look";
    const Outcome foreign = brikxreg({"query", "HKLM\\SOFTWARE"});
    EXPECT_EQ(foreign.status, 1);
    EXPECT_EQ(foreign.output, "brikxreg: The registry hive '" + system.string() + "' is not a registry database\n");
}

// A reader of the export, written from the REGEDIT4 form: "[path]" lines, then "name"=data
// lines with \\, \", \n and \r escaped in names, data as "text", dword:, hex: or hex(N):.
using Exported = std::map<std::pair<std::string, std::string>, brikx::RegValue>;

// A bracketed line sets the key for the value lines after it; each of those is split into name and
// data, with the escapes undone. It shares no code with the tool, so an error in exportLine shows
// up as a difference.
Exported readExport(const std::string& text)
{
    Exported values;
    std::string key;
    std::istringstream in(text);
    const auto hexBytes = [](const std::string& list) {
        std::vector<unsigned char> bytes;
        // Each byte takes three characters, two digits and a comma: 01,02,ff is read at 0, 3 and
        // 6. An empty list gives no bytes.
        for (std::size_t i = 0; i + 1 < list.size(); i += 3)
            bytes.push_back(static_cast<unsigned char>(std::stoi(list.substr(i, 2), nullptr, 16)));
        return bytes;
    };
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line == "REGEDIT4")
            continue;
        if (line.front() == '[') {
            key = line.substr(1, line.size() - 2);
            continue;
        }
        std::string name;
        std::size_t i = 0;
        if (line[0] == '@') {
            i = 1;
        } else {
            // Stops at the first unescaped quote, since an escape consumes two characters. at
            // throws when the closing quote is missing, so a broken line fails the test instead of
            // running past the end.
            for (i = 1; line.at(i) != '"'; ++i) {
                if (line[i] == '\\') {
                    const char e = line.at(++i);
                    name += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
                } else {
                    name += line[i];
                }
            }
            // Now at the equals sign, as after @.
            ++i;
        }
        EXPECT_EQ(line.at(i), '=') << line;
        const std::string data = line.substr(i + 1);
        brikx::RegValue value;
        if (data.front() == '"') {
            std::string textData;
            // Starts after the opening quote and ends before the closing one; a backslash stands
            // for the character that follows it.
            for (std::size_t k = 1; k + 1 < data.size(); ++k)
                textData += data[k] == '\\' ? data[++k] : data[k];
            value = {brikx::RegDataType::String, {textData.begin(), textData.end()}};
        } else if (data.rfind("dword:", 0) == 0) {
            const auto n = static_cast<std::uint32_t>(std::stoul(data.substr(6), nullptr, 16));
            // The lowest byte comes first: dword:04030201 gives the bytes 1, 2, 3, 4.
            value = {brikx::RegDataType::DWord,
                     {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n >> 16),
                      static_cast<unsigned char>(n >> 24)}};
        } else if (data.rfind("hex:", 0) == 0) {
            value = {brikx::RegDataType::Binary, hexBytes(data.substr(4))};
        } else {
            // The type's number starts at 4, after "hex(", and the bytes start two past the
            // position found, after "):".
            const std::size_t close = data.find("):");
            value = {brikx::RegDataType(std::stoi(data.substr(4, close - 4))), hexBytes(data.substr(close + 2))};
        }
        // emplace refuses a key and name already present, so a value exported twice fails here.
        EXPECT_TRUE(values.emplace(std::make_pair(key, name), value).second) << "two lines for " << name;
    }
    return values;
}

TEST_F(BrikxregTool, ExportReadsBackAsEveryValueWrittenAndNoNameForgesALine)
{
    using brikx::RegDataType;
    const auto bytes = [](const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); };
    // One name holds line ends and a bracketed line, the shape of a new section. The string with
    // \r\n and the ExpandString cannot use the quoted form and come back through hex(N).
    const std::vector<std::pair<std::string, brikx::RegValue>> written = {
        {"plain", {RegDataType::String, bytes("C:\\Brikx")}},
        {"line\nbreak", {RegDataType::String, bytes("x")}},
        {"carriage\rreturn", {RegDataType::DWord, {1, 2, 3, 4}}},
        {"x\n[HKEY_LOCAL_MACHINE\\Forged]\n\"y\"=\"z", {RegDataType::String, bytes("forged?")}},
        {"quote\"and\\backslash\\", {RegDataType::String, bytes("say \"hi\" \\")}},
        {"", {RegDataType::String, bytes("default")}},
        {"\u00FCn\u00EFc\u00F6d\u00E9", {RegDataType::Binary, {0, 0xFF, 0x0A}}},
        {"text with a line end", {RegDataType::String, bytes("one\r\ntwo")}},
        {"expandable", {RegDataType::ExpandString, bytes("%WINDIR%")}},
        {"empty", {RegDataType::String, {}}},
    };
    {
        // Held in a block, so that the Registry object is gone before the tool opens the same
        // hive.
        brikx::Registry reg;
        reg.setRootKey(brikx::RootKey::LocalMachine);
        ASSERT_TRUE(reg.openKey("SOFTWARE\\Orvel\\Brikx", true));
        for (const auto& [name, value] : written)
            reg.writeValue(name, value);
    }
    const Outcome exported = brikxreg({"export", "HKLM\\SOFTWARE\\Orvel"});
    ASSERT_EQ(exported.status, 0) << exported.output;
    Exported expected;
    for (const auto& [name, value] : written)
        expected[{"HKLM\\SOFTWARE\\Orvel\\Brikx", name}] = value;
    const Exported read = readExport(exported.output);
    // Equal sizes rule out extra values; the loop below then finds a missing or altered one.
    EXPECT_EQ(read.size(), expected.size());
    for (const auto& [where, value] : expected) {
        ASSERT_TRUE(read.count(where)) << where.second;
        EXPECT_EQ(read.at(where).type, value.type) << where.second;
        EXPECT_EQ(read.at(where).data, value.data) << where.second;
    }
    // The tool writes this root as HKLM, so a line starting with the long name could come only
    // from the value name that contains it.
    EXPECT_EQ(exported.output.find("\n[HKEY_LOCAL_MACHINE"), std::string::npos);
}

TEST_F(BrikxregTool, KeyNamesWindowsRefusesAreRefusedWithTheReason)
{
    // Software is the first level and the loop adds 512 more, which makes 513, one beyond the
    // limit.
    const std::string deep = [] {
        std::string path = "HKCU\\Software";
        for (int level = 2; level <= 513; ++level)
            path += "\\k";
        return path;
    }();
    const struct {
        std::string key;
        const char* message;
    } cases[] = {
        {"HKLM\\SOFTWARE\\a\n]b", "the key name 'a\\x0A]b' holds a control character"},
        {"HKLM\\SOFTWARE\\tab\there", "the key name 'tab\\x09here' holds a control character"},
        {"HKLM\\SOFTWARE\\" + std::string(256, 'n'), "is longer than 255 characters"},
        {deep, "at most 512 levels"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = brikxreg({"set", c.key, "v", "1"});
        EXPECT_EQ(outcome.status, 1) << c.message;
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
    }
    // The longest allowed name, and below it the deepest allowed path: cutting the last two
    // characters, \k, leaves 512 levels.
    EXPECT_EQ(brikxreg({"set", "HKLM\\SOFTWARE\\" + std::string(255, 'n'), "v", "1"}).status, 0);
    EXPECT_EQ(brikxreg({"set", deep.substr(0, deep.size() - 2), "v", "1"}).status, 0) << "512 levels";
    // The refused name that holds "]b" after a line end must have left no trace in the registry.
    const Outcome all = brikxreg({"export"});
    EXPECT_EQ(all.output.find("]b"), std::string::npos);
}

}  // namespace
