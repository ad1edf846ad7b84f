// Compresses and expands a fixed mixed corpus with the LZRW1/KH coder (through the PMCS10
// stream, as the file source uses it) and, in the same run, with lz4's fastest level and zlib
// level 1, and prints ratio and speed side by side, with the coder's speeds as a share of lz4's
// ("x lz4"). "lzrw1kh xN" compresses the same stream with every core (N threads, as the pmcs
// tool does); it expands on one, like the others. The corpus is made or taken from files that
// every Debian machine has: the licence texts of base-files, the bash executable, a bitmap drawn
// here, and those two files deflated at zlib's best level as already-compressed data.
//
// Then the command-line tools on the same corpus ten times over in a file: `pmcs c` (every
// core) against `lz4 -1` (one core; lz4 1.9 has no other), each run whole as a user would,
// the best of five. The coders take turns throughout, so that all meet the same load.
//
//   coder_bench [SECONDS-PER-MEASUREMENT]   (default 0.3)
#include <lz4.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "filesource/compressstream.h"
#include "filesource/parallelcompressor.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes licenceTexts()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator("/usr/share/common-licenses"))
        if (entry.is_regular_file() && !entry.is_symlink())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    Bytes all;
    for (const auto& f : files) {
        const Bytes b = readFile(f);
        all.insert(all.end(), b.begin(), b.end());
    }
    return all;
}

// A 24-bit bottom-up BMP like the game's pictures: a shaded backdrop with bevelled blocks in a
// few colours, and some speckle.
Bytes bitmap()
{
    const int w = 512, h = 384, stride = w * 3;
    const std::uint32_t pixels = std::uint32_t(stride * h);
    Bytes bmp(54 + pixels);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = std::uint8_t(v >> (8 * i));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    put32(2, std::uint32_t(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    bmp[26] = 1, bmp[28] = 24;
    put32(34, pixels);
    std::uint32_t seed = 12345;
    auto rnd = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    const std::uint8_t colours[7][3] = {{220, 40, 40}, {40, 200, 60}, {50, 80, 230}, {230, 200, 40},
                                        {200, 60, 200}, {40, 200, 200}, {240, 140, 30}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &bmp[54 + std::size_t(y) * stride + std::size_t(x) * 3];
            const int cx = x / 16, cy = y / 16, ix = x % 16, iy = y % 16;
            if ((cx * 7 + cy * 3) % 5 < 3 && cy > 4) {
                const auto* c = colours[(cx + cy) % 7];
                const int shade = ix == 0 || iy == 15 ? 60 : ix == 15 || iy == 0 ? -60 : 0;
                for (int k = 0; k < 3; ++k)
                    p[k] = std::uint8_t(std::clamp(c[2 - k] + shade, 0, 255));
            } else {
                p[0] = std::uint8_t(40 + y / 4), p[1] = std::uint8_t(20 + y / 8), p[2] = 10;
                if (rnd() % 23 == 0)
                    p[0] = p[1] = p[2] = std::uint8_t(rnd());
            }
        }
    return bmp;
}

Bytes deflated(const Bytes& a, const Bytes& b)
{
    Bytes both(a);
    both.insert(both.end(), b.begin(), b.end());
    uLongf size = compressBound(uLong(both.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, both.data(), uLong(both.size()), 9) != Z_OK)
        throw std::runtime_error("zlib failed");
    out.resize(size);
    return out;
}

struct Coder {
    const char* name;
    std::function<Bytes(const Bytes&)> compress;
    std::function<Bytes(const Bytes&, std::size_t)> expand;
};

Bytes pmcsCompress(const Bytes& in)
{
    brikx::io::ViewStream source(in);
    brikx::io::MemoryStream destination;
    destination.reserve(in.size() + in.size() / 32 + 64);
    brikx::TCompressStream().WriteCompressed(source, destination, std::int64_t(in.size()));
    return destination.take();
}

Bytes pmcsCompressOnEveryCore(const Bytes& in)
{
    static brikx::ParallelCompressor compressor;
    brikx::io::ViewStream source(in);
    brikx::io::MemoryStream destination;
    destination.reserve(in.size() + in.size() / 32 + 64);
    compressor.WriteCompressed(source, destination, std::int64_t(in.size()));
    return destination.take();
}

// Like the lz4 and zlib sides, the expander is told the size to expect, so each side fills a
// buffer of the right size once.
Bytes pmcsExpand(const Bytes& in, std::size_t size)
{
    brikx::io::ViewStream source(in);
    brikx::io::MemoryStream destination;
    destination.reserve(size);
    brikx::TCompressStream().ReadCompressed(source, destination);
    return destination.take();
}

Bytes lz4Compress(const Bytes& in)
{
    Bytes out(std::size_t(LZ4_compressBound(int(in.size()))));
    out.resize(std::size_t(LZ4_compress_default(reinterpret_cast<const char*>(in.data()),
                                                reinterpret_cast<char*>(out.data()), int(in.size()), int(out.size()))));
    return out;
}

Bytes lz4Expand(const Bytes& in, std::size_t size)
{
    Bytes out(size);
    if (LZ4_decompress_safe(reinterpret_cast<const char*>(in.data()), reinterpret_cast<char*>(out.data()),
                            int(in.size()), int(size)) != int(size))
        throw std::runtime_error("lz4 failed");
    return out;
}

Bytes zlibCompress(const Bytes& in)
{
    uLongf size = compressBound(uLong(in.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, in.data(), uLong(in.size()), 1) != Z_OK)
        throw std::runtime_error("zlib failed");
    out.resize(size);
    return out;
}

Bytes zlibExpand(const Bytes& in, std::size_t size)
{
    uLongf n = size;
    Bytes out(size);
    if (uncompress(out.data(), &n, in.data(), uLong(in.size())) != Z_OK || n != size)
        throw std::runtime_error("zlib failed");
    return out;
}

// Runs the jobs in turn, one run of each per round, until `seconds` have passed (at least 3
// rounds), and returns each one's best rate in MB/s (10^6 bytes of uncompressed data a second).
// Taking turns lets every job meet the same load on a shared machine: a burst of other work
// slows a round of each, not all the runs of one.
std::vector<double> rates(std::size_t bytes, double seconds, const std::vector<std::function<void()>>& jobs)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> best(jobs.size(), 1e30);
    const auto start = Clock::now();
    for (int round = 0; round < 3 || std::chrono::duration<double>(Clock::now() - start).count() < seconds; ++round)
        for (std::size_t j = 0; j < jobs.size(); ++j) {
            const auto t0 = Clock::now();
            jobs[j]();
            best[j] = std::min(best[j], std::chrono::duration<double>(Clock::now() - t0).count());
        }
    std::vector<double> result;
    for (const double b : best)
        result.push_back(double(bytes) / b / 1e6);
    return result;
}

// Runs a command whole and returns the seconds it took; negative when it fails.
double runCommand(const std::vector<std::string>& argv)
{
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The pmcs tool against the lz4 tool, compressing CORPUS ten times over from a file to a file.
bool compareTools(const Bytes& corpus)
{
    char pattern[] = "/tmp/brikx-coder-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    const fs::path in = dir / "corpus", pmc = dir / "corpus.pmc", lz4 = dir / "corpus.lz4";
    {
        std::ofstream out(in, std::ios::binary);
        for (int i = 0; i < 10; ++i)
            out.write(reinterpret_cast<const char*>(corpus.data()), std::streamsize(corpus.size()));
    }
    const double bytes = double(fs::file_size(in));
    // The best of five runs of each, in turns.
    double pmcs = 1e30, fast = 1e30;
    for (int run = 0; run < 5 && pmcs > 0 && fast > 0; ++run) {
        pmcs = std::min(pmcs, runCommand({BRIKX_PMCS, "c", in.string(), pmc.string()}));
        fast = std::min(fast, runCommand({"lz4", "-q", "-1", "-f", in.string(), lz4.string()}));
    }
    std::printf("\ncommand-line tools, %.0f bytes from a file to a file:\n", bytes);
    if (pmcs > 0)
        std::printf("  pmcs c (every core) %8.1f MB/s  ratio %.3f\n", bytes / pmcs / 1e6, double(fs::file_size(pmc)) / bytes);
    if (fast > 0)
        std::printf("  lz4 -1              %8.1f MB/s  ratio %.3f\n", bytes / fast / 1e6, double(fs::file_size(lz4)) / bytes);
    if (pmcs > 0 && fast > 0)
        std::printf("  pmcs c x lz4        %8.2fx\n", fast / pmcs);
    else
        std::fprintf(stderr, "coder_bench: %s\n", pmcs > 0 ? "no lz4 tool (Debian: lz4)" : "the pmcs tool failed");
    fs::remove_all(dir);
    return pmcs > 0 && fast > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.3;
    const Bytes text = licenceTexts();
    const Bytes exe = readFile("/bin/bash");
    struct Item {
        const char* name;
        Bytes data;
    };
    std::vector<Item> corpus = {{"text", text}, {"executable", exe}, {"bitmap", bitmap()}, {"deflated", deflated(text, exe)}};
    Bytes all;
    for (const auto& item : corpus)
        all.insert(all.end(), item.data.begin(), item.data.end());
    corpus.push_back({"all", all});

    const std::string everyCore = "lzrw1kh x" + std::to_string(brikx::ParallelCompressor().threads());
    const Coder coders[] = {{"lzrw1kh", pmcsCompress, pmcsExpand},
                            {everyCore.c_str(), pmcsCompressOnEveryCore, pmcsExpand},
                            {"lz4 fast", lz4Compress, lz4Expand},
                            {"zlib -1", zlibCompress, zlibExpand}};
    std::printf("%-11s %9s  %-11s %7s %11s %11s %10s %10s\n", "data", "bytes", "coder", "ratio", "comp MB/s", "exp MB/s",
                "comp x lz4", "exp x lz4");
    for (const auto& item : corpus) {
        if (pmcsCompressOnEveryCore(item.data) != pmcsCompress(item.data)) {
            std::fprintf(stderr, "%s on every core is not the stream of one core for %s\n", everyCore.c_str(), item.name);
            return 1;
        }
        struct Row {
            double ratio, comp, exp;
        };
        std::map<std::string, Row> rows;
        std::vector<std::function<void()>> compressions, expansions;
        std::vector<Bytes> packed;
        for (const Coder& c : coders) {
            packed.push_back(c.compress(item.data));
            if (c.expand(packed.back(), item.data.size()) != item.data) {
                std::fprintf(stderr, "%s does not give %s back\n", c.name, item.name);
                return 1;
            }
        }
        for (std::size_t k = 0; k < std::size(coders); ++k) {
            const Coder& c = coders[k];
            const Bytes& p = packed[k];
            compressions.push_back([&] { (void)c.compress(item.data); });
            expansions.push_back([&] { (void)c.expand(p, item.data.size()); });
        }
        const std::vector<double> comp = rates(item.data.size(), seconds * double(std::size(coders)), compressions);
        const std::vector<double> exp = rates(item.data.size(), seconds * double(std::size(coders)), expansions);
        for (std::size_t k = 0; k < std::size(coders); ++k)
            rows[coders[k].name] = {double(packed[k].size()) / double(item.data.size()), comp[k], exp[k]};
        const Row& lz4 = rows["lz4 fast"];
        for (const Coder& c : coders) {
            const Row& r = rows[c.name];
            std::printf("%-11s %9zu  %-11s %7.3f %11.1f %11.1f", item.name, item.data.size(), c.name, r.ratio, r.comp, r.exp);
            if (std::string(c.name).rfind("lzrw1kh", 0) == 0)
                std::printf(" %9.2fx %9.2fx", r.comp / lz4.comp, r.exp / lz4.exp);
            std::printf("\n");
        }
    }
    return compareTools(all) ? 0 : 1;
}
