#include "cli/progress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/output.h"
#include "platform/system/system.h"

namespace cli {
namespace {
constexpr auto kIntervall = std::chrono::milliseconds(100);
}

void Forlopp::borja(const std::string& fil)
{
    fil_ = enRad(fil);
    senast_ = std::chrono::steady_clock::now();
}

void Forlopp::uppdatera(int procent)
{
    if (!pa_)
        return;
    const auto nu = std::chrono::steady_clock::now();
    if (nu - senast_ < kIntervall)
        return;
    senast_ = nu;
    std::fprintf(stderr, "\r\033[K\033[?7l%3d %% %s\033[?7h", procent, fil_.c_str());
    std::fflush(stderr);
    visad_ = true;
}

void Forlopp::sudda()
{
    if (!visad_)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    visad_ = false;
}

bool forloppPassar()
{
    const char* term = std::getenv("TERM");
    return platform::standardErrorIsTerminal() && !(term != nullptr && std::strcmp(term, "dumb") == 0);
}

} // namespace cli
