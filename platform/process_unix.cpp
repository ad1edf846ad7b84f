/*
 * Starts a program with posix_spawn and reports a failed start through startErrorFromErrno().
 * Children that are not waited for go into g_unwaited, guarded by g_mutex, and the next
 * spawnProgram() call first collects those that have ended.
 */
#include "platform/process_unix.h"

#include "platform/ioerror.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace brikx::host {

namespace {

// Children started without waiting are reaped at the next start, so none stays a zombie
// for longer than the starter's next call or its end.
std::mutex g_mutex;
std::vector<pid_t> g_unwaited;

void reapEnded()
{
    std::lock_guard lock(g_mutex);
    std::erase_if(g_unwaited, [](pid_t pid) {
        int status = 0;
        // 0 means still running and keeps the entry; a reaped child or an error drops it.
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

}  // namespace

int spawnProgram(const std::string& program, const std::vector<std::string>& argv, int show, bool wait)
{
    reapEnded();

    // These pointers borrow from argv, which must stay unchanged until the spawn returns.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    const std::string showEntry = std::string(kShowEnv) + "=" + std::to_string(show);
    // Counts the "=" too: "BRIKX_SHOW=" is 11 characters, so a longer variable name is not
    // dropped.
    const std::size_t prefixLength = std::strlen(kShowEnv) + 1;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, showEntry.c_str(), prefixLength) != 0)
            env.push_back(*e);
    env.push_back(const_cast<char*>(showEntry.c_str()));
    env.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int err = ::posix_spawn(&pid, program.c_str(), nullptr, &attr, args.data(), env.data());
    posix_spawnattr_destroy(&attr);
    if (err != 0)
        return startErrorFromErrno(err);

    if (!wait) {
        std::lock_guard lock(g_mutex);
        g_unwaited.push_back(pid);
        return 0;
    }
    int status = 0;
    // A signal may interrupt the wait. The child's exit status is not passed on.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}

}  // namespace brikx::host
