// The processors the process may run on follow its affinity mask, which
// hardware_concurrency() does not see, and with one of them the MPEG scan
// has no helper threads.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <thread>

#include "inspect/mpeg_helper_pool.h"
#include "platform/system/system.h"

TEST(UsableProcessors, FollowTheAffinityMask)
{
    cpu_set_t saved;
    ASSERT_EQ(::sched_getaffinity(0, sizeof saved, &saved), 0);
    const unsigned all = platform::usableProcessors();
    EXPECT_GE(all, 1u);
    EXPECT_LE(all, std::max(1u, std::thread::hardware_concurrency()));

    int first = 0;
    while (!CPU_ISSET(first, &saved))
        ++first;
    for (const int allowed : {1, 2}) {
        cpu_set_t some;
        CPU_ZERO(&some);
        int taken = 0;
        for (int cpu = first; cpu < CPU_SETSIZE && taken < allowed; ++cpu)
            if (CPU_ISSET(cpu, &saved)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        ASSERT_EQ(::sched_setaffinity(0, sizeof some, &some), 0);
        // A control group's quota may allow fewer still.
        const unsigned expected = std::min(static_cast<unsigned>(taken), all);
        EXPECT_EQ(platform::usableProcessors(), expected);
        EXPECT_EQ(mpegscan::defaultHelperAllowance(), expected == 1 ? 0u : expected);
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(platform::usableProcessors(), all);
}
