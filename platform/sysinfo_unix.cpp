/*
 * Answers for the emulated machine from Linux sources: folders come from the prefix and /proc,
 * times from the system's clocks, and sound from the environment and device files. Folder and
 * sound lookups collect file errors in an error code instead of throwing. A sleeper and its waker
 * share one atomic word, which must be non-zero before wakeSleeper() is called and which nothing
 * here sets back to zero.
 */
#include "platform/sysinfo.h"

#include "platform/prefix.h"
#include "platform/winpath.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

#include <linux/futex.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brikx::sysinfo {

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count as the last months of the year before, which puts the leap day at
    // the year's end.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: 30 December has month index 9, so 1379 / 5 + 30 - 1 = 304.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 moves day 0 to 1970-01-01. For 1899-12-30: 4 *
    // 146097 + 109511 - 719468 = -25569.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::string windowsDirectory() { return "C:\\Windows"; }

std::string tempDirectory()
{
    prefix::ensure();
    std::error_code ec;
    std::filesystem::create_directories(prefix::driveC() / "Windows" / "Temp", ec);
    return windowsDirectory() + "\\Temp\\";
}

std::string programFile()
{
    std::error_code ec;
    return winpath::fromHost(std::filesystem::read_symlink("/proc/self/exe", ec));
}

std::string programDirectory() { return winpath::directoryPart(programFile()); }

double nowDays()
{
    using namespace std::chrono;
    // Read once, so that the date, the time and the milliseconds belong to the same instant.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const std::int64_t days = daysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                            static_cast<unsigned>(local.tm_mday))
        - daysFromCivil(1899, 12, 30);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const double secondOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + millis / 1000.0;
    return static_cast<double>(days) + secondOfDay / 86400.0;
}

std::int64_t monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t monotonicNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// The futex calls below wait on the atomic's own 32 bits.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) && std::atomic<std::uint32_t>::is_always_lock_free);

void sleepUntilNs(std::int64_t deadlineNs, const std::atomic<std::uint32_t>& wake)
{
    // steady_clock is CLOCK_MONOTONIC, the clock a bitset futex wait measures its deadline on.
    const timespec deadline{time_t(deadlineNs / 1000000000), long(deadlineNs % 1000000000)};
    auto* word = const_cast<std::uint32_t*>(reinterpret_cast<const std::uint32_t*>(&wake));
    // The kernel sleeps only if the word is still 0, so a change just after this load is not
    // missed. Signals and stray wakes lead back here, and the absolute deadline keeps retries from
    // lengthening the wait.
    while (wake.load() == 0) {
        if (syscall(SYS_futex, word, FUTEX_WAIT_BITSET_PRIVATE, 0, &deadline, nullptr, FUTEX_BITSET_MATCH_ANY) == -1
            && errno == ETIMEDOUT)
            return;
    }
}

void wakeSleeper(std::atomic<std::uint32_t>& wake)
{
    // Wakes all waiters in this process but leaves the word alone; while it is 0 they go back to
    // sleep.
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&wake), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

void sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void runInBackground()
{
    // On Linux a nice value belongs to the thread named by its id, not to the process. A
    // failure leaves the thread as it was, which only costs speed.
    (void)setpriority(PRIO_PROCESS, id_t(gettid()), 19);
}

bool hasSoundOutput()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server)
        return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const fs::path dir(runtime);
        if (fs::exists(dir / "pulse" / "native", ec) || fs::exists(dir / "pipewire-0", ec))
            return true;
    }
    // ALSA names a card's playback devices pcmC<card>D<device>p.
    for (fs::directory_iterator it("/dev/snd", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // "pcmC0D0p" counts, while a capture device such as "pcmC0D0c" does not.
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p')
            return true;
    }
    // Also reached when /dev/snd is missing, because EC then ends the loop before its first round.
    return false;
}

}  // namespace brikx::sysinfo
