#include "cli/progress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/output.h"
#include "platform/system/system.h"

namespace cli {
namespace {
constexpr auto kInterval = std::chrono::milliseconds(100);
}

void ProgressLine::start(const std::string& file, std::size_t number, std::size_t count)
{
    file_ = "[" + std::to_string(number) + "/" + std::to_string(count) + "] " + oneLine(file);
    last_ = std::chrono::steady_clock::now();
}

void ProgressLine::update(int percent)
{
    if (!on_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kInterval)
        return;
    last_ = now;
    // An interruption from now on erases the line too (and turns the wrap
    // back on, should it come in the middle of the line).
    platform::setTextOnInterrupt("\r\033[K\033[?7h");
    std::fprintf(stderr, "\r\033[K\033[?7l%3d %% %s\033[?7h", percent, file_.c_str());
    std::fflush(stderr);
    shown_ = true;
}

void ProgressLine::erase()
{
    if (!shown_)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
    platform::setTextOnInterrupt(nullptr);
}

bool progressLineWanted()
{
    const char* term = std::getenv("TERM");
    return platform::standardErrorIsTerminal() && !(term != nullptr && std::strcmp(term, "dumb") == 0);
}

} // namespace cli
