// Replays the inputs the fuzz targets once found trouble with (fuzz_regressions/TARGET/*),
// through the same paths as the targets: each must end normally or with the project's errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filesource/compressstream.h"
#include "filesource/filesource.h"
#include "filesource/lzrw1kh_reference.h"
#include "filesource/tempfolder.h"

namespace brikx {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kRegressions = BRIKX_FUZZ_REGRESSIONS;

// A target without a folder gives an empty list, so its test passes with nothing replayed;
// directory_iterator would throw on the missing path. The file names are kept to label failures.
std::vector<std::pair<std::string, Bytes>> inputsOf(const std::string& target)
{
    std::vector<std::pair<std::string, Bytes>> inputs;
    if (!fs::exists(kRegressions / target))
        return inputs;
    for (const auto& entry : fs::directory_iterator(kRegressions / target)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // Stream buffer iterators take every raw byte, whitespace included; the empty braces are
        // the end iterator.
        inputs.emplace_back(entry.path().filename().string(), Bytes(std::istreambuf_iterator<char>(in), {}));
    }
    return inputs;
}

TEST(FuzzReplayTest, StreamReaderInputs)
{
    for (const auto& [name, data] : inputsOf("pmcs_read")) {
        SCOPED_TRACE(name);
        io::ViewStream in(data);
        io::MemoryStream out;
        // A refusal with the project's Exception counts as a pass; another exception type leaves
        // the test body and fails it.
        try {
            TCompressStream().ReadCompressed(in, out);
        } catch (const Exception&) {
        }
        // The same bytes are tried again as a single encoded block, with an output area of exactly
        // one block.
        if (data.size() <= lzrw1kh::kMaxEncodedSize) {
            Bytes output(lzrw1kh::kBlockSize);
            try {
                ExpandBlock(data.data(), data.size(), output.data());
            } catch (const ELzrw1KHCompressor&) {
            }
        }
    }
}

TEST(FuzzReplayTest, FormDataReaderInputs)
{
    std::string pattern = (fs::temp_directory_path() / "fuzz-replay-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path temp = pattern;
    // The first lambda refers to the local temp, so the environment must be replaced before temp
    // goes out of scope, as the call after the loop does.
    filesource::setTempEnvironment({[&] { return temp; }, [] { return 12; }});
    for (const auto& [name, data] : inputsOf("formdata_read")) {
        SCOPED_TRACE(name);
        {
            // The inner scope destroys the components before the folder is checked. All inputs
            // share that folder, so a file left by one fails the later ones too.
            TFileSource clickwav("Clickwav"), notes("Notes"), nothing("Nothing"), named("Named");
            FormComponent* const components[] = {&clickwav, &notes, &nothing, &named};
            io::ViewStream in(data);
            try {
                readForm(in, "TTestForm", "TestForm", components);
            } catch (const Exception&) {
            }
        }
        EXPECT_TRUE(fs::is_empty(temp)) << "a temporary file outlived its component";
    }
    filesource::setTempEnvironment({});
    fs::remove_all(temp);
}

TEST(FuzzReplayTest, RoundTripInputs)
{
    for (const auto& [name, data] : inputsOf("roundtrip")) {
        SCOPED_TRACE(name);
        io::ViewStream source(data);
        io::MemoryStream packed;
        TCompressStream().WriteCompressed(source, packed, static_cast<std::int64_t>(data.size()));
        io::ViewStream back(packed.data());
        io::MemoryStream expanded;
        TCompressStream().ReadCompressed(back, expanded);
        EXPECT_EQ(expanded.data(), data);

        const Bytes piece(data.begin(), data.begin() + std::min(data.size(), lzrw1kh::kBlockSize));
        Bytes area(lzrw1kh::kEncodeAreaSize);
        // The area starts at full size because the coder can write past the length it returns.
        // Empty input shows it: the control word is written, yet only the stored kind's one byte
        // is returned.
        area.resize(BlockCoder().CompressBlock(piece.data(), piece.size(), area.data()));
        EXPECT_EQ(area, lzrw1kh::referenceCompress(piece));
    }
}

}  // namespace
}  // namespace brikx
