/*
 * Compresses the blocks of a stream on several threads and writes them out in the order they were
 * read. The thread that calls WriteCompressed fills a ring of blocks, writes the finished ones and
 * compresses when it can do neither, while the workers sleep in work() until a block can be
 * claimed. Under m_mutex, written <= m_claimed <= m_read <= written + ring size holds; the mutex
 * is released for the reading, compressing and writing themselves. These counters belong to one
 * stream, so an object serves one WriteCompressed call at a time.
 */
#include "filesource/parallelcompressor.h"

#include <algorithm>
#include <limits>
#include <string>

#include "filesource/compressstream.h"

namespace brikx {

using namespace lzrw1kh;

namespace {

// Blocks under way for each thread: enough to keep every thread busy while the calling one
// reads and writes, few enough to keep the buffers (64 KB a block) small.
constexpr std::size_t kBlocksPerThread = 8;

}  // namespace

ParallelCompressor::ParallelCompressor(unsigned threads)
{
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    // The ring gets its final size before a worker starts, because compress() keeps a reference
    // into it while unlocked. Four threads give 32 slots and 3 workers.
    m_ring.resize(std::size_t{threads} * kBlocksPerThread);
    m_workers.reserve(threads - 1);
    for (unsigned i = 1; i < threads; ++i)
        m_workers.emplace_back([this] { work(); });
}

ParallelCompressor::~ParallelCompressor()
{
    {
        // Set under the mutex, so that a worker between testing its condition and falling asleep
        // cannot miss the wake-up.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void ParallelCompressor::work()
{
    BlockCoder coder;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [&] { return m_stop || (m_claimed < m_read && !m_failure); });
        if (m_stop)
            return;
        compress(lock, coder, m_claimed++);
    }
}

void ParallelCompressor::compress(std::unique_lock<std::mutex>& lock, BlockCoder& coder, std::uint64_t index)
{
    Block& block = m_ring[index % m_ring.size()];
    ++m_busy;
    lock.unlock();
    std::exception_ptr failure;
    std::uint16_t length = 0;
    // An exception leaving a worker's thread would end the program, and m_busy must come down
    // again, so the failure is kept for the calling thread to rethrow.
    try {
        length = coder.CompressBlock(block.input, block.size, block.encoded.data());
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    --m_busy;
    block.length = length;
    // Marked done even after a failure: WriteCompressed tests m_failure first, so the length of 0
    // is not written as a block.
    block.done = true;
    if (failure && !m_failure)
        m_failure = failure;
    m_progress.notify_all();
}

void ParallelCompressor::WriteCompressed(io::Stream& source, io::Stream& destination, std::int64_t count)
{
    destination.write(pmcs::kSignature.data(), pmcs::kSignature.size());
    const std::int64_t totalAt = destination.position();
    destination.writeInt32(0);

    BlockCoder coder;
    std::int64_t total = 0;
    std::uint64_t written = 0;
    bool ended = count <= 0;
    std::unique_lock lock(m_mutex);
    m_read = 0;
    m_claimed = 0;
    m_failure = nullptr;
    try {
        for (;;) {
            // Read ahead while the ring has room, as WriteCompressed reads, so that the blocks
            // end alike; then write what is done, in order; else compress; else wait.
            if (!ended && m_read - written < m_ring.size()) {
                Block& block = m_ring[m_read % m_ring.size()];
                // The slot can be filled unlocked because workers claim only blocks below m_read,
                // which passes this one afterwards.
                lock.unlock();
                const auto want = static_cast<std::size_t>(std::min<std::int64_t>(count, kBlockSize));
                block.input = source.readInPlace(want);
                std::size_t got = want;
                if (block.input == nullptr) {
                    block.bytes.resize(kBlockSize);
                    got = source.read(block.bytes.data(), want);
                    block.input = block.bytes.data();
                }
                block.size = got;
                block.encoded.resize(kEncodeAreaSize);
                block.done = false;
                count -= static_cast<std::int64_t>(got);
                lock.lock();
                // A short block does not end the reading, since count is still above 0; the next
                // read then returns 0 and does.
                if (got == 0) {
                    ended = true;
                } else {
                    ++m_read;
                    ended = count <= 0;
                    m_work.notify_one();
                }
                continue;
            }
            if (m_failure)
                std::rethrow_exception(m_failure);
            if (written < m_read && m_ring[written % m_ring.size()].done) {
                const Block& block = m_ring[written % m_ring.size()];
                lock.unlock();
                // Each block costs a 4-byte length and its encoding: lengths 100 and 50 make a
                // total of 158.
                total += 4 + block.length;
                if (total > std::numeric_limits<std::int32_t>::max())
                    throw ELzrw1KHCompressor("Data too large for one compressed stream: its total passes 2 GB");
                destination.writeInt32(block.length);
                destination.write(block.encoded.data(), block.length);
                lock.lock();
                ++written;
                continue;
            }
            if (ended && written == m_read)
                break;
            if (m_claimed < m_read)
                compress(lock, coder, m_claimed++);
            else
                m_progress.wait(lock);
        }
    } catch (...) {
        // No block is taken any more, and those being compressed (from the source's bytes,
        // perhaps) are let finish before the error leaves.
        if (!lock.owns_lock())
            lock.lock();
        m_read = m_claimed;
        m_progress.wait(lock, [&] { return m_busy == 0; });
        throw;
    }
    lock.unlock();

    const std::int64_t endAt = destination.position();
    destination.seek(totalAt);
    destination.writeInt32(static_cast<std::int32_t>(total));
    destination.seek(endAt);
}

}  // namespace brikx
