// How soon the install directory goes once the uninstaller has ended. A stand-in uninstaller
// (a copy of sleep) runs from the install directory's Uninstall.exe; the real Purger.exe is
// started on that path the way the uninstaller starts it, then the stand-in ends by itself.
// Measured: from the stand-in's end (its exit reaped) to the directory's disappearance.
//   purge_bench [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

pid_t spawn(const std::string& program, std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::perror(program.c_str());
        std::exit(1);
    }
    return pid;
}

void reap(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const fs::path purger = fs::read_symlink("/proc/self/exe").parent_path() / "../bin/Purger.exe";
    char pattern[] = "/tmp/brikx-purge-bench-XXXXXX";
    const fs::path prefix = mkdtemp(pattern);
    setenv("BRIKX_PREFIX", prefix.c_str(), 1);
    // The purger seeds the prefix on its first start; the folders it needs are made here.
    const fs::path driveC = prefix / "drive_c";
    const fs::path installDir = driveC / "Orvel Brikx";
    fs::create_directories(driveC / "Windows");

    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        fs::create_directories(installDir);
        fs::copy_file("/bin/sleep", installDir / "Uninstall.exe", fs::copy_options::overwrite_existing);
        const pid_t uninstaller = spawn((installDir / "Uninstall.exe").string(), {"Uninstall.exe", "0.3"});
        const pid_t purging = spawn(purger.string(), {"Purger.exe", "C:\\Orvel Brikx\\Uninstall.exe"});
        reap(uninstaller);
        const Clock::time_point ended = Clock::now();
        while (fs::exists(installDir))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - ended).count());
        reap(purging);
    }
    fs::remove_all(prefix);

    std::sort(ms.begin(), ms.end());
    std::printf("install directory removed after the uninstaller's end, %d rounds: "
                "min %.1f ms, median %.1f ms, max %.1f ms\n",
                rounds, ms.front(), ms[ms.size() / 2], ms.back());
    return 0;
}
