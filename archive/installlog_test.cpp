/*
 * Checks the log's reading and writing against each other and against fixed bytes. A table pins
 * the line rules on the in-memory parser, and the file reader is then compared with that parser on
 * a real file below a temporary prefix. The remaining tests cover a missing log, the round trip of
 * names and the names the writer refuses.
 */
#include "archive/installlog.h"

#include "platform/exception.h"
#include "platform/testprefix.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

using namespace brikx;
using Lines = std::vector<std::string>;

TEST(InstallLog, LinesFollowTheTextFileRules)
{
    // The row with a zero byte passes its length, 3, since a plain literal would end at the zero.
    // Literals are split after \x1a so that a following letter is not read as another hex digit.
    const std::pair<std::string, Lines> cases[] = {
        {"", {}},
        {"Brikxgame.exe", {"Brikxgame.exe"}},
        {"Brikxgame.exe\r\nmidi\\orvel1.mid\r\n", {"Brikxgame.exe", "midi\\orvel1.mid"}},
        {"a\rb\r", {"a", "b"}},                        // CR alone ends a line
        {"a\nb\nc\n", {"a\nb\nc\n"}},                  // LF alone does not
        {"a\r\n\nb", {"a", "\nb"}},                    // only one LF belongs to the line end
        {"a\r\n\r\nb", {"a", "", "b"}},                // an empty line is a line
        {"\r\n", {""}},
        {"a\r\n\x1a" "b\r\n", {"a"}},                  // Ctrl-Z ends the file
        {"ab\x1a" "cd", {"ab"}},
        {"\x1a", {}},
        {"caf\xE9.txt", {"caf\u00E9.txt"}},            // 8-bit names come back as UTF-8
        {std::string("a\0b", 3), {std::string("a\0b", 3)}},
    };
    for (const auto& [bytes, lines] : cases)
        EXPECT_EQ(parseInstallLog(bytes), lines) << testing::PrintToString(bytes);
}

TEST(InstallLog, ReaderGivesTheSameLinesAsTheParser)
{
    test::TempPrefix prefix;
    // Long enough to cross the reader's buffer inside a line end and a line.
    std::string bytes;
    // Every third line ends in a bare CR, the others in CR LF; together they make 51890 bytes,
    // over three times the reader's 16384-byte buffer.
    for (int i = 0; i < 3000; ++i)
        bytes += "blocs\\" + std::to_string(i) + "a1.bmp" + (i % 3 ? "\r\n" : "\r");
    fs::create_directories(prefix.hostC(""));
    // The temporary stream closes at the end of this statement, before the reader opens the file.
    std::ofstream(prefix.hostC("Brikx.log"), std::ios::binary) << bytes << std::flush;
    InstallLogReader reader("C:\\Brikx.log");
    Lines lines;
    std::string line;
    while (reader.readLine(line))
        lines.push_back(line);
    reader.close();
    EXPECT_EQ(lines, parseInstallLog(bytes));
    // Both sides share the line-cutting code, so the count also catches a mistake common to both.
    EXPECT_EQ(lines.size(), 3000u);
}

TEST(InstallLog, MissingLogIsFileNotFound)
{
    test::TempPrefix prefix;
    try {
        InstallLogReader reader("C:\\Brikx.log");
        FAIL() << "opened a missing log";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.errorCode(), 2);
    }
}

TEST(InstallLog, WrittenLogReadsBackAsTheSameNames)
{
    const Lines names = {"Brikxgame.exe", "Purger.exe", "midi\\orvel1.mid", "caf\u00E9 \u20AC.txt"};
    const std::string log = formatInstallLog(names);
    // 27 is 13 + 2 + 10 + 2: two names, each with its CR LF.
    EXPECT_EQ(log.substr(0, 27), "Brikxgame.exe\r\nPurger.exe\r\n");
    EXPECT_EQ(log.substr(log.size() - 12), "caf\xE9 \x80.txt\r\n");
    EXPECT_EQ(parseInstallLog(log), names);
}

TEST(InstallLog, NamesTheLogCannotGiveBackAreRefused)
{
    for (const char* name : {"\u65E5.txt", "a\rb", "a\nb", "a\x1a"})
        EXPECT_THROW(formatInstallLog({"ok.txt", name}), Exception) << name;
}
