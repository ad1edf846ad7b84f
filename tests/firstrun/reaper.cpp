// reaper COMMAND...: runs COMMAND and outlives everything it starts, as a desktop session does,
// so that a program started through a link (which runs in a session of its own after its
// starter has ended) can still be waited for. Each process that ends below it is reported on
// standard error as "ended PID CODE" (CODE 128 + signal for a killed one). Returns when none is
// left, with COMMAND's own exit code.
#include <cerrno>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: reaper COMMAND...\n");
        return 2;
    }
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::perror("reaper: prctl");
        return 2;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(argv[1], argv + 1);
        std::perror("reaper: exec");
        _exit(127);
    }
    int result = 2;
    for (;;) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR)
                continue;
            break;  // no child left
        }
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::fprintf(stderr, "ended %d %d\n", int(pid), code);
        if (pid == child)
            result = code;
    }
    return result;
}
