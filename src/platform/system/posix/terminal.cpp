#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/system/system.h"

namespace platform {

bool standardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

bool hasStandardOutput()
{
    return true;
}

bool hasStandardError()
{
    return true;
}

bool writeStandardOutput(const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

namespace {

std::atomic<const char*> g_interruptText{nullptr};

// Writes the text and ends the process of the same signal, so that the
// caller sees how it ended.
void onInterrupt(int signal)
{
    if (const char* text = g_interruptText.load()) {
        const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
        (void)written;
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void setTextOnInterrupt(const char* text)
{
    static const bool installed = [] {
        for (const int signal : {SIGINT, SIGTERM}) {
            struct sigaction now {};
            // A signal that the caller ignores stays ignored.
            if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
                continue;
            struct sigaction action {};
            action.sa_handler = onInterrupt;
            ::sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
    g_interruptText.store(text);
}

} // namespace platform
