// Fuzz target: the PMCS10 stream reader and the block expander on arbitrary bytes. Either
// succeeds or raises the project's errors; anything else (a crash, a stray write, another
// exception, two builds of the expander that disagree) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "filesource/compressstream.h"

namespace {

// Counts what it is given and keeps nothing.
class Sink : public brikx::io::Stream {
public:
    std::size_t read(void*, std::size_t) override { return 0; }
    void write(const void*, std::size_t count) override { m_position += static_cast<std::int64_t>(count); }
    std::int64_t position() const override { return m_position; }
    void seek(std::int64_t offset) override { m_position = offset; }

private:
    std::int64_t m_position = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        brikx::io::ViewStream in({data, size});
        Sink out;
        try {
            brikx::TCompressStream().ReadCompressed(in, out);
        } catch (const brikx::Exception&) {
        }
    }
    // The same bytes as one encoded block, in an output area of exactly the block size, through
    // every build of the expander this processor runs: all must give the same bytes or the
    // same error.
    if (size <= brikx::lzrw1kh::kMaxEncodedSize) {
        using brikx::lzrw1kh::ExpanderBuild;
        std::vector<std::uint8_t> first;
        std::string firstError;
        bool seen = false;
        for (const ExpanderBuild build : {ExpanderBuild::Portable, ExpanderBuild::Bmi}) {
            if (!brikx::lzrw1kh::canRun(build))
                continue;
            std::vector<std::uint8_t> output(brikx::lzrw1kh::kBlockSize);
            std::string error;
            try {
                output.resize(brikx::ExpandBlockWith(build, data, size, output.data()));
            } catch (const brikx::ELzrw1KHCompressor& e) {
                output.clear();
                error = e.message();
            }
            if (seen && (output != first || error != firstError))
                std::abort();
            first = std::move(output);
            firstError = std::move(error);
            seen = true;
        }
    }
    return 0;
}
