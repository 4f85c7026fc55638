// The processors the process may run on: those of its affinity mask.
#include <windows.h>

#include <algorithm>
#include <thread>

#include "platform/system/system.h"

namespace platform {

unsigned usableProcessors()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned count = 0;
        // Each step clears the lowest set bit, so the loop runs once per usable processor: 1011
        // becomes 1010, 1000, then 0, giving 3.
        for (; process != 0; process &= process - 1)
            ++count;
        return count;
    }
    const unsigned processors = std::thread::hardware_concurrency();
    // The library may return 0 for an unknown number; callers get at least 1.
    return processors == 0 ? 1 : processors;
}

unsigned defaultCheckWorkers()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const bool wine = ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
    // Wine caps the count: 16 usable processors give 4, 2 stay 2.
    return wine ? std::min(usableProcessors(), 4u) : usableProcessors();
}

} // namespace platform
