// The PMCS10 stream written with every core. The blocks of a stream are coded each on its
// own, so several can be compressed at once and written in their order: the stream is the
// very one TCompressStream::WriteCompressed writes. For the tools and the benchmark; the
// programs keep compressing one block at a time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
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
    void WriteCompressed(io::Stream& source, io::Stream& destination, std::int64_t count);

private:
    // One block of a round: its input (lent by the source or read into `bytes`) and its
    // encoding.
    struct Block {
        const std::uint8_t* input = nullptr;
        std::size_t size = 0;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint8_t> encoded;
        std::uint16_t length = 0;
    };

    void work();
    // Compresses blocks of the current round until none is left; every thread runs it.
    void compressRound(BlockCoder& coder);

    std::vector<std::thread> m_workers;
    std::vector<Block> m_blocks;
    std::size_t m_roundSize = 0;  // blocks in the current round

    std::mutex m_mutex;
    std::condition_variable m_start;
    std::condition_variable m_finished;
    std::uint64_t m_round = 0;     // counts rounds, so that a worker sees a new one
    std::size_t m_next = 0;        // the next block of the round to take
    unsigned m_busy = 0;           // workers still on the round
    bool m_stop = false;
    std::exception_ptr m_failure;  // the first error of a round
};

}  // namespace brikx
