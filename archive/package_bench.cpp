// Extraction against tar: packs a few thousand files (most small, some of several megabytes)
// into one package and one tar archive of the same tree, then unpacks both again and again in
// the same run, ExtractPackage-style extraction and `tar -xf` taking turns. Prints the median
// of each and their ratio (below 1 means faster than tar), in wall time and in processor time
// (user and system, of this process for the extraction and of the tar child for tar): on a
// machine shared with other work the wall time mostly says how often each got a core, while
// the processor time is what each costs.
//   package_bench [ROUNDS]
#include "archive/package.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 30;
constexpr int kFilesPerFolder = 100;
constexpr int kLargeFiles = 8;
constexpr std::size_t kLargeSize = 8 << 20;

struct Sample {
    std::size_t files = 0;
    std::uint64_t bytes = 0;
};

void appendEntry(std::string& archive, const std::string& name, const std::string& content)
{
    archive += name;
    archive += '\0';
    const auto size = static_cast<std::uint32_t>(content.size());
    for (int shift = 0; shift < 32; shift += 8)
        archive += static_cast<char>((size >> shift) & 0xFF);
    archive += content;
}

// Writes the tree below ROOT/tree and the same files as ROOT/Brikx.edt, folder by folder.
Sample makeSample(const fs::path& root)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<std::size_t> smallSize(256, 16 * 1024);
    std::uniform_int_distribution<int> byte(0, 255);
    Sample sample;
    std::string archive;
    auto add = [&](const std::string& folder, const std::string& name, std::size_t size) {
        std::string content(size, '\0');
        // Half random bytes, half runs: like pictures and music, and not all of one kind.
        for (std::size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>(i % 2 ? byte(random) : static_cast<int>(i / 4096));
        const fs::path dir = root / "tree" / folder;
        fs::create_directories(dir);
        std::ofstream(dir / name, std::ios::binary) << content;
        appendEntry(archive, folder.empty() ? name : folder + "\\" + name, content);
        ++sample.files;
        sample.bytes += size;
    };
    for (int i = 0; i < kLargeFiles; ++i)
        add("", "large" + std::to_string(i) + ".mid", kLargeSize);
    for (int f = 0; f < kFolders; ++f)
        for (int i = 0; i < kFilesPerFolder; ++i)
            add("set" + std::to_string(f), std::to_string(i) + "a1.bmp", smallSize(random));
    std::ofstream(root / "Brikx.edt", std::ios::binary) << archive;
    return sample;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// User and system time of this process (RUSAGE_SELF) or of its waited-for children.
double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto tv = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return tv(usage.ru_utime) + tv(usage.ru_stime);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int run(const std::string& command)
{
    const int status = std::system(command.c_str());
    if (status != 0)
        std::fprintf(stderr, "package_bench: '%s' failed\n", command.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::string pattern = (fs::temp_directory_path() / "brikx-package-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path root = pattern;
    const Sample sample = makeSample(root);
    if (run("tar -cf '" + (root / "tree.tar").string() + "' -C '" + (root / "tree").string() + "' .") != 0)
        return 1;

    std::vector<double> ours, tars, oursCpu, tarsCpu;
    for (int round = 0; round < rounds; ++round) {
        fs::remove_all(root / "out");
        fs::remove_all(root / "tar");
        fs::create_directory(root / "out");
        fs::create_directory(root / "tar");
        std::system("sync");

        // The two go first in turn: the one after the other meets the first one's write-back.
        const auto ownRun = [&] {
            const double cpu = cpuSeconds(RUSAGE_SELF);
            const auto start = std::chrono::steady_clock::now();
            brikx::ExtractPackage(root.string() + "/", (root / "out").string());
            ours.push_back(seconds(std::chrono::steady_clock::now() - start));
            oursCpu.push_back(cpuSeconds(RUSAGE_SELF) - cpu);
        };
        const auto tarRun = [&] {
            const double cpu = cpuSeconds(RUSAGE_CHILDREN);
            const auto start = std::chrono::steady_clock::now();
            const int status = run("tar -xf '" + (root / "tree.tar").string() + "' -C '" + (root / "tar").string() + "'");
            tars.push_back(seconds(std::chrono::steady_clock::now() - start));
            tarsCpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - cpu);
            return status == 0;
        };
        if (round % 2 == 0)
            ownRun();
        if (!tarRun())
            return 1;
        if (round % 2 == 1)
            ownRun();
    }
    const bool same = run("diff -r '" + (root / "out").string() + "' '" + (root / "tree").string() + "'") == 0;
    fs::remove_all(root);

    const double mb = static_cast<double>(sample.bytes) / (1 << 20);
    std::printf("%zu files, %.1f MiB, median of %d rounds\n", sample.files, mb, rounds);
    std::printf("                  wall time              processor time\n");
    std::printf("  ExtractPackage  %8.1f ms  %7.1f MiB/s  %8.1f ms\n", median(ours) * 1e3, mb / median(ours),
                median(oursCpu) * 1e3);
    std::printf("  tar -xf         %8.1f ms  %7.1f MiB/s  %8.1f ms\n", median(tars) * 1e3, mb / median(tars),
                median(tarsCpu) * 1e3);
    std::printf("  ratio (ExtractPackage / tar)  %.2f wall, %.2f processor\n", median(ours) / median(tars),
                median(oursCpu) / median(tarsCpu));
    return same ? 0 : 1;
}
