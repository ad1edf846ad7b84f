/*
 * Checks the file component against real files in a temporary folder: the payload bytes it saves,
 * the files it loads, how these are named and when they are deleted, and how it travels through
 * whole forms. The fixture replaces the temporary folder and the clock, which makes names
 * predictable: at 12 seconds the first file is "~fs120" plus the extension. Most tests build a
 * payload by hand or through payloadOf, load it into another component and compare the result with
 * the disk.
 */
#include "filesource/filesource.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "filesource/compressstream.h"
#include "filesource/tempfolder.h"
#include "platform/testprefix.h"
#include "forms/TestForm.h"

namespace brikx {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kTestData = BRIKX_FILESOURCE_TESTDATA;

Bytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// Reads four bytes, lowest first. Each byte is widened to unsigned before its shift, so a high top
// byte does not shift into the sign of an int: 1, 0, 0, 0x80 become 0x80000001, which is
// -2147483647.
std::int32_t int32At(const Bytes& b, std::size_t at)
{
    return std::int32_t(std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
                        std::uint32_t(b[at + 3]) << 24);
}

// Every test gets a temporary folder of its own and a clock stopped at 12 seconds past the minute.
class FileSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both functions capture the fixture and read its members when called, so a test that
        // changes m_seconds affects the very next name.
        filesource::setTempEnvironment({[this] { return m_temp; }, [this] { return m_seconds; }});
    }
    void TearDown() override
    {
        // The installed functions point into this fixture, so they must be replaced before it is
        // destroyed.
        filesource::setTempEnvironment({});
    }

    // Goes straight to SaveFileData, so the result lacks the binary value's own length that
    // writeBinary puts in front of it.
    Bytes payloadOf(const TFileSource& source)
    {
        io::MemoryStream out;
        source.SaveFileData(out);
        return out.data();
    }

    test::TempFolder m_folder{"filesource"};
    // Initialised from m_folder, so it must stay declared after it.
    const fs::path m_temp = m_folder.path();
    int m_seconds = 12;
};

TEST_F(FileSourceTest, PlainPayloadIsTheSizeThenTheFile)
{
    TFileSource source("Clickwav");
    source.SetFileName((kTestData / "click.wav").string());
    source.SetStore(true);
    const Bytes file = readFile(kTestData / "click.wav");
    const Bytes payload = payloadOf(source);
    // The ASSERT stops the test on a wrong size, which keeps the reads at offset 0 and from offset
    // 4 on within the payload.
    ASSERT_EQ(payload.size(), file.size() + 4);
    EXPECT_EQ(int32At(payload, 0), std::int32_t(file.size()));
    EXPECT_TRUE(std::equal(file.begin(), file.end(), payload.begin() + 4));
}

// Checks just the six signature bytes and that the payload is smaller than the text file; the
// round trip is left to the load test.
TEST_F(FileSourceTest, CompressedPayloadIsOnePmcsStream)
{
    TFileSource source("Notes");
    source.SetFileName((kTestData / "notes.txt").string());
    source.SetCompress(true);
    const Bytes payload = payloadOf(source);
    ASSERT_GE(payload.size(), 6u);
    EXPECT_EQ(std::string(payload.begin(), payload.begin() + 6), "PMCS10");
    EXPECT_LT(payload.size(), readFile(kTestData / "notes.txt").size());
}

// Both passes expect "~fs120.wav". That works because the reader of the first pass is destroyed at
// the end of its loop body and takes its file along; were the file left behind, the second pass
// would get "~fs121.wav".
TEST_F(FileSourceTest, LoadWritesATemporaryFileNamedBySecondsAndCounter)
{
    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "compressed" : "plain");
        TFileSource writer("Clickwav");
        writer.SetFileName((kTestData / "click.wav").string());
        writer.SetStore(true);
        writer.SetCompress(compress);
        io::MemoryStream formData(payloadOf(writer));

        TFileSource reader("Clickwav");
        // The payload does not say how it is coded, so the reader has to be told the same Compress
        // value as the writer.
        reader.SetCompress(compress);
        reader.SetExtension(".wav");
        reader.LoadFileData(formData);
        EXPECT_EQ(reader.FileName(), (m_temp / "~fs120.wav").string());
        EXPECT_EQ(readFile(reader.FileName()), readFile(kTestData / "click.wav"));
        EXPECT_EQ(formData.position(), std::int64_t(formData.data().size())) << "the payload is read to its end";
    }
}

// An empty file must not be mistaken for a missing one: the size 0 is written as four zero bytes,
// and loading them still creates a file, so FileName is not empty although the file's size is 0.
TEST_F(FileSourceTest, EmptyFileIsFourZeroBytesAndLoadsEmpty)
{
    writeFile(m_temp / "empty.dat", "");
    TFileSource source("Empty");
    source.SetFileName((m_temp / "empty.dat").string());
    source.SetStore(true);
    const Bytes payload = payloadOf(source);
    EXPECT_EQ(payload, Bytes(4, 0));

    io::MemoryStream formData(payload);
    TFileSource loaded("Empty");
    loaded.LoadFileData(formData);
    ASSERT_FALSE(loaded.FileName().empty());
    EXPECT_EQ(fs::file_size(loaded.FileName()), 0u);
}

// The name is the seconds followed directly by the counter: 7 and 0 give "70", then 7 and 1 give
// "71". Both components share the folder, so the second sees the first one's file.
TEST_F(FileSourceTest, TwoNamesInTheSameSecondGetCountersZeroAndOne)
{
    m_seconds = 7;
    TFileSource a("A"), b("B");
    a.SetExtension(".wav");
    b.SetExtension(".wav");
    EXPECT_EQ(a.NewTempFileName(), m_temp / "~fs70.wav");
    EXPECT_EQ(b.NewTempFileName(), m_temp / "~fs71.wav");
    EXPECT_TRUE(fs::exists(m_temp / "~fs70.wav")) << "the name is taken by creating the file";
    m_seconds = 0;
    EXPECT_EQ(a.NewTempFileName(), m_temp / "~fs00.wav") << "the seconds have no leading zero";
}

// Counters 0, 1 and 2 are taken by a link to a file, a link to nothing and a folder, so the load
// has to end at 3. The dangling link matters most: an existence check that follows links would
// call that name free, and creating a file through it would make "nowhere".
TEST_F(FileSourceTest, NamesThatExistInAnyFormAreSkippedNeverOpened)
{
    // A link planted under the first name must not lead the component to write its target.
    writeFile(m_temp / "target", "keep");
    fs::create_symlink(m_temp / "target", m_temp / "~fs120.wav");
    fs::create_symlink(m_temp / "nowhere", m_temp / "~fs121.wav");
    fs::create_directory(m_temp / "~fs122.wav");
    io::MemoryStream formData(Bytes{3, 0, 0, 0, 'a', 'b', 'c'});
    TFileSource source("S");
    source.SetExtension(".wav");
    source.LoadFileData(formData);
    EXPECT_EQ(source.FileName(), (m_temp / "~fs123.wav").string());
    EXPECT_EQ(readFile(m_temp / "target"), Bytes({'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(fs::exists(m_temp / "nowhere"));
}

// Follows ownership through both ways it can end: destruction in the first block, a new path in
// the second.
TEST_F(FileSourceTest, OwnedFileGoesWithTheComponentAndAUsersFileNeverDoes)
{
    writeFile(m_temp / "mine.wav", "user");
    fs::path temporary;
    {
        io::MemoryStream formData(Bytes{1, 0, 0, 0, 'x'});
        TFileSource source("S");
        source.LoadFileData(formData);
        temporary = source.FileName();
        ASSERT_TRUE(fs::exists(temporary));
    }
    EXPECT_FALSE(fs::exists(temporary)) << "destruction deletes the temporary file";

    {
        io::MemoryStream formData(Bytes{1, 0, 0, 0, 'x'});
        TFileSource source("S");
        source.LoadFileData(formData);
        temporary = source.FileName();
        source.SetFileName((m_temp / "mine.wav").string());
        EXPECT_FALSE(fs::exists(temporary)) << "a new path deletes the owned file first";
        EXPECT_EQ(source.FileName(), (m_temp / "mine.wav").string());
        // Moving on from "mine.wav" is the critical step: SetFileName cleared the ownership flag
        // when that path was set, so neither this call nor the destructor may delete it.
        source.SetFileName((m_temp / "other.wav").string());
    }
    EXPECT_TRUE(fs::exists(m_temp / "mine.wav")) << "a file the user named is never deleted";
}

// The path is looked up on disk at each call and not remembered as valid, so the last part expects
// an empty result once a loaded file has been removed from outside.
TEST_F(FileSourceTest, FileNameIsEmptyWhenNoFileIsThere)
{
    TFileSource source("S");
    EXPECT_EQ(source.FileName(), "");
    source.SetFileName((m_temp / "missing.wav").string());
    EXPECT_EQ(source.FileName(), "");
    source.SetFileName(m_temp.string());
    EXPECT_EQ(source.FileName(), "") << "a folder is not a file";

    io::MemoryStream formData(Bytes{0, 0, 0, 0});
    source.LoadFileData(formData);
    const std::string path = source.FileName();
    ASSERT_FALSE(path.empty());
    fs::remove(path);  // someone else removed it
    EXPECT_EQ(source.FileName(), "");
}

// A dot in a folder name does not count, a leading or trailing dot does, and backslashes separate
// as slashes do. The last case is cut to 255 characters, the dot and 254 letters.
TEST_F(FileSourceTest, FileNameSetsTheExtensionFromItsLastComponent)
{
    const struct {
        std::string path, extension;
    } cases[] = {
        {"C:\\Sounds\\click3.wav", ".wav"},
        {"/tmp/archive.tar.gz", ".gz"},
        {"C:\\My.Folder\\readme", ""},
        {"/a.b/readme", ""},
        {"noext", ""},
        {"/home/u/.profile", ".profile"},
        {"trailing.", "."},
        {"", ""},
        {"x." + std::string(300, 'e'), "." + std::string(254, 'e')},
    };
    for (const auto& c : cases) {
        TFileSource source("S");
        // The old value shows that a path without an extension clears the property instead of
        // leaving it alone.
        source.SetExtension(".old");
        source.SetFileName(c.path);
        EXPECT_EQ(source.Extension(), c.extension) << c.path;
    }
}

// Store stays on when Compress is switched off, so turning compression off does not drop the
// file's content from the form data.
TEST_F(FileSourceTest, CompressTurnsStoreOnButNotOff)
{
    TFileSource source("S");
    EXPECT_FALSE(source.Store());
    source.SetCompress(true);
    EXPECT_TRUE(source.Store());
    source.SetCompress(false);
    EXPECT_TRUE(source.Store());
    EXPECT_FALSE(source.Compress());
}

TEST_F(FileSourceTest, SavingAMissingFileNamesTheComponentAndThePath)
{
    TFileSource source("Clickwav");
    source.SetFileName((m_temp / "gone.wav").string());
    source.SetStore(true);
    io::MemoryStream out;
    try {
        source.SaveFileData(out);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Clickwav cannot store file: " + (m_temp / "gone.wav").string() + " (file is missing)");
    }
}

// Each payload fails at a different point, but after the temporary file has been created, so each
// one tests the cleanup too. In the third case the size bytes 1, 0, 0, 0x80 read as -2147483647.
TEST_F(FileSourceTest, DamagedPayloadsFailAndLeaveNoFileBehind)
{
    const struct {
        const char* what;
        bool compress;
        Bytes payload;
        const char* message;
    } cases[] = {
        {"compressed, byte 0 not 'P'", true, {'X', 'M', 'C', 'S', '1', '0', 0, 0, 0, 0}, "Wrong file type"},
        {"plain, size 10 with 3 bytes", false, {10, 0, 0, 0, 'a', 'b', 'c'}, "Read beyond end of file"},
        {"plain, byte 3 makes the size negative", false, {1, 0, 0, 0x80, 'a'}, "has the size -2147483647"},
        {"compressed, total over its one block", true,
         {'P', 'M', 'C', 'S', '1', '0', 12, 0, 0, 0, 2, 0, 0, 0, 128, 'a'}, "ends before its total"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path;
        {
            TFileSource source("S");
            source.SetCompress(c.compress);
            io::MemoryStream formData(c.payload);
            try {
                source.LoadFileData(formData);
                // ADD_FAILURE, unlike FAIL, does not return, so the path is still taken and
                // checked below.
                ADD_FAILURE() << "no error";
            } catch (const Exception& e) {
                EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
            }
            // Taken while the component lives. A path that is not empty proves the file was there
            // after the error; its absence after the block proves the destructor deleted it.
            path = source.FileName();
        }
        EXPECT_FALSE(path.empty() || fs::exists(path));
    }
}

// The second extension holds a backslash, which is refused even where the platform allows it in
// file names. The empty folder at the end shows that the refusal comes before a file is created.
TEST_F(FileSourceTest, ExtensionWithAPathSeparatorIsRefused)
{
    for (const char* extension : {"/../../x", ".a\\b"}) {
        TFileSource source("S");
        source.SetExtension(extension);
        EXPECT_THROW(source.NewTempFileName(), io::EFOpenError) << extension;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(m_temp), fs::directory_iterator()), 0);
}

// One component stores its content and the other just its path, so the two expected lists differ
// in exactly FileData and FileName.
TEST_F(FileSourceTest, FormDataKeepsThePropertiesInOrderAndFileNameOnlyWhenNotStored)
{
    TFileSource stored("Clickwav"), named("Named");
    stored.SetFileName((kTestData / "click.wav").string());
    stored.SetDisplayLabel("Click3");
    stored.SetStore(true);
    named.SetFileName((kTestData / "notes.txt").string());
    FormComponent* const components[] = {&stored, &named};
    io::MemoryStream data;
    writeForm(data, "TForm1", "Form1", components);

    // The properties as they come, without the form's help.
    io::MemoryStream in(data.data());
    FormReader reader(in);
    std::string className, name, property;
    ASSERT_TRUE(reader.readObject(className, name));
    // The window has no properties of its own, but this call is still needed: it consumes the mark
    // that ends them, and the components follow it.
    ASSERT_FALSE(reader.nextProperty(property));
    std::vector<std::string> seen;
    while (reader.readObject(className, name)) {
        EXPECT_EQ(className, "TFileSource");
        while (reader.nextProperty(property)) {
            seen.push_back(name + "." + property);
            reader.skipValue();
        }
        // Without children this just consumes the mark that closes the component, which brings the
        // reader to the next one.
        reader.skipChildren();
    }
    const std::vector<std::string> expected = {
        "Clickwav.Compress", "Clickwav.DisplayLabel", "Clickwav.Extension", "Clickwav.Store", "Clickwav.FileData",
        "Named.Compress",    "Named.DisplayLabel",    "Named.Extension",    "Named.FileName", "Named.Store"};
    EXPECT_EQ(seen, expected);

    TFileSource stored2("Clickwav"), named2("Named");
    // Listed in the opposite order to the data, which shows that readForm matches components by
    // name and not by position.
    FormComponent* const loaded[] = {&named2, &stored2};
    io::MemoryStream again(data.data());
    readForm(again, "TForm1", "Form1", loaded);
    EXPECT_EQ(stored2.DisplayLabel(), "Click3");
    EXPECT_EQ(stored2.Extension(), ".wav");
    EXPECT_EQ(readFile(stored2.FileName()), readFile(kTestData / "click.wav"));
    EXPECT_EQ(named2.FileName(), (kTestData / "notes.txt").string());
    EXPECT_EQ(named2.Extension(), ".txt");
}

// The test window's form data was written at build time by mkform from testdata/testform.txt,
// the way the installer's window is made.
TEST_F(FileSourceTest, EmbeddedFormLoadsItsFilesBeforeUse)
{
    TFileSource clickwav("Clickwav"), notes("Notes"), nothing("Nothing"), named("Named");
    FormComponent* const components[] = {&clickwav, &notes, &nothing, &named};
    io::ViewStream data(forms::TestForm());
    readForm(data, "TTestForm", "TestForm", components);

    EXPECT_EQ(clickwav.DisplayLabel(), "Click3");
    EXPECT_FALSE(clickwav.Compress());
    EXPECT_TRUE(clickwav.Store());
    EXPECT_EQ(clickwav.FileName(), (m_temp / "~fs120.wav").string());
    EXPECT_EQ(readFile(clickwav.FileName()), readFile(kTestData / "click.wav"));

    EXPECT_TRUE(notes.Compress());
    // The counter is 0 again in the same second because the extension differs, so "~fs120.txt"
    // does not collide with "~fs120.wav".
    EXPECT_EQ(notes.FileName(), (m_temp / "~fs120.txt").string());
    EXPECT_EQ(readFile(notes.FileName()), readFile(kTestData / "notes.txt"));

    EXPECT_EQ(nothing.FileName(), (m_temp / "~fs120.dat").string());
    EXPECT_EQ(fs::file_size(nothing.FileName()), 0u);

    EXPECT_FALSE(named.Store());
    EXPECT_EQ(named.Extension(), ".wav");
    EXPECT_EQ(named.FileName(), "") << "the named file does not exist here";
}

}  // namespace
}  // namespace brikx
