#include "filesource/parallelcompressor.h"

#include <algorithm>
#include <limits>
#include <string>

#include "filesource/compressstream.h"

namespace brikx {

using namespace lzrw1kh;

namespace {

// Blocks a thread gets in one round: enough to even out blocks that take longer than others,
// few enough to keep the round's buffers (64 KB a block) small.
constexpr std::size_t kBlocksPerThread = 8;

}  // namespace

ParallelCompressor::ParallelCompressor(unsigned threads)
{
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    m_blocks.resize(std::size_t{threads} * kBlocksPerThread);
    m_workers.reserve(threads - 1);
    for (unsigned i = 1; i < threads; ++i)
        m_workers.emplace_back([this] { work(); });
}

ParallelCompressor::~ParallelCompressor()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_start.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void ParallelCompressor::work()
{
    BlockCoder coder;
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_start.wait(lock, [&] { return m_stop || m_round != seen; });
            if (m_stop)
                return;
            seen = m_round;
        }
        compressRound(coder);
        std::lock_guard lock(m_mutex);
        if (--m_busy == 0)
            m_finished.notify_one();
    }
}

void ParallelCompressor::compressRound(BlockCoder& coder)
{
    for (;;) {
        std::size_t index;
        {
            std::lock_guard lock(m_mutex);
            if (m_next >= m_roundSize)
                return;
            index = m_next++;
        }
        Block& block = m_blocks[index];
        try {
            block.length = coder.CompressBlock(block.input, block.size, block.encoded.data());
        } catch (...) {
            std::lock_guard lock(m_mutex);
            if (!m_failure)
                m_failure = std::current_exception();
        }
    }
}

void ParallelCompressor::WriteCompressed(io::Stream& source, io::Stream& destination, std::int64_t count)
{
    destination.write(pmcs::kSignature.data(), pmcs::kSignature.size());
    const std::int64_t totalAt = destination.position();
    destination.writeInt32(0);

    BlockCoder coder;
    std::int64_t total = 0;
    bool ended = false;
    while (!ended && count > 0) {
        // The round's pieces, read as WriteCompressed reads them, so the blocks end alike.
        std::size_t pieces = 0;
        while (pieces < m_blocks.size() && count > 0) {
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(count, kBlockSize));
            Block& block = m_blocks[pieces];
            block.input = source.readInPlace(want);
            std::size_t got = want;
            if (block.input == nullptr) {
                block.bytes.resize(kBlockSize);
                got = source.read(block.bytes.data(), want);
                block.input = block.bytes.data();
            }
            if (got == 0) {
                ended = true;
                break;
            }
            block.size = got;
            block.encoded.resize(kEncodeAreaSize);
            count -= static_cast<std::int64_t>(got);
            ++pieces;
        }
        if (pieces == 0)
            break;

        {
            std::lock_guard lock(m_mutex);
            m_roundSize = pieces;
            m_next = 0;
            m_busy = static_cast<unsigned>(m_workers.size());
            m_failure = nullptr;
            ++m_round;
        }
        m_start.notify_all();
        compressRound(coder);
        {
            std::unique_lock lock(m_mutex);
            m_finished.wait(lock, [&] { return m_busy == 0; });
        }
        if (m_failure)
            std::rethrow_exception(m_failure);

        for (std::size_t i = 0; i < pieces; ++i) {
            const Block& block = m_blocks[i];
            total += 4 + block.length;
            if (total > std::numeric_limits<std::int32_t>::max())
                throw ELzrw1KHCompressor("Data too large for one compressed stream: its total passes 2 GB");
            destination.writeInt32(block.length);
            destination.write(block.encoded.data(), block.length);
        }
    }

    const std::int64_t endAt = destination.position();
    destination.seek(totalAt);
    destination.writeInt32(static_cast<std::int32_t>(total));
    destination.seek(endAt);
}

}  // namespace brikx
