// Fuzz target: the PMCS10 stream reader and the block expander on arbitrary bytes. Either
// succeeds or raises the project's errors; anything else (a crash, a stray write, another
// exception) is a finding.
#include <cstddef>
#include <cstdint>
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
    // The same bytes as one encoded block, in an output area of exactly the block size.
    if (size <= brikx::lzrw1kh::kMaxEncodedSize) {
        std::vector<std::uint8_t> output(brikx::lzrw1kh::kBlockSize);
        try {
            brikx::ExpandBlock(data, size, output.data());
        } catch (const brikx::ELzrw1KHCompressor&) {
        }
    }
    return 0;
}
