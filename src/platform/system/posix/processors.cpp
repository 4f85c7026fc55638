// The processors the process may run on: its affinity mask, and the CPU
// quota of its control group where one is set (containers, CI runners),
// which hardware_concurrency() sees neither of.
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/system.h"

namespace platform {
namespace {

unsigned affinityCount()
{
    // Sets of up to 2^15 processors; the call fails with EINVAL on a
    // smaller set than the kernel's.
    for (std::size_t processors = 1024; processors <= (std::size_t(1) << 15); processors *= 2) {
        cpu_set_t* set = CPU_ALLOC(processors);
        if (set == nullptr)
            break;
        const std::size_t bytes = CPU_ALLOC_SIZE(processors);
        const bool got = ::sched_getaffinity(0, bytes, set) == 0;
        const int count = got ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (got)
            return static_cast<unsigned>(std::max(count, 1));
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

// A quota and a period as cgroup v2's cpu.max gives them ("max 100000"
// for none): the processors the quota amounts to, rounded up; 0 for none.
unsigned quotaProcessors(double quota, double period)
{
    if (quota <= 0 || period <= 0)
        return 0;
    return static_cast<unsigned>(std::max(1.0, std::ceil(quota / period)));
}

std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The smallest quota of the process's control group and those above it.
unsigned cgroupQuota()
{
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    unsigned least = 0;
    const auto take = [&least](unsigned q) {
        if (q != 0 && (least == 0 || q < least))
            least = q;
    };
    while (std::getline(groups, line)) {
        if (line.rfind("0::", 0) == 0) {
            // cgroup v2: cpu.max in the group's folder and each above it.
            std::string group = line.substr(3);
            for (;;) {
                std::istringstream max(firstLine("/sys/fs/cgroup" + group + "/cpu.max"));
                std::string quota;
                double period = 0;
                if (max >> quota >> period && quota != "max")
                    take(quotaProcessors(std::atof(quota.c_str()), period));
                if (group.empty() || group == "/")
                    break;
                group.erase(group.rfind('/'));
            }
        }
    }
    // cgroup v1, where it is mounted in the usual place.
    const std::string v1 = "/sys/fs/cgroup/cpu/";
    const std::string quota = firstLine(v1 + "cpu.cfs_quota_us");
    const std::string period = firstLine(v1 + "cpu.cfs_period_us");
    if (!quota.empty() && !period.empty())
        take(quotaProcessors(std::atof(quota.c_str()), std::atof(period.c_str())));
    return least;
}

} // namespace

unsigned usableProcessors()
{
    unsigned processors = affinityCount();
    const unsigned quota = cgroupQuota();
    if (quota != 0)
        processors = std::min(processors, quota);
    return processors;
}

unsigned defaultCheckWorkers()
{
    return usableProcessors();
}

} // namespace platform
