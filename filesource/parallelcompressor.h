// The PMCS10 stream written with every core. The blocks of a stream are coded each on its
// own, so several can be compressed at once and written in their order: the stream is the
// very one TCompressStream::WriteCompressed writes. For the tools and the benchmark; the
// programs keep compressing one block at a time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "filesource/lzrw1kh.h"
#include "filesource/stream.h"

namespace brikx {

class ParallelCompressor {
public:
    // threads: how many blocks are compressed at once, the calling thread among them; 0 for
    // one a core.
    explicit ParallelCompressor(unsigned threads = 0);
    ~ParallelCompressor();
    ParallelCompressor(const ParallelCompressor&) = delete;
    ParallelCompressor& operator=(const ParallelCompressor&) = delete;

    unsigned threads() const { return static_cast<unsigned>(m_workers.size()) + 1; }

    // Does what TCompressStream::WriteCompressed does, with the same result and the same
    // errors: reads up to count bytes from source's current position and writes one
    // compressed stream at destination's current position, which must be able to seek back.
    // The calling thread reads, writes and compresses too; the others only compress.
    void WriteCompressed(io::Stream& source, io::Stream& destination, std::int64_t count);

private:
    // A block on its way: its input (lent by the source or read into `bytes`) and, once
    // compressed, its encoding.
    struct Block {
        const std::uint8_t* input = nullptr;
        std::size_t size = 0;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint8_t> encoded;
        std::uint16_t length = 0;
        bool done = false;
    };

    void work();
    // Compresses block `index` (a number in the stream) with the mutex unlocked, and marks it
    // done; records the first failure.
    void compress(std::unique_lock<std::mutex>& lock, BlockCoder& coder, std::uint64_t index);

    std::vector<std::thread> m_workers;
    // Blocks read and not yet written, block n in slot n modulo the ring's size.
    std::vector<Block> m_ring;

    std::mutex m_mutex;
    std::condition_variable m_work;      // a block to compress, or the end
    std::condition_variable m_progress;  // a block done
    std::uint64_t m_read = 0;            // blocks read in this stream
    std::uint64_t m_claimed = 0;         // blocks taken for compressing
    unsigned m_busy = 0;                 // threads compressing a block
    bool m_stop = false;
    std::exception_ptr m_failure;
};

}  // namespace brikx
