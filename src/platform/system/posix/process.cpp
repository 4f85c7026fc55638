// Starting programs and the desktop's browser.
// - A program is executed directly, never through a shell, with its one
//   argument exactly as given.
// - It is detached by a double fork: its parent becomes init, so it never
//   lingers as our zombie, and it runs in a session of its own.
// - It inherits no descriptor but 0, 1 and 2, and starts with no signal
//   blocked or ignored.
// - An exec failure comes back through a close-on-exec pipe, so "cannot be
//   started" is known for certain. A program is not waited for; the browser
//   opener is, for a short while: an opener that ends in that time with a
//   status other than 0 found no browser, and says so through the pipe too.
// - Web addresses go to xdg-open, found on PATH. The environment variable
//   KLIPPVY_URL_OPENER names another opener program (a path, or a name
//   looked up on PATH); tests point it at a script that records its argument.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/system/posix/system_calls.h"
#include "platform/system/shell.h"
#include "platform/base/shell_address.h"

namespace platform {
namespace {

// Runs in the grandchild, between fork and exec: async-signal-safe calls only.
[[noreturn]] void execute(char* const* argv, int errorPipe, int highestDescriptor,
                          const struct sigaction& defaultAction)
{
    ::setsid();
    for (int s = 1; s < NSIG; ++s)
        ::sigaction(s, &defaultAction, nullptr);   // SIGKILL and the like just refuse
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    // Everything above stderr closes at exec, the error pipe included.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = 3; fd <= highestDescriptor; ++fd)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }

    ::execv(argv[0], argv);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(errorPipe, &error, sizeof error);
    ::_exit(127);
}

int highestDescriptor()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
        || limit.rlim_cur > 1u << 20)
        return (1 << 20) - 1;
    return static_cast<int>(limit.rlim_cur) - 1;
}

// How long an opener's result is waited for, in steps of 10 ms: xdg-open
// answers at once when it finds no browser, and may stay while the browser
// runs when it finds one.
constexpr int kOpenerWaitSteps = 200;

bool spawnDetached(const std::string& program, const std::string& argument, bool waitForResult = false)
{
    if (program.empty())
        return false;
    // Everything the child needs is made before forking.
    std::string programCopy = program;
    std::string argumentCopy = argument;
    char* const argv[] = {programCopy.data(), argumentCopy.data(), nullptr};
    const int highest = highestDescriptor();
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);

    int pipeEnds[2];
    if (posix::systemCalls().pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    const pid_t child = posix::systemCalls().fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return false;
    }
    if (child == 0) {
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
            execute(argv, pipeEnds[1], highest, defaultAction);
        if (grandchild < 0) {
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &error, sizeof error);
        }
        // Async-signal-safe calls only here too: the parent may have threads.
        for (int step = 0; waitForResult && grandchild > 0 && step < kOpenerWaitSteps; ++step) {
            int status = 0;
            const pid_t ended = ::waitpid(grandchild, &status, WNOHANG);
            if (ended == grandchild || (ended < 0 && errno != EINTR)) {
                if (ended == grandchild && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
                    const int failed = -1;
                    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &failed, sizeof failed);
                }
                break;
            }
            const timespec tick{0, 10 * 1000 * 1000};
            ::nanosleep(&tick, nullptr);
        }
        ::_exit(0);
    }

    ::close(pipeEnds[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // End of file without a word: the exec closed the pipe, the program runs.
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(pipeEnds[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(pipeEnds[0]);
    return got == 0;
}

bool isExecutableFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A program name as PATH finds it; a name with a slash is taken as it is.
std::string findProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* value = std::getenv("PATH");
    const std::string path = value && *value ? value : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string directory = path.substr(start, end - start);
        if (!directory.empty()) {
            const std::string candidate = directory + "/" + name;
            if (isExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

} // namespace

bool startProgram(const std::string& programPath, const std::string& argument)
{
    return spawnDetached(programPath, argument);
}

bool openWebAddress(const std::string& address)
{
    const std::string url = browserAddress(address);
    if (url.empty())
        return false;
    const char* override = std::getenv("KLIPPVY_URL_OPENER");
    const std::string opener = findProgram(override && *override ? override : "xdg-open");
    return !opener.empty() && spawnDetached(opener, url, true);
}

} // namespace platform
